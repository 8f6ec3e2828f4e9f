/*
 * Tests the file functions on a real disk: making folders, replacing whole files by way of
 * temporary ones, joining paths and turning program text into UTF-8 names. The functions under
 * test take UTF-8 strings, while the checks mostly go through std::filesystem, so a name damaged
 * on the way is not found again. Tests that touch the disk work in a folder of their own, which
 * lets them count its entries to find leftovers.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform/process_numbers.h"
#include "tests/platform/utf8_paths.h"
#include "tests/support/temporary_folder.h"

namespace tavelloq::platform {
namespace {

namespace fs = std::filesystem;
using test_support::FromUtf8;
using test_support::ToUtf8;

// A file that cannot be opened reads as "", the same as an empty one; a test that expects "" has
// to check separately that the file exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(FromUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test in a fresh folder whose name holds Chinese (图片), so that names
// reach the file system without loss on every system.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }

    // Counts the folder's direct entries, files and folders alike and hidden names included, but
    // not what lies deeper.
    int CountEntries() const {
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(FromUtf8(folder_))) {
            ++entries;
        }
        return entries;
    }

    // A name with Chinese in it, so every call meets a path beyond ASCII.
    test_support::TemporaryFolder temporary_{"tavelloq-files-\xE5\x9B\xBE\xE7\x89\x87-"};
    // Has to stay below `temporary_`: members are initialised in the order of their declaration,
    // and this one reads the other.
    std::string folder_ = temporary_.Utf8();  // UTF-8, as the interface takes paths
};

TEST_F(FilesTest, ProgramFolderIsAFolderWithoutTrailingSeparator) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), PathSeparator);
    EXPECT_TRUE(fs::is_directory(FromUtf8(folder)));
}

TEST_F(FilesTest, CreateFolderMakesTheLastLevelOnly) {
    const std::string site = JoinPath(folder_, "Murevo");
    EXPECT_TRUE(CreateFolder(site));
    EXPECT_TRUE(fs::is_directory(FromUtf8(site)));
    EXPECT_TRUE(CreateFolder(site));  // existing is fine

    // Two levels are missing here. The call must fail without leaving the upper one behind.
    EXPECT_FALSE(CreateFolder(JoinPath(JoinPath(site, "missing"), "deeper")));
    EXPECT_FALSE(fs::exists(FromUtf8(JoinPath(site, "missing"))));

    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // next call.
    std::ofstream(FromUtf8(JoinPath(site, "file"))) << "x";
    EXPECT_FALSE(CreateFolder(JoinPath(site, "file")));  // a file is not a folder
    EXPECT_FALSE(CreateFolder(""));
}

TEST_F(FilesTest, FolderNamesFromProgramTextArriveWhole) {
    // 海边 in code page 936, as a gallery title is held inside the program.
    const std::string gallery = JoinPath(folder_, FileSystemName("\xBA\xA3\xB1\xDF"));
    ASSERT_TRUE(CreateFolder(gallery));
    ASSERT_TRUE(WriteWholeFile(JoinPath(gallery, "1.jpg"), "jpeg"));
    // The path is built from the Unicode name, not from FileSystemName's result, so a wrong
    // conversion reads as "" and fails.
    EXPECT_EQ(ReadFile(ToUtf8(FromUtf8(folder_) / fs::path(u8"海边") / "1.jpg")), "jpeg");
}

TEST_F(FilesTest, WriteWholeFileCreatesAndReplacesLeavingNoTemporaryFile) {
    const std::string file = JoinPath(folder_, "1.jpg");
    // The explicit length keeps the zero byte: 4 bytes and the 6 of " first" make 10. Without it
    // the string would end after 3.
    const std::string first("\xFF\xD8\xFF\x00 first", 10);
    ASSERT_TRUE(WriteWholeFile(file, first));
    EXPECT_EQ(ReadFile(file), first);

    ASSERT_TRUE(WriteWholeFile(file, "second, longer than the first"));
    EXPECT_EQ(ReadFile(file), "second, longer than the first");
    // Going from long to empty shows that nothing of the old content stays behind.
    ASSERT_TRUE(WriteWholeFile(file, ""));
    EXPECT_EQ(ReadFile(file), "");
    EXPECT_TRUE(fs::exists(FromUtf8(file)));

    EXPECT_EQ(CountEntries(), 1);
}

TEST_F(FilesTest, FailedWriteKeepsTheOldFileAndRemovesTheTemporaryFile) {
    const std::string file = JoinPath(folder_, "2.jpg");
    ASSERT_TRUE(WriteWholeFile(file, "good"));

    // The rename fails when the target is a non-empty folder.
    const std::string blocked = JoinPath(folder_, "3.jpg");
    fs::create_directory(FromUtf8(blocked));
    std::ofstream(FromUtf8(JoinPath(blocked, "inside"))) << "x";
    EXPECT_FALSE(WriteWholeFile(blocked, "new"));
    EXPECT_FALSE(WriteWholeFile(JoinPath(JoinPath(folder_, "missing"), "1.jpg"), "x"));
    // Joining an empty name gives the folder itself, so the target is again a folder that is not
    // empty.
    EXPECT_FALSE(WriteWholeFile(JoinPath(folder_, ""), "x"));

    for (const auto& entry : fs::directory_iterator(FromUtf8(folder_))) {
        EXPECT_EQ(entry.path().extension(), ".jpg") << entry.path();
    }
    // What remains is the file 2.jpg and the folder 3.jpg.
    EXPECT_EQ(CountEntries(), 2);
    EXPECT_EQ(ReadFile(file), "good");
}

TEST_F(FilesTest, WriteWholeFileRemovesTemporaryFilesThatEarlierRunsLeft) {
    const std::string ended = test_support::EndedProcessNumber();
    ASSERT_FALSE(ended.empty());
    const std::string alive = test_support::ThisProcessNumber();

    const fs::path folder = FromUtf8(folder_);
    const fs::path other = folder / "other";
    fs::create_directory(other);
    // The stream is closed before the time is set back two hours, as a later flush would make the
    // file new again.
    const auto make = [](const fs::path& path, bool old) {
        std::ofstream(path) << "partial";
        if (old) {
            fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(2));
        }
    };
    // A leftover goes if its name fits the pattern (leading dot, process number, counter, .part at
    // the end) and its process has ended or the file is old. The rows whose names do not fit are
    // all old, which shows that age alone is not enough.
    const struct {
        fs::path path;
        bool old;
        bool removed;
    } files[] = {
        {folder / (".1.jpg." + ended + "-0.part"), false, true},   // its program has ended
        {folder / (".7.jpg." + ended + "-12.part"), true, true},   // ended, and old
        {folder / (".2.jpg." + alive + "-3.part"), false, false},  // a write going on now
        {folder / (".3.jpg." + alive + "-4.part"), true, true},    // untouched for hours
        {folder / ".4.jpg.x-1.part", true, false},                 // not the program's pattern
        {folder / (".5.jpg." + ended + ".part"), true, false},     // no counter
        {folder / ("5.jpg." + ended + "-1.part"), true, false},    // not hidden
        {folder / (".6.jpg." + ended + "-1.part.jpg"), true, false},
        {folder / "notes.part", true, false},
        {folder / "1.jpg", true, false},
        {other / (".1.jpg." + ended + "-0.part"), true, false},  // another folder
    };
    for (const auto& file : files) {
        make(file.path, file.old);
    }
    fs::create_directory(folder / (".8.jpg." + ended + "-0.part"));  // a folder is no file

    // The write is to a name that none of the leftovers carries, so the clearing covers the whole
    // folder and not just earlier attempts at the same file.
    ASSERT_TRUE(WriteWholeFile(JoinPath(folder_, "9.jpg"), "new"));
    for (const auto& file : files) {
        EXPECT_EQ(fs::exists(file.path), !file.removed) << file.path;
    }
    EXPECT_TRUE(fs::is_directory(folder / (".8.jpg." + ended + "-0.part")));
    EXPECT_EQ(ReadFile(JoinPath(folder_, "9.jpg")), "new");
}

TEST(JoinPath, JoinsWithOneSeparatorAndSkipsEmptyPieces) {
    const std::string separator(1, PathSeparator);
    EXPECT_EQ(JoinPath("a", "b"), "a" + separator + "b");
    // A separator already at the end is not doubled.
    EXPECT_EQ(JoinPath("a" + separator, "b"), "a" + separator + "b");
    EXPECT_EQ(JoinPath("a", ""), "a");
    EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(FileSystemName, ConvertsProgramTextToUtf8) {
    // Each two-byte character becomes three bytes and ASCII stays as it is, so 8 bytes turn into
    // 10. The space also ends the hex escape, which would otherwise swallow "abc" as further
    // digits.
    EXPECT_EQ(FileSystemName("\xCD\xBC\xC6\xAC abc"), "\xE5\x9B\xBE\xE7\x89\x87 abc");  // 图片
}

}  // namespace
}  // namespace tavelloq::platform

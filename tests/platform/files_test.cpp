#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tavelloq::platform {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavelloq-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(FilesTest, ProgramFolderIsTheFolderOfThisProgram) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), PathSeparator);
    EXPECT_EQ(fs::path(folder), fs::read_symlink("/proc/self/exe").parent_path());
}

TEST_F(FilesTest, CreateFolderMakesTheLastLevelOnly) {
    const std::string site = JoinPath(folder_.string(), "Murevo");
    EXPECT_TRUE(CreateFolder(site));
    EXPECT_TRUE(fs::is_directory(site));
    EXPECT_TRUE(CreateFolder(site));  // existing is fine

    EXPECT_FALSE(CreateFolder(JoinPath(JoinPath(site, "missing"), "deeper")));
    EXPECT_FALSE(fs::exists(JoinPath(site, "missing")));

    std::ofstream(JoinPath(site, "file")) << "x";
    EXPECT_FALSE(CreateFolder(JoinPath(site, "file")));  // a file is not a folder
    EXPECT_FALSE(CreateFolder(""));
}

TEST_F(FilesTest, WriteWholeFileCreatesAndReplacesLeavingNoTemporaryFile) {
    const std::string file = JoinPath(folder_.string(), "1.jpg");
    const std::string first("\xFF\xD8\xFF\x00 first", 10);
    ASSERT_TRUE(WriteWholeFile(file, first));
    EXPECT_EQ(ReadFile(file), first);

    ASSERT_TRUE(WriteWholeFile(file, "second, longer than the first"));
    EXPECT_EQ(ReadFile(file), "second, longer than the first");

    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(FilesTest, FailedWriteKeepsTheOldFileAndRemovesTheTemporaryFile) {
    const std::string file = JoinPath(folder_.string(), "2.jpg");
    ASSERT_TRUE(WriteWholeFile(file, "good"));

    // The rename fails when the target is a non-empty folder.
    const std::string blocked = JoinPath(folder_.string(), "3.jpg");
    fs::create_directory(blocked);
    std::ofstream(JoinPath(blocked, "inside")) << "x";
    EXPECT_FALSE(WriteWholeFile(blocked, "new"));
    EXPECT_FALSE(WriteWholeFile(JoinPath(JoinPath(folder_.string(), "missing"), "1.jpg"), "x"));

    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        ++entries;
        EXPECT_EQ(entry.path().extension(), ".jpg") << entry.path();
    }
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(ReadFile(file), "good");
}

TEST_F(FilesTest, WrittenFilesGetTheUsualPermissions) {
    const std::string file = JoinPath(folder_.string(), "4.jpg");
    ASSERT_TRUE(WriteWholeFile(file, "x"));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(JoinPath, JoinsWithOneSeparatorAndSkipsEmptyPieces) {
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a", ""), "/a");
    EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(FileSystemName, ConvertsProgramTextToUtf8) {
    EXPECT_EQ(FileSystemName("\xCD\xBC\xC6\xAC abc"), "\xE5\x9B\xBE\xE7\x89\x87 abc");  // 图片
}

}  // namespace
}  // namespace tavelloq::platform

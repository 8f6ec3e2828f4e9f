#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files.h"

namespace tavelloq::platform {
namespace {

namespace fs = std::filesystem;

TEST(PosixFiles, ProgramFolderIsTheFolderOfThisProgram) {
    EXPECT_EQ(fs::path(ProgramFolder()), fs::read_symlink("/proc/self/exe").parent_path());
}

TEST(PosixFiles, WrittenFilesGetTheUsualPermissions) {
    std::string pattern = (fs::temp_directory_path() / "tavelloq-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string file = JoinPath(pattern, "4.jpg");
    ASSERT_TRUE(WriteWholeFile(file, "x"));
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    fs::remove_all(pattern);
}

TEST(PosixFiles, WriteWholeFileRemovesTemporaryFilesThatEarlierRunsLeft) {
    std::string pattern = (fs::temp_directory_path() / "tavelloq-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder_ = pattern;
    // A process number that is free now: a child that has ended.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string ended = std::to_string(child);
    const std::string alive = std::to_string(::getpid());

    const fs::path other = folder_ / "other";
    fs::create_directory(other);
    const auto make = [](const fs::path& path, bool old) {
        std::ofstream(path) << "partial";
        if (old) {
            fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(2));
        }
    };
    const struct {
        fs::path path;
        bool old;
        bool removed;
    } files[] = {
        {folder_ / (".1.jpg." + ended + "-0.part"), false, true},   // its program has ended
        {folder_ / (".7.jpg." + ended + "-12.part"), true, true},   // ended, and old
        {folder_ / (".2.jpg." + alive + "-3.part"), false, false},  // a write going on now
        {folder_ / (".3.jpg." + alive + "-4.part"), true, true},    // untouched for hours
        {folder_ / ".4.jpg.x-1.part", true, false},                 // not the program's pattern
        {folder_ / (".5.jpg." + ended + ".part"), true, false},     // no counter
        {folder_ / ("5.jpg." + ended + "-1.part"), true, false},    // not hidden
        {folder_ / (".6.jpg." + ended + "-1.part.jpg"), true, false},
        {folder_ / "notes.part", true, false},
        {folder_ / "1.jpg", true, false},
        {other / (".1.jpg." + ended + "-0.part"), true, false},  // another folder
    };
    for (const auto& file : files) {
        make(file.path, file.old);
    }
    fs::create_directory(folder_ / (".8.jpg." + ended + "-0.part"));  // a folder is no file

    ASSERT_TRUE(WriteWholeFile(JoinPath(folder_.string(), "9.jpg"), "new"));
    for (const auto& file : files) {
        EXPECT_EQ(fs::exists(file.path), !file.removed) << file.path;
    }
    EXPECT_TRUE(fs::is_directory(folder_ / (".8.jpg." + ended + "-0.part")));
    std::ifstream in(folder_ / "9.jpg", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    fs::remove_all(folder_);
}

TEST(PosixFiles, JoinPathUsesTheSlash) {
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
}

}  // namespace
}  // namespace tavelloq::platform

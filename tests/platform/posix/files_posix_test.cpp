#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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

TEST(PosixFiles, JoinPathUsesTheSlash) {
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
}

}  // namespace
}  // namespace tavelloq::platform

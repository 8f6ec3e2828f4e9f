/*
 * Checks the POSIX side of the file helpers: the program's folder, the mode of a written file and
 * the separator in joined paths.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "tests/support/temporary_folder.h"

namespace tavelloq::platform {
namespace {

namespace fs = std::filesystem;

TEST(PosixFiles, ProgramFolderIsTheFolderOfThisProgram) {
    EXPECT_EQ(fs::path(ProgramFolder()), fs::read_symlink("/proc/self/exe").parent_path());
}

TEST(PosixFiles, WrittenFilesGetTheUsualPermissions) {
    const test_support::TemporaryFolder folder("tavelloq-files-");
    ASSERT_FALSE(folder.path().empty());
    const std::string file = JoinPath(folder.Utf8(), "4.jpg");
    ASSERT_TRUE(WriteWholeFile(file, "x"));
    // umask can be read only by setting it, so a value is put in and the old one restored at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // With a mask of 022 the file must have mode 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(PosixFiles, JoinPathUsesTheSlash) {
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
}

}  // namespace
}  // namespace tavelloq::platform

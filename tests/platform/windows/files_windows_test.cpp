/*
 * Checks the Windows side of the path helpers: that the program's folder and the pictures folder
 * are absolute and really there, and how paths are joined.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/save_folder.h"
#include "tests/platform/utf8_paths.h"

namespace tavelloq::platform {
namespace {

namespace fs = std::filesystem;

TEST(WindowsFiles, ProgramFolderHoldsThisProgram) {
    const fs::path folder = test_support::FromUtf8(ProgramFolder());
    // The name has to match the test executable's own, so renaming that program breaks this test.
    EXPECT_TRUE(fs::exists(folder / "platform_tests.exe")) << folder;
    EXPECT_TRUE(folder.is_absolute()) << folder;
}

// The shell's folder for pictures, made by the system when it was missing.
TEST(WindowsFiles, PicturesFolderIsTheShellsFolder) {
    const fs::path folder = test_support::FromUtf8(PicturesFolder());
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

TEST(WindowsFiles, JoinPathUsesTheBackslashAndKeepsAGivenSlash) {
    EXPECT_EQ(JoinPath("C:\\a", "b"), "C:\\a\\b");
    EXPECT_EQ(JoinPath("C:\\a\\", "b"), "C:\\a\\b");
    EXPECT_EQ(JoinPath("C:/a/", "b"), "C:/a/b");
    // A bare drive gets a backslash too, because "C:Murevo" would mean a path relative to the
    // current folder of that drive.
    EXPECT_EQ(JoinPath("C:", "Murevo"), "C:\\Murevo");
}

}  // namespace
}  // namespace tavelloq::platform

#include "platform/save_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "tests/platform/utf8_paths.h"

namespace tavelloq::platform {
namespace {

namespace fs = std::filesystem;
using test_support::FromUtf8;
using test_support::ToUtf8;

class SaveFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root_ = ToUtf8(fs::temp_directory_path()) + PathSeparator +
                "tavelloq-save-\xE5\x9B\xBE\xE7\x89\x87-" + std::to_string(stamp);
        program_ = JoinPath(root_, "program");
        ASSERT_TRUE(fs::create_directories(FromUtf8(program_)));
#ifndef _WIN32
        // The user's data folder of the test's own (Windows: the test prefix's).
        ::setenv("XDG_DATA_HOME", JoinPath(root_, "data").c_str(), 1);
#endif
    }
    void TearDown() override {
#ifndef _WIN32
        ::unsetenv("XDG_DATA_HOME");
#endif
        fs::remove_all(FromUtf8(root_));
    }

    std::string root_;
    std::string program_;  // UTF-8, as the interface takes paths
};

// What stands in the program folder decides: the program folder wherever a file can be made
// in its site folder, the user's data folder where the downloads would be lost.
TEST_F(SaveFolderTest, TheProgramFolderWhenItTakesFilesElseTheUserDataFolder) {
    const std::string userFolder = UserDataFolder();
    ASSERT_FALSE(userFolder.empty());
    struct Case {
        const char* what;
        void (*prepare)(const std::string& program);
        bool inProgramFolder;
    };
    const Case cases[] = {
        {"nothing there yet", [](const std::string&) {}, true},
        {"a site folder from before",
         [](const std::string& p) { fs::create_directory(FromUtf8(JoinPath(p, "Murevo"))); }, true},
        {"a file where the site folder would be",
         [](const std::string& p) { std::ofstream(FromUtf8(JoinPath(p, "Murevo"))) << "x"; },
         false},
        {"no program folder at all", [](const std::string& p) { fs::remove_all(FromUtf8(p)); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(FromUtf8(program_));
        fs::create_directory(FromUtf8(program_));
        c.prepare(program_);
        EXPECT_EQ(SaveFolder(program_, "Murevo"), c.inProgramFolder ? program_ : userFolder);
        // The probe leaves nothing behind.
        if (c.inProgramFolder) {
            EXPECT_EQ(std::distance(fs::directory_iterator(FromUtf8(program_)), {}),
                      PathExists(JoinPath(program_, "Murevo")) ? 1 : 0);
        } else {
            EXPECT_TRUE(fs::is_directory(FromUtf8(userFolder)));
        }
    }
    EXPECT_EQ(SaveFolder("", "Murevo"), userFolder);
}

TEST_F(SaveFolderTest, CreateFoldersMakesEveryMissingLevel) {
    const std::string deep = JoinPath(JoinPath(JoinPath(root_, "a"), "\xE5\x9B\xBE"), "c");
    EXPECT_TRUE(CreateFolders(deep));
    EXPECT_TRUE(fs::is_directory(FromUtf8(deep)));
    EXPECT_TRUE(CreateFolders(deep));  // existing is fine
    const std::string file = JoinPath(root_, "file");
    std::ofstream(FromUtf8(file)) << "x";
    EXPECT_FALSE(CreateFolders(file));
    EXPECT_FALSE(CreateFolders(JoinPath(file, "below")));
    EXPECT_FALSE(CreateFolders(""));
}

}  // namespace
}  // namespace tavelloq::platform

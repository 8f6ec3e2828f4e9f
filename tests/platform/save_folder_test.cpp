#include "platform/save_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/files.h"
#include "tests/platform/utf8_paths.h"

namespace tavelloq::platform {
namespace {

namespace fs = std::filesystem;
using test_support::FromUtf8;
using test_support::ToUtf8;

// Everything below `folder`, as paths relative to it.
std::set<std::string> Contents(const std::string& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(FromUtf8(folder))) {
        found.insert(ToUtf8(fs::relative(entry.path(), FromUtf8(folder))));
    }
    return found;
}

class SaveFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root_ = ToUtf8(fs::temp_directory_path()) + PathSeparator +
                "tavelloq-save-\xE5\x9B\xBE\xE7\x89\x87-" + std::to_string(stamp);
        prefix_ = JoinPath(root_, "prefix");
        program_ = JoinPath(prefix_, "bin");
        pictures_ = JoinPath(JoinPath(root_, "home"), "Pictures");
    }
    void TearDown() override { fs::remove_all(FromUtf8(root_)); }

    // Lays the program's folder out afresh, with the package's marker when `installed`:
    // in PREFIX/share/tavelloq/ beside PREFIX/bin/ on Linux, beside the program on Windows.
    void LayOut(bool installed) {
        fs::remove_all(FromUtf8(root_));
        ASSERT_TRUE(fs::create_directories(FromUtf8(program_)));
        if (installed) {
#ifdef _WIN32
            const std::string markerFolder = program_;
#else
            const std::string markerFolder = JoinPath(prefix_, "share/tavelloq");
#endif
            fs::create_directories(FromUtf8(markerFolder));
            std::ofstream(FromUtf8(JoinPath(markerFolder, "installed-by-package")));
        }
    }

    std::string root_;
    std::string prefix_;
    std::string program_;   // UTF-8, as the interface takes paths
    std::string pictures_;  // missing until the program makes it
};

// A copy of the user's own saves beside itself while it can make a file in its site folder;
// an installed program, and a copy that would lose its downloads, into the pictures folder,
// which is made with its parents. An installed program writes nothing under its prefix.
TEST_F(SaveFolderTest, BesideAPortableCopyElseInThePicturesFolder) {
    const std::string ours = JoinPath(pictures_, "Tavelloq");
    struct Case {
        const char* what;
        bool installed;
        void (*prepare)(const std::string& program);
        bool inProgramFolder;
    };
    const Case cases[] = {
        {"portable, nothing there yet", false, [](const std::string&) {}, true},
        {"portable, a site folder from before", false,
         [](const std::string& p) { fs::create_directory(FromUtf8(JoinPath(p, "Murevo"))); }, true},
        {"portable, a file where the site folder would be", false,
         [](const std::string& p) { std::ofstream(FromUtf8(JoinPath(p, "Murevo"))) << "x"; },
         false},
        {"portable, no program folder at all", false,
         [](const std::string& p) { fs::remove_all(FromUtf8(p)); }, false},
        {"installed, in a folder this user may write", true, [](const std::string&) {}, false},
        {"installed, with a site folder from before", true,
         [](const std::string& p) { fs::create_directory(FromUtf8(JoinPath(p, "Murevo"))); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayOut(c.installed);
        c.prepare(program_);
        const std::set<std::string> before =
            fs::exists(FromUtf8(program_)) ? Contents(prefix_) : std::set<std::string>();
        EXPECT_EQ(SaveFolder(program_, "Murevo", pictures_), c.inProgramFolder ? program_ : ours);
        EXPECT_EQ(fs::is_directory(FromUtf8(ours)), !c.inProgramFolder);
        // The probe leaves nothing behind, and nothing is made in the program's folders.
        if (fs::exists(FromUtf8(program_))) {
            EXPECT_EQ(Contents(prefix_), before);
        }
    }
}

// No pictures folder to be had: a copy of the user's own keeps its folder, an installed
// program still does not write into its own.
TEST_F(SaveFolderTest, WithoutAPicturesFolder) {
    const std::string blocked = JoinPath(root_, "file");
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed" : "portable");
        LayOut(installed);
        std::ofstream(FromUtf8(JoinPath(program_, "Murevo"))) << "x";  // nowhere to save here
        std::ofstream(FromUtf8(blocked)) << "x";
        EXPECT_EQ(SaveFolder(program_, "Murevo", blocked),
                  installed ? JoinPath(blocked, "Tavelloq") : program_);
        EXPECT_EQ(SaveFolder(program_, "Murevo", ""), installed ? "" : program_);
    }
    EXPECT_EQ(SaveFolder("", "Murevo", pictures_), JoinPath(pictures_, "Tavelloq"));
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

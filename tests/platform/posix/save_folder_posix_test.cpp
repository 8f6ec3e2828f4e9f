/*
 * Checks where downloads go on a POSIX system: how the pictures folder is read from
 * user-dirs.dirs, when a folder counts as writable, and how SaveFolder falls back from one to the
 * other. The tests build small folder trees under the temporary folder and steer the code through
 * HOME and XDG_CONFIG_HOME. Permissions are checked in a forked child, which reports through its
 * exit status.
 */
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/save_folder.h"
#include "tests/support/scoped_variable.h"

namespace tavelloq::platform {
namespace {

namespace fs = std::filesystem;

using test_support::ScopedVariable;

// The steady clock's tick count sets the names of different runs apart. The folder is only named
// here; the caller creates and removes it.
fs::path TemporaryRoot(const char* name) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return fs::temp_directory_path() / (name + std::to_string(stamp));
}

// The pictures folder as xdg-user-dirs writes it down and a desktop's file manager reads it.
TEST(PosixSaveFolder, PicturesFolderFollowsUserDirs) {
    const fs::path root = TemporaryRoot("tavelloq-pictures-");
    const fs::path config = root / "config";
    fs::create_directories(config);
    ScopedVariable xdg("XDG_CONFIG_HOME", config.c_str());
    ScopedVariable home("HOME", "/home/user");
    struct Case {
        const char* dirs;  // the file's text; nullptr: no file
        const char* pictures;
    };
    // Lines that cannot be used lead to the default, Pictures under HOME: commented out, relative,
    // unquoted, or with $HOME running on into a longer name as in "$HOMEDIR". In usable lines
    // blanks around the name and the equals sign are allowed, \" stands for a quote, the last of
    // several entries wins, and "$HOME/" gives the home folder without its slash.
    const Case cases[] = {
        {nullptr, "/home/user/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/user/Bilder"},
        {"# This file is written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/\xE5\x9B\xBE\xE7\x89\x87\"\n"
         "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
         "/home/user/\xE5\x9B\xBE\xE7\x89\x87"},
        {"  XDG_PICTURES_DIR = \"/srv/photos\"\n", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/Fotos \\\"neu\\\"\"\n", "/home/user/Fotos \"neu\""},
        {"XDG_PICTURES_DIR=\"$HOME/old\"\nXDG_PICTURES_DIR=\"$HOME/new\"\n", "/home/user/new"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/user"},
        {"#XDG_PICTURES_DIR=\"/commented\"\n", "/home/user/Pictures"},
        {"XDG_PICTURES_DIR=\"relative/pictures\"\n", "/home/user/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOMEDIR/pictures\"\n", "/home/user/Pictures"},
        {"XDG_PICTURES_DIR=$HOME/unquoted\n", "/home/user/Pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dirs ? c.dirs : "(no user-dirs.dirs)");
        // Each case starts without the file, so the nullptr case finds none and no text is left
        // from the case before. Removing a missing file is no error.
        fs::remove(config / "user-dirs.dirs");
        if (c.dirs) {
            // The unnamed stream is closed at the end of the statement, so the text is on disk
            // before PicturesFolder reads it.
            std::ofstream(config / "user-dirs.dirs") << c.dirs;
        }
        EXPECT_EQ(PicturesFolder(), c.pictures);
    }
    // Without an absolute XDG_CONFIG_HOME: ~/.config.
    const fs::path userHome = root / "home";
    fs::create_directories(userHome / ".config");
    std::ofstream(userHome / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pics\"\n";
    // HOME now has to be a real folder, because the file is looked up below it as well as $HOME
    // being replaced by it.
    ScopedVariable realHome("HOME", userHome.c_str());
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        SCOPED_TRACE(ignored ? ignored : "(unset)");
        ScopedVariable unset("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(PicturesFolder(), (userHome / "Pics").string());
    }
    fs::remove_all(root);
}

// Installed where its user cannot write, as for a system-wide install, and a copy in a
// folder its user may not write: both save into the user's pictures folder, made for
// them. The tests run as root, who may write anywhere, so the checks run in a child as
// another user.
TEST(PosixSaveFolder, AFolderTheUserCannotWriteSendsTheDownloadsToThePicturesFolder) {
    const fs::path root = TemporaryRoot("tavelloq-save-posix-");
    const fs::path portable = root / "portable";
    const fs::path installed = root / "usr" / "bin";
    const fs::path home = root / "home";
    fs::create_directories(portable);
    fs::create_directories(installed);
    fs::create_directories(root / "usr" / "share" / "tavelloq");
    std::ofstream(root / "usr" / "share" / "tavelloq" / "installed-by-package");
    fs::create_directories(home);
    // Run by an ordinary user, the test keeps that user; only root has to change to "nobody".
    uid_t user = ::getuid();
    if (user == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        user = nobody->pw_uid;
        // The child must be able to create Pictures in this home, so it is given to that user. A
        // group of -1 leaves the group as it is.
        ASSERT_EQ(::chown(home.c_str(), user, static_cast<gid_t>(-1)), 0);
    }
    const auto readAndEnter = fs::perms::owner_read | fs::perms::owner_exec |
                              fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
    // The root gets mode 0755, so that another user can pass through it to the folders below.
    fs::permissions(root, readAndEnter | fs::perms::owner_write);
    // Mode 0555 denies writing to the owner too, which is what counts when the tests do not run as
    // root.
    fs::permissions(portable, readAndEnter);
    fs::permissions(installed, readAndEnter);
    // With the variable unset and no user-dirs.dirs in the new home, PicturesFolder gives Pictures
    // under HOME, which `ours` is built on.
    ScopedVariable xdg("XDG_CONFIG_HOME", nullptr);
    ScopedVariable homeVariable("HOME", home.c_str());
    const std::string ours = (home / "Pictures" / "Tavelloq").string();

    // The change of user cannot be undone, so it happens in a child and the test process stays as
    // it was.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Real, effective and saved user are all set, so no root identity remains. Exit status 3
        // tells a failed change from a wrong result, which gives 1.
        if (::getuid() == 0 && ::setresuid(user, user, user) != 0) {
            ::_exit(3);
        }
        // The order matters: `ours` exists only after SaveFolder has made it, so it is probed
        // last. The results leave as an exit status because a failed expectation in the child
        // would not reach the parent's test run.
        const bool expected = !FolderTakesFiles(portable) &&
                              SaveFolder(portable, "Murevo", PicturesFolder()) == ours &&
                              SaveFolder(installed, "Murevo", PicturesFolder()) == ours &&
                              FolderTakesFiles(ours);
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // The child's memory is gone, but the folder it made is still on disk for the parent to see.
    EXPECT_TRUE(fs::is_directory(ours));
    // Removing entries from a folder needs write permission on it, so that is added back before
    // the clean-up.
    fs::permissions(portable, fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(installed, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root);
}

// Where even root cannot make a file: the file system's own answer counts.
TEST(PosixSaveFolder, AReadOnlyFileSystemTakesNoFiles) {
    EXPECT_FALSE(FolderTakesFiles("/proc"));
    EXPECT_FALSE(FolderTakesFiles("/nonexistent-folder"));
    EXPECT_TRUE(FolderTakesFiles(fs::temp_directory_path()));
}

}  // namespace
}  // namespace tavelloq::platform

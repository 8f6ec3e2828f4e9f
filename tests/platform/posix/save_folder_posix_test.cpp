#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/save_folder.h"

namespace tavelloq::platform {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or removes it) for one scope.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) {
            old_ = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PosixSaveFolder, UserDataFolderFollowsTheXdgRules) {
    {
        ScopedVariable data("XDG_DATA_HOME", "/data/of/user");
        ScopedVariable home("HOME", "/home/user");
        EXPECT_EQ(UserDataFolder(), "/data/of/user/tavelloq");
    }
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        SCOPED_TRACE(ignored ? ignored : "(unset)");
        ScopedVariable data("XDG_DATA_HOME", ignored);
        ScopedVariable home("HOME", "/home/user");
        EXPECT_EQ(UserDataFolder(), "/home/user/.local/share/tavelloq");
    }
    // Without HOME: the account's home folder.
    ScopedVariable data("XDG_DATA_HOME", nullptr);
    ScopedVariable home("HOME", nullptr);
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(UserDataFolder(), std::string(account->pw_dir) + "/.local/share/tavelloq");
}

// A program folder that its user may not write, as for a system-wide install: the tests
// run as root, who may write anywhere, so the check runs in a child as another user.
TEST(PosixSaveFolder, AProgramFolderTheUserCannotWriteSendsTheDownloadsToTheDataFolder) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path root =
        fs::temp_directory_path() / ("tavelloq-save-posix-" + std::to_string(stamp));
    const fs::path program = root / "usr-bin";
    const fs::path data = root / "data";
    fs::create_directories(program);
    fs::create_directories(data);
    uid_t user = ::getuid();
    if (user == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        user = nobody->pw_uid;
        ASSERT_EQ(::chown(data.c_str(), user, static_cast<gid_t>(-1)), 0);
    }
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
    ScopedVariable xdg("XDG_DATA_HOME", data.c_str());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::getuid() == 0 && ::setresuid(user, user, user) != 0) {
            ::_exit(3);
        }
        const bool expected = !FolderTakesFiles(program) &&
                              SaveFolder(program, "Murevo") == (data / "tavelloq").string() &&
                              FolderTakesFiles(data / "tavelloq");
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(fs::is_directory(data / "tavelloq"));
    EXPECT_EQ(fs::status(data / "tavelloq").permissions() & fs::perms::all, fs::perms::owner_all);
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

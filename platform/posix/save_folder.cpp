#include "platform/save_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"

namespace tavelloq::platform {
namespace {

std::string HomeFolder() {
    if (const char* home = ::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    // No HOME (a service, a cleared environment): the account's own entry.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string UserDataFolder() {
    // The XDG rules: a relative XDG_DATA_HOME is invalid and to be ignored.
    if (const char* data = ::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return JoinPath(data, "tavelloq");
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : JoinPath(home, ".local/share/tavelloq");
}

bool FolderTakesFiles(const std::string& path) {
    const int unnamed = ::open(path.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        ::close(unnamed);
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return false;  // EACCES, EROFS, ENOENT, ENOTDIR: no file can be made there
    }
    // The file system has no unnamed files: a named one, removed at once.
    std::string probe = JoinPath(path, ".tavelloq-probe-XXXXXX");
    const int named = ::mkostemp(probe.data(), O_CLOEXEC);
    if (named < 0) {
        return false;
    }
    ::close(named);
    ::unlink(probe.c_str());
    return true;
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool CreateFolders(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string level = path.substr(0, end);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    return IsFolder(path);
}

}  // namespace tavelloq::platform

#include "platform/save_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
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

// The folder a line of user-dirs.dirs names for XDG_PICTURES_DIR, read as
// xdg-user-dirs reads it: XDG_PICTURES_DIR="$HOME/..." (below the home folder) or
// XDG_PICTURES_DIR="/..." (absolute), a backslash taking the next character as it
// is. Nothing for a comment, another name or any other value.
std::optional<std::string> PicturesDirOfLine(std::string_view line, const std::string& home) {
    constexpr std::string_view Blanks = " \t";
    const auto skipBlanks = [&] {
        line.remove_prefix(std::min(line.find_first_not_of(Blanks), line.size()));
    };
    const auto take = [&](std::string_view part) {
        if (line.substr(0, part.size()) != part) {
            return false;
        }
        line.remove_prefix(part.size());
        return true;
    };
    skipBlanks();
    if (!take("XDG_PICTURES_DIR")) {
        return std::nullopt;
    }
    skipBlanks();
    if (!take("=")) {
        return std::nullopt;
    }
    skipBlanks();
    if (!take("\"")) {
        return std::nullopt;
    }
    std::string folder;
    if (take("$HOME")) {
        if (!line.empty() && line[0] != '/' && line[0] != '"') {
            return std::nullopt;  // another variable, such as $HOMEDIR
        }
        folder = home;
    } else if (line.empty() || line[0] != '/') {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
        }
        folder += line[i];
    }
    // "$HOME/" names the home folder itself.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

bool InstalledByPackage(const std::string& programFolder) {
    // The package's data folder beside the program's bin/ (GNUInstallDirs).
    return PathExists(JoinPath(programFolder, "../share/tavelloq/installed-by-package"));
}

std::string PicturesFolder() {
    const std::string home = HomeFolder();
    if (home.empty()) {
        return {};
    }
    std::string configuration = JoinPath(home, ".config");
    // The XDG rules: a relative XDG_CONFIG_HOME is invalid and to be ignored.
    if (const char* config = ::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
        configuration = config;
    }
    std::string pictures;
    std::ifstream dirs(JoinPath(configuration, "user-dirs.dirs"));
    for (std::string line; std::getline(dirs, line);) {
        if (std::optional<std::string> named = PicturesDirOfLine(line, home)) {
            pictures = std::move(*named);  // the last one counts, as for the shell
        }
    }
    return pictures.empty() ? JoinPath(home, "Pictures") : pictures;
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
        if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    return IsFolder(path);
}

}  // namespace tavelloq::platform

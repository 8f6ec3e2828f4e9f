// The parts of the file system functions that every backend shares.

#include "platform/files.h"
#include "platform/codepage.h"

namespace tavelloq::platform {

std::string JoinPath(std::string_view folder, std::string_view name) {
    if (name.empty()) {
        return std::string(folder);
    }
    if (folder.empty()) {
        return std::string(name);
    }
    std::string path(folder);
    // A folder that already ends in a separator (either kind on Windows) gets none more.
    if (path.back() != PathSeparator && path.back() != '/') {
        path += PathSeparator;
    }
    path += name;
    return path;
}

std::string FileSystemName(std::string_view text) {
    return GbkToUtf8(text);
}

}  // namespace tavelloq::platform

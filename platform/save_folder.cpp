#include "platform/save_folder.h"

#include "platform/files.h"

namespace tavelloq::platform {

std::string SaveFolder(const std::string& programFolder, std::string_view siteFolderName) {
    if (!programFolder.empty()) {
        const std::string site = JoinPath(programFolder, siteFolderName);
        const bool takesFiles =
            PathExists(site) ? FolderTakesFiles(site) : FolderTakesFiles(programFolder);
        if (takesFiles) {
            return programFolder;
        }
    }
    const std::string userFolder = UserDataFolder();
    if (!userFolder.empty() && CreateFolders(userFolder)) {
        return userFolder;
    }
    return programFolder;
}

}  // namespace tavelloq::platform

/*
 * Chooses the folder for saved files: the program's own if it takes files and no package installed
 * it, otherwise a subfolder of the pictures folder, created on the way.
 */
#include "platform/save_folder.h"

#include "platform/files.h"

namespace tavelloq::platform {

std::string SaveFolder(const std::string& programFolder, std::string_view siteFolderName,
                       const std::string& picturesFolder) {
    const bool installed = !programFolder.empty() && InstalledByPackage(programFolder);
    if (!programFolder.empty() && !installed) {
        const std::string site = JoinPath(programFolder, siteFolderName);
        // An existing site folder decides by itself; without one the program folder does, since
        // the site folder would have to be made in it.
        const bool takesFiles =
            PathExists(site) ? FolderTakesFiles(site) : FolderTakesFiles(programFolder);
        if (takesFiles) {
            return programFolder;
        }
    }
    // An empty result tells the caller that an installed program has no place to save.
    if (picturesFolder.empty()) {
        return installed ? std::string() : programFolder;
    }
    const std::string ours = JoinPath(picturesFolder, PicturesSubfolderName);
    // An installed program never falls back to its own folder: that is the install's.
    return CreateFolders(ours) || installed ? ours : programFolder;
}

}  // namespace tavelloq::platform

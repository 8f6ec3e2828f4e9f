#pragma once
// Where the program saves. A copy that its user put somewhere (an unpacked zip, a
// build folder) saves beside itself while it can make files there; a program
// installed by a package, and a copy whose folder takes no files, save into the
// user's pictures folder instead, so that the pictures are where people look for
// them and nothing is ever written into the install's own folders. Paths are
// UTF-8, as in files.h.

#include <string>
#include <string_view>

namespace tavelloq::platform {

// The folder of the program's own, "Tavelloq", in the pictures folder.
inline constexpr std::string_view PicturesSubfolderName = "Tavelloq";

// The folder to save into, looked at anew on every call: `programFolder` when the
// program is not installed by a package (InstalledByPackage) and a file can be made
// in its `siteFolderName` (when that exists) or in it (when that does not exist
// yet); else `picturesFolder` + "Tavelloq", made with every missing level. When that
// cannot be made, a program that is not installed stays with `programFolder`; an
// installed one keeps that folder all the same (its writes then fail), or gets the
// empty text when `picturesFolder` is empty.
std::string SaveFolder(const std::string& programFolder, std::string_view siteFolderName,
                       const std::string& picturesFolder);

// Whether the program in `programFolder` was installed by a package: its package put
// an empty file "installed-by-package" into `programFolder`/../share/tavelloq/ (Linux)
// or into `programFolder` itself (Windows).
bool InstalledByPackage(const std::string& programFolder);

// The user's pictures folder: XDG_PICTURES_DIR of user-dirs.dirs in
// $XDG_CONFIG_HOME (an absolute one; else ~/.config), "$HOME" in it standing for the
// home folder as xdg-user-dirs has it, else ~/Pictures; on Windows the known folder
// for pictures (made by the system when missing). Empty when the system names none.
std::string PicturesFolder();

// Whether a new file can be made in the folder `path` now, tried with a file that is
// removed at once: the file system's own answer, also for read-only mounts, access
// lists and a folder where even root may not write.
bool FolderTakesFiles(const std::string& path);

// Whether anything (folder, file, link) is at `path`.
bool PathExists(const std::string& path);

// Makes the folder `path` with every missing folder above it. True when it is a
// folder afterwards.
bool CreateFolders(const std::string& path);

}  // namespace tavelloq::platform

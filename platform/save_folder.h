#pragma once
// Where the program saves: its own folder whenever it can make files there, else
// the user's data folder for the program. A program installed where its user
// cannot write (a system-wide install, C:\Program Files) thus still saves, instead
// of losing every download without a word. Paths are UTF-8, as in files.h.

#include <string>
#include <string_view>

namespace tavelloq::platform {

// `programFolder` when a file can be made in its `siteFolderName` (when that
// exists) or in it (when that does not exist yet); else the user's data folder
// (UserDataFolder(), made with its parents when missing); `programFolder` again
// when that cannot be had either. Looked at anew on every call.
std::string SaveFolder(const std::string& programFolder, std::string_view siteFolderName);

// The user's own folder for the program's data: $XDG_DATA_HOME/tavelloq (only an
// absolute XDG_DATA_HOME counts), else $HOME/.local/share/tavelloq; on Windows
// %LOCALAPPDATA%\Tavelloq. Not made here; empty when the system names no such place.
std::string UserDataFolder();

// Whether a new file can be made in the folder `path` now, tried with a file that is
// removed at once: the file system's own answer, also for read-only mounts, access
// lists and a folder where even root may not write.
bool FolderTakesFiles(const std::string& path);

// Whether anything (folder, file, link) is at `path`.
bool PathExists(const std::string& path);

// Makes the folder `path` with every missing folder above it (new ones for the
// user alone on POSIX, as the XDG rules want). True when it is a folder afterwards.
bool CreateFolders(const std::string& path);

}  // namespace tavelloq::platform

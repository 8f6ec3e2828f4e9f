#pragma once
// The file system as the program needs it: its own folder, making one folder,
// writing a whole file so that it is either complete or untouched, and joining
// path pieces. Paths here are file-system paths in UTF-8 on every system (on
// Windows the backend converts them to UTF-16 for the wide functions, so no
// character of a folder name is lost); texts of the program (code page 936) are
// converted with FileSystemName first.

#include <string>
#include <string_view>

namespace tavelloq::platform {

#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
#else
inline constexpr char PathSeparator = '/';
#endif

// The folder that holds the running program file, without a trailing separator.
// Empty when it cannot be determined.
std::string ProgramFolder();

// Creates the last level of `path` (its parent must exist). True when the folder
// exists afterwards, also when it existed before.
bool CreateFolder(const std::string& path);

// Writes `bytes` as the whole content of the file `path`, creating or replacing
// it. The bytes go to a temporary file in the same folder first, which is then
// renamed over `path`: a reader (or a program stopped midway) sees either the old
// file or the complete new one. On failure the temporary file is removed and the
// old file stays as it was. Where the file system has no unnamed files the
// temporary file has a name (".NAME.PID-N.part"); such files that a stopped
// program left in the folder are removed first: those of a process that has
// ended, and any not written to for an hour. Nothing else in the folder is touched.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

// `folder` and `name` joined by the platform's separator; an empty piece adds nothing.
std::string JoinPath(std::string_view folder, std::string_view name);

// A code page 936 text as a name in the file system (UTF-8).
std::string FileSystemName(std::string_view text);

}  // namespace tavelloq::platform

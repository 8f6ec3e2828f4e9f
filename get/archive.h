#pragma once
// The archive of --archive: one line for each gallery saved whole, so that a
// later run skips it without a request. Lines are only ever appended, each in
// one write, so that two runs can share the file and a crash can tear at most
// the last line, which then counts for nothing.

#include <set>
#include <string>
#include <string_view>

namespace tavelloq::get {

// The line of the gallery `code` (UTF-8) of the site `pageBase`: its first
// page's address, which names the site and the gallery alike.
std::string ArchiveEntry(std::string_view pageBase, std::string_view code);

// The entries of the archive `path` into `*entries` (none when it does not exist
// yet); blank lines and a last line without its line end are left out. False
// when it is there but cannot be read.
bool ReadArchive(const std::string& path, std::set<std::string>* entries);

// Adds `entry` as one line; after a torn last line, on a line of its own.
bool AddToArchive(const std::string& path, const std::string& entry);

}  // namespace tavelloq::get

/*
 * Keeps a text file of first-page addresses, one a line, as the memory of which galleries are
 * done. ReadArchive loads the lines into a set, and AddToArchive appends what ArchiveEntry made.
 * Entries are compared byte for byte, so another page base gives another entry for the same code.
 */
#include "get/archive.h"

#include "platform/file_append.h"
#include "platform/file_read.h"
#include "platform/save_folder.h"

namespace tavelloq::get {
namespace {

// Far more galleries than anyone lists; a larger file is not an archive.
constexpr std::uint64_t MaxArchiveBytes = std::uint64_t{256} << 20;

}  // namespace

std::string ArchiveEntry(std::string_view pageBase, std::string_view code) {
    return std::string(pageBase) + "/item/" + std::string(code) + ".html";
}

bool ReadArchive(const std::string& path, std::set<std::string>* entries) {
    entries->clear();
    if (!platform::PathExists(path)) {
        return true;
    }
    Bytes text;
    if (!platform::ReadWholeFile(path, MaxArchiveBytes, &text)) {
        return false;
    }
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            break;  // the last line is whole only with its line end
        }
        std::string line = text.substr(start, end - start);
        // Lines that end in CR LF give the same entries as lines that end in LF alone.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            entries->insert(std::move(line));
        }
        start = end + 1;
    }
    return true;
}

bool AddToArchive(const std::string& path, const std::string& entry) {
    Bytes text;
    // If the file ends in a fragment such as "/item/72", a line end goes in first, so that the new
    // entry is not glued onto it.
    const bool torn = platform::ReadWholeFile(path, MaxArchiveBytes, &text) && !text.empty() &&
                      text.back() != '\n';
    return platform::AppendToFile(path, (torn ? "\n" : "") + entry + "\n");
}

}  // namespace tavelloq::get

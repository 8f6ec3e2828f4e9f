/*
 * Collects the galleries named in list files into one list, in the order of the files and of their
 * lines. GalleriesOfList splits and trims text already in memory, and AddGalleriesOfFiles feeds it
 * one file at a time.
 */
#include "get/input_files.h"

#include "platform/file_read.h"
#include "platform/text_types.h"

namespace tavelloq::get {
namespace {

// Far above any real list (a gallery a line), and still bounded memory.
constexpr std::uint64_t MostListBytes = std::uint64_t{64} << 20;

}  // namespace

std::vector<std::string> GalleriesOfList(std::string_view text) {
    constexpr std::string_view Blanks = " \t\r";
    std::vector<std::string> galleries;
    // A byte order mark that an editor put in front of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) {
        // Left in place, the mark would become part of the first gallery, or hide the "#" of a
        // comment.
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may have no line break: npos + 1 wraps to 0, and substr(0) would give the
        // same text again without end.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t first = line.find_first_not_of(Blanks);
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        // For "  3186 \r", first is 2 and the last non-blank is at 5, so 5 - 2 + 1 = 4 characters
        // are kept.
        galleries.emplace_back(line.substr(first, line.find_last_not_of(Blanks) - first + 1));
    }
    return galleries;
}

std::string AddGalleriesOfFiles(const std::vector<std::string>& files,
                                std::vector<std::string>* galleries, Language language) {
    for (const std::string& file : files) {
        if (file == "-") {
            galleries->push_back(file);
            continue;
        }
        Bytes text;
        if (!platform::ReadWholeFile(file, MostListBytes, &text)) {
            // Galleries of the files before this one stay in the list.
            return Say(language, Message::CannotReadInputFile, {file});
        }
        for (std::string& gallery : GalleriesOfList(text)) {
            galleries->push_back(std::move(gallery));
        }
    }
    return {};
}

}  // namespace tavelloq::get

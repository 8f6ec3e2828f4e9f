/*
 * Writes the JSON description of a saved gallery, merging three sources for each page: this run's
 * report, the files in the folder and the info file of an earlier run. The earlier file is read
 * back by a line scan, not a JSON parser, so the layout that WriteGalleryInfo writes and the one
 * that EarlierImages expects must change together.
 */
#include "get/gallery_info.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "gallery/gallery_files.h"
#include "get/json_text.h"
#include "platform/file_read.h"
#include "platform/files.h"

namespace tavelloq::get {
namespace {

// Used for writing and for reading back: each page line must start with exactly these bytes.
constexpr std::string_view PageStart = "{\"page\":";
// The key includes the opening quote of the value, so a page written with "image":null does not
// match and yields no address.
constexpr std::string_view ImageKey = "\"image\":\"";

// No image or info file comes near this.
constexpr std::uint64_t MaxFileBytes = std::uint64_t{1} << 30;

// Takes the extension without its dot. Whatever is not listed, jpg included, is reported as
// image/jpeg.
std::string_view MimeTypeOf(std::string_view extension) {
    if (extension == "png") {
        return "image/png";
    }
    if (extension == "gif") {
        return "image/gif";
    }
    if (extension == "webp") {
        return "image/webp";
    }
    if (extension == "bmp") {
        return "image/bmp";
    }
    if (extension == "avif") {
        return "image/avif";
    }
    if (extension == "tif") {
        return "image/tiff";
    }
    if (extension == "ico") {
        return "image/vnd.microsoft.icon";
    }
    return "image/jpeg";
}

// The image addresses (as the JSON strings they were written as) of the pages
// of an earlier info file, by page number.
std::map<int, std::string> EarlierImages(const std::string& path) {
    std::map<int, std::string> images;
    Bytes text;
    // Without an earlier file the map stays empty, and pages without a report get a null image.
    if (!platform::ReadWholeFile(path, MaxFileBytes, &text)) {
        return images;
    }
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        const std::size_t image = line.find(ImageKey);
        if (!line.starts_with(PageStart) || image == std::string_view::npos) {
            continue;
        }
        // The string runs to the first quote that no backslash escapes.
        std::size_t close = image + ImageKey.size();
        // A backslash skips the character after it as well, so an escaped quote does not end the
        // string. The index can pass the end of a broken line, which the size check below catches.
        while (close < line.size() && line[close] != '"') {
            close += line[close] == '\\' ? 2 : 1;
        }
        // At most ten characters are copied, to give atoi a terminated string; it stops at the
        // comma after the number.
        const int number = std::atoi(std::string(line.substr(PageStart.size(), 10)).c_str());
        if (close < line.size() && number > 0) {
            // Both quotes are kept, so the text can go back into the new file as it is. With the
            // key at 20 and the value ab, the quotes are at 28 and 31: the copy starts at 20 + 9 -
            // 1 = 28 and takes 31 - 20 - 9 + 2 = 4 characters.
            images[number] = std::string(
                line.substr(image + ImageKey.size() - 1, close - image - ImageKey.size() + 2));
        }
    }
    return images;
}

// Takes either kind of slash as a separator; a path without one is returned whole.
std::string FileNameOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

// The gallery must have at least one page address, since the first one is written as the gallery's
// own.
bool WriteGalleryInfo(const GalleryInfo& gallery, const std::map<int, PageReport>& pages,
                      std::string_view program) {
    const std::string path = platform::JoinPath(gallery.folder, GalleryInfoName);
    // This has to happen before the write at the end, which replaces the same file.
    const std::map<int, std::string> earlier = EarlierImages(path);
    std::string text = "{\"code\":" + JsonString(gallery.code) +
                       ",\"title\":" + JsonString(gallery.title) +
                       ",\"address\":" + JsonString(gallery.pageAddresses.front()) +
                       ",\"images\":" + std::to_string(gallery.imageCount) +
                       ",\"program\":" + JsonString(program) + ",\"time\":\"" +
                       UtcTimeText(std::chrono::system_clock::now()) + "\",\"pages\":[\n";
    for (int number = 1; number <= static_cast<int>(gallery.pageAddresses.size()); ++number) {
        const auto report = pages.find(number);
        std::string image = "null";
        std::string file;
        if (report != pages.end()) {
            image = report->second.image.empty() ? image : JsonString(report->second.image);
            file = report->second.file;
        }
        // A page not saved now may still have its file from before.
        if (file.empty()) {
            file = ExistingPageImage(gallery.folder, number).value_or("");
        }
        // The unquoted null cannot be mistaken for an address, because JsonString output starts
        // with a quote. An address from this run takes precedence over the earlier one.
        if (image == "null" && earlier.contains(number)) {
            image = earlier.at(number);
        }
        text += std::string(PageStart) + std::to_string(number) + ",\"address\":" +
                JsonString(gallery.pageAddresses[static_cast<std::size_t>(number - 1)]) +
                ",\"image\":" + image;
        Bytes bytes;
        // The file is read whole because both its size and its type come from the bytes, not from
        // its name. One that cannot be read is listed as null.
        if (!file.empty() && platform::ReadWholeFile(file, MaxFileBytes, &bytes)) {
            text += ",\"file\":" + JsonString(FileNameOf(file)) +
                    ",\"bytes\":" + std::to_string(bytes.size()) + ",\"type\":\"" +
                    std::string(MimeTypeOf(ImageFileExtension(bytes))) + "\"";
        } else {
            text += ",\"file\":null";
        }
        // A failed page can still show a file, the one left from before, so the failure is added
        // beside it.
        if (report != pages.end() && report->second.outcome == PageOutcome::Failed) {
            text += ",\"failed\":" + JsonString(report->second.reason);
        }
        text += number < static_cast<int>(gallery.pageAddresses.size()) ? "},\n" : "}\n";
    }
    text += "]}\n";
    return platform::WriteWholeFile(path, text);
}

}  // namespace tavelloq::get

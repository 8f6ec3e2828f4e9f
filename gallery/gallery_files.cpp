/*
 * Maps a gallery title and page number to a path under the output folder and decides which bytes
 * may be stored there. The type found in an image's leading bytes supplies the extension for its
 * page name. Looking up and saving a page apply the same LooksLikeImage test, so whatever fails it
 * is neither counted as present nor written.
 */
#include "gallery/gallery_files.h"

#include "gallery/safe_folder_name.h"
#include "platform/file_read.h"
#include "platform/files.h"
#include "platform/image/image_check.h"
#include "text/text_ops.h"
#include "web/fetch_wininet.h"

namespace tavelloq {
namespace {

// The extensions a page's file may have, the window program's ".jpg" first.
constexpr std::string_view PageFileExtensions[] = {"jpg", "png",  "gif", "webp",
                                                   "bmp", "avif", "tif", "ico"};

// substr stops at the end of the view, so input shorter than `start` compares unequal.
bool BeginsWith(std::string_view bytes, std::string_view start) {
    return bytes.substr(0, start.size()) == start;
}

}  // namespace

std::string SiteFolderIn(std::string_view outputFolder) {
    return platform::JoinPath(outputFolder, "Murevo");
}

std::string GalleryFolderIn(std::string_view outputFolder, std::string_view title) {
    return platform::JoinPath(SiteFolderIn(outputFolder),
                              SafeFolderName(platform::FileSystemName(title)));
}

std::string_view ImageFileExtension(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (BeginsWith(bytes, "\xFF\xD8\xFF"sv)) {
        return "jpg";
    }
    if (BeginsWith(bytes, "\x89PNG\r\n\x1A\n"sv)) {
        return "png";
    }
    if (BeginsWith(bytes, "GIF87a"sv) || BeginsWith(bytes, "GIF89a"sv)) {
        return "gif";
    }
    if (BeginsWith(bytes, "RIFF"sv) && bytes.substr(8, 4) == "WEBP"sv) {
        return "webp";
    }
    if (BeginsWith(bytes, "BM"sv)) {
        return "bmp";
    }
    if (bytes.substr(4, 4) == "ftyp"sv &&
        (bytes.substr(8, 4) == "avif"sv || bytes.substr(8, 4) == "avis"sv)) {
        return "avif";
    }
    if (BeginsWith(bytes, "II*\0"sv) || BeginsWith(bytes, "MM\0*"sv)) {
        return "tif";
    }
    // The sv suffix keeps the NUL bytes; without it this literal would become an empty view that
    // matches everything.
    if (BeginsWith(bytes, "\0\0\1\0"sv)) {
        return "ico";
    }
    // Unrecognised bytes also end here, so the answer does not prove an image. Each extension
    // returned by this function must be in PageFileExtensions, or ExistingPageImage would miss the
    // file.
    return "jpg";
}

std::string PageFileName(int number, std::string_view extension) {
    return NumberToText(number) + "." + std::string(extension);
}

std::optional<std::string> ExistingPageImage(const std::string& folder, int number) {
    for (const std::string_view extension : PageFileExtensions) {
        const std::string path = platform::JoinPath(folder, PageFileName(number, extension));
        Bytes bytes;
        // The extension is not compared with the type of the bytes, so a PNG stored as "3.jpg"
        // counts for page 3.
        if (platform::ReadWholeFile(path, WinInetDefaultBodyCeiling, &bytes) &&
            platform::image::LooksLikeImage(bytes)) {
            return path;
        }
    }
    return std::nullopt;
}

SaveOutcome SaveImageFile(const std::string& path, const Bytes& image) {
    // Tested before writing, so a file already at `path` stays untouched.
    if (!platform::image::LooksLikeImage(image)) {
        return SaveOutcome::NotAnImage;
    }
    return platform::WriteWholeFile(path, image) ? SaveOutcome::Saved : SaveOutcome::WriteFailed;
}

}  // namespace tavelloq

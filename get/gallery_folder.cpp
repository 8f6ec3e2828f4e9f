/*
 * Decides whether a folder belongs to a gallery by means of a small text record kept inside it.
 * ClaimGalleryFolder reads the record first, falls back on the page files when there is none, and
 * writes a record when it takes the folder. The reader and the writer share CodeKey, so the two
 * cannot drift apart.
 */
#include "get/gallery_folder.h"

#include "gallery/gallery_files.h"
#include "platform/file_read.h"
#include "platform/files.h"

namespace tavelloq::get {
namespace {

constexpr std::string_view CodeKey = "code: ";

// A record is a few short lines; anything larger is none.
constexpr std::uint64_t MaxRecordBytes = 64 * 1024;

}  // namespace

// The first line that starts with CodeKey wins, and the rest of that line is the code. A last line
// without a line end counts too.
std::optional<std::string> RecordedGalleryCode(const std::string& folder) {
    Bytes record;
    if (!platform::ReadWholeFile(platform::JoinPath(folder, GalleryRecordName), MaxRecordBytes,
                                 &record)) {
        return std::nullopt;
    }
    for (std::size_t start = 0; start < record.size();) {
        std::size_t end = record.find('\n', start);
        if (end == std::string::npos) {
            end = record.size();
        }
        const std::string_view line(record.data() + start, end - start);
        if (line.substr(0, CodeKey.size()) == CodeKey) {
            return std::string(line.substr(CodeKey.size()));
        }
        start = end + 1;
    }
    return std::nullopt;
}

bool WriteGalleryRecord(const std::string& folder, const GalleryIdentity& gallery) {
    const std::string record = "# the gallery that tavelloq-get saves into this folder\n" +
                               std::string(CodeKey) + gallery.code +
                               "\npage: " + gallery.pageAddress + "\n";
    return platform::WriteWholeFile(platform::JoinPath(folder, GalleryRecordName), record);
}

FolderClaim ClaimGalleryFolder(const std::string& folder, const GalleryIdentity& gallery) {
    // A record settles the matter alone, and page files are not looked at. One that cannot be read
    // counts as no record.
    if (const std::optional<std::string> recorded = RecordedGalleryCode(folder)) {
        return *recorded == gallery.code ? FolderClaim::Ours : FolderClaim::Another;
    }
    // The window program numbers its files from 1 without a gap but for failed
    // pages: one beyond the last page tells a longer gallery.
    if (ExistingPageImage(folder, gallery.pageCount + 1)) {
        return FolderClaim::Another;
    }
    return WriteGalleryRecord(folder, gallery) ? FolderClaim::Ours : FolderClaim::WriteFailed;
}

}  // namespace tavelloq::get

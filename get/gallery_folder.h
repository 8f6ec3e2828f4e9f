#pragma once
// Which folder a gallery's images go to. Each folder that tavelloq-get saves
// into holds a small record naming the gallery it belongs to, so that another
// gallery of the same title (in this run or a later one) never takes its files
// for its own, and a lock file that keeps two runs from saving into it at once.
// The window program writes neither; a folder of its, without a record, is taken
// as the gallery's own unless it holds more pages than the gallery has.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_lock.h"

namespace tavelloq::get {

// Names that no page file (a number and an image extension) can have.
inline constexpr std::string_view GalleryRecordName = ".tavelloq-gallery";
inline constexpr std::string_view GalleryLockName = ".tavelloq-lock";

struct GalleryIdentity {
    std::string code;  // UTF-8
    std::string pageAddress;
    int pageCount = 0;
};

// The code that the record in `folder` names; nothing when there is no record
// (or none that can be read).
std::optional<std::string> RecordedGalleryCode(const std::string& folder);

// Writes the record of `gallery` into `folder`, whole or not at all.
bool WriteGalleryRecord(const std::string& folder, const GalleryIdentity& gallery);

enum class FolderClaim { Ours, Another, WriteFailed };

// Whether `folder` (made, and locked by the caller) holds `gallery`: it does when
// its record names the gallery's code; it holds another gallery when its record
// names another code, or when it has no record but a page file beyond the
// gallery's last page. A folder without a record that is taken gets one.
FolderClaim ClaimGalleryFolder(const std::string& folder, const GalleryIdentity& gallery);

}  // namespace tavelloq::get

#pragma once
// The file that --write-info leaves beside a gallery's images: which gallery it
// is and where each of its files came from, as JSON. One page a line, so that a
// later run can take over the image addresses of the pages it found there.

#include <map>
#include <string>
#include <string_view>

#include "get/report.h"

namespace tavelloq::get {

inline constexpr std::string_view GalleryInfoName = "info.json";

// Writes the info file of `gallery` into its folder, whole or not at all.
// `pages` are this run's reports by page number; a page without one is
// described by its file in the folder, and by the image address that the
// folder's earlier info file names for it.
bool WriteGalleryInfo(const GalleryInfo& gallery, const std::map<int, PageReport>& pages,
                      std::string_view program);

}  // namespace tavelloq::get

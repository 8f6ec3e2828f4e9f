#pragma once
// The two requests of the gallery code: a page from the page host and an image
// from the image host, each with its header block.

#include <string_view>

#include "app/gallery_ui.h"
#include "gallery/gallery_requests.h"
#include "platform/text_types.h"

namespace tavelloq {

// The page at `address` as program text (converted from UTF-8, up to the first
// NUL byte); `*status` gets the HTTP status, 0 when the request failed.
Text FetchGalleryPage(const GalleryUi& ui, std::string_view address, int* status);

// The body sent for the image at `address`, whatever it is; empty on failure.
Bytes FetchGalleryImage(const GalleryUi& ui, std::string_view address);

// The window's two hosts.
SiteHosts HostsOf(const GalleryUi& ui);

}  // namespace tavelloq

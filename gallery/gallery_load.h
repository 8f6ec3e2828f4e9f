#pragma once
// Loading a gallery without a window: from a code or page address to the title,
// the image count and the address of every page.

#include <string_view>
#include <vector>

#include "gallery/gallery_requests.h"
#include "platform/text_types.h"

namespace tavelloq {

// The most pages a gallery gets, whatever image count its page states: a count
// of any size must neither hang the program nor exhaust memory.
inline constexpr int MaxGalleryRows = 10000;

// The addresses of a gallery's pages: `galleryBase` + ".html" for page 1, then
// `galleryBase` + "_" + n + ".html" for n from 2 up to `imageCount`, at most
// MaxGalleryRows in all. There is always page 1, whatever the count.
std::vector<Text> GalleryPageAddresses(std::string_view galleryBase, int imageCount);

struct Gallery {
    Text code = {};   // what the input named
    Text base = {};   // pageBase + "/item/" + code
    Text title = {};  // between "<h1>" and "</h1>" of the first page; may be empty
    int imageCount = 0;
    std::vector<Text> pageAddresses = {};
    Text firstPage = {};  // the first page as it was loaded (program text)
};

enum class GalleryLoadError {
    None,
    InvalidInput,  // neither a code nor an address of a page on the page host
    PageError,     // the first page did not come with status 200
};

struct GalleryLoad {
    GalleryLoadError error = GalleryLoadError::None;
    PageAnswer answer = {};  // the first page's request (nothing for InvalidInput)
    Gallery gallery = {};    // filled when error is None
};

// Recognises `input` (program text), requests the first page and reads it.
GalleryLoad LoadGalleryPages(const SiteHosts& hosts, std::string_view input);

// The same for a first page requested by the caller: fills `load.gallery` from
// `load.answer` once its status is 200.
void ReadGalleryPage(const SiteHosts& hosts, std::string_view code, GalleryLoad* load);

}  // namespace tavelloq

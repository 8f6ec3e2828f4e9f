/*
 * Turns user input into a loaded gallery: first the code, then the first page, then the fields cut
 * from that page. LoadGalleryPages sends the request and hands its answer to ReadGalleryPage,
 * which a caller with an answer of its own can use directly. Only the first page is fetched; the
 * other addresses are computed from the image count.
 */
#include "gallery/gallery_load.h"

#include <algorithm>

#include "gallery/gallery_page.h"
#include "text/text_ops.h"

namespace tavelloq {

std::vector<Text> GalleryPageAddresses(std::string_view galleryBase, int imageCount) {
    // Clamped before the cast and the reserve: 0 or -5 becomes 1, 50000 becomes 10000.
    const int count = std::clamp(imageCount, 1, MaxGalleryRows);
    std::vector<Text> addresses;
    addresses.reserve(static_cast<std::size_t>(count));
    addresses.push_back(Text(galleryBase) + ".html");
    for (int page = 2; page <= count; ++page) {
        addresses.push_back(Text(galleryBase) + "_" + NumberToText(page) + ".html");
    }
    return addresses;
}

GalleryLoad LoadGalleryPages(const SiteHosts& hosts, std::string_view input) {
    GalleryLoad load;
    const Text code = GalleryCodeOfInput(hosts.pageBase, input);
    if (code.empty()) {
        load.error = GalleryLoadError::InvalidInput;
        return load;
    }
    load.answer = RequestGalleryPage(hosts, hosts.pageBase + "/item/" + code + ".html");
    ReadGalleryPage(hosts, code, &load);
    return load;
}

void ReadGalleryPage(const SiteHosts& hosts, std::string_view code, GalleryLoad* load) {
    // The caller must have filled load->answer; on any status but 200 `gallery` is left as it was.
    if (load->answer.status != 200) {
        load->error = GalleryLoadError::PageError;
        return;
    }
    load->error = GalleryLoadError::None;
    Gallery& gallery = load->gallery;
    gallery.code = Text(code);
    gallery.base = hosts.pageBase + "/item/" + gallery.code;
    gallery.title = GalleryTitleOfPage(load->answer.page);
    gallery.imageCount = ImageCountOfPage(load->answer.page);
    gallery.pageAddresses = GalleryPageAddresses(gallery.base, gallery.imageCount);
    gallery.firstPage = load->answer.page;
}

}  // namespace tavelloq

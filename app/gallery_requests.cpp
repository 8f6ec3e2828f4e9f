/*
 * Forwards both requests with the window's hosts and hands back only the payload, so an image's
 * caller sees no status.
 */
#include "app/gallery_requests.h"

#include "gallery/gallery_requests.h"

namespace tavelloq {

Text FetchGalleryPage(const GalleryUi& ui, std::string_view address, int* status) {
    PageAnswer answer = RequestGalleryPage(HostsOf(ui), address);
    *status = answer.status;
    // A member is not moved implicitly on return; without std::move the page would be copied.
    return std::move(answer.page);
}

Bytes FetchGalleryImage(const GalleryUi& ui, std::string_view address) {
    return std::move(RequestGalleryImage(HostsOf(ui), address).body);
}

SiteHosts HostsOf(const GalleryUi& ui) {
    return {.pageBase = ui.GalleryPageBase, .imageBase = ui.GalleryImageBase};
}

}  // namespace tavelloq

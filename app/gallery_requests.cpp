#include "app/gallery_requests.h"

#include "app/request_headers.h"
#include "text/encoding.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"

namespace tavelloq {

Text FetchGalleryPage(const GalleryUi& ui, std::string_view address, int* status) {
    Text headers = PageRequestHeaders(ui.GalleryPageBase);
    *status = 0;
    // The body moves into the conversion: a large page is held as bytes and as text
    // once each, not copied on the way.
    return Utf8PageToAnsi(FetchViaWinHttp(address, {.headers = &headers, .status = status}));
}

Bytes FetchGalleryImage(const GalleryUi& ui, std::string_view address) {
    Text headers = ImageRequestHeaders(ui.GalleryPageBase);
    return FetchViaWinInet(address, {.headers = &headers});
}

}  // namespace tavelloq

#include "app/gallery_requests.h"

#include "app/request_headers.h"
#include "text/encoding.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"

namespace tavelloq {

Text FetchGalleryPage(const GalleryUi& ui, std::string_view address, int* status) {
    Text headers = PageRequestHeaders(ui.GalleryPageBase);
    *status = 0;
    const Bytes body = FetchViaWinHttp(address, {.headers = &headers, .status = status});
    return Utf8ToAnsi(TextOfBytes(body));
}

Bytes FetchGalleryImage(const GalleryUi& ui, std::string_view address) {
    Text headers = ImageRequestHeaders(ui.GalleryPageBase);
    return FetchViaWinInet(address, {.headers = &headers});
}

}  // namespace tavelloq

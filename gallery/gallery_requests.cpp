#include "gallery/gallery_requests.h"

#include <limits>

#include "gallery/request_headers.h"
#include "text/encoding.h"
#include "text/text_ops.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"
#include "web/header_block.h"

namespace tavelloq {

PageAnswer RequestGalleryPage(const SiteHosts& hosts, std::string_view address) {
    Text headers = PageRequestHeaders(hosts.pageBase);
    Text responseHeaders;
    PageAnswer answer;
    // The body moves into the conversion: a large page is held as bytes and as text
    // once each, not copied on the way.
    answer.page = Utf8PageToAnsi(FetchViaWinHttp(address, {.headers = &headers,
                                                           .responseHeaders = &responseHeaders,
                                                           .status = &answer.status,
                                                           .failure = &answer.failure}));
    answer.retryAfterSeconds = RetryAfterSeconds(responseHeaders);
    return answer;
}

ImageAnswer RequestGalleryImage(const SiteHosts& hosts, std::string_view address) {
    Text headers = ImageRequestHeaders(hosts.pageBase);
    Text responseHeaders;
    ImageAnswer answer;
    answer.body = FetchViaWinInet(
        address,
        {.headers = &headers, .responseHeaders = &responseHeaders, .failure = &answer.failure});
    answer.status = StatusOfResponseHead(responseHeaders);
    answer.retryAfterSeconds = RetryAfterSeconds(responseHeaders);
    return answer;
}

int StatusOfResponseHead(std::string_view head) {
    if (head.substr(0, 5) != "HTTP/") {
        return 0;
    }
    const std::size_t space = head.find(' ');
    if (space == std::string_view::npos) {
        return 0;
    }
    const int status = IntegerValue(head.substr(space + 1, 3));
    return (status >= 100 && status <= 999) ? status : 0;
}

std::optional<int> RetryAfterSeconds(std::string_view headerLines) {
    for (const Text& line : Split(headerLines, HeaderLineBreak)) {
        if (ToLower(HeaderLineName(line)) != "retry-after") {
            continue;
        }
        const Text value = HeaderLineValue(line);
        if (value.empty() || value.find_first_not_of("0123456789") != Text::npos) {
            return std::nullopt;  // an HTTP date, or nothing usable
        }
        if (value.size() > 9) {
            return std::numeric_limits<int>::max();
        }
        return IntegerValue(value);
    }
    return std::nullopt;
}

}  // namespace tavelloq

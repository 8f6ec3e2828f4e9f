/*
 * Sends a gallery's page and image requests and reduces each response to a body, a status, a
 * failure reason and a retry delay. Both requests build a fresh header block, swap in the caller's
 * User-Agent if given, choose a proxy for the address and then fetch. Pages go through WinHTTP and
 * are converted to program text; images go through WinINet and stay raw bytes. The response
 * headers are parsed after the fetch, which fills them.
 */
#include "gallery/gallery_requests.h"

#include <limits>

#include "gallery/request_headers.h"
#include "text/encoding.h"
#include "text/text_ops.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"
#include "web/header_block.h"

namespace tavelloq {
namespace {

// `block` with the value of its User-Agent line replaced by `agent`, when one is given.
Text WithUserAgent(const Text& block, const std::optional<Text>& agent) {
    if (!agent) {
        return block;
    }
    Text changed;
    for (const Text& line : Split(block, HeaderLineBreak)) {
        if (!changed.empty()) {
            changed += HeaderLineBreak;
        }
        // Header names match in any letter case. A block without a User-Agent line gets none,
        // because the agent only replaces an existing line.
        changed += ToLower(HeaderLineName(line)) == "user-agent" ? "User-Agent: " + *agent : line;
    }
    return changed;
}

}  // namespace

PageAnswer RequestGalleryPage(const SiteHosts& hosts, std::string_view address,
                              const GalleryRequestOptions& options) {
    Text headers = WithUserAgent(PageRequestHeaders(hosts.pageBase), options.userAgent);
    Text responseHeaders;
    PageAnswer answer;
    const Text proxy = ProxyForUrl(options.proxies, address);
    // The body moves into the conversion: a large page is held as bytes and as text
    // once each, not copied on the way.
    answer.page = Utf8PageToAnsi(
        FetchViaWinHttp(address, {.headers = &headers,
                                  .responseHeaders = &responseHeaders,
                                  .status = &answer.status,
                                  .proxy = proxy,
                                  .deadline = options.deadline.value_or(WinHttpDefaultDeadline),
                                  .failure = &answer.failure}));
    answer.retryAfterSeconds = RetryAfterSeconds(responseHeaders);
    return answer;
}

ImageAnswer RequestGalleryImage(const SiteHosts& hosts, std::string_view address,
                                const GalleryRequestOptions& options) {
    Text headers = WithUserAgent(ImageRequestHeaders(hosts.pageBase), options.userAgent);
    Text responseHeaders;
    ImageAnswer answer;
    const Text proxy = ProxyForUrl(options.proxies, address);
    answer.body =
        FetchViaWinInet(address, {.headers = &headers,
                                  .responseHeaders = &responseHeaders,
                                  .proxy = proxy,
                                  .deadline = options.deadline.value_or(WinInetDefaultDeadline),
                                  .failure = &answer.failure});
    // Unlike the page request, this fetch is given no status slot, so the status is read from the
    // raw head; an empty head gives 0.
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
    // "HTTP/1.1 429 Too Many" has its first space at 8, so the three bytes from 9 give 429. A
    // space at the very end leaves an empty view, not an exception.
    const int status = IntegerValue(head.substr(space + 1, 3));
    return (status >= 100 && status <= 999) ? status : 0;
}

std::optional<int> RetryAfterSeconds(std::string_view headerLines) {
    for (const Text& line : Split(headerLines, HeaderLineBreak)) {
        // The first Retry-After line decides, even when its value is unusable; later ones are not
        // read.
        if (ToLower(HeaderLineName(line)) != "retry-after") {
            continue;
        }
        const Text value = HeaderLineValue(line);
        // Signs and fractions fail the digit test too, so neither "-5" nor "1.5" becomes a delay.
        if (value.empty() || value.find_first_not_of("0123456789") != Text::npos) {
            return std::nullopt;  // an HTTP date, or nothing usable
        }
        // Nine digits reach at most 999999999, which fits a 32-bit int; ten might not. Length
        // alone decides, so "0000000005" also gives the maximum.
        if (value.size() > 9) {
            return std::numeric_limits<int>::max();
        }
        return IntegerValue(value);
    }
    return std::nullopt;
}

}  // namespace tavelloq

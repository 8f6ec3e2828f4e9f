#pragma once
// The two requests of a gallery: a page from the page host and an image from the
// image host, each with its header block, with what the caller needs to tell a
// failure from a success and to decide whether to ask again.

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/http_transfer.h"
#include "platform/text_types.h"
#include "web/proxy_rules.h"

namespace tavelloq {

// The site's two hosts: scheme and host, optional port, no trailing slash.
struct SiteHosts {
    Text pageBase = {};
    Text imageBase = {};
};

struct PageAnswer {
    Text page = {};  // the body as program text (from UTF-8, a NUL byte as "?")
    int status = 0;  // the HTTP status; 0 when no response came
    platform::FailureReason failure = platform::FailureReason::None;
    std::optional<int> retryAfterSeconds = {};  // the response's Retry-After, in seconds
};

struct ImageAnswer {
    Bytes body = {};  // whatever was sent, whole; empty after a failed transfer
    int status = 0;   // the HTTP status; 0 when no response came
    platform::FailureReason failure = platform::FailureReason::None;
    std::optional<int> retryAfterSeconds = {};
};

// What a caller may change of the requests; the defaults are the window program's.
struct GalleryRequestOptions {
    // The whole request; none: the request routines' own deadlines.
    std::optional<std::chrono::milliseconds> deadline = {};
    // Replaces the User-Agent line of the header blocks; none: the blocks as they are.
    std::optional<Text> userAgent = {};
    // The proxies of the requests; none set: every request goes direct.
    ProxyRules proxies = {};
};

// The page at `address`, requested with a fresh PageRequestHeaders block.
PageAnswer RequestGalleryPage(const SiteHosts& hosts, std::string_view address,
                              const GalleryRequestOptions& options = {});

// The image at `address`, requested with a fresh ImageRequestHeaders block.
ImageAnswer RequestGalleryImage(const SiteHosts& hosts, std::string_view address,
                                const GalleryRequestOptions& options = {});

// The status of a raw response head ("HTTP/1.1 429 Too Many Requests\r\n..."); 0 for none.
int StatusOfResponseHead(std::string_view head);

// The seconds a Retry-After line of the header lines asks for (a number of
// seconds; a date is not read); nothing when there is no such line.
std::optional<int> RetryAfterSeconds(std::string_view headerLines);

}  // namespace tavelloq

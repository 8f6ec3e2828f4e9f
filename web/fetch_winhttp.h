#pragma once
// The general-purpose request routine over the HTTP request object. The
// gallery code passes only the address, a header block and the status
// out-parameter; the other options serve other callers.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/http_transfer.h"
#include "platform/text_types.h"

namespace tavelloq {

namespace platform {
class HttpRequestObject;
}

// The limits of a request whose caller gives none, sized for the gallery pages
// the program fetches with this routine on its window thread. A page is a few
// hundred KB, which even a slow link brings in seconds: a minute is as long as
// anyone waits for a window that does not answer, and 64 MiB is a hundred times
// the largest page while a body of that size does no harm to the program.
inline constexpr std::chrono::milliseconds WinHttpDefaultDeadline = std::chrono::seconds(60);
inline constexpr std::uint64_t WinHttpDefaultBodyCeiling = std::uint64_t{64} << 20;

// The options in their documented order. In/out and out parameters are pointers;
// a null pointer means "not given" (the routine then works on a temporary).
struct WinHttpOptions {
    int method = 0;                   // index into GET POST HEAD PUT OPTIONS DELETE TRACE CONNECT
    std::string_view postText{};      // body as text, sent when postBytes is empty
    Text* cookies = nullptr;          // in/out; given (even empty) sends a Cookie header
    Text* returnedCookies = nullptr;  // out: cookies of the response
    Text* headers = nullptr;          // in/out: completed and normalised in place
    Text* responseHeaders = nullptr;  // out: all response header lines
    int* status = nullptr;            // out: HTTP status, 0 after a failure
    bool noRedirect = false;          // true: the first 3xx is the response
    std::string_view postBytes{};     // body as bytes; sent instead of postText when not empty
    std::string_view proxy{};         // proxy server; empty: none
    int timeout = 0;                  // seconds for each time-out; < 1: 15; -1: the object's own
    std::string_view proxyUser{};
    std::string_view proxyPassword{};
    std::optional<int> proxyAuthMode{};  // 1 (the default): Basic proxy authorization
    platform::HttpRequestObject* requestObject = nullptr;  // borrowed object instead of a new one
    std::optional<bool> mergeCookies{};                    // default true
    std::optional<bool> completeHeaders{};                 // default true
    std::optional<bool> normaliseCase{};                   // default true
    // Not among the documented parameters: what keeps a hostile server from
    // holding the caller or its memory. The whole request, and the most body
    // bytes; past either the request fails like a broken connection. Zero: none.
    std::chrono::milliseconds deadline = WinHttpDefaultDeadline;
    std::uint64_t maxBodyBytes = WinHttpDefaultBodyCeiling;
    // Out: why the request failed (None when a response came whole), for callers
    // that tell the user more than "it failed".
    platform::FailureReason* failure = nullptr;
};

// One request; returns the response body as delivered (empty on any failure,
// and then the status is 0 and the response headers are empty).
Bytes FetchViaWinHttp(std::string_view url, const WinHttpOptions& options = {});

}  // namespace tavelloq

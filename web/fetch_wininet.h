#pragma once
// The general-purpose request routine over the handle-based HTTP API. The
// gallery code uses it for images, passing only the address and a header block.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/http_transfer.h"
#include "platform/text_types.h"

namespace tavelloq {

// The limits of a request whose caller gives none, sized for the gallery images
// the program fetches with this routine on background tasks. An image is rarely
// above 100 MB: 256 MiB leaves room for any real one. Five minutes bring 100 MB
// over a link of 350 KB/s, and since no window waits for these requests a long
// limit costs nothing but the time of a download that a trickling host holds up.
inline constexpr std::chrono::milliseconds WinInetDefaultDeadline = std::chrono::minutes(5);
inline constexpr std::uint64_t WinInetDefaultBodyCeiling = std::uint64_t{256} << 20;

// The options in their documented order. In/out and out parameters are pointers;
// a null pointer means "not given" (the routine then works on a temporary).
struct WinInetOptions {
    int method = 0;                   // 0 GET, 1 POST, 2 HEAD; anything else GET
    std::string_view postText{};      // body as text when postBytes is empty (not for GET)
    Text* cookies = nullptr;          // in/out; given (even empty): no cookie store, merged after
    Text* returnedCookies = nullptr;  // out: name=value pairs of the Set-Cookie lines
    Text* headers = nullptr;          // in/out: completed in place with default lines
    Text* responseHeaders = nullptr;  // out: raw status and header lines
    bool noRedirect = false;          // true: the first 3xx is the response
    Bytes* postBytes = nullptr;       // in/out: filled from postText when empty (not for GET)
    std::string_view proxy{};         // proxy "host:port"; empty: direct
    // Not among the documented parameters: what keeps a hostile server from
    // holding the caller or its memory. The whole request, and the most body
    // bytes; past either the request fails like a broken connection. Zero: none.
    std::chrono::milliseconds deadline = WinInetDefaultDeadline;
    std::uint64_t maxBodyBytes = WinInetDefaultBodyCeiling;
    // Out: why the transfer failed (None when the body came whole), for callers
    // that tell the user more than "it failed".
    platform::FailureReason* failure = nullptr;
};

// The agent string a request opens its session with: the value of the block's
// User-Agent line (any letter case), else DefaultAgent. Always a single line.
Text AgentOfHeaderBlock(std::string_view headers);

// One request; returns the response body as received, whatever the status.
// It is empty when the request could not be opened, when nothing arrived, and
// when the transfer ended before the body was whole (cut off, stalled, past the
// deadline or the ceiling): a part of a body is not the resource.
Bytes FetchViaWinInet(std::string_view url, const WinInetOptions& options = {});

}  // namespace tavelloq

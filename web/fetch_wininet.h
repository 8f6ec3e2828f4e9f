#pragma once
// The general-purpose request routine over the handle-based HTTP API. The
// gallery code uses it for images, passing only the address and a header block.

#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

inline constexpr std::string_view DefaultAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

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
};

// The agent string a request opens its session with: the value of the block's
// User-Agent line (any letter case), else DefaultAgent. Always a single line.
Text AgentOfHeaderBlock(std::string_view headers);

// One request; returns the response body as received, whatever the status
// (empty when the request could not be opened or nothing arrived).
Bytes FetchViaWinInet(std::string_view url, const WinInetOptions& options = {});

}  // namespace tavelloq

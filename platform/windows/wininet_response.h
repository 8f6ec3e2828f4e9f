#pragma once
// What the handle API asks of a WinINet request's response, beyond the raw
// headers it hands out: single headers, the address, the size of the head,
// how the body is framed, and the cookies it sets.
// Internal to the Windows backend.

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavelloq::platform::windows {

// A header of the response as text, or nothing when it has none.
std::optional<std::string> QueryHeader(HINTERNET request, DWORD level);
// The Content-Length of a response whose body it frames: not for HEAD, 1xx,
// 204 and 304, nor with a Transfer-Encoding.
std::optional<std::uint64_t> AnnouncedBodyLength(HINTERNET request, std::string_view verb);
// The size of the status and header lines, as WinINet gives them raw.
DWORD RawHeadBytes(HINTERNET request);
// A chunked response after which the connection stays open for the next
// request: HTTP/1.1 without "close" (or 1.0 with "keep-alive").
bool IsChunkedOnKeptConnection(HINTERNET request);

// The address WinINet gives a request: the key of its cache entry, and the
// base a redirect's Location is resolved against.
std::string QueryUrl(HINTERNET request);

// The process-wide cookie store of the handle API is WinINet's own, but the
// backend hands the cookies over itself (every WinINet request goes out with
// INTERNET_FLAG_NO_COOKIES): WinINet would take a response's cookies into the
// store while it reads the head, before the backend can refuse a head past its
// ceiling, and a flood of Set-Cookie lines would then be sent back with every
// later request.
//
// The store's Cookie line for `url`, empty when it has none; as many whole
// cookies as fit in http::MaxCookieLineBytes.
std::string StoredCookies(const std::string& url);
// Takes the first http::MaxCookiesPerResponse cookies of the response into the
// store.
void StoreCookiesOf(HINTERNET request, const std::string& url);

}  // namespace tavelloq::platform::windows

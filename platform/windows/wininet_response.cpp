#include "platform/windows/wininet_response.h"

#include <cstring>
#include <utility>

#include "platform/http_text.h"
#include "platform/windows/response_text.h"

namespace tavelloq::platform::windows {

// A header of the response as text, or nothing when it has none.
std::optional<std::string> QueryHeader(HINTERNET request, DWORD level) {
    std::string value(64, '\0');
    for (;;) {
        DWORD length = static_cast<DWORD>(value.size());
        if (HttpQueryInfoA(request, level, value.data(), &length, nullptr)) {
            value.resize(length);
            return value;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length <= value.size()) {
            return std::nullopt;
        }
        value.resize(length);
    }
}

// The Content-Length of a response whose body it frames: not for HEAD, 1xx,
// 204 and 304, nor with a Transfer-Encoding.
std::optional<std::uint64_t> AnnouncedBodyLength(HINTERNET request, std::string_view verb) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr) ||
        http::HasNoBody(verb, static_cast<int>(status)) ||
        QueryHeader(request, HTTP_QUERY_TRANSFER_ENCODING)) {
        return std::nullopt;
    }
    const auto text = QueryHeader(request, HTTP_QUERY_CONTENT_LENGTH);
    return text ? ContentLengthValue(*text) : std::nullopt;
}

// The address WinINet gives a request: the key of its cache entry, and the
// base a redirect's Location is resolved against.
std::string QueryUrl(HINTERNET request) {
    std::string url(256, '\0');
    for (;;) {
        DWORD length = static_cast<DWORD>(url.size());
        if (InternetQueryOptionA(request, INTERNET_OPTION_URL, url.data(), &length)) {
            url.resize(std::strlen(url.c_str()));
            return url;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length <= url.size()) {
            return {};
        }
        url.resize(length);
    }
}

// The size of the hop's status and header lines, as WinINet gives them raw.
DWORD RawHeadBytes(HINTERNET request) {
    DWORD length = 0;
    HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &length, nullptr);
    return length;
}

std::string StoredCookies(const std::string& url) {
    std::string cookies(1024, '\0');
    for (;;) {
        DWORD length = static_cast<DWORD>(cookies.size());
        if (InternetGetCookieExA(url.c_str(), nullptr, cookies.data(), &length,
                                 INTERNET_COOKIE_HTTPONLY, nullptr)) {
            cookies.resize(std::strlen(cookies.c_str()));
            return CookieLineWithin(std::move(cookies), http::MaxCookieLineBytes);
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length <= cookies.size()) {
            return {};
        }
        cookies.resize(length);
    }
}

// Takes the first http::MaxCookiesPerResponse cookies of the hop's response
// into the store.
void StoreCookiesOf(HINTERNET request, const std::string& url) {
    for (DWORD index = 0; index < static_cast<DWORD>(http::MaxCookiesPerResponse);) {
        std::string line(256, '\0');
        DWORD length = static_cast<DWORD>(line.size());
        const DWORD at = index;
        BOOL found = HttpQueryInfoA(request, HTTP_QUERY_SET_COOKIE, line.data(), &length, &index);
        if (!found && GetLastError() == ERROR_INSUFFICIENT_BUFFER && length > line.size()) {
            line.resize(length);
            index = at;
            found = HttpQueryInfoA(request, HTTP_QUERY_SET_COOKIE, line.data(), &length, &index);
        }
        if (!found) {
            return;
        }
        line.resize(length);
        InternetSetCookieExA(url.c_str(), nullptr, line.c_str(), INTERNET_COOKIE_HTTPONLY, 0);
    }
}

namespace {

// Whether a value of the header `level` names `token` (such as "close" in
// Connection), ASCII case ignored.
bool HeaderNames(HINTERNET request, DWORD level, std::string_view token) {
    const auto value = QueryHeader(request, level);
    return value && NamesToken(*value, token);
}

}  // namespace

bool IsChunkedOnKeptConnection(HINTERNET request) {
    if (!HeaderNames(request, HTTP_QUERY_TRANSFER_ENCODING, "chunked")) {
        return false;
    }
    const auto version = QueryHeader(request, HTTP_QUERY_VERSION);
    const bool http11 = version && http::EqualsIgnoringCase(*version, "HTTP/1.1");
    if (HeaderNames(request, HTTP_QUERY_CONNECTION, "close") ||
        HeaderNames(request, HTTP_QUERY_PROXY_CONNECTION, "close")) {
        return false;
    }
    return http11 || HeaderNames(request, HTTP_QUERY_CONNECTION, "keep-alive");
}

}  // namespace tavelloq::platform::windows

#pragma once
// What the Windows backend reads out of a response by itself, beside what
// WinHTTP and WinINet take apart: the body length a header text announces,
// the header text as Windows documents it, where a redirect leads, the tokens
// of a header value, a proxy's Basic credentials and the cut of a Cookie
// line. Text in, decisions out, without a call of the system, so that it
// builds (and is fuzzed) on any system. Internal to the Windows backend.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavelloq::platform::windows {

// A Content-Length value: decimal digits alone, blanks around them allowed;
// nothing for anything else, also for a number past 64 bits.
std::optional<std::uint64_t> ContentLengthValue(std::string_view value);

// The Content-Length that a block of header lines (joined by CR LF) announces,
// when it announces one and frames its body by it (no Transfer-Encoding); the
// last of several.
std::optional<std::uint64_t> AnnouncedLength(std::string_view headers);

// The header lines alone, as Windows gives them: Wine's request object puts
// the status line first and counts the terminating NUL into the text.
std::string AsDocumentedHeaders(std::string headers);

// The host and port of an http or https address (the port of its scheme when
// it names none).
std::pair<std::string, int> HostAndPort(std::string_view url);

// The user and password of a "Basic" credentials value (RFC 7617), when it is one.
std::optional<std::pair<std::string, std::string>> BasicCredentials(std::string_view value);

// Whether a header value names `token` (such as "close" in Connection), ASCII
// case ignored.
bool NamesToken(std::string_view value, std::string_view token);

// The longest Location a redirect is followed to. WinINet under Wine cuts a
// header line at 4095 bytes and drops the rest of it, so a longer Location
// ("Location: " and 4085 bytes) may be the start of one longer still: the
// request fails rather than go where neither the page nor the redirect named.
inline constexpr std::size_t LongestLocationBytes = 4095 - (sizeof "Location: " - 1) - 1;

// Where a redirect leads: scheme, host, port and path with query (no
// fragment, unsafe bytes escaped).
struct RedirectTarget {
    bool secure = false;
    std::string host;
    int port = 0;
    std::string path;
};
// `location` resolved against the address `base` of the request that got it
// (RFC 3986, section 5); nothing when it names no http or https address with
// a usable host and port, or holds a line break or NUL.
std::optional<RedirectTarget> ResolveRedirect(std::string_view base, std::string_view location);

// The address of a redirect's target: scheme, host (an IPv6 one in
// brackets), port and path.
std::string AddressOf(const RedirectTarget& target);

// The value of the first header line named `name` (ASCII case ignored) in a
// block of lines joined by CR LF, trimmed; nothing when there is none.
std::optional<std::string> HeaderValue(std::string_view headers, std::string_view name);

// A Cookie line ("a=1; b=2") cut to its whole cookies within `most` bytes.
std::string CookieLineWithin(std::string cookies, std::size_t most);

}  // namespace tavelloq::platform::windows

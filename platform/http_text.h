#pragma once
// The few byte-string operations that both backends' HTTP code shares: header
// fields as kept before they go to the HTTP library, checks that keep a
// caller's text from changing the shape of a request, address escaping and
// proxy lists. Internal to the layer; the program's own text operations live
// above it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelloq::platform::http {

// The longest host name a connection takes (DNS names have at most 255 bytes)
// and the longest path with query a request takes. Real addresses are far
// shorter; a site that hands out a megabyte of address gets it refused before
// anything is sent, by both backends alike.
inline constexpr std::size_t MaxHostBytes = 255;
inline constexpr std::size_t MaxRequestPathBytes = 8192;
// The most bytes of status and header lines a response may bring (libcurl's
// own ceiling, which the libcurl backend gets from curl and the WinINet backend
// applies itself): a larger head, such as a flood of Set-Cookie lines, fails
// the request.
inline constexpr std::size_t MaxResponseHeadBytes = 300 * 1024;
// libcurl's bounds of a cookie store, likewise: the most cookies one response
// adds to it, and the longest Cookie line a request carries.
inline constexpr int MaxCookiesPerResponse = 50;
inline constexpr std::size_t MaxCookieLineBytes = 8190;

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
// Without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text);
// Whether `text` holds CR, LF or NUL: bytes that would end a header line early.
bool HasLineBreakOrNul(std::string_view text);
// Whether `name` may be a header name here: not empty, no colon, no CR, LF or NUL.
bool IsAcceptableHeaderName(std::string_view name);
// Whether `verb` is an HTTP method token (letters, digits and the token symbols).
bool IsMethodToken(std::string_view verb);
// A host name for a connection: not empty, at most MaxHostBytes, no blank or
// line break, nothing of a path, query, fragment or user part.
bool IsUsableHost(std::string_view host);
// Whether a request may be made of these: a method token, a path of at most
// MaxRequestPathBytes, and a path and a referrer that cannot break the request
// line or add a header line.
bool IsUsableRequest(std::string_view verb, std::string_view path,
                     std::optional<std::string_view> referrer);
// A status whose response a client follows to its Location (when it follows redirects).
bool IsFollowedRedirect(int status);
// A response that has no body whatever its headers say: to HEAD, 1xx, 204 and 304.
bool HasNoBody(std::string_view method, int status);

// `url` with every space, control byte, DEL and byte above 0x7F written as %XX,
// as HTTP requires on the wire (curl refuses such bytes in an address).
std::string EscapeUnsafeUrlBytes(std::string_view url);

// Header fields in the order they were first set; setting a name again (ASCII
// case ignored) replaces the earlier field where it stood.
class HeaderFields {
  public:
    using Field = std::pair<std::string, std::string>;

    void Set(std::string_view name, std::string_view value);
    bool Has(std::string_view name) const;
    // Removes the field named `name`; its value, or nothing when it is absent.
    bool Take(std::string_view name, std::string* value);
    void Clear() { fields_.clear(); }
    const std::vector<Field>& Fields() const { return fields_; }

  private:
    std::vector<Field> fields_;
};

// Splits a block of lines joined by CR LF into fields. Empty lines, lines
// without a colon or with an empty name, and lines holding a lone CR, LF or NUL
// are left out, so that no line can smuggle in another.
HeaderFields ParseHeaderBlock(std::string_view block);

// The proxies of a proxy list: entries separated by ';' or blanks, each either
// "host:port" (for every scheme) or "scheme=host:port" (http or https only).
// Addresses without a scheme are HTTP proxies. False for an empty or
// unusable list.
struct ProxyChoice {
    std::string forHttp;  // "scheme://host:port" as given, else "http://host:port"; empty: direct
    std::string forHttps;
};
bool ParseProxyList(std::string_view list, ProxyChoice* choice);
// A bypass list of hosts separated by ';' or blanks as curl's comma-separated
// no-proxy list ("<local>" is not supported and left out).
std::string NoProxyList(std::string_view bypass);

}  // namespace tavelloq::platform::http

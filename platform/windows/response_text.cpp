/*
 * Parses response and address text by hand, mostly through string views that are cut down from the
 * front, and answers with an empty optional where a value can't be relied on. Redirects take the
 * longest path: ResolveRedirect splits both addresses, combines their parts, removes dot segments,
 * then checks scheme, host and port before it fills a target that AddressOf can turn back into
 * text. The header routines walk CR LF lines in one pass. No state is kept between calls.
 */
#include "platform/windows/response_text.h"

#include <charconv>
#include <system_error>
#include <vector>

#include "platform/http_text.h"

namespace tavelloq::platform::windows {
namespace {

// Empty text is not a number here, so callers needn't test for it separately.
bool IsDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The parts of an address (RFC 3986, appendix B); a part that is absent is
// nothing, which differs from an empty one.
struct AddressParts {
    // These views point into the address given to SplitAddress, so that text must outlive the
    // parts.
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
};

AddressParts SplitAddress(std::string_view address) {
    AddressParts parts;
    address = address.substr(0, address.find('#'));
    // The colon ends a scheme only if it comes before any slash or question mark; "/a:b" is all
    // path. When neither occurs, find_first_of gives npos, which is greater than any position, so
    // the test still holds.
    if (const auto colon = address.find(':');
        colon != std::string_view::npos && colon > 0 && address.find_first_of("/?") > colon &&
        address.substr(0, colon).find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") ==
            std::string_view::npos) {
        parts.scheme = address.substr(0, colon);
        address.remove_prefix(colon + 1);
    }
    if (address.starts_with("//")) {
        address.remove_prefix(2);
        const auto end = address.find_first_of("/?");
        parts.authority = address.substr(0, end);
        address.remove_prefix(end == std::string_view::npos ? address.size() : end);
    }
    // "/a?" yields a query that is present but empty, while "/a" yields none; ResolveRedirect
    // depends on the difference.
    const auto question = address.find('?');
    parts.path = address.substr(0, question);
    if (question != std::string_view::npos) {
        parts.query = address.substr(question + 1);
    }
    return parts;
}

// The path without its "." and ".." segments (RFC 3986, section 5.2.4).
std::string WithoutDotSegments(std::string_view input) {
    std::string output;
    const auto dropLastSegment = [&output] {
        const auto slash = output.rfind('/');
        output.resize(slash == std::string::npos ? 0 : slash);
    };
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./") || input.starts_with("/./")) {
            // Two characters go in both cases, so "/./x" keeps the slash that starts its next
            // segment.
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../")) {
            input.remove_prefix(3);
            dropLastSegment();
        } else if (input == "/..") {
            // Leaving a slash as input makes the result end in one: "/a/b/.." becomes "/a/".
            input = "/";
            dropLastSegment();
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // The search starts at 1 so that a leading slash belongs to its segment; from 0 it
            // would find that same slash, remove nothing and loop for ever.
            const auto end = input.find('/', 1);
            output += input.substr(0, end);
            input.remove_prefix(end == std::string_view::npos ? input.size() : end);
        }
    }
    return output;
}

// The path of `relative` merged with the base's (RFC 3986, section 5.2.3).
std::string MergedPath(const AddressParts& base, std::string_view relative) {
    if (base.authority && base.path.empty()) {
        return "/" + std::string(relative);
    }
    // Everything after the base's last slash is replaced: "/a/b" with "c" gives "/a/c".
    const auto slash = base.path.rfind('/');
    return std::string(slash == std::string_view::npos ? std::string_view()
                                                       : base.path.substr(0, slash + 1)) +
           std::string(relative);
}

}  // namespace

std::optional<std::uint64_t> ContentLengthValue(std::string_view value) {
    const std::string_view digits = http::TrimBlanks(value);
    std::uint64_t length = 0;
    const auto [rest, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), length);
    // from_chars stops quietly at the first character that is no digit, so "12x" would read as 12
    // without the check that all the text was used.
    if (!IsDigits(digits) || error != std::errc() || rest != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return length;
}

std::optional<std::uint64_t> AnnouncedLength(std::string_view headers) {
    std::optional<std::uint64_t> length;
    while (!headers.empty()) {
        const auto end = headers.find("\r\n");
        const std::string_view line = headers.substr(0, end);
        headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view name = http::TrimBlanks(line.substr(0, colon));
        // This overrules a Content-Length on an earlier line too, which is why the length is
        // returned only after the last line.
        if (http::EqualsIgnoringCase(name, "Transfer-Encoding")) {
            return std::nullopt;
        }
        if (http::EqualsIgnoringCase(name, "Content-Length")) {
            length = ContentLengthValue(line.substr(colon + 1));
            // One unreadable Content-Length makes the whole answer nothing, even if another line
            // holds a good one.
            if (!length) {
                return std::nullopt;
            }
        }
    }
    return length;
}

std::string AsDocumentedHeaders(std::string headers) {
    // The trailing NULs go first, so that a text of a status line and NULs alone comes out empty.
    while (!headers.empty() && headers.back() == '\0') {
        headers.pop_back();
    }
    if (headers.starts_with("HTTP/")) {
        const auto end = headers.find("\r\n");
        headers.erase(0, end == std::string::npos ? headers.size() : end + 2);
    }
    return headers;
}

std::pair<std::string, int> HostAndPort(std::string_view url) {
    const bool secure = http::StartsWithIgnoringCase(url, "https://");
    const auto separator = url.find("://");
    std::string_view rest = separator == std::string_view::npos ? url : url.substr(separator + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
        rest.remove_prefix(at + 1);
    }
    int port = secure ? 443 : 80;
    const auto colon = rest.rfind(':');
    // A closing bracket after the last colon means the colon is part of an IPv6 address: "[::1]"
    // keeps the default port, "[::1]:8080" gives 8080. The brackets stay in the returned host,
    // unlike in ResolveRedirect.
    if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
        // When no number can be read, as in "host:", from_chars leaves the scheme's default in
        // place.
        std::from_chars(rest.data() + colon + 1, rest.data() + rest.size(), port);
        rest = rest.substr(0, colon);
    }
    return {std::string(rest), port};
}

// Decodes Base64 by collecting six bits per character and emitting a byte once eight are there.
// For "YTpi", Y (24) and T (19) give 12 bits, whose top eight are 97, "a"; four stay for the next
// byte, and the whole decodes to "a:b".
std::optional<std::pair<std::string, std::string>> BasicCredentials(std::string_view value) {
    if (!http::StartsWithIgnoringCase(value, "Basic ")) {
        return std::nullopt;
    }
    const std::string_view encoded = http::TrimBlanks(value.substr(6));
    std::string decoded;
    unsigned bits = 0;
    int count = 0;
    std::size_t padding = 0;
    for (const char c : encoded) {
        int sextet;
        if (c >= 'A' && c <= 'Z') {
            sextet = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            sextet = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            sextet = c - '0' + 52;
        } else if (c == '+' || c == '/') {
            sextet = c == '+' ? 62 : 63;
        } else if (c == '=') {
            ++padding;
            continue;
        } else {
            return std::nullopt;
        }
        if (padding > 0) {
            return std::nullopt;  // data after the padding
        }
        // Bits pushed out at the top belong to bytes already emitted, and unsigned shifts discard
        // them without harm.
        bits = (bits << 6) | static_cast<unsigned>(sextet);
        count += 6;
        if (count >= 8) {
            count -= 8;
            decoded.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    // The first colon divides the two, so a password may contain colons and a user name can't.
    // Missing padding is accepted, more than two signs are not.
    const auto colon = decoded.find(':');
    if (colon == std::string::npos || padding > 2) {
        return std::nullopt;
    }
    return std::pair(decoded.substr(0, colon), decoded.substr(colon + 1));
}

bool NamesToken(std::string_view value, std::string_view token) {
    // Adding the token's size, rather than subtracting it from the value's, keeps a token longer
    // than the value from wrapping round.
    for (std::size_t at = 0; at + token.size() <= value.size(); ++at) {
        if (http::EqualsIgnoringCase(value.substr(at, token.size()), token)) {
            return true;
        }
    }
    return false;
}

std::optional<RedirectTarget> ResolveRedirect(std::string_view base, std::string_view location) {
    location = http::TrimBlanks(location);
    if (location.empty() || http::HasLineBreakOrNul(location) || http::HasLineBreakOrNul(base)) {
        return std::nullopt;
    }
    const AddressParts from = SplitAddress(base);
    const AddressParts to = SplitAddress(location);
    if (!from.scheme || !from.authority) {
        return std::nullopt;
    }
    // RFC 3986, section 5.2.2.
    std::string_view scheme = *from.scheme;
    std::string_view authority = *from.authority;
    std::string path;
    std::optional<std::string_view> query = to.query;
    // A location such as "//other/x" names no scheme and takes the base's; its path is never
    // merged with the base's.
    if (to.scheme || to.authority) {
        scheme = to.scheme.value_or(scheme);
        authority = to.authority.value_or("");
        path = WithoutDotSegments(to.path);
    } else if (to.path.empty()) {
        path = WithoutDotSegments(from.path);
        // A location of "?y" replaces the base's query, while "#top" names none and keeps it.
        if (!query) {
            query = from.query;
        }
    } else if (to.path.front() == '/') {
        path = WithoutDotSegments(to.path);
    } else {
        path = WithoutDotSegments(MergedPath(from, to.path));
    }
    if (!path.starts_with("/")) {
        path.insert(0, "/");
    }
    RedirectTarget target;
    if (http::EqualsIgnoringCase(scheme, "https")) {
        target.secure = true;
    } else if (!http::EqualsIgnoringCase(scheme, "http")) {
        return std::nullopt;
    }
    // User information is dropped, and the last "@" decides where the host starts.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    if (host.starts_with("[")) {
        const auto close = host.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        port = host.substr(close + 1);
        // The host is kept without brackets: "[::1]:8080" gives "::1" here and "8080" as the port.
        host = host.substr(1, close - 1);
        if (host.empty() ||
            host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) {
            return std::nullopt;  // an IPv6 address is all there is in brackets
        }
        if (!port.empty() && !port.starts_with(":")) {
            return std::nullopt;
        }
        port = port.empty() ? port : port.substr(1);
    } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    // Only the last colon was split off above, so "a:b:80" leaves "a:b" and is refused here.
    if (!authority.starts_with("[") && host.find_first_of("[]:") != std::string_view::npos) {
        return std::nullopt;  // brackets or a colon outside an IPv6 address
    }
    target.port = target.secure ? 443 : 80;
    // An empty port, as in "h:", keeps the scheme's default.
    if (!port.empty()) {
        int number = 0;
        const auto [rest, error] = std::from_chars(port.data(), port.data() + port.size(), number);
        if (!IsDigits(port) || error != std::errc() || rest != port.data() + port.size() ||
            number < 1 || number > 65535) {
            return std::nullopt;
        }
        target.port = number;
    }
    if (!http::IsUsableHost(host)) {
        return std::nullopt;
    }
    target.host = host;
    target.path = http::EscapeUnsafeUrlBytes(query ? path + "?" + std::string(*query) : path);
    return target;
}

std::string AddressOf(const RedirectTarget& target) {
    const bool bracketed = target.host.find(':') != std::string::npos;
    return std::string(target.secure ? "https://" : "http://") +
           (bracketed ? "[" + target.host + "]" : target.host) + ":" + std::to_string(target.port) +
           target.path;
}

std::optional<std::string> HeaderValue(std::string_view headers, std::string_view name) {
    while (!headers.empty()) {
        const auto end = headers.find("\r\n");
        const std::string_view line = headers.substr(0, end);
        headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 2);
        const auto colon = line.find(':');
        // Lines without a colon, such as a status line, are passed over.
        if (colon != std::string_view::npos &&
            http::EqualsIgnoringCase(http::TrimBlanks(line.substr(0, colon)), name)) {
            return std::string(http::TrimBlanks(line.substr(colon + 1)));
        }
    }
    return std::nullopt;
}

std::string CookieLineWithin(std::string cookies, std::size_t most) {
    if (cookies.size() > most) {
        // The separator may begin exactly at the limit, since the cookies before it then fill it:
        // "a=1; b=2; c=3" gives "a=1; b=2" for 8 and "a=1" for 7. If even the first cookie doesn't
        // fit, the line becomes empty.
        const auto end = cookies.rfind("; ", most);
        cookies.resize(end == std::string::npos ? 0 : end);
    }
    return cookies;
}

}  // namespace tavelloq::platform::windows

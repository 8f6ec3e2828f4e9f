#include "web/fetch_wininet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/internet.h"
#include "platform/large_buffer.h"
#include "text/text_cut.h"
#include "text/text_ops.h"
#include "web/cookies.h"
#include "web/header_block.h"
#include "web/url.h"

namespace tavelloq {

namespace {

namespace net = platform::internet;

constexpr std::array<std::string_view, 3> Verbs = {"GET", "POST", "HEAD"};
constexpr int MethodGet = 0;
constexpr std::string_view HttpVersion = "HTTP/1.1";
constexpr std::uint32_t ReadPieceSize = 1024;
constexpr std::uint32_t ResponseHeaderBufferSize = 5000;
constexpr std::size_t MaxReserveBytes = 256u << 20;  // an announced length is trusted this far
constexpr std::size_t ReserveSlackBytes = 1u << 20;

struct HandleCloser {
    void operator()(net::Handle* handle) const { net::CloseHandle(handle); }
};
using HandlePtr = std::unique_ptr<net::Handle, HandleCloser>;

bool IsSecureAddress(std::string_view url) {
    return ToLower(Left(url, 5)) == "https";
}

// Default lines by exact-case substring tests on the block as it grows.
void CompleteHeaders(Text& headers, std::string_view url, std::string_view cookies) {
    if (headers.empty()) {
        headers = "Accept: */*";
    } else if (!Contains(headers, "Accept:")) {
        headers += "\r\nAccept: */*";
    }
    if (!Contains(headers, "Referer:")) {
        headers += "\r\nReferer: ";
        headers += EscapeLineBreaks(url);
    }
    if (!Contains(headers, "Accept-Language:")) {
        headers += "\r\nAccept-Language: zh-cn";
    }
    if (!Contains(headers, "Content-Type:")) {
        headers += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
    // Cookies holding a line break would add lines of their own: such a Cookie
    // line is left out, as the request layer leaves out any line with a lone
    // CR or LF.
    if (!cookies.empty() && !HasLineBreak(cookies)) {
        headers += "\r\nCookie: ";
        headers += cookies;
    }
}

// The body in pieces of at most 1024 bytes, up to the first read that delivers
// nothing (the end, or a failure: what arrived is kept). `expectedSize` only
// sizes the buffer up front, so that a large body is not copied while it grows.
Bytes ReadBody(net::Handle* request, std::size_t expectedSize) {
    Bytes body;
    platform::ReserveBytes(body, expectedSize);
    for (;;) {
        std::array<char, ReadPieceSize> piece{};
        std::uint32_t count = 0;
        net::ReadResponse(request, piece.data(), ReadPieceSize, &count);
        if (count == 0) {
            break;
        }
        body.append(piece.data(), std::min(count, ReadPieceSize));
    }
    if (body.capacity() > 2 * body.size() + ReserveSlackBytes) {
        body.shrink_to_fit();  // far less arrived than was announced
    }
    return body;
}

// The raw status and header lines. Headers that do not fit (with their NUL)
// leave the buffer's spaces, as does a response that never came.
Text QueryResponseHeaders(net::Handle* request) {
    Text buffer(ResponseHeaderBufferSize, ' ');
    std::uint32_t length = ResponseHeaderBufferSize;
    net::QueryResponseInfo(request, net::QueryRawHeadersCrlf, buffer.data(), &length, nullptr);
    return TextOfBytes(buffer);
}

// The Content-Length the response announces, trusted up to a limit; 0 when it
// gives none.
std::size_t AnnouncedBodyLength(net::Handle* request) {
    const int length = IntegerValue(
        TextBetween(QueryResponseHeaders(request), "\r\nContent-Length:", HeaderLineBreak));
    return std::min<std::size_t>(length > 0 ? static_cast<std::size_t>(length) : 0,
                                 MaxReserveBytes);
}

// The name=value pairs of the "Set-Cookie" lines, joined by "; " (an empty
// cookie keeps its place).
Text CookiesOfResponse(std::string_view responseHeaders) {
    Text cookies;
    for (const Text& piece : Split(responseHeaders, HeaderLineBreak)) {
        if (!Contains(piece, "Set-Cookie")) {
            continue;
        }
        if (Contains(piece, ";")) {
            cookies += Trim(TextBetween(piece, "Set-Cookie:", ";"));
        } else {
            cookies += Trim(Replace(piece, "Set-Cookie:"));
        }
        cookies += "; ";
    }
    return Left(cookies, static_cast<int>(cookies.size()) - 2);
}

}  // namespace

// The agent comes from the caller's User-Agent line. When that line is the last
// one (no CR LF after it), the value after the block's first ":" is used, which
// is the User-Agent value when the line is the whole block. An agent is one
// line: whenever the text found would span lines, the User-Agent line's own
// value up to the first CR or LF is taken instead.
Text AgentOfHeaderBlock(std::string_view headers) {
    constexpr std::string_view marker = "User-Agent:";
    const int position = Find(headers, marker, {.ignoreCase = true});
    if (position == -1) {
        return Text(DefaultAgent);
    }
    Text agent = Trim(TextBetween(headers, marker, HeaderLineBreak));
    if (agent.empty()) {
        agent = HeaderLineValue(headers);
    }
    if (HasLineBreak(agent)) {
        const std::string_view rest =
            headers.substr(static_cast<std::size_t>(position) - 1 + marker.size());
        agent = Trim(rest.substr(0, rest.find_first_of("\r\n")));
    }
    return agent;
}

Bytes FetchViaWinInet(std::string_view url, const WinInetOptions& options) {
    const int method = (options.method < 0 || options.method > 2) ? MethodGet : options.method;
    const bool secure = IsSecureAddress(url);

    Text localHeaders;
    Text& headers = options.headers ? *options.headers : localHeaders;
    const Text agent = AgentOfHeaderBlock(headers);

    // Declared in opening order, so that any early return closes them in reverse.
    HandlePtr session;
    if (options.proxy.empty()) {
        session.reset(net::OpenSession(agent, net::AccessDirect, std::nullopt, std::nullopt, 0));
    } else {
        const Text proxyName = secure ? Text(options.proxy) : "http=" + Text(options.proxy);
        session.reset(net::OpenSession(agent, net::AccessNamedProxy, proxyName, "", 0));
    }
    if (!session) {
        return {};
    }

    HandlePtr connection(net::Connect(session.get(), UrlHost(url), UrlPort(url), std::nullopt,
                                      std::nullopt, net::ServiceHttp, 0, 0));
    if (!connection) {
        return {};
    }

    std::uint32_t flags = net::FlagReload | net::FlagNeedFile;
    if (options.cookies != nullptr) {
        flags |= net::FlagNoCookies;
    }
    if (options.noRedirect) {
        flags |= net::FlagNoAutoRedirect;
    }
    flags |= secure ? net::FlagSecure : net::FlagIgnoreRedirectToHttps;

    HandlePtr request(net::OpenRequest(connection.get(), Verbs[static_cast<std::size_t>(method)],
                                       UrlPath(url), HttpVersion, std::nullopt, flags, 0));
    if (!request) {
        return {};
    }

    // From here on the caller's in/out and out parameters are written.
    Bytes localPostBytes;
    Text localResponseHeaders;
    Text localReturnedCookies;
    Bytes& postBytes = options.postBytes ? *options.postBytes : localPostBytes;
    Text& responseHeaders =
        options.responseHeaders ? *options.responseHeaders : localResponseHeaders;
    Text& returnedCookies =
        options.returnedCookies ? *options.returnedCookies : localReturnedCookies;

    CompleteHeaders(headers, url, options.cookies ? std::string_view(*options.cookies) : "");

    if (method == MethodGet) {
        net::SendRequest(request.get(), headers, {});
    } else {
        if (postBytes.empty()) {
            postBytes = Bytes(options.postText);
        }
        net::SendRequest(request.get(), headers, postBytes);
    }

    Bytes body = ReadBody(request.get(), AnnouncedBodyLength(request.get()));
    responseHeaders = Replace(QueryResponseHeaders(request.get()), "Set-Cookie", "Set-Cookie");

    request.reset();
    connection.reset();
    session.reset();

    returnedCookies = CookiesOfResponse(responseHeaders);
    if (options.cookies != nullptr) {
        MergeCookies(options.cookies, &returnedCookies);
    }
    return body;
}

}  // namespace tavelloq

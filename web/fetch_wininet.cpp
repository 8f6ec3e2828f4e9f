#include "web/fetch_wininet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>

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
constexpr int LastMethod = static_cast<int>(Verbs.size()) - 1;
constexpr std::string_view HttpVersion = "HTTP/1.1";
constexpr std::uint32_t ReadPieceSize = 1024;
constexpr std::uint32_t ResponseHeaderBufferSize = 5000;

struct HandleCloser {
    void operator()(net::Handle* handle) const { net::CloseHandle(handle); }
};
using HandlePtr = std::unique_ptr<net::Handle, HandleCloser>;

// The three handles of one request, closed in reverse order of opening.
struct OpenHandles {
    void Close() {
        request.reset();
        connection.reset();
        session.reset();
    }

    HandlePtr session;
    HandlePtr connection;
    HandlePtr request;
};

bool IsSecureAddress(std::string_view url) {
    return ToLower(Left(url, 5)) == "https";
}

// Session, connection and request; false (with what was opened closed) when one fails.
bool OpenRequestHandles(std::string_view url, int method, std::string_view agent,
                        const WinInetOptions& options, OpenHandles& handles) {
    const bool secure = IsSecureAddress(url);
    if (options.proxy.empty()) {
        handles.session.reset(
            net::OpenSession(agent, net::AccessDirect, std::nullopt, std::nullopt, 0));
    } else {
        const Text proxyName = secure ? Text(options.proxy) : "http=" + Text(options.proxy);
        handles.session.reset(net::OpenSession(agent, net::AccessNamedProxy, proxyName, "", 0));
    }
    if (!handles.session) {
        return false;
    }
    handles.connection.reset(net::Connect(handles.session.get(), UrlHost(url), UrlPort(url),
                                          std::nullopt, std::nullopt, net::ServiceHttp, 0, 0));
    if (!handles.connection) {
        handles.Close();
        return false;
    }
    std::uint32_t flags = net::FlagReload | net::FlagNeedFile;
    if (options.cookies != nullptr) {
        flags |= net::FlagNoCookies;
    }
    if (options.noRedirect) {
        flags |= net::FlagNoAutoRedirect;
    }
    flags |= secure ? net::FlagSecure : net::FlagIgnoreRedirectToHttps;
    handles.request.reset(net::OpenRequest(handles.connection.get(),
                                           Verbs[static_cast<std::size_t>(method)], UrlPath(url),
                                           HttpVersion, std::nullopt, flags, 0));
    if (!handles.request) {
        handles.Close();
        return false;
    }
    return true;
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

// GET sends no body; POST and HEAD send postBytes, filled from postText when empty.
void Send(net::Handle* request, int method, std::string_view headers, const WinInetOptions& options,
          Bytes& postBytes) {
    if (method == MethodGet) {
        net::SendRequest(request, headers, {});
        return;
    }
    if (postBytes.empty()) {
        postBytes = Bytes(options.postText);
    }
    net::SendRequest(request, headers, postBytes);
}

// The raw status and header lines. Headers that do not fit (with their NUL)
// leave the buffer's spaces, as does a response that never came.
Text QueryResponseHeaders(net::Handle* request) {
    Text buffer(ResponseHeaderBufferSize, ' ');
    std::uint32_t length = ResponseHeaderBufferSize;
    net::QueryResponseInfo(request, net::QueryRawHeadersCrlf, buffer.data(), &length, nullptr);
    return TextOfBytes(buffer);
}

// The Content-Length the response announces; 0 when it gives none.
std::uint64_t AnnouncedBodyLength(net::Handle* request) {
    const int length = IntegerValue(
        TextBetween(QueryResponseHeaders(request), "\r\nContent-Length:", HeaderLineBreak));
    return length > 0 ? static_cast<std::uint64_t>(length) : 0;
}

// The body in pieces of at most 1024 bytes, up to the first read that delivers
// nothing. When that read failed (the transfer ended before the body was
// whole) the body is dropped: a cut-off image must never pass for one. The
// announced length and the ceiling only size the buffer up front.
Bytes ReadBody(net::Handle* request, std::uint64_t announcedLength, std::uint64_t ceiling) {
    platform::BodyBuffer body(announcedLength, ceiling);
    // One buffer for all reads, not zeroed: only the bytes a read delivers are used
    // (zeroing 1024 bytes per read cost a tenth of a large body's time).
    std::array<char, ReadPieceSize> piece;
    for (;;) {
        std::uint32_t count = 0;
        const bool read = net::ReadResponse(request, piece.data(), ReadPieceSize, &count);
        if (count == 0) {
            return read ? body.Take() : Bytes();
        }
        body.Append(std::string_view(piece.data(), std::min(count, ReadPieceSize)));
    }
}

bool IsSetCookieLine(std::string_view line) {
    return Contains(line, "Set-Cookie");
}

Bytes Fetch(std::string_view url, const WinInetOptions& options) {
    const int method =
        (options.method < MethodGet || options.method > LastMethod) ? MethodGet : options.method;
    Text localHeaders;
    Text& headers = options.headers ? *options.headers : localHeaders;

    platform::FailureReason localFailure = platform::FailureReason::None;
    platform::FailureReason& failure = options.failure ? *options.failure : localFailure;
    failure = platform::FailureReason::None;
    OpenHandles handles;
    if (!OpenRequestHandles(url, method, AgentOfHeaderBlock(headers), options, handles)) {
        failure = platform::FailureReason::Other;
        return {};
    }
    net::Handle* request = handles.request.get();
    net::SetRequestLimits(request,
                          {.deadline = options.deadline, .maxBodyBytes = options.maxBodyBytes});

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
    Send(request, method, headers, options, postBytes);
    Bytes body = ReadBody(request, AnnouncedBodyLength(request), options.maxBodyBytes);
    responseHeaders = Replace(QueryResponseHeaders(request), "Set-Cookie", "Set-Cookie");
    failure = net::LastFailure(request).reason;
    handles.Close();

    returnedCookies = CookiesOfSetCookieLines(responseHeaders, IsSetCookieLine);
    if (options.cookies != nullptr) {
        MergeCookies(options.cookies, &returnedCookies);
    }
    return body;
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
    try {
        return Fetch(url, options);
    } catch (const std::bad_alloc&) {
        if (options.failure != nullptr) {
            *options.failure = platform::FailureReason::TooLarge;
        }
        return {};  // a routine fails by an empty result, never by an exception
    }
}

}  // namespace tavelloq

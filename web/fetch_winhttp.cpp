#include "web/fetch_winhttp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "platform/http_request.h"
#include "text/base64.h"
#include "text/text_cut.h"
#include "text/text_ops.h"
#include "web/cookies.h"
#include "web/header_block.h"

namespace tavelloq {

namespace {

using platform::HttpRequestObject;

constexpr std::array<std::string_view, 8> Verbs = {"GET",     "POST",   "HEAD",  "PUT",
                                                   "OPTIONS", "DELETE", "TRACE", "CONNECT"};
constexpr int MethodGet = 0;
constexpr int MethodPost = 1;
constexpr int LastMethod = static_cast<int>(Verbs.size()) - 1;
constexpr int KeepObjectTimeouts = -1;
constexpr int DefaultTimeoutMs = 15000;
constexpr int BasicProxyAuthorization = 1;

// Out-parameters the caller left out are written into these and dropped.
struct Outputs {
    explicit Outputs(const WinHttpOptions& options)
        : headers(options.headers ? *options.headers : localHeaders),
          responseHeaders(options.responseHeaders ? *options.responseHeaders
                                                  : localResponseHeaders),
          returnedCookies(options.returnedCookies ? *options.returnedCookies
                                                  : localReturnedCookies),
          status(options.status ? *options.status : localStatus) {}

    Text localHeaders;
    Text localResponseHeaders;
    Text localReturnedCookies;
    int localStatus = 0;
    Text& headers;
    Text& responseHeaders;
    Text& returnedCookies;
    int& status;
};

// Seconds to milliseconds; large values are clamped instead of overflowing.
int TimeoutMilliseconds(int seconds) {
    if (seconds < 1) {
        return DefaultTimeoutMs;
    }
    const std::int64_t ms = static_cast<std::int64_t>(seconds) * 1000;
    return static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

bool HoldsHeader(std::string_view headers, std::string_view nameWithColon) {
    return Contains(headers, nameWithColon, {.ignoreCase = true});
}

// Appends the default lines that the block lacks. A name found anywhere in the
// block, in any letter case, counts as present.
void CompleteHeaders(Text& headers, std::string_view url, int method) {
    if (!HoldsHeader(headers, "Accept:")) {
        headers += "\r\nAccept: */*";
    }
    if (!HoldsHeader(headers, "Referer:")) {
        headers += "\r\nReferer: ";
        headers += EscapeLineBreaks(url);  // a CR LF in the address must not start a line
    }
    if (!HoldsHeader(headers, "Accept-Language:")) {
        headers += "\r\nAccept-Language: zh-cn";
    }
    if (!HoldsHeader(headers, "User-Agent:")) {
        headers += "\r\nUser-Agent: ";
        headers += DefaultAgent;
    }
    if (method == MethodPost && !HoldsHeader(headers, "Content-Type:")) {
        headers += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
}

// Time-outs, proxy, the opened request, the redirect switch and the limits.
void PrepareObject(HttpRequestObject& object, std::string_view url, int method,
                   const WinHttpOptions& options) {
    if (options.timeout != KeepObjectTimeouts) {
        const int ms = TimeoutMilliseconds(options.timeout);
        object.SetTimeouts(ms, ms, ms, ms);
    }
    if (!options.proxy.empty()) {
        object.SetProxy(platform::ProxySettingNamed, options.proxy);
    }
    object.Open(Verbs[static_cast<std::size_t>(method)], url, false);
    if (options.noRedirect) {
        object.SetOption(platform::OptionEnableRedirects, false);
    }
    object.SetLimits({.deadline = options.deadline, .maxBodyBytes = options.maxBodyBytes});
}

// The proxy's Basic credentials and the caller's cookies, before the block's lines.
void SetCredentialsAndCookies(HttpRequestObject& object, const WinHttpOptions& options) {
    if (!options.proxy.empty() && !options.proxyUser.empty() &&
        options.proxyAuthMode.value_or(BasicProxyAuthorization) == BasicProxyAuthorization) {
        Text credentials(options.proxyUser);
        credentials += ':';
        credentials += options.proxyPassword;
        object.SetRequestHeader("Proxy-Authorization", "Basic " + Base64Encode(credentials));
    }
    if (Text* cookies = options.cookies) {
        if (!cookies->empty() && Contains(*cookies, "Cookie:", {.ignoreCase = true})) {
            *cookies = Replace(*cookies, "Cookie:");
        }
        object.SetRequestHeader("Cookie", *cookies);
    }
}

// A block without CR LF is one line and is set as it stands (even when empty,
// which the object refuses). Otherwise every non-empty line is set, except the
// exact "Connection: keep-alive" that the object manages itself.
void ApplyHeaders(HttpRequestObject& object, std::string_view headers) {
    if (!Contains(headers, HeaderLineBreak)) {
        object.SetRequestHeader(HeaderLineName(headers), HeaderLineValue(headers));
        return;
    }
    for (const Text& line : Split(headers, HeaderLineBreak)) {
        if (line.empty()) {
            continue;
        }
        const Text name = HeaderLineName(line);
        const Text value = HeaderLineValue(line);
        if (name == "Connection" && value == "keep-alive") {
            continue;
        }
        object.SetRequestHeader(name, value);
    }
}

bool IsSetCookieLine(std::string_view line) {
    return TextBefore(line, ": ") == "Set-Cookie";
}

// Sends and takes the response. A send that failed, before the response or in
// the middle of its body, gives what every failed call of the object gives: an
// empty body, empty headers and the status 0. An object of our own gives its
// body up; a borrowed one keeps it for its owner.
Bytes SendAndReceive(HttpRequestObject& object, bool ownObject, const WinHttpOptions& options,
                     Outputs& out) {
    if (!object.Send(options.postBytes.empty() ? options.postText : options.postBytes)) {
        if (options.failure != nullptr) {
            *options.failure = object.LastFailure().reason;
        }
        out.responseHeaders.clear();
        out.status = 0;
        return {};
    }
    Bytes body = ownObject ? object.TakeResponseBody() : object.ResponseBody();
    out.responseHeaders = object.GetAllResponseHeaders();
    out.status = object.Status();
    return body;
}

Bytes Fetch(std::string_view url, const WinHttpOptions& options) {
    // Declared first so that it ends last, after the object has been released.
    const platform::ScopedRequestThread requestThread;
    const int method =
        (options.method < MethodGet || options.method > LastMethod) ? MethodGet : options.method;

    if (options.failure != nullptr) {
        *options.failure = platform::FailureReason::None;
    }
    std::unique_ptr<HttpRequestObject> createdObject;
    HttpRequestObject* object = options.requestObject;
    if (object == nullptr) {
        createdObject = platform::CreateHttpRequestObject();
        if (!createdObject) {
            if (options.failure != nullptr) {
                *options.failure = platform::FailureReason::Other;
            }
            return {};
        }
        object = createdObject.get();
    }

    Outputs out(options);
    PrepareObject(*object, url, method, options);
    if (options.completeHeaders.value_or(true)) {
        CompleteHeaders(out.headers, url, method);
    }
    if (options.normaliseCase.value_or(true)) {
        out.headers = NormaliseHeaderCase(out.headers);
    }
    SetCredentialsAndCookies(*object, options);
    ApplyHeaders(*object, out.headers);

    Bytes body = SendAndReceive(*object, createdObject != nullptr, options, out);
    out.returnedCookies = CookiesOfSetCookieLines(out.responseHeaders, IsSetCookieLine);
    if (options.mergeCookies.value_or(true) && options.cookies != nullptr) {
        out.returnedCookies = MergeCookies(options.cookies, &out.returnedCookies);
    }
    return body;
}

}  // namespace

Bytes FetchViaWinHttp(std::string_view url, const WinHttpOptions& options) {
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

#include "web/fetch_winhttp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>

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
constexpr int MethodPost = 1;
constexpr int KeepObjectTimeouts = -1;
constexpr int DefaultTimeoutMs = 15000;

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
        headers += "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
    }
    if (method == MethodPost && !HoldsHeader(headers, "Content-Type:")) {
        headers += "\r\nContent-Type: application/x-www-form-urlencoded";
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

// The name=value parts of the response's "Set-Cookie" lines, joined by "; ".
Text CookiesOfResponse(std::string_view responseHeaders) {
    Text cookies;
    for (const Text& line : Split(responseHeaders, HeaderLineBreak)) {
        if (TextBefore(line, ": ") != "Set-Cookie") {
            continue;
        }
        if (Contains(line, ";")) {
            cookies += Trim(TextBetween(line, "Set-Cookie:", ";"));
        } else {
            cookies += Trim(Replace(line, "Set-Cookie:"));
        }
        cookies += "; ";
    }
    if (Right(cookies, 2) == "; ") {
        cookies = Left(cookies, static_cast<int>(cookies.size()) - 2);
    }
    return cookies;
}

}  // namespace

Bytes FetchViaWinHttp(std::string_view url, const WinHttpOptions& options) {
    const bool mergeCookies = options.mergeCookies.value_or(true);
    const bool completeHeaders = options.completeHeaders.value_or(true);
    const bool normaliseCase = options.normaliseCase.value_or(true);
    const int proxyAuthMode = options.proxyAuthMode.value_or(1);

    // Declared first so that it ends last, after the object has been released.
    const platform::ScopedRequestThread requestThread;

    const int method = (options.method < 0 || options.method > 7) ? 0 : options.method;

    std::unique_ptr<HttpRequestObject> createdObject;
    HttpRequestObject* object = options.requestObject;
    if (object == nullptr) {
        createdObject = platform::CreateHttpRequestObject();
        if (!createdObject) {
            return {};
        }
        object = createdObject.get();
    }

    // Out-parameters the caller left out are written into these and dropped.
    Text localHeaders;
    Text localResponseHeaders;
    Text localReturnedCookies;
    int localStatus = 0;
    Text& headers = options.headers ? *options.headers : localHeaders;
    Text& responseHeaders =
        options.responseHeaders ? *options.responseHeaders : localResponseHeaders;
    Text& returnedCookies =
        options.returnedCookies ? *options.returnedCookies : localReturnedCookies;
    int& status = options.status ? *options.status : localStatus;

    if (options.timeout != KeepObjectTimeouts) {
        const int ms = TimeoutMilliseconds(options.timeout);
        object->SetTimeouts(ms, ms, ms, ms);
    }
    if (!options.proxy.empty()) {
        object->SetProxy(platform::ProxySettingNamed, options.proxy);
    }
    object->Open(Verbs[static_cast<std::size_t>(method)], url, false);
    if (options.noRedirect) {
        object->SetOption(platform::OptionEnableRedirects, false);
    }

    if (completeHeaders) {
        CompleteHeaders(headers, url, method);
    }
    if (normaliseCase) {
        headers = NormaliseHeaderCase(headers);
    }

    if (!options.proxy.empty() && !options.proxyUser.empty() && proxyAuthMode == 1) {
        Text credentials(options.proxyUser);
        credentials += ':';
        credentials += options.proxyPassword;
        object->SetRequestHeader("Proxy-Authorization", "Basic " + Base64Encode(credentials));
    }
    if (Text* cookies = options.cookies) {
        if (!cookies->empty() && Contains(*cookies, "Cookie:", {.ignoreCase = true})) {
            *cookies = Replace(*cookies, "Cookie:");
        }
        object->SetRequestHeader("Cookie", *cookies);
    }
    ApplyHeaders(*object, headers);

    object->Send(options.postBytes.empty() ? options.postText : options.postBytes);

    // An object of our own gives its body up; a borrowed one keeps it for its owner.
    Bytes body = createdObject ? createdObject->TakeResponseBody() : object->ResponseBody();
    responseHeaders = object->GetAllResponseHeaders();
    status = object->Status();

    returnedCookies = CookiesOfResponse(responseHeaders);
    if (mergeCookies && options.cookies != nullptr) {
        returnedCookies = MergeCookies(options.cookies, &returnedCookies);
    }
    return body;
}

}  // namespace tavelloq

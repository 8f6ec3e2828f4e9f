// The request object over libcurl. The object keeps its settings, header fields,
// a cookie store of its own (a curl share) and the last response; each Send is
// one transfer of the core (curl_exchange.h), which follows the redirects.

#include "platform/http_request.h"

#include <algorithm>
#include <utility>

#include "platform/http_settings.h"
#include "platform/http_text.h"
#include "platform/posix/curl_exchange.h"
#include "platform/posix/curl_handles.h"

namespace tavelloq::platform {
namespace {

// Time-outs before SetTimeouts, in milliseconds (0: no limit of its own).
constexpr int DefaultResolveMs = 0;
constexpr int DefaultConnectMs = 60000;
constexpr int DefaultSendMs = 30000;
constexpr int DefaultReceiveMs = 30000;

constexpr int MaxRedirects = 10;

// Counted per thread: a thread that has not called InitialiseRequestThread gets no object from
// CreateHttpRequestObject, whatever other threads have done. Calls nest, so two initialisations
// need two ends before creation is refused again.
thread_local int requestThreadDepth = 0;

bool StartsWithHttpScheme(std::string_view url) {
    return http::StartsWithIgnoringCase(url, "http://") ||
           http::StartsWithIgnoringCase(url, "https://");
}

}  // namespace

void InitialiseRequestThread() {
    ++requestThreadDepth;
}

void UninitialiseRequestThread() {
    // A call without a matching start leaves the count at 0. At -1 the test for 0 in
    // CreateHttpRequestObject would let the thread through.
    if (requestThreadDepth > 0) {
        --requestThreadDepth;
    }
}

struct HttpRequestObject::State {
    curl::Share cookies;  // the object's cookie store, for its lifetime

    int resolveMs = DefaultResolveMs;
    int connectMs = DefaultConnectMs;
    int sendMs = DefaultSendMs;
    int receiveMs = DefaultReceiveMs;
    http::ProxyChoice proxy;
    RequestLimits limits;
    bool followRedirects = true;

    // Set only by an Open that passed its checks; SetRequestHeader and Send refuse without it.
    // Send leaves it set, so the same request with the same header fields can be sent again.
    bool opened = false;
    std::string method;
    std::string url;
    http::HeaderFields headers;

    std::string body;
    std::string headerText;
    int status = 0;
    TransferFailure failure;

    void ClearResponse() {
        // Swapping with a fresh string gives up the old body's memory, which clear() would usually
        // keep as capacity.
        std::string().swap(body);
        headerText.clear();
        status = 0;
        failure = {};
    }
};

HttpRequestObject::HttpRequestObject() : state_(std::make_unique<State>()) {}
HttpRequestObject::~HttpRequestObject() = default;

std::unique_ptr<HttpRequestObject> CreateHttpRequestObject() {
    const HttpSettings* settings = InstalledHttpSettings();
    // With no settings installed nothing is refused on their account; the thread's count is still
    // required.
    if (requestThreadDepth == 0 || (settings != nullptr && settings->refuseRequestObjects)) {
        return nullptr;
    }
    curl::EnsureGlobalInit();
    curl::Share cookies(curl_share_init());
    // A share holds only the kinds of data it is told to. Without this option cookies set by one
    // Send would not reach the next, as each Send is a transfer of its own.
    if (!cookies ||
        curl_share_setopt(cookies.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK) {
        return nullptr;
    }
    std::unique_ptr<HttpRequestObject> object(new HttpRequestObject());
    object->state_->cookies = std::move(cookies);
    return object;
}

// Stored as given and interpreted by Send. With resolve 5000 and connect 60000 the connection
// phase gets 65000 ms; with connect 0 it gets no limit, whatever the resolve value. Negative send
// and receive values count as 0.
void HttpRequestObject::SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs) {
    state_->resolveMs = resolveMs;
    state_->connectMs = connectMs;
    state_->sendMs = sendMs;
    state_->receiveMs = receiveMs;
}

bool HttpRequestObject::SetProxy(int setting, std::string_view proxy) {
    if (setting == ProxySettingDefault || setting == ProxySettingDirect) {
        state_->proxy = {};
        return true;
    }
    if (setting != ProxySettingNamed) {
        return false;
    }
    // Parsed into a local first, so that a list that is refused leaves the proxy set earlier in
    // force.
    http::ProxyChoice choice;
    if (!http::ParseProxyList(proxy, &choice)) {
        return false;
    }
    state_->proxy = std::move(choice);
    return true;
}

bool HttpRequestObject::Open(std::string_view verb, std::string_view url, bool asynchronous) {
    State& s = *state_;
    // The reset comes before the checks: a refused Open also drops the earlier request, its header
    // fields and its response. Time-outs, proxy, limits, the redirect option and the cookies stay.
    s.opened = false;
    s.headers.Clear();
    s.ClearResponse();
    if (asynchronous || !http::IsMethodToken(verb) || !StartsWithHttpScheme(url)) {
        return false;
    }
    s.method = verb;
    s.url = http::EscapeUnsafeUrlBytes(url);
    s.opened = true;
    return true;
}

bool HttpRequestObject::SetOption(int index, bool value) {
    if (index != OptionEnableRedirects) {
        return false;
    }
    state_->followRedirects = value;
    return true;
}

bool HttpRequestObject::SetRequestHeader(std::string_view name, std::string_view value) {
    if (!state_->opened || !http::IsAcceptableHeaderName(name) || http::HasLineBreakOrNul(value)) {
        return false;
    }
    const std::string_view trimmed = http::TrimBlanks(name);
    if (trimmed.empty()) {
        return false;
    }
    state_->headers.Set(trimmed, http::TrimBlanks(value));
    return true;
}

void HttpRequestObject::SetLimits(const RequestLimits& limits) {
    state_->limits = limits;
}

bool HttpRequestObject::Send(std::string_view body) {
    State& s = *state_;
    s.ClearResponse();
    // After a refused Open the caller finds the reason in LastFailure, with status 0 and an empty
    // body.
    if (!s.opened) {
        s.failure = {FailureReason::Other, "the request is not open"};
        return false;
    }
    curl::RequestPlan plan;
    plan.method = s.method;
    plan.url = s.url;
    // A body handed to a GET is dropped without an error. The comparison is exact, so it depends
    // on the case of the verb given to Open.
    if (s.method != "GET") {
        plan.body = body;
    }
    plan.headers = s.headers;
    plan.userAgent = RequestObjectAgent;
    plan.defaultAccept = true;
    plan.proxy = s.proxy;
    // Resolving and connecting share one limit; a limit of 0 or less means none.
    // Summed in 64 bits: two limits near the int maximum must not overflow.
    plan.connectTimeoutMs =
        s.connectMs > 0 ? static_cast<long>(s.connectMs) + std::max(s.resolveMs, 0) : 0;
    plan.sendIdleMs = std::max(s.sendMs, 0);
    plan.receiveIdleMs = std::max(s.receiveMs, 0);
    plan.limits = s.limits;
    // Lent, not handed over: the share belongs to the object, and the exchange below ends within
    // this call.
    plan.cookieShare = s.cookies.get();
    plan.followRedirects = s.followRedirects;
    plan.followHttpToHttps = true;
    plan.maxRedirects = MaxRedirects;
    plan.bodyWhole = true;

    curl::Exchange exchange(std::move(plan));
    if (!exchange.AwaitResponse()) {
        s.failure = exchange.Failure();
        return false;
    }
    // Status and header fields are stored before the body is read, so a transfer that breaks off
    // in the body still leaves them, although Send then returns false.
    s.status = exchange.Status();
    for (const auto& line : exchange.HeaderLines()) {
        s.headerText += line;
        s.headerText += "\r\n";
    }
    // An empty line ends the block: a single field "A: b" gives "A: b\r\n\r\n". The status line is
    // not part of it.
    s.headerText += "\r\n";
    s.body = exchange.ReadAll();
    s.failure = exchange.Failure();
    return !exchange.Failed();
}

const TransferFailure& HttpRequestObject::LastFailure() const {
    return state_->failure;
}

// The reference is into the object: the next Open, Send or TakeResponseBody changes what it shows.
const std::string& HttpRequestObject::ResponseBody() const {
    return state_->body;
}

std::string HttpRequestObject::TakeResponseBody() {
    // Moves the body out without copying it and leaves an empty string behind, so a second call
    // returns nothing until another Send has filled it.
    return std::exchange(state_->body, std::string());
}

std::string HttpRequestObject::GetAllResponseHeaders() const {
    return state_->headerText;
}

int HttpRequestObject::Status() const {
    return state_->status;
}

}  // namespace tavelloq::platform

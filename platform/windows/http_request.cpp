// The request object is Windows' own automation object "WinHttp.WinHttpRequest.5.1",
// created through COM and driven late-bound by member name. This file checks
// what the layer promises beyond the object (no line can smuggle in another,
// no body with GET, http and https only) and converts texts between the
// program's code page 936 and the object's UTF-16 strings.
//
// The object is opened asynchronously, so that Send returns at once and the
// thread waits in WaitForResponse. While that wait dispatches the thread's
// messages, a thread timer calls the wait hook, watches the deadline and
// refuses a body whose Content-Length passes the ceiling; any of them ends the
// request with Abort once the wait has returned.

#include "platform/http_request.h"

#include <objbase.h>
#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/http_settings.h"
#include "platform/http_text.h"
#include "platform/windows/com_dispatch.h"
#include "platform/windows/http_failure.h"
#include "platform/windows/thread_ticks.h"

namespace tavelloq::platform {
namespace {

using windows::ComRef;
using windows::LateBound;
using windows::Variant;

using Clock = std::chrono::steady_clock;

constexpr const wchar_t* RequestObjectProgId = L"WinHttp.WinHttpRequest.5.1";
// SetCredentials' last argument: the credentials are the proxy's.
constexpr long SetCredentialsForProxy = 1;

// The hook is called at least every RequestWaitSlice: ticks come at half of it,
// so that a late WM_TIMER still keeps the pace.
constexpr auto TickPeriod = RequestWaitSlice / 2;
// WaitForResponse takes whole seconds: one that does not dispatch messages is
// left at least this often to look at the hook and the deadline.
constexpr long WaitSeconds = 1;
// A wait that says "not yet" before this much of its time has passed did not
// wait at all.
constexpr auto ShortestTimedOutWait = std::chrono::milliseconds(900);

// One entry per InitialiseRequestThread not yet undone, innermost last: whether
// its CoInitialize succeeded and so needs its CoUninitialize. A thread already
// in the multithreaded apartment refuses CoInitialize, and uninitialising it
// anyway would end another owner's initialisation.
thread_local std::vector<bool> comInitialisations;

bool StartsWithHttpScheme(std::string_view url) {
    return http::StartsWithIgnoringCase(url, "http://") ||
           http::StartsWithIgnoringCase(url, "https://");
}

// The user and password of a "Basic" credentials value (RFC 7617), when it is one.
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
        bits = (bits << 6) | static_cast<unsigned>(sextet);
        count += 6;
        if (count >= 8) {
            count -= 8;
            decoded.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    const auto colon = decoded.find(':');
    if (colon == std::string::npos || padding > 2) {
        return std::nullopt;
    }
    return std::pair(decoded.substr(0, colon), decoded.substr(colon + 1));
}

// Windows gives the header lines only. Wine's object puts the status line
// first and counts the terminating NUL into the text's length.
std::string AsDocumentedHeaders(std::string headers) {
    while (!headers.empty() && headers.back() == '\0') {
        headers.pop_back();
    }
    if (headers.starts_with("HTTP/")) {
        const auto end = headers.find("\r\n");
        headers.erase(0, end == std::string::npos ? headers.size() : end + 2);
    }
    return headers;
}

// The Content-Length the response announces, when it announces one and frames
// its body by it (no Transfer-Encoding).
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
        const std::string_view value = http::TrimBlanks(line.substr(colon + 1));
        if (http::EqualsIgnoringCase(name, "Transfer-Encoding")) {
            return std::nullopt;
        }
        if (http::EqualsIgnoringCase(name, "Content-Length")) {
            std::uint64_t number = 0;
            const auto [rest, error] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            if (error != std::errc() || rest != value.data() + value.size()) {
                return std::nullopt;
            }
            length = number;
        }
    }
    return length;
}

// A new instance of the object as IDispatch, or none.
ComRef<IDispatch> NewRequestObject() {
    CLSID classId{};
    if (FAILED(CLSIDFromProgID(RequestObjectProgId, &classId))) {
        return {};
    }
    // Fails by itself (CO_E_NOTINITIALIZED) on a thread without COM.
    ComRef<IDispatch> dispatch;
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                dispatch.Receive()))) {
        return {};
    }
    return dispatch;
}

}  // namespace

void InitialiseRequestThread() {
    comInitialisations.push_back(SUCCEEDED(CoInitialize(nullptr)));
}

void UninitialiseRequestThread() {
    if (comInitialisations.empty()) {
        return;
    }
    const bool initialised = comInitialisations.back();
    comInitialisations.pop_back();
    if (initialised) {
        CoUninitialize();
    }
}

struct HttpRequestObject::State {
    explicit State(ComRef<IDispatch> dispatch) : object(std::move(dispatch)) {}

    LateBound object;
    bool opened = false;
    std::string method;
    // The caller's headers in the order first set, handed to the object at
    // Send: the object itself moves a replaced header to the end.
    http::HeaderFields headers;

    int timeoutsMs[4] = {0, 60000, 30000, 30000};      // as set, before the deadline's clamp
    std::optional<std::pair<int, std::string>> proxy;  // as set
    http::ProxyChoice namedProxy;                      // which schemes the named proxy serves
    bool secure = false;                               // an https address is open
    bool followRedirects = true;
    RequestLimits limits;
    // Wine's object, after an Abort or an end that WaitForResponse did not
    // report, may cancel the request that follows: that request goes out on a
    // fresh object with the same settings.
    bool renewObject = false;

    std::string body;
    std::string headerText;
    int status = 0;
    TransferFailure failure;

    // While a Send waits.
    std::optional<Clock::time_point> deadlineAt;
    std::optional<TransferFailure> stopping;  // decided, the object not yet aborted
    bool keepBodyOnStop = true;
    std::optional<TransferFailure> stopped;
    bool announcedLengthChecked = false;

    void ClearResponse() {
        std::string().swap(body);
        headerText.clear();
        status = 0;
    }

    // The object's four time-outs: as set, each no longer than the deadline.
    // The object has no limit of the whole request; this bounds each phase.
    HRESULT ApplyTimeouts() {
        Variant values[4];
        const long long deadline = limits.deadline.count();
        for (int i = 0; i < 4; ++i) {
            long long ms = std::max(timeoutsMs[i], 0);
            if (deadline > 0 && (ms == 0 || ms > deadline)) {
                ms = deadline;
            }
            values[i] = Variant::Integer(static_cast<long>(std::min<long long>(ms, INT_MAX)));
        }
        return object.Call(L"SetTimeouts", {&values[0], &values[1], &values[2], &values[3]});
    }

    HRESULT ApplyProxy() {
        if (!proxy) {
            return S_OK;
        }
        Variant kind = Variant::Integer(proxy->first);
        if (proxy->first != ProxySettingNamed) {
            return object.Call(L"SetProxy", {&kind});
        }
        Variant server = Variant::Text(proxy->second);
        return object.Call(L"SetProxy", {&kind, &server});
    }

    // The caller's Proxy-Authorization is for the proxy alone. The object sends
    // its request headers to the server, inside the tunnel of an https request,
    // so only a plain request through the proxy carries it as a line; an https
    // request through the proxy hands it over as the proxy's credentials, and
    // a request that no proxy serves drops it.
    // False when the object refused the line.
    bool GiveProxyCredentials(const std::string& value) {
        const std::string& proxyForScheme = secure ? namedProxy.forHttps : namedProxy.forHttp;
        if (!proxy || proxy->first != ProxySettingNamed || proxyForScheme.empty()) {
            return true;
        }
        if (!secure) {
            Variant header = Variant::Text("Proxy-Authorization");
            Variant text = Variant::Text(value);
            return SUCCEEDED(object.Call(L"SetRequestHeader", {&header, &text}));
        }
        if (const auto credentials = BasicCredentials(value)) {
            Variant user = Variant::Text(credentials->first);
            Variant password = Variant::Text(credentials->second);
            Variant forProxy = Variant::Integer(SetCredentialsForProxy);
            object.Call(L"SetCredentials", {&user, &password, &forProxy});
        }
        return true;
    }

    void RenewObjectIfNeeded() {
        if (!renewObject) {
            return;
        }
        ComRef<IDispatch> fresh = NewRequestObject();
        if (!fresh) {
            return;  // the old one may still serve
        }
        renewObject = false;
        object = LateBound(std::move(fresh));
        ApplyTimeouts();
        ApplyProxy();
        if (!followRedirects) {
            Variant which = Variant::Integer(OptionEnableRedirects);
            Variant setting = Variant::Boolean(false);
            object.PutIndexed(L"Option", which, setting);
        }
    }

    // Waits for the Send that has been started. Returns the object's own
    // result; `stopped` says when the wait ended the request itself.
    HRESULT AwaitResponse() {
        stopping.reset();
        stopped.reset();
        announcedLengthChecked = false;
        deadlineAt.reset();
        if (limits.deadline.count() > 0) {
            deadlineAt = Clock::now() + limits.deadline;
        }
        for (;;) {
            Watch();
            if (stopping) {
                EndStopped();
                return S_OK;
            }
            // The ticks watch while WaitForResponse dispatches messages. Abort
            // must wait until WaitForResponse has returned: Wine's object closes
            // the handle that the wait is still waiting on. A tick that decides
            // to stop ends the ticks, and the wait then runs out.
            std::optional<windows::ScopedThreadTicks> ticks;
            ticks.emplace(TickPeriod, [this, &ticks] {
                Watch();
                if (stopping) {
                    ticks->Stop();
                }
            });
            Variant seconds = Variant::Integer(WaitSeconds);
            Variant received;
            const auto start = Clock::now();
            const HRESULT result = object.Call(L"WaitForResponse", {&seconds}, &received);
            ticks.reset();
            if (stopping) {
                EndStopped();
                return S_OK;
            }
            if (FAILED(result)) {
                return result;
            }
            if (received.AsInteger() != 0) {
                return S_OK;
            }
            if (Clock::now() - start < ShortestTimedOutWait) {
                // Wine's object says "not yet" at once for a response that is
                // complete (Windows waits the whole time before saying so), and
                // then cancels the request that follows.
                renewObject = true;
                return S_OK;
            }
        }
    }

    // Takes status, headers and body from the object. After a failed Send the
    // object may still hold the status and headers of a response that was cut
    // off; when it holds none, everything stays empty.
    void ReadResponse() {
        ReadStatusAndHeaders();
        if (status == 0) {
            ClearResponse();
            return;
        }
        Variant bytes;
        if (SUCCEEDED(object.Get(L"ResponseBody", &bytes))) {
            body = bytes.AsBytes();
        }
    }

    // Whether the body is shorter than the response announced: the connection
    // ended early, which Wine's object does not report.
    bool BodyCutOff() const {
        if (http::HasNoBody(method, status)) {
            return false;
        }
        const auto announced = AnnouncedLength(headerText);
        return announced && body.size() < *announced;
    }

  private:
    // One look while the wait goes on: the deadline, the thread's hook, and
    // the body's announced length once the final response's headers are in.
    void Watch() {
        if (stopping) {
            return;
        }
        if (deadlineAt && Clock::now() >= *deadlineAt) {
            Stop({FailureReason::TimedOut, "the request passed its deadline"});
            return;
        }
        if (!RequestMayKeepWaiting()) {
            Stop({FailureReason::Aborted, "ended by the thread's wait hook"});
            return;
        }
        if (limits.maxBodyBytes > 0 && !announcedLengthChecked) {
            CheckAnnouncedLength();
        }
    }

    void CheckAnnouncedLength() {
        Variant number;
        if (FAILED(object.Get(L"Status", &number))) {
            return;  // no headers yet
        }
        const int current = static_cast<int>(number.AsInteger());
        if (followRedirects && http::IsFollowedRedirect(current)) {
            return;  // the next hop's response decides
        }
        announcedLengthChecked = true;
        if (http::HasNoBody(method, current)) {
            return;
        }
        Variant text;
        if (FAILED(object.Call(L"GetAllResponseHeaders", {}, &text))) {
            return;
        }
        const auto announced = AnnouncedLength(AsDocumentedHeaders(text.AsText()));
        if (announced && *announced > limits.maxBodyBytes) {
            Stop({FailureReason::TooLarge, "the announced body passes its ceiling"},
                 /*keepBody=*/false);
        }
    }

    // Decides to end the request; the status and headers that arrived stay.
    void Stop(TransferFailure why, bool keepBody = true) {
        ReadStatusAndHeaders();
        keepBodyOnStop = keepBody;
        stopping = std::move(why);
    }

    // Ends the request decided to end, outside any wait of the object: the
    // part of the body that arrived stays when the object gives it after Abort.
    void EndStopped() {
        object.Call(L"Abort", {});
        renewObject = true;
        if (status == 0) {
            ClearResponse();
        } else if (keepBodyOnStop) {
            Variant bytes;
            if (SUCCEEDED(object.Get(L"ResponseBody", &bytes))) {
                body = bytes.AsBytes();
                const std::uint64_t ceiling = limits.maxBodyBytes;
                if (ceiling > 0 && body.size() > ceiling) {
                    body.resize(static_cast<std::size_t>(ceiling));
                }
            }
        }
        stopped = std::move(stopping);
        stopping.reset();
    }

    void ReadStatusAndHeaders() {
        Variant number;
        if (FAILED(object.Get(L"Status", &number))) {
            return;
        }
        status = static_cast<int>(number.AsInteger());
        Variant text;
        if (SUCCEEDED(object.Call(L"GetAllResponseHeaders", {}, &text))) {
            headerText = AsDocumentedHeaders(text.AsText());
        }
    }
};

HttpRequestObject::HttpRequestObject() = default;
HttpRequestObject::~HttpRequestObject() = default;

std::unique_ptr<HttpRequestObject> CreateHttpRequestObject() {
    const HttpSettings* settings = InstalledHttpSettings();
    if (settings != nullptr && settings->refuseRequestObjects) {
        return nullptr;
    }
    ComRef<IDispatch> dispatch = NewRequestObject();
    if (!dispatch) {
        return nullptr;
    }
    std::unique_ptr<HttpRequestObject> object(new HttpRequestObject());
    object->state_ = std::make_unique<HttpRequestObject::State>(std::move(dispatch));
    return object;
}

void HttpRequestObject::SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs) {
    // The object takes 0 as "no limit" and refuses other values below 0.
    state_->timeoutsMs[0] = resolveMs;
    state_->timeoutsMs[1] = connectMs;
    state_->timeoutsMs[2] = sendMs;
    state_->timeoutsMs[3] = receiveMs;
    state_->ApplyTimeouts();
}

void HttpRequestObject::SetLimits(const RequestLimits& limits) {
    state_->limits = limits;
    state_->ApplyTimeouts();
}

bool HttpRequestObject::SetProxy(int setting, std::string_view proxy) {
    State& s = *state_;
    Variant kind = Variant::Integer(setting);
    if (setting == ProxySettingDefault || setting == ProxySettingDirect) {
        if (FAILED(s.object.Call(L"SetProxy", {&kind}))) {
            return false;
        }
        s.proxy.emplace(setting, std::string());
        s.namedProxy = {};
        return true;
    }
    http::ProxyChoice choice;
    if (setting != ProxySettingNamed || !http::ParseProxyList(proxy, &choice)) {
        return false;
    }
    Variant server = Variant::Text(proxy);
    if (FAILED(s.object.Call(L"SetProxy", {&kind, &server}))) {
        return false;
    }
    s.proxy.emplace(setting, std::string(proxy));
    s.namedProxy = std::move(choice);
    return true;
}

bool HttpRequestObject::Open(std::string_view verb, std::string_view url, bool asynchronous) {
    State& s = *state_;
    s.opened = false;
    s.ClearResponse();
    if (asynchronous || !http::IsMethodToken(verb) || !StartsWithHttpScheme(url)) {
        return false;
    }
    s.RenewObjectIfNeeded();
    // Escaped here, so that the object receives plain ASCII whatever its own
    // escaping options are.
    Variant method = Variant::Text(verb);
    Variant address = Variant::Text(http::EscapeUnsafeUrlBytes(url));
    // The object's Send returns at once; Send below waits for it.
    Variant objectAsynchronous = Variant::Boolean(true);
    if (FAILED(s.object.Call(L"Open", {&method, &address, &objectAsynchronous}))) {
        return false;
    }
    s.method = verb;
    s.secure = http::StartsWithIgnoringCase(url, "https://");
    s.headers.Clear();
    s.opened = true;
    return true;
}

bool HttpRequestObject::SetOption(int index, bool value) {
    Variant which = Variant::Integer(index);
    Variant setting = Variant::Boolean(value);
    if (FAILED(state_->object.PutIndexed(L"Option", which, setting))) {
        return false;
    }
    if (index == OptionEnableRedirects) {
        state_->followRedirects = value;
    }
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

bool HttpRequestObject::Send(std::string_view body) {
    State& s = *state_;
    s.ClearResponse();
    s.failure = {};
    if (!s.opened) {
        s.failure = {FailureReason::Other, "the request is not open"};
        return false;
    }
    for (const auto& [name, value] : s.headers.Fields()) {
        if (http::EqualsIgnoringCase(name, "Proxy-Authorization")) {
            if (!s.GiveProxyCredentials(value)) {
                s.failure = {FailureReason::Other, "the object refused a request header"};
                return false;
            }
            continue;
        }
        Variant header = Variant::Text(name);
        Variant text = Variant::Text(value);
        if (FAILED(s.object.Call(L"SetRequestHeader", {&header, &text}))) {
            s.failure = {FailureReason::Other, "the object refused a request header"};
            return false;
        }
    }
    s.headers.Clear();
    // The body always goes out as bytes: a text would be re-encoded by the object.
    const bool withBody = !http::EqualsIgnoringCase(s.method, "GET") &&
                          !(http::EqualsIgnoringCase(s.method, "HEAD") && body.empty());
    HRESULT result;
    if (withBody) {
        Variant bytes = Variant::ByteArray(body);
        if (V_VT(bytes.get()) == VT_EMPTY) {
            s.failure = {FailureReason::TooLarge, "no memory for the request body"};
            return false;
        }
        result = s.object.Call(L"Send", {&bytes});
    } else {
        result = s.object.Call(L"Send", {});
    }
    if (SUCCEEDED(result)) {
        result = s.AwaitResponse();
    }
    if (s.stopped) {
        s.failure = std::move(*s.stopped);
        s.stopped.reset();
        return false;
    }
    s.ReadResponse();
    if (FAILED(result)) {
        s.failure = windows::FailureOfError(static_cast<std::uint32_t>(result), "WinHTTP");
        return false;
    }
    const std::uint64_t ceiling = s.limits.maxBodyBytes;
    if (ceiling > 0 && s.body.size() > ceiling) {
        s.body.resize(static_cast<std::size_t>(ceiling));
        s.failure = {FailureReason::TooLarge, "the body passed its ceiling"};
        return false;
    }
    if (s.BodyCutOff()) {
        s.failure = {FailureReason::CutOff, "the body ended before its announced length"};
        return false;
    }
    return true;
}

const TransferFailure& HttpRequestObject::LastFailure() const {
    return state_->failure;
}

const std::string& HttpRequestObject::ResponseBody() const {
    return state_->body;
}

std::string HttpRequestObject::TakeResponseBody() {
    return std::exchange(state_->body, std::string());
}

std::string HttpRequestObject::GetAllResponseHeaders() const {
    return state_->headerText;
}

int HttpRequestObject::Status() const {
    return state_->status;
}

}  // namespace tavelloq::platform

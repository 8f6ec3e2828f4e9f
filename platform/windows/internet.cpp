// The handle API is WinINet itself. A Handle owns one HINTERNET; the layer's
// flags and constants are WinINet's own values. This file checks what the
// layer promises beyond WinINet (no line of a header block can smuggle in
// another, no body with GET, unusable names refused) and sets the layer's
// time limits on every session and request.
//
// The sessions are asynchronous (platform/windows/wininet_completion.h): a
// send or read that would block goes on on WinINet's threads while the
// caller's thread waits in slices of RequestWaitSlice, asking the deadline and
// the thread's wait hook between them, so that neither a stalled server nor a
// body that trickles holds the caller past them. The calls themselves stay
// synchronous. The callers' context values are not used: the layer's own
// stands in their place.
//
// The layer follows redirects itself, one WinINet request per hop (see
// SendRequest), keeps no response in WinINet's cache (see InternetNode),
// refuses a response head past http::MaxResponseHeadBytes, as libcurl does,
// and ends a send whose head grows without end before WinINet has it all
// (see HeadWait).

#include "platform/internet.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/http_text.h"
#include "platform/windows/http_failure.h"
#include "platform/windows/response_text.h"
#include "platform/windows/wine/connection_cut.h"
#include "platform/windows/wine/held_cache_file.h"
#include "platform/windows/wine/memory_growth.h"
#include "platform/windows/wininet_completion.h"
#include "platform/windows/wininet_response.h"

namespace tavelloq::platform::internet {

using windows::AnnouncedBodyLength;
using windows::IsChunkedOnKeptConnection;
using windows::QueryUrl;
using windows::RawHeadBytes;
using windows::RedirectTarget;
using windows::ResolveRedirect;
using windows::StoreCookiesOf;
using windows::StoredCookies;

static_assert(AccessPreconfig == INTERNET_OPEN_TYPE_PRECONFIG);
static_assert(AccessDirect == INTERNET_OPEN_TYPE_DIRECT);
static_assert(AccessNamedProxy == INTERNET_OPEN_TYPE_PROXY);
static_assert(ServiceHttp == INTERNET_SERVICE_HTTP);
static_assert(QueryRawHeadersCrlf == HTTP_QUERY_RAW_HEADERS_CRLF);
static_assert(FlagReload == INTERNET_FLAG_RELOAD);
static_assert(FlagNeedFile == INTERNET_FLAG_NEED_FILE);
static_assert(FlagNoCookies == INTERNET_FLAG_NO_COOKIES);
static_assert(FlagNoAutoRedirect == INTERNET_FLAG_NO_AUTO_REDIRECT);
static_assert(FlagSecure == INTERNET_FLAG_SECURE);
static_assert(FlagIgnoreRedirectToHttps == INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS);

// One WinINet handle and the handle it was opened under. WinINet ends a
// parent's children with it; the layer lets a child outlive its parent, so a
// parent is closed when the last handle under it is gone.
struct InternetNode {
    InternetNode(HINTERNET h, std::shared_ptr<InternetNode> p) : handle(h), parent(std::move(p)) {}
    ~InternetNode() { Close(); }
    InternetNode(const InternetNode&) = delete;
    InternetNode& operator=(const InternetNode&) = delete;

    // WinINet writes every response it reads into the user's cache
    // (INTERNET_FLAG_NEED_FILE makes sure there is a file) and nothing would
    // ever remove it: the request's entry goes with its handle, whatever the
    // request's outcome, once the handle is closed (the close under Wine also
    // writes the entry of a body it reads to its end). The file itself is
    // deleted after the close too: WinINet under Wine leaves the files of its
    // entries behind when they are deleted, and those of responses whose body
    // was not read to its end outside its index.
    // Never before the close: WinINet under Wine gives a new entry the first
    // free name of its kind (`echo[0]`, `echo[1]`, ...), so a name is handed
    // on as soon as its file is gone, to any request of any process of the
    // user; with the entry deleted while its request still used it, a
    // request's file could go missing between WinINet naming it and opening
    // it, and WinINet crashes on its own thread then (the many-threads load
    // test shows it).
    // The file is held from before the close to its deletion (see
    // HeldCacheFile), so that deleting it by name can only hit this file.
    void Close() {
        if (handle == nullptr) {
            return;
        }
        windows::wine::HeldCacheFile file(cacheUrl.empty() ? std::wstring() : DataFile());
        InternetCloseHandle(handle);
        handle = nullptr;
        if (!cacheUrl.empty()) {
            DeleteUrlCacheEntryA(cacheUrl.c_str());
        }
        file.Delete();
    }

    // The file WinINet keeps the response's body in; empty before a response.
    std::wstring DataFile() const {
        std::wstring name(MAX_PATH, L'\0');
        DWORD size = static_cast<DWORD>(name.size() * sizeof(wchar_t));
        if (!InternetQueryOptionW(handle, INTERNET_OPTION_DATAFILE_NAME, name.data(), &size)) {
            return {};
        }
        name.resize(std::wcslen(name.c_str()));
        return name;
    }

    HINTERNET handle;
    std::shared_ptr<InternetNode> parent;
    std::string cacheUrl;  // requests: the address WinINet keeps the response under
};

struct CompletionRelease {
    void operator()(windows::RequestCompletion* completion) const { completion->Release(); }
};

struct Handle {
    enum class Kind { Session, Connection, Request };

    Handle(Kind k, HINTERNET h, std::shared_ptr<InternetNode> parent = nullptr)
        : kind(k), node(std::make_shared<InternetNode>(h, std::move(parent))) {}
    explicit Handle(Kind k) : kind(k) {}  // a request, whose hops open their own nodes

    HINTERNET internet() const { return node ? node->handle : nullptr; }

    Kind kind;
    std::shared_ptr<InternetNode> node;
    // Requests: what each hop is opened with (the session, for hops to other
    // hosts; the caller's flags, version and referrer; the verb, which decides
    // whether a body goes out, and which a redirect may change), and the header
    // block and body of the send.
    std::shared_ptr<InternetNode> session;
    std::string hopPath;  // the path of the current hop
    std::uint32_t flags = 0;
    std::string version;
    std::optional<std::string> referrer;
    std::string verb;
    std::string headers;
    bool blockHasCookie = false;
    std::string body;
    bool secure = false;   // the hop goes over TLS
    bool proxied = false;  // the session names a proxy (every kind)
    // Whether a response arrived; the body length it announced, whether it
    // came chunked on a connection that stays open, what has been read and
    // whether its end was seen.
    bool responded = false;
    bool chunkedOnKeptConnection = false;
    std::optional<std::uint64_t> announcedLength;
    std::uint64_t bytesRead = 0;
    bool bodyEnded = false;
    bool bodyWaiting = false;  // WinINet holds a response whose body was not read to its end
    // Read ahead: completion->piece[heldBegin, heldEnd) came from WinINet and
    // was not handed out yet (see ReadResponse).
    std::size_t heldBegin = 0;
    std::size_t heldEnd = 0;
    // The final response's raw headers, kept when its handle was closed at the
    // end of the body (see BodyWasCutOff).
    std::optional<std::string> keptRawHeaders;
    RequestLimits limits;
    std::chrono::steady_clock::time_point deadline{};  // of the transfer under way; {}: none
    std::chrono::steady_clock::time_point lastHookCall{};
    TransferFailure failure;
    DWORD failureError = 0;  // the error number that came with `failure`
    // WinINet's side of the request's operations; set for every request.
    std::unique_ptr<windows::RequestCompletion, CompletionRelease> completion;
    // An operation was left to WinINet when the request gave up waiting: the
    // handle cannot take another one.
    bool abandoned = false;
    // What the request took in, for the other requests' watches of the process,
    // and the connections its current hop may be using.
    windows::wine::RequestIntake intake;
    std::unique_ptr<windows::wine::OwnConnections> connections;
};

namespace {

// The most of a body read from WinINet at once, ahead of the caller's 1024-byte
// reads, which keeps FetchViaWinInet within 1.2x WinINet used bare (the Windows
// bench, `bench/windows/rounds.sh`); reading no more than InternetQueryDataAvailable
// reports, a few KB under Wine, does not.
constexpr DWORD ReadAheadBytes = 1 << 20;

// A C string for an optional argument: null when it was left out.
const char* OrNull(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}
std::optional<std::string> Copy(std::optional<std::string_view> text) {
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

bool SetTimeLimit(HINTERNET handle, DWORD option, long ms) {
    DWORD value = static_cast<DWORD>(ms);
    return InternetSetOptionA(handle, option, &value, sizeof value) != FALSE;
}

// The layer's time limits, each no longer than a deadline of `deadlineMs`
// (0: none) that the whole request may take.
bool SetTimeLimits(HINTERNET handle, long long deadlineMs) {
    bool set = true;
    for (const auto& [option, ms] :
         {std::pair{INTERNET_OPTION_CONNECT_TIMEOUT, DefaultConnectTimeoutMs},
          std::pair{INTERNET_OPTION_SEND_TIMEOUT, DefaultSendTimeoutMs},
          std::pair{INTERNET_OPTION_RECEIVE_TIMEOUT, DefaultReceiveTimeoutMs}}) {
        const long long limit = deadlineMs > 0 ? std::min<long long>(ms, deadlineMs) : ms;
        set = SetTimeLimit(handle, option, static_cast<long>(limit)) && set;
    }
    return set;
}

// The block rebuilt from its acceptable lines, each ended by CR LF: WinINet
// itself would also break lines at a lone LF.
std::string CleanHeaderBlock(std::string_view block) {
    const http::HeaderFields fields = http::ParseHeaderBlock(block);
    std::string clean;
    for (const auto& [name, value] : fields.Fields()) {
        clean += name;
        clean += value.empty() ? ":" : ": ";
        clean += value;
        clean += "\r\n";
    }
    return clean;
}

// Records why the transfer failed, from a WinINet error number.
bool FailWithError(Handle* request, DWORD error) {
    request->failure = windows::FailureOfError(error, "WinINet");
    request->failureError = error;
    SetLastError(error);
    return false;
}

bool Fail(Handle* request, FailureReason reason, const char* message, DWORD error) {
    request->failure = {reason, message};
    request->failureError = error;
    SetLastError(error);
    return false;
}

bool HasDeadline(const Handle* request) {
    return request->deadline != std::chrono::steady_clock::time_point{};
}

// Asks the deadline and the thread's hook whether the transfer may go on: the
// deadline every time, the hook after each wait and at least every
// RequestWaitSlice while data flows without one.
bool MayGoOn(Handle* request, bool waited) {
    const auto now = std::chrono::steady_clock::now();
    if (HasDeadline(request) && now >= request->deadline) {
        return Fail(
            request, FailureReason::TimedOut,
            ("the deadline of " + std::to_string(request->limits.deadline.count()) + " ms passed")
                .c_str(),
            ERROR_INTERNET_TIMEOUT);
    }
    if (waited || now - request->lastHookCall >= RequestWaitSlice) {
        request->lastHookCall = now;
        if (!RequestMayKeepWaiting()) {
            return Fail(request, FailureReason::Aborted, "ended by the thread's wait hook",
                        ERROR_INTERNET_OPERATION_CANCELLED);
        }
    }
    return true;
}

// A send's wait for its response's head. WinINet reads the head on a thread of
// its own that holds the request (a query of it meanwhile waits) and tells
// nothing until the head has ended; WinINet under Wine reads header lines
// without end, its memory growing. So what the process holds bounds the head
// instead (platform/windows/wine/memory_growth.h), and a head past that is ended
// by shutting the request's connection down under WinINet, whose reading then
// fails and lets the memory go. (Through a proxy the connection is the
// proxy's: the growth still ends the request, but nothing is cut.)
class HeadWait {
  public:
    explicit HeadWait(Handle* request) : request_(request) { memory_.Start(&request->intake); }

    // True once the head grew the process past its allowance.
    bool PassedItsCeiling() {
        return memory_.SustainedGrowth() > windows::wine::HeaderGrowthCeiling;
    }

    void CutTheConnection() const { request_->connections->ShutDown(); }

  private:
    Handle* request_;
    windows::wine::MemoryGrowthWatch memory_;
};

// The connections a hop to `url` may be using, registered before it connects.
std::unique_ptr<windows::wine::OwnConnections> ConnectionsTo(const std::string& url) {
    const auto [host, port] = windows::HostAndPort(url);
    return std::make_unique<windows::wine::OwnConnections>(host, port);
}

// After a call that returned FALSE: waits for the operation WinINet took over
// (ERROR_IO_PENDING) in slices, until it completes (true, its result in
// `*result`) or the deadline, the hook or the head's growth (a send given a
// `head` to watch) ends the request (false, the failure recorded, the
// operation left to WinINet). Any other error fails the request.
bool AwaitPending(Handle* request, INTERNET_ASYNC_RESULT* result, HeadWait* head) {
    const DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) {
        return FailWithError(request, error);
    }
    for (;;) {
        auto slice = std::chrono::milliseconds(head != nullptr ? windows::wine::MemoryLookPeriod
                                                               : RequestWaitSlice);
        if (HasDeadline(request)) {
            slice = std::min(slice, std::chrono::ceil<std::chrono::milliseconds>(
                                        request->deadline - std::chrono::steady_clock::now()));
        }
        if (request->completion->Wait(slice, result)) {
            return true;
        }
        if (head != nullptr && head->PassedItsCeiling()) {
            request->abandoned = true;
            head->CutTheConnection();
            return Fail(request, FailureReason::TooLarge,
                        "the response's head grew past its ceiling", ERROR_NOT_ENOUGH_MEMORY);
        }
        // With a head to watch the slices are shorter: the hook is asked at
        // its usual pace.
        if (!MayGoOn(request, head == nullptr)) {
            request->abandoned = true;
            return false;
        }
    }
}

// A call that WinINet may complete at once or later: true once it has
// succeeded, false with the failure recorded.
template <class Call>
bool Complete(Handle* request, Call call, HeadWait* head = nullptr) {
    request->completion->Begin();
    if (call()) {
        return true;
    }
    INTERNET_ASYNC_RESULT result{};
    if (!AwaitPending(request, &result, head)) {
        return false;
    }
    if (result.dwResult != 0) {
        return true;
    }
    // WinINet's time-outs are no longer than the deadline: an operation that
    // fails once it has passed ended by it (WinINet under Wine reports its
    // receive time-out as a connection aborted).
    if (HasDeadline(request) && std::chrono::steady_clock::now() >= request->deadline) {
        return MayGoOn(request, false);
    }
    return FailWithError(request, result.dwError);
}

// Reads up to `size` bytes of the body into the completion's piece: all of
// them unless the body ends first (WinINet fills the buffer); 0 at its end.
bool ReadPiece(Handle* request, DWORD size, DWORD* read) {
    windows::RequestCompletion& completion = *request->completion;
    if (completion.piece.size() < size) {
        completion.piece.resize(size);
    }
    completion.count = 0;
    if (!Complete(request, [&] {
            return InternetReadFile(request->internet(), completion.piece.data(), size,
                                    &completion.count) != FALSE;
        })) {
        return false;
    }
    *read = completion.count;
    return true;
}

// Whether the response came over TLS. WinINet under Wine hands the refusal of
// a proxy that does not open the tunnel (its 403, in the clear) over as the
// response of a secure request. False only when WinINet says so. (Asked only
// through a proxy: Wine leaves the flag out for a redirect that came over TLS.)
bool CameOverTls(HINTERNET request) {
    DWORD flags = 0;
    DWORD size = sizeof flags;
    return !InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &size) ||
           (flags & SECURITY_FLAG_SECURE) != 0;
}

bool IsRequest(const Handle* handle) {
    return handle != nullptr && handle->kind == Handle::Kind::Request;
}

// Lets a request's WinINet handle go. WinINet under Wine reads the rest of a
// body not read to its end before it closes the handle, without a limit when
// the body has none (Windows discards it). Such a request is closed on a
// thread of its own, so that the caller goes on at once; the thread ends when
// the server stops sending.
void LetGo(std::shared_ptr<InternetNode> node, bool bodyWaiting) {
    if (bodyWaiting && node && node->handle != nullptr) {
        try {
            std::thread([node = std::move(node)]() mutable { node.reset(); }).detach();
        } catch (const std::system_error&) {
            // No thread: closed here after all.
        }
    }
}

// Opens the request's next hop on `connection`: a WinINet request with a
// completion of its own and the layer's time limits, which becomes the
// request's handle. WinINet never follows a redirect itself (see SendRequest).
bool OpenHop(Handle* request, std::shared_ptr<InternetNode> connection, const std::string& path) {
    std::unique_ptr<windows::RequestCompletion, CompletionRelease> completion(
        windows::RequestCompletion::Create());
    if (!completion) {
        return false;
    }
    DWORD flags = static_cast<DWORD>(request->flags) | INTERNET_FLAG_NO_AUTO_REDIRECT |
                  INTERNET_FLAG_NO_COOKIES;
    flags = request->secure ? (flags | INTERNET_FLAG_SECURE) : (flags & ~INTERNET_FLAG_SECURE);
    completion->ShareWithWinInet();
    HINTERNET hop = HttpOpenRequestA(connection->handle, request->verb.c_str(), path.c_str(),
                                     request->version.c_str(), OrNull(request->referrer), nullptr,
                                     flags, completion->Context());
    if (hop == nullptr) {
        return false;
    }
    auto node = std::make_shared<InternetNode>(hop, std::move(connection));
    node->cacheUrl = QueryUrl(hop);
    request->connections = ConnectionsTo(node->cacheUrl);
    if (!SetTimeLimits(hop, request->limits.deadline.count())) {
        return false;
    }
    request->hopPath = path;
    LetGo(std::exchange(request->node, std::move(node)), request->bodyWaiting);
    request->bodyWaiting = false;
    request->completion = std::move(completion);
    return true;
}

// At the end of a chunked body on a connection that stays open: whether the
// body was cut off before its last chunk. WinINet under Wine hands the chunks
// that arrived over as the whole body when the connection ends early, and
// reports no error; it does keep a connection for the next request only after
// a body that ended with its last chunk. So the request's handle is closed
// here, its raw headers kept for QueryResponseInfo, and a connection closed
// while the body was read or with the handle means the body never ended. (A response that closes
// its connection anyway, "Connection: close", cannot be told this way and is taken as whole.)
bool BodyWasCutOff(Handle* request) {
    std::string raw(RawHeadBytes(request->internet()), '\0');
    DWORD length = static_cast<DWORD>(raw.size());
    if (raw.empty() || !HttpQueryInfoA(request->internet(), HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(),
                                       &length, nullptr)) {
        return false;
    }
    raw.resize(length);
    request->keptRawHeaders = std::move(raw);
    windows::RequestCompletion& completion = *request->completion;
    request->node->Close();
    // The last callbacks come at once, on WinINet's thread; the bound is for safety.
    return completion.WaitForHandleClosing(std::chrono::seconds(5)) &&
           completion.ConnectionClosed();
}

}  // namespace

Handle* OpenSession(std::string_view agent, int accessType,
                    std::optional<std::string_view> proxyName,
                    std::optional<std::string_view> proxyBypass, std::uint32_t flags) {
    if (http::HasLineBreakOrNul(agent)) {
        return nullptr;
    }
    if (accessType == AccessNamedProxy) {
        http::ProxyChoice unused;
        if (!proxyName || !http::ParseProxyList(*proxyName, &unused) ||
            (proxyBypass && http::HasLineBreakOrNul(*proxyBypass))) {
            return nullptr;
        }
    } else if (accessType != AccessDirect && accessType != AccessPreconfig) {
        return nullptr;
    }
    const std::string agentText(agent);
    const auto proxy = accessType == AccessNamedProxy ? Copy(proxyName) : std::nullopt;
    const auto bypass = accessType == AccessNamedProxy ? Copy(proxyBypass) : std::nullopt;
    // WinINet sends "User-Agent:" with an empty agent, and no such line without one.
    HINTERNET session = InternetOpenA(agent.empty() ? nullptr : agentText.c_str(),
                                      static_cast<DWORD>(accessType), OrNull(proxy), OrNull(bypass),
                                      static_cast<DWORD>(flags) | INTERNET_FLAG_ASYNC);
    if (session == nullptr) {
        return nullptr;
    }
    auto handle = std::make_unique<Handle>(Handle::Kind::Session, session);
    handle->proxied = accessType == AccessNamedProxy;
    // Connections and requests inherit the callback and, on Windows, the time
    // limits from the session (WinINet under Wine does not pass the limits on:
    // each request sets them again).
    if (InternetSetStatusCallbackA(session, &windows::RequestCompletion::OnStatus) ==
            INTERNET_INVALID_STATUS_CALLBACK ||
        !SetTimeLimits(session, 0)) {
        return nullptr;
    }
    return handle.release();
}

Handle* Connect(Handle* session, std::string_view host, int port,
                std::optional<std::string_view> user, std::optional<std::string_view> password,
                int service, std::uint32_t flags, std::uintptr_t /*context*/) {
    if (session == nullptr || session->kind != Handle::Kind::Session || service != ServiceHttp ||
        !http::IsUsableHost(host) || port < 0 || port > 65535 ||
        (user && http::HasLineBreakOrNul(*user)) ||
        (password && http::HasLineBreakOrNul(*password))) {
        return nullptr;
    }
    const std::string hostText(host);
    const auto userText = Copy(user);
    const auto passwordText = Copy(password);
    // No context: the connection's callbacks are not wanted.
    HINTERNET connection = InternetConnectA(
        session->internet(), hostText.c_str(), static_cast<INTERNET_PORT>(port), OrNull(userText),
        OrNull(passwordText), static_cast<DWORD>(service), static_cast<DWORD>(flags), 0);
    if (connection == nullptr) {
        return nullptr;
    }
    auto* handle = new Handle(Handle::Kind::Connection, connection, session->node);
    handle->proxied = session->proxied;
    return handle;
}

Handle* OpenRequest(Handle* connection, std::string_view verb, std::string_view path,
                    std::string_view version, std::optional<std::string_view> referrer,
                    std::uint32_t flags, std::uintptr_t /*context*/) {
    if (connection == nullptr || connection->kind != Handle::Kind::Connection) {
        return nullptr;
    }
    if (verb.empty()) {
        verb = "GET";
    }
    if (!http::IsUsableRequest(verb, path, referrer)) {
        return nullptr;
    }
    auto handle = std::make_unique<Handle>(Handle::Kind::Request);
    handle->session = connection->node->parent;
    handle->flags = flags;
    handle->version = version == "HTTP/1.0" ? "HTTP/1.0" : "HTTP/1.1";
    handle->referrer = Copy(referrer);
    handle->verb = verb;
    handle->secure = (flags & FlagSecure) != 0;
    handle->proxied = connection->proxied;
    const std::string pathText = http::EscapeUnsafeUrlBytes(
        path.starts_with("/") ? std::string(path) : "/" + std::string(path));
    if (!OpenHop(handle.get(), connection->node, pathText)) {
        return nullptr;
    }
    return handle.release();
}

bool SetRequestLimits(Handle* request, const RequestLimits& limits) {
    if (!IsRequest(request)) {
        return false;
    }
    request->limits = limits;
    SetTimeLimits(request->internet(), limits.deadline.count());
    return true;
}

TransferFailure LastFailure(const Handle* request) {
    return IsRequest(request) ? request->failure : TransferFailure{};
}

namespace {

// Sends the request's current hop and waits for its response's headers.
bool SendHop(Handle* request) {
    windows::RequestCompletion& completion = *request->completion;
    const bool storeCookies = (request->flags & FlagNoCookies) == 0;
    // WinINet reads the headers and the body while the send goes on: the
    // completion keeps them. The block's own Cookie line stands for the store's.
    completion.headers = request->headers;
    if (storeCookies && !request->blockHasCookie) {
        if (const std::string cookies = StoredCookies(request->node->cacheUrl); !cookies.empty()) {
            completion.headers += "Cookie: " + cookies + "\r\n";
        }
    }
    const bool withBody =
        !http::EqualsIgnoringCase(request->verb, "GET") &&
        !(http::EqualsIgnoringCase(request->verb, "HEAD") && request->body.empty());
    completion.body = withBody ? request->body : std::string();
    HeadWait head(request);
    request->intake.Took(completion.body.size());  // the copies of it that go out
    const bool sent = Complete(
        request,
        [&] {
            // WinINet takes the body as a writable pointer but does not write to it.
            return HttpSendRequestA(
                       request->internet(),
                       completion.headers.empty() ? nullptr : completion.headers.c_str(),
                       static_cast<DWORD>(completion.headers.size()),
                       completion.body.empty() ? nullptr : completion.body.data(),
                       static_cast<DWORD>(completion.body.size())) != FALSE;
        },
        &head);
    if (!sent) {
        if (request->abandoned) {
            // Ends the operation on Windows; under Wine it runs on to its end,
            // on WinINet's thread, with the completion's buffers.
            request->node->Close();
        }
        return false;
    }
    request->bodyWaiting = true;
    request->connections->Made();
    if (request->secure && request->proxied && !CameOverTls(request->internet())) {
        return Fail(request, FailureReason::BadResponse,
                    "the response of a secure request did not come over TLS (a proxy that "
                    "refused the tunnel)",
                    ERROR_HTTP_INVALID_SERVER_RESPONSE);
    }
    if (RawHeadBytes(request->internet()) > http::MaxResponseHeadBytes) {
        return Fail(
            request, FailureReason::TooLarge,
            ("the response's head passed " + std::to_string(http::MaxResponseHeadBytes) + " bytes")
                .c_str(),
            ERROR_NOT_ENOUGH_MEMORY);
    }
    if (storeCookies) {
        StoreCookiesOf(request->internet(), request->node->cacheUrl);
    }
    return true;
}

// The most times a hop goes again after a kept connection failed it: one for
// each connection WinINet may still hold to the server, and a bound.
constexpr int MaxDroppedConnectionResends = 3;

// Whether a hop whose send failed was sent on a kept connection that the
// server had dropped: WinINet took it from its pool (no new connection was
// made for the hop) and the connection ended before an answer came, so the
// server never answered this request. WinINet under Wine sends again only
// when such a connection ended in an orderly way, not when it was reset (a
// server that closes an idle connection as the request arrives resets it).
// Only for GET and HEAD, which may go twice.
bool FailedOnADroppedKeptConnection(const Handle* request) {
    const DWORD error = request->failureError;
    return !request->abandoned && !request->completion->Connected() &&
           (error == ERROR_INTERNET_CONNECTION_ABORTED ||
            error == ERROR_INTERNET_CONNECTION_RESET) &&
           (request->verb == "GET" || request->verb == "HEAD");
}

// Sends the current hop; one that a dropped kept connection failed goes
// again on a new WinINet request, which WinINet gives another connection.
bool SendHopOnALiveConnection(Handle* request) {
    for (int resends = 0;; ++resends) {
        if (SendHop(request)) {
            return true;
        }
        if (resends == MaxDroppedConnectionResends || !FailedOnADroppedKeptConnection(request)) {
            return false;
        }
        request->failure = {};
        if (!OpenHop(request, request->node->parent, request->hopPath)) {
            return Fail(request, FailureReason::Other, "the request could not be opened again",
                        ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        }
    }
}

// Opens the hop that a followed redirect leads to: on a connection of its own,
// since it may go to another host. 301 and 302 turn a POST into a GET, 303
// turns everything but HEAD into a GET; 307 and 308 repeat the request.
bool OpenRedirectHop(Handle* request, int status, const RedirectTarget& target) {
    if ((status == 303 && request->verb != "HEAD") ||
        ((status == 301 || status == 302) && request->verb == "POST")) {
        request->verb = "GET";
        request->body.clear();
    }
    HINTERNET connection = InternetConnectA(request->session->handle, target.host.c_str(),
                                            static_cast<INTERNET_PORT>(target.port), nullptr,
                                            nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (connection == nullptr) {
        return FailWithError(request, GetLastError());
    }
    request->secure = target.secure;
    if (!OpenHop(request, std::make_shared<InternetNode>(connection, request->session),
                 target.path)) {
        return Fail(request, FailureReason::Other, "the redirect's request could not be opened",
                    ERROR_INTERNET_INVALID_URL);
    }
    return true;
}

}  // namespace

// Redirects are followed here, not by WinINet: WinINet under Wine follows a
// redirect loop without end (hundreds of requests a second, for as long as the
// server answers, also after the handle was closed), follows http to https
// without its flag and https to http, and WinINet offers no redirect limit to
// set. Each hop is a request of its own with INTERNET_FLAG_NO_AUTO_REDIRECT;
// WinINet still takes each hop's cookies into its store.
bool SendRequest(Handle* request, std::string_view headers, std::string_view body) {
    if (!IsRequest(request) || body.size() > MAXDWORD) {
        return false;
    }
    if (request->abandoned) {
        // WinINet may still be busy with the operation given up.
        return Fail(request, FailureReason::Other, "the request was given up before",
                    ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    if (request->keptRawHeaders) {
        // Its handle was closed at the end of the body: sent again on a new one.
        request->keptRawHeaders.reset();
        if (!OpenHop(request, request->node->parent, request->hopPath)) {
            return Fail(request, FailureReason::Other, "the request could not be opened again",
                        ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        }
    }
    request->headers = CleanHeaderBlock(headers);
    request->blockHasCookie = http::ParseHeaderBlock(headers).Has("Cookie");
    if (request->headers.size() > MAXDWORD) {
        return false;
    }
    request->body = body;
    request->responded = false;
    request->bodyWaiting = false;
    request->chunkedOnKeptConnection = false;
    request->announcedLength.reset();
    request->bytesRead = 0;
    request->bodyEnded = false;
    request->heldBegin = request->heldEnd = 0;
    request->failure = {};
    const auto now = std::chrono::steady_clock::now();
    request->deadline = request->limits.deadline.count() > 0
                            ? now + request->limits.deadline
                            : std::chrono::steady_clock::time_point{};
    request->lastHookCall = now - RequestWaitSlice;  // the hook is asked first
    if (!MayGoOn(request, false)) {
        return false;
    }
    const bool follow = (request->flags & FlagNoAutoRedirect) == 0;
    for (int redirects = 0;; ++redirects) {
        if (!SendHopOnALiveConnection(request)) {
            return false;
        }
        DWORD status = 0;
        DWORD size = sizeof status;
        HttpQueryInfoA(request->internet(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                       &status, &size, nullptr);
        if (status >= 100 && status < 200) {
            // WinINet under Wine takes an interim answer other than 100 for
            // the response, and the answers after it for a body it reads on
            // (also at the close) for as long as the server sends them.
            request->connections->ShutDown();
            return Fail(request, FailureReason::BadResponse,
                        "an interim answer came as the response",
                        ERROR_HTTP_INVALID_SERVER_RESPONSE);
        }
        if (!follow || !http::IsFollowedRedirect(static_cast<int>(status))) {
            break;
        }
        const auto location = windows::QueryHeader(request->internet(), HTTP_QUERY_LOCATION);
        if (location && location->size() > windows::LongestLocationBytes) {
            return Fail(request, FailureReason::BadResponse,
                        "the redirect's Location is too long to be whole",
                        ERROR_HTTP_INVALID_HEADER);
        }
        const auto target =
            location ? ResolveRedirect(QueryUrl(request->internet()), *location) : std::nullopt;
        if (!target || (request->secure && !target->secure) ||
            (!request->secure && target->secure &&
             (request->flags & FlagIgnoreRedirectToHttps) == 0)) {
            break;  // not followed: the redirect itself is the response
        }
        if (redirects == MaxRedirects) {
            return Fail(request, FailureReason::TooManyRedirects,
                        ("more than " + std::to_string(MaxRedirects) + " redirects").c_str(),
                        ERROR_HTTP_REDIRECT_FAILED);
        }
        if (!OpenRedirectHop(request, static_cast<int>(status), *target) ||
            !MayGoOn(request, false)) {
            return false;
        }
    }
    request->responded = true;
    request->announcedLength = AnnouncedBodyLength(request->internet(), request->verb);
    DWORD status = 0;
    DWORD size = sizeof status;
    HttpQueryInfoA(request->internet(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                   &size, nullptr);
    request->chunkedOnKeptConnection = !http::HasNoBody(request->verb, static_cast<int>(status)) &&
                                       IsChunkedOnKeptConnection(request->internet());
    // From here on a closed connection is this body's (see BodyWasCutOff):
    // WinINet may close it as soon as it meets the end of the data.
    request->completion->ForgetConnectionClosing();
    return true;
}

bool ReadResponse(Handle* request, void* buffer, std::uint32_t size, std::uint32_t* read) {
    if (read == nullptr) {
        return false;
    }
    *read = 0;
    if (!IsRequest(request) || (buffer == nullptr && size > 0)) {
        return false;
    }
    // Without a response there is nothing to read (WinINet under Wine reads
    // an empty body from a request whose send failed).
    if (!request->responded) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return false;
    }
    if (request->failure.reason != FailureReason::None) {
        return false;  // a failed transfer stays failed
    }
    if (request->bodyEnded || size == 0) {
        return true;
    }
    if (!MayGoOn(request, false)) {
        return false;
    }
    const std::uint64_t ceiling = request->limits.maxBodyBytes;
    if (ceiling > 0 && request->announcedLength && *request->announcedLength > ceiling) {
        return Fail(request, FailureReason::TooLarge, "the announced body passes its ceiling",
                    ERROR_NOT_ENOUGH_MEMORY);
    }
    // The body is read from WinINet ahead of the caller's reads, which are small
    // (1024 bytes for an image), in pieces of up to ReadAheadBytes, and handed out
    // from there. A pending read waits in the slices of AwaitPending.
    auto* out = static_cast<char*>(buffer);
    std::uint32_t filled = 0;
    while (filled < size) {
        if (request->heldBegin == request->heldEnd) {
            // No more than the announced rest (at least a byte, to see the end).
            std::uint64_t want = ReadAheadBytes;
            if (const auto& length = request->announcedLength) {
                want = std::clamp<std::uint64_t>(*length - std::min(*length, request->bytesRead), 1,
                                                 want);
            }
            DWORD count = 0;
            if (!ReadPiece(request, static_cast<DWORD>(want), &count)) {
                break;
            }
            if (count == 0) {  // nothing more: the end of the body
                request->bodyEnded = true;
                request->bodyWaiting = false;
                // The end of the data before the announced length: the connection
                // ended early, which WinINet under Wine reports as a normal end.
                if (request->announcedLength && request->bytesRead < *request->announcedLength) {
                    Fail(request, FailureReason::CutOff,
                         "the body ended before its announced length",
                         ERROR_INTERNET_CONNECTION_ABORTED);
                } else if (request->chunkedOnKeptConnection && BodyWasCutOff(request)) {
                    Fail(request, FailureReason::CutOff,
                         "the chunked body ended before its last chunk",
                         ERROR_INTERNET_CONNECTION_ABORTED);
                }
                break;
            }
            if (ceiling > 0 && request->bytesRead + count > ceiling) {
                Fail(request, FailureReason::TooLarge, "the body passed its ceiling",
                     ERROR_NOT_ENOUGH_MEMORY);
                break;
            }
            request->bytesRead += count;
            request->intake.Took(count);
            request->heldBegin = 0;
            request->heldEnd = count;
        }
        const std::size_t take =
            std::min<std::size_t>(request->heldEnd - request->heldBegin, size - filled);
        std::memcpy(out + filled, request->completion->piece.data() + request->heldBegin, take);
        request->heldBegin += take;
        filled += static_cast<std::uint32_t>(take);
        if (filled < size && !MayGoOn(request, false)) {
            break;
        }
    }
    // What arrived before a failure is handed out; the next call fails.
    *read = filled;
    return filled > 0 || request->failure.reason == FailureReason::None;
}

bool QueryResponseInfo(Handle* request, int infoLevel, void* buffer, std::uint32_t* length,
                       std::uint32_t* index) {
    // The layer offers the raw headers of a response that arrived, nothing else.
    if (!IsRequest(request) || length == nullptr || infoLevel != QueryRawHeadersCrlf ||
        !request->responded) {
        return false;
    }
    if (request->keptRawHeaders) {  // the handle was closed at the end of the body
        const std::string& raw = *request->keptRawHeaders;
        if (buffer == nullptr || *length < raw.size() + 1) {
            *length = static_cast<std::uint32_t>(raw.size() + 1);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        std::memcpy(buffer, raw.c_str(), raw.size() + 1);
        *length = static_cast<std::uint32_t>(raw.size());
        return true;
    }
    DWORD size = *length;
    DWORD position = index != nullptr ? *index : 0;
    const BOOL ok = HttpQueryInfoA(request->internet(), static_cast<DWORD>(infoLevel), buffer,
                                   &size, index != nullptr ? &position : nullptr);
    if (ok || GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        *length = size;
    }
    if (ok && index != nullptr) {
        *index = position;
    }
    return ok != FALSE;
}

bool CloseHandle(Handle* handle) {
    if (handle == nullptr) {
        return false;
    }
    if (handle->kind == Handle::Kind::Request) {
        const FailureReason reason = handle->failure.reason;
        if (handle->bodyWaiting && handle->node && handle->connections &&
            (reason == FailureReason::TimedOut || reason == FailureReason::Aborted)) {
            // A body given up on: WinINet under Wine would read the rest of it
            // at the close, for as long as the server sends.
            handle->connections->ShutDown();
        }
        LetGo(std::move(handle->node), handle->bodyWaiting);
    }
    delete handle;
    return true;
}

}  // namespace tavelloq::platform::internet

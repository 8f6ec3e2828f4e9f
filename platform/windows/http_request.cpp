// The request object is Windows' own automation object "WinHttp.WinHttpRequest.5.1",
// created through COM and driven late-bound by member name. This file checks
// what the layer promises beyond the object (no line can smuggle in another,
// no body with GET, http and https only) and converts texts between the
// program's code page 936 and the object's UTF-16 strings.
//
// The object lives on a thread of its own (ObjectThread): it is made, called
// and released there, and the caller's thread only waits, in short slices in
// which it watches the deadline and calls the thread's wait hook, as the
// libcurl backend does. Wine's object cannot be stopped from outside while it
// reads (Abort during its wait can hang that wait, its WaitForResponse takes
// whole seconds, it reads header lines and a body without end and shows
// neither before it is whole), so a request given up on is left to its
// thread: the caller returns at once, the request's own connection is shut
// down under the object so that its next read fails
// (platform/windows/wine/connection_cut.h), and the object's thread ends it
// there. The next request goes out on a fresh object.

#include "platform/http_request.h"

#include <objbase.h>
#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/http_settings.h"
#include "platform/http_text.h"
#include "platform/windows/com_dispatch.h"
#include "platform/windows/http_failure.h"
#include "platform/windows/object_thread.h"
#include "platform/windows/response_text.h"
#include "platform/windows/wine/connection_cut.h"
#include "platform/windows/wine/memory_growth.h"
#include "platform/windows/wine/thread_ticks.h"

namespace tavelloq::platform {
namespace {

using windows::AnnouncedLength;
using windows::AsDocumentedHeaders;
using windows::BasicCredentials;
using windows::ComRef;
using windows::HostAndPort;
using windows::LateBound;
using windows::ResolveRedirect;
using windows::Variant;

using Clock = std::chrono::steady_clock;

constexpr const wchar_t* RequestObjectProgId = L"WinHttp.WinHttpRequest.5.1";
// SetCredentials' last argument: the credentials are the proxy's.
constexpr long SetCredentialsForProxy = 1;

// The caller looks at the deadline and calls the hook at least every
// RequestWaitSlice; it wakes at half of it.
constexpr DWORD CallerSliceMs = static_cast<DWORD>(RequestWaitSlice.count() / 2);
// On the object's thread, ticks look at the response's headers while
// WaitForResponse dispatches the thread's messages (Wine's does).
constexpr auto TickPeriod = windows::wine::MemoryLookPeriod;
// WaitForResponse takes whole seconds.
constexpr long WaitSeconds = 1;
// A wait that says "not yet" before this much of its time has passed did not
// wait at all.
constexpr auto ShortestTimedOutWait = std::chrono::milliseconds(900);
// The most bytes of response headers (all lines of all responses of a
// request), as the libcurl backend allows: Wine's object reads header lines
// without end.
constexpr std::size_t MaxResponseHeaderBytes = 300 * 1024;
// The object's own bound on a response's headers
// (WinHttpRequestOption_MaxResponseHeaderSize); Wine's object leaves it unused.
constexpr int OptionMaxResponseHeaderSize = 15;
// The most redirects a request follows, as WinHTTP does by default
// (WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS) and the libcurl backend.
constexpr int MaxRedirects = 10;
// A body that large is worth letting the object's copy of it go before it is
// copied out (see SendJob::ReadBody).
constexpr std::size_t LargeBodyBytes = 1u << 20;
// Wine's object shows neither its headers nor its body before they are whole,
// so what it holds meanwhile is measured by what the process holds
// (platform/windows/wine/memory_growth.h). A body without a length ends once the
// process grew by its ceiling and this much. Wine's object grows its body
// buffer by doubling, so a body past the ceiling is found before it is twice
// the ceiling.
constexpr std::size_t BodyGrowthMargin = 16u << 20;

// The InitialiseRequestThread calls not yet undone, and for each (bit depth - 1,
// innermost highest) whether its CoInitialize succeeded and so needs its
// CoUninitialize. A thread already in the multithreaded apartment refuses
// CoInitialize, and uninitialising it anyway would end another owner's
// initialisation. Plain values on purpose: mingw-w64's emulated thread-local
// storage is freed at a thread's end before the destructors of thread_local
// objects run, so a destructor there would free freed memory.
constexpr unsigned MaxComNesting = 64;
thread_local unsigned requestThreadDepth = 0;
thread_local std::uint64_t comInitialised = 0;

bool StartsWithHttpScheme(std::string_view url) {
    return http::StartsWithIgnoringCase(url, "http://") ||
           http::StartsWithIgnoringCase(url, "https://");
}

// An informational status: never the final response of a request.
bool IsInterim(int status) {
    return status >= 100 && status < 200;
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
    // Deeper levels add nothing: the outer ones already hold the thread's apartment.
    if (requestThreadDepth < MaxComNesting && SUCCEEDED(CoInitialize(nullptr))) {
        comInitialised |= std::uint64_t{1} << requestThreadDepth;
    }
    ++requestThreadDepth;
}

void UninitialiseRequestThread() {
    if (requestThreadDepth == 0) {
        return;
    }
    --requestThreadDepth;
    const std::uint64_t level =
        requestThreadDepth < MaxComNesting ? std::uint64_t{1} << requestThreadDepth : 0;
    if ((comInitialised & level) != 0) {
        comInitialised &= ~level;
        CoUninitialize();
    }
}

// What an object's thread and the jobs run there share. `object` is touched
// on that thread only.
struct ObjectSession {
    LateBound object{ComRef<IDispatch>()};
    // Set there when the object must never be released: Wine's object frees
    // the body buffer of a request that failed after its headers (at the
    // failure) and frees it again when released or opened anew.
    bool leak = false;
};

// One Send, as its job on the object's thread and the waiting caller share it.
struct SendExchange {
    // Set by the caller when it gives up; the job then ends the request.
    std::atomic<bool> givenUp{false};
    // The final response's status and headers, published by the job as soon
    // as they are in, for a caller that gives up before the end.
    std::mutex mutex;
    int status = 0;
    std::string headerText;
    // Set by the job once the outcome below is decided: the caller goes on
    // then, while the job may still be ending the request (Wine's Abort can
    // wait without end). Nothing below changes after it.
    windows::Completion answered;
    HRESULT result = S_OK;
    std::optional<TransferFailure> failure;  // the job's own: a refused header, a ceiling
    std::string body;
    bool renew = false;  // the next request needs a fresh object
    // The request failed before any answer on a connection that the system may
    // have taken from its pool: the server may have dropped it (see Send).
    bool droppedKeptConnection = false;

    void Publish(int newStatus, std::string text) {
        std::lock_guard lock(mutex);
        status = newStatus;
        headerText = std::move(text);
    }
};

// The request as the job sends it, on the object's thread.
struct SendJob {
    std::shared_ptr<ObjectSession> session;
    std::shared_ptr<SendExchange> exchange;
    std::vector<std::pair<std::string, std::string>> lines;
    std::optional<std::pair<std::string, std::string>> proxyCredentials;
    std::string method;
    std::string url;   // as opened
    std::string host;  // of `url`, whose connection the request makes
    int port = 0;
    std::optional<std::string> body;  // none: sent without a body
    bool followRedirects = true;
    std::uint64_t maxBodyBytes = 0;
    // Shared: the job is copied into its thread's queue.
    std::shared_ptr<windows::wine::OwnConnections> connections;
    std::shared_ptr<windows::wine::RequestIntake> intake;
    windows::wine::MemoryGrowthWatch memory;
    Clock::time_point startedAt;
    // Wine's object waits for a response's headers without a limit, whatever
    // its time-outs say: the connect and receive time-outs together bound that
    // wait here. None: no limit.
    std::optional<std::chrono::milliseconds> headerWait;
    bool bodyBounded = false;  // by an announced length within the ceiling, or by having none

    void operator()() {
        struct Answer {
            SendExchange& exchange;
            ~Answer() { exchange.answered.Set(); }
        } answer{*exchange};
        LateBound& object = session->object;
        connections = std::make_shared<windows::wine::OwnConnections>(host, port);
        intake = std::make_shared<windows::wine::RequestIntake>();
        memory.Start(intake.get());
        if (body) {
            intake->Took(body->size());  // the copies of it that go out
        }
        startedAt = Clock::now();
        for (const auto& [name, value] : lines) {
            Variant header = Variant::Text(name);
            Variant text = Variant::Text(value);
            if (FAILED(object.Call(L"SetRequestHeader", {&header, &text}))) {
                exchange->failure = {FailureReason::Other, "the object refused a request header"};
                return;
            }
        }
        if (proxyCredentials) {
            Variant user = Variant::Text(proxyCredentials->first);
            Variant password = Variant::Text(proxyCredentials->second);
            Variant forProxy = Variant::Integer(SetCredentialsForProxy);
            object.Call(L"SetCredentials", {&user, &password, &forProxy});
        }
        HRESULT result;
        if (body) {
            Variant bytes = Variant::ByteArray(*body);
            if (V_VT(bytes.get()) == VT_EMPTY) {
                exchange->failure = {FailureReason::TooLarge, "no memory for the request body"};
                return;
            }
            result = object.Call(L"Send", {&bytes});
        } else {
            result = object.Call(L"Send", {});
        }
        if (FAILED(result)) {
            exchange->result = result;
            LookAtDroppedConnection(0);
            return;
        }
        if (!Await()) {
            // Given up on, by the caller or a ceiling: the request's connection
            // is shut down (or will be, once no other request may be using
            // it), so the object's reading ends at its next read.
            LetGo();
            object.Call(L"Abort", {});
            Variant number;
            session->leak = SUCCEEDED(object.Get(L"Status", &number));
            return;
        }
        int status = 0;
        std::string headers;
        ReadStatusAndHeaders(&status, &headers);
        exchange->Publish(status, headers);
        if (FAILED(exchange->result)) {
            // Failed mid-body: Wine's object has freed its body buffer but still
            // counts the bytes, and its ResponseBody then reads from nothing.
            if (status != 0) {
                session->leak = true;
                exchange->renew = true;
            }
            LookAtDroppedConnection(status);
            return;
        }
        if (status != 0) {
            try {
                ReadBody();
            } catch (const std::bad_alloc&) {
                std::string().swap(exchange->body);
                exchange->failure = {FailureReason::TooLarge, "no memory for the body"};
            }
        }
        intake->Expect(0);
        intake->Took(exchange->body.size());
    }

  private:
    // After a failed request: whether it failed on a connection the server
    // dropped before answering, one the system may have taken from its pool.
    // A time-out, a refused connect or a failed handshake is no such failure.
    void LookAtDroppedConnection(int status) {
        if (status != 0) {
            return;
        }
        // Wine's object passes the socket's reset (10054) and abort (10053) on
        // as they are, and takes a connection closed before any byte for an
        // invalid response.
        const HRESULT hresult = exchange->result;
        const DWORD error = HRESULT_FACILITY(hresult) == FACILITY_WIN32 ? HRESULT_CODE(hresult) : 0;
        exchange->droppedKeptConnection =
            (error == ERROR_WINHTTP_CONNECTION_ERROR || error == 10054 || error == 10053 ||
             error == ERROR_WINHTTP_INVALID_SERVER_RESPONSE) &&
            connections->MayHaveTakenAKeptConnection();
    }

    // The body through the object's ResponseStream, read into place. The
    // object keeps its own copy of the body until it is opened again, and
    // under Wine the stream is a copy too: opening the object anew once the
    // stream is in hand lets the object's copy go first (only for a body past
    // LargeBodyBytes, as opening again has its own cost). A body then costs
    // twice its size at the most (ResponseBody, whose array IDispatch copies
    // once more, cost more than three times: 156 MiB for 48 MiB under Wine).
    void ReadBody() {
        Variant held;
        if (FAILED(session->object.Get(L"ResponseStream", &held)) ||
            V_VT(held.get()) != VT_UNKNOWN || V_UNKNOWN(held.get()) == nullptr) {
            return;
        }
        ComRef<IStream> stream;
        if (FAILED(V_UNKNOWN(held.get())->QueryInterface(IID_IStream, stream.Receive()))) {
            return;
        }
        held = Variant();
        std::string& bytes = exchange->body;
        LARGE_INTEGER zero{};
        ULARGE_INTEGER end{};
        std::size_t expected = 0;
        if (SUCCEEDED(stream->Seek(zero, STREAM_SEEK_END, &end)) &&
            SUCCEEDED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) {
            expected = static_cast<std::size_t>(end.QuadPart);
        }
        if (expected == 0 || expected > LargeBodyBytes) {
            Variant verb = Variant::Text(method);
            Variant address = Variant::Text(url);
            Variant asynchronous = Variant::Boolean(true);
            session->object.Call(L"Open", {&verb, &address, &asynchronous});
        }
        bytes.reserve(expected);
        // Pieces that end where the stream says it ends, and a look for more
        // beyond that through a small buffer: the string never grows past its
        // room (growing would copy the whole body once more).
        constexpr std::size_t Piece = 1u << 20;
        char beyond[4096];
        for (;;) {
            const std::size_t before = bytes.size();
            ULONG read = 0;
            HRESULT result;
            if (before < expected) {
                const std::size_t piece = std::min(Piece, expected - before);
                bytes.resize(before + piece);
                result = stream->Read(bytes.data() + before, static_cast<ULONG>(piece), &read);
                bytes.resize(before + (SUCCEEDED(result) ? read : 0));
            } else {
                result = stream->Read(beyond, sizeof beyond, &read);
                if (SUCCEEDED(result)) {
                    bytes.append(beyond, read);
                }
            }
            if (FAILED(result) || read == 0) {
                return;
            }
        }
    }

    // Waits for the response; false when the request was given up on.
    bool Await() {
        bool finalSeen = false;
        for (;;) {
            // The ticks look at the headers while WaitForResponse dispatches
            // messages. Abort must wait until WaitForResponse has returned:
            // Wine's object closes the handle that the wait is still waiting on.
            std::optional<windows::wine::ScopedThreadTicks> ticks;
            ticks.emplace(TickPeriod, [this, &ticks, &finalSeen] {
                if (exchange->givenUp) {
                    LetGo();
                    ticks->Stop();
                } else if ((!finalSeen && LookAtHeaders(&finalSeen)) || LookAtMemory(finalSeen) ||
                           LookAtHeaderWait(finalSeen)) {
                    ticks->Stop();
                }
            });
            Variant seconds = Variant::Integer(WaitSeconds);
            Variant received;
            const auto start = Clock::now();
            const HRESULT result = session->object.Call(L"WaitForResponse", {&seconds}, &received);
            ticks.reset();
            if (exchange->givenUp || exchange->failure) {
                return false;
            }
            if (FAILED(result)) {
                exchange->result = result;
                return true;
            }
            if (received.AsInteger() != 0) {
                return true;
            }
            if (Clock::now() - start < ShortestTimedOutWait) {
                // Wine's object says "not yet" at once for a response that is
                // complete (Windows waits the whole time before saying so), and
                // then cancels the request that follows.
                exchange->renew = true;
                return true;
            }
            if ((!finalSeen && LookAtHeaders(&finalSeen)) || LookAtMemory(finalSeen) ||
                LookAtHeaderWait(finalSeen)) {
                return false;
            }
        }
    }

    // See headerWait. True when the request must end.
    bool LookAtHeaderWait(bool finalSeen) {
        if (finalSeen || !headerWait || Clock::now() - startedAt < *headerWait) {
            return false;
        }
        return End({FailureReason::TimedOut, "no response came within the time-outs"});
    }

    // Once the final response's headers are in: publishes them and refuses
    // headers or an announced body past their ceilings. True when the request
    // must end.
    bool LookAtHeaders(bool* finalSeen) {
        Variant number;
        if (FAILED(session->object.Get(L"Status", &number))) {
            return false;  // no headers yet
        }
        const int status = static_cast<int>(number.AsInteger());
        if (IsInterim(status)) {
            // Wine's object takes an interim answer other than 100 for the
            // response and the answers after it for its body, which then
            // never ends (Windows skips interim answers).
            return End({FailureReason::BadResponse, "an interim answer came as the response"});
        }
        if (followRedirects && http::IsFollowedRedirect(status)) {
            return false;  // the next hop's response decides
        }
        Variant text;
        if (FAILED(session->object.Call(L"GetAllResponseHeaders", {}, &text))) {
            return false;
        }
        *finalSeen = true;
        connections->Made();
        std::string headers = AsDocumentedHeaders(text.AsText());
        const std::size_t headerBytes = headers.size();
        const auto announced = AnnouncedLength(headers);
        exchange->Publish(status, std::move(headers));
        if (headerBytes > MaxResponseHeaderBytes) {
            return End({FailureReason::BadResponse, "the response headers pass their ceiling"});
        }
        if (maxBodyBytes > 0 && !http::HasNoBody(method, status) && announced &&
            *announced > maxBodyBytes) {
            return End({FailureReason::TooLarge, "the announced body passes its ceiling"});
        }
        bodyBounded = maxBodyBytes == 0 || http::HasNoBody(method, status) || announced;
        // What the object is about to read out of sight, for the other requests' watches.
        if (!http::HasNoBody(method, status)) {
            intake->Expect(announced ? *announced : maxBodyBytes + BodyGrowthMargin);
        }
        return false;
    }

    // See memory. True when the request must end.
    bool LookAtMemory(bool finalSeen) {
        if (bodyBounded) {
            return false;
        }
        const std::size_t grown = memory.SustainedGrowth();
        if (!finalSeen && grown > windows::wine::HeaderGrowthCeiling) {
            return End({FailureReason::BadResponse, "the response headers pass their ceiling"});
        }
        if (finalSeen && grown > maxBodyBytes + BodyGrowthMargin) {
            return End({FailureReason::TooLarge, "the body passes its ceiling"});
        }
        return false;
    }

    // Decides the outcome (the caller goes on at once) and shuts the
    // request's connection down under the object, whose reading then fails.
    bool End(TransferFailure why) {
        exchange->failure = std::move(why);
        exchange->answered.Set();
        LetGo();
        return true;
    }

    // Once the request is given up on: its connection is shut down, and what it
    // expected no longer counts for the other requests (its wait may never end
    // under Wine).
    void LetGo() {
        intake->Expect(0);
        connections->ShutDown();
    }

    void ReadStatusAndHeaders(int* status, std::string* headers) {
        Variant number;
        if (FAILED(session->object.Get(L"Status", &number))) {
            return;
        }
        *status = static_cast<int>(number.AsInteger());
        Variant text;
        if (SUCCEEDED(session->object.Call(L"GetAllResponseHeaders", {}, &text))) {
            *headers = AsDocumentedHeaders(text.AsText());
        }
    }
};

struct HttpRequestObject::State {
    ~State() { EndSession(); }

    // The object and the thread it lives on; none after a failed renewal.
    std::unique_ptr<windows::ObjectThread> thread;
    std::shared_ptr<ObjectSession> session;

    bool opened = false;
    std::string method;
    std::string url;   // as opened, escaped
    std::string host;  // of the open address, for shutting its connection down
    int port = 0;
    // The caller's headers in the order first set, handed to the object at
    // Send: the object itself moves a replaced header to the end.
    http::HeaderFields headers;

    int timeoutsMs[4] = {0, 60000, 30000, 30000};      // as set, before the deadline's clamp
    std::optional<std::pair<int, std::string>> proxy;  // as set
    http::ProxyChoice namedProxy;                      // which schemes the named proxy serves
    bool secure = false;                               // an https address is open
    bool followRedirects = true;
    RequestLimits limits;
    // After a request given up on or failed mid-body, or an end that
    // WaitForResponse did not report (Wine's object may then cancel the
    // request that follows), the next request goes out on a fresh object with
    // the same settings.
    bool renewObject = false;

    std::string body;
    std::string headerText;
    int status = 0;
    TransferFailure failure;
    bool droppedKeptConnection = false;  // of the last hop, see SendExchange

    // A thread with a fresh object; false when the object cannot be made.
    bool StartSession() {
        auto fresh = std::make_unique<windows::ObjectThread>();
        auto made = std::make_shared<ObjectSession>();
        fresh->Run([&made] {
            made->object = LateBound(NewRequestObject());
            if (made->object.Valid()) {
                Variant which = Variant::Integer(OptionMaxResponseHeaderSize);
                Variant most = Variant::Integer(static_cast<long>(MaxResponseHeaderBytes));
                made->object.PutIndexed(L"Option", which, most);
            }
        });
        if (!made->object.Valid()) {
            return false;
        }
        thread = std::move(fresh);
        session = std::move(made);
        return true;
    }

    // Hands the object to its thread to be released there (or never, see
    // ObjectSession::leak) once the jobs before have run.
    void EndSession() {
        if (!thread) {
            return;
        }
        thread->Post([ended = std::move(session)] {
            if (ended->leak) {
                ended->object.Leak();
            } else {
                ended->object.Release();
            }
        });
        thread.reset();
    }

    // `call` on the object's thread, waited for; on a fresh object when the
    // last request left its object to its thread.
    HRESULT OnObject(const std::function<HRESULT(LateBound&)>& call) {
        if (!RenewObjectIfNeeded()) {
            return E_POINTER;
        }
        HRESULT result = E_FAIL;
        thread->Run([this, &call, &result] { result = call(session->object); });
        return result;
    }

    void ClearResponse() {
        std::string().swap(body);
        headerText.clear();
        status = 0;
    }

    // The object's four time-outs: as set, each no longer than the deadline.
    // The object has no limit of the whole request; this bounds each phase.
    HRESULT ApplyTimeouts() {
        long values[4];
        const long long deadline = limits.deadline.count();
        for (int i = 0; i < 4; ++i) {
            long long ms = std::max(timeoutsMs[i], 0);
            if (deadline > 0 && (ms == 0 || ms > deadline)) {
                ms = deadline;
            }
            values[i] = static_cast<long>(std::min<long long>(ms, INT_MAX));
        }
        return OnObject([&values](LateBound& object) {
            Variant resolve = Variant::Integer(values[0]);
            Variant connect = Variant::Integer(values[1]);
            Variant send = Variant::Integer(values[2]);
            Variant receive = Variant::Integer(values[3]);
            return object.Call(L"SetTimeouts", {&resolve, &connect, &send, &receive});
        });
    }

    HRESULT CallSetProxy(int setting, std::string_view server) {
        return OnObject([setting, server](LateBound& object) {
            Variant kind = Variant::Integer(setting);
            if (setting != ProxySettingNamed) {
                return object.Call(L"SetProxy", {&kind});
            }
            Variant address = Variant::Text(server);
            return object.Call(L"SetProxy", {&kind, &address});
        });
    }

    HRESULT CallSetOption(int index, bool value) {
        return OnObject([index, value](LateBound& object) {
            Variant which = Variant::Integer(index);
            Variant setting = Variant::Boolean(value);
            return object.PutIndexed(L"Option", which, setting);
        });
    }

    // False when no object can serve the next request.
    bool RenewObjectIfNeeded() {
        if (thread && !renewObject) {
            return true;
        }
        EndSession();
        if (!StartSession()) {
            return false;
        }
        renewObject = false;
        ApplyTimeouts();
        if (proxy) {
            CallSetProxy(proxy->first, proxy->second);
        }
        return true;
    }

    // The caller's Proxy-Authorization is for the proxy alone. The object sends
    // its request headers to the server, inside the tunnel of an https request,
    // so only a plain request through the proxy carries it as a line; an https
    // request through the proxy hands it over as the proxy's credentials, and
    // a request that no proxy serves drops it.
    void GiveProxyCredentials(const std::string& value, SendJob* job) const {
        const std::string& proxyForScheme = secure ? namedProxy.forHttps : namedProxy.forHttp;
        if (!proxy || proxy->first != ProxySettingNamed || proxyForScheme.empty()) {
            return;
        }
        if (!secure) {
            job->lines.emplace_back("Proxy-Authorization", value);
        } else if (auto credentials = BasicCredentials(value)) {
            job->proxyCredentials = std::move(credentials);
        }
    }

    // Waits for the job of a Send in slices, watching the deadline and calling
    // the thread's hook; false, with `failure` set, when it gave up.
    bool AwaitJob(const windows::Completion& done, SendExchange& exchange,
                  std::optional<Clock::time_point> deadlineAt) {
        HANDLE handle = done.handle();
        for (;;) {
            if (deadlineAt && Clock::now() >= *deadlineAt) {
                GiveUp(exchange, {FailureReason::TimedOut, "the request passed its deadline"});
                return false;
            }
            if (!RequestMayKeepWaiting()) {
                GiveUp(exchange, {FailureReason::Aborted, "ended by the thread's wait hook"});
                return false;
            }
            // Messages sent to this thread by others (a window's, say) are
            // delivered while it waits, as the object's own wait would.
            const DWORD woken =
                MsgWaitForMultipleObjects(1, &handle, FALSE, CallerSliceMs, QS_SENDMESSAGE);
            if (woken == WAIT_OBJECT_0) {
                return true;
            }
            if (woken == WAIT_OBJECT_0 + 1) {
                MSG message;
                PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            }
        }
    }

    // Leaves the request to the object's thread, which shuts its connection
    // down, so that the object's next read fails, and ends and releases the
    // object there. The status and headers that arrived stay.
    void GiveUp(SendExchange& exchange, TransferFailure why) {
        exchange.givenUp = true;
        {
            std::lock_guard lock(exchange.mutex);
            status = exchange.status;
            headerText = exchange.headerText;
        }
        failure = std::move(why);
        renewObject = true;
        thread->GiveUp();
        EndSession();
    }

    // One hop of a Send: the request as the object is opened now, with the
    // caller's header lines and `requestBody` (none: without a body), waited
    // for until `deadlineAt`.
    bool SendHop(const http::HeaderFields& fields, const std::optional<std::string>& requestBody,
                 std::optional<Clock::time_point> deadlineAt) {
        State& s = *this;
        s.droppedKeptConnection = false;
        auto exchange = std::make_shared<SendExchange>();
        SendJob job;
        job.session = s.session;
        job.exchange = exchange;
        job.method = s.method;
        job.url = s.url;
        job.followRedirects = false;  // a redirect is this hop's response
        job.maxBodyBytes = s.limits.maxBodyBytes;
        job.host = s.host;
        job.port = s.port;
        if (s.timeoutsMs[3] > 0) {
            job.headerWait = std::chrono::milliseconds(static_cast<long long>(s.timeoutsMs[3]) +
                                                       std::max(s.timeoutsMs[1], 0));
        }
        for (const auto& [name, value] : fields.Fields()) {
            if (http::EqualsIgnoringCase(name, "Proxy-Authorization")) {
                s.GiveProxyCredentials(value, &job);
            } else {
                job.lines.emplace_back(name, value);
            }
        }
        job.body = requestBody;
        s.thread->Post(std::move(job));
        if (!s.AwaitJob(exchange->answered, *exchange, deadlineAt)) {
            return false;
        }
        {
            std::lock_guard lock(exchange->mutex);
            s.status = exchange->status;
            s.headerText = exchange->headerText;
        }
        if (exchange->failure) {
            // Ended by the job itself (a refused header, a ceiling, a lost
            // connection): the object's thread goes
            // on ending it, so the next request goes out on a fresh object.
            s.failure = std::move(*exchange->failure);
            s.renewObject = true;
            s.thread->GiveUp();
            s.EndSession();
            return false;
        }
        s.renewObject = s.renewObject || exchange->renew;
        if (FAILED(exchange->result)) {
            s.failure =
                windows::FailureOfError(static_cast<std::uint32_t>(exchange->result), "WinHTTP");
            s.droppedKeptConnection = exchange->droppedKeptConnection;
            return false;
        }
        if (s.status == 0) {
            s.ClearResponse();
        }
        if (IsInterim(s.status)) {
            s.ClearResponse();
            s.failure = {FailureReason::BadResponse, "an interim answer came as the response"};
            return false;
        }
        s.body = std::move(exchange->body);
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

    // Whether the body is shorter than the response announced: the connection
    // ended early, which Wine's object does not report.
    bool BodyCutOff() const {
        if (http::HasNoBody(method, status)) {
            return false;
        }
        const auto announced = AnnouncedLength(headerText);
        return announced && body.size() < *announced;
    }
};

HttpRequestObject::HttpRequestObject() = default;
HttpRequestObject::~HttpRequestObject() = default;

std::unique_ptr<HttpRequestObject> CreateHttpRequestObject() {
    const HttpSettings* settings = InstalledHttpSettings();
    if (settings != nullptr && settings->refuseRequestObjects) {
        return nullptr;
    }
    // The object is made on a thread of its own, but as on Windows only a
    // thread that initialised COM may have one. The implicit apartment that
    // the objects' threads give the process does not count.
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    if (FAILED(CoGetApartmentType(&type, &qualifier)) ||
        qualifier == APTTYPEQUALIFIER_IMPLICIT_MTA) {
        return nullptr;
    }
    auto state = std::make_unique<HttpRequestObject::State>();
    if (!state->StartSession()) {
        return nullptr;
    }
    std::unique_ptr<HttpRequestObject> object(new HttpRequestObject());
    object->state_ = std::move(state);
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
    if (setting == ProxySettingDefault || setting == ProxySettingDirect) {
        if (FAILED(s.CallSetProxy(setting, {}))) {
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
    if (FAILED(s.CallSetProxy(setting, proxy))) {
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
    if (asynchronous || !http::IsMethodToken(verb) || !StartsWithHttpScheme(url) ||
        !s.RenewObjectIfNeeded()) {
        return false;
    }
    // Escaped here, so that the object receives plain ASCII whatever its own
    // escaping options are.
    const std::string escaped = http::EscapeUnsafeUrlBytes(url);
    const HRESULT opened = s.OnObject([&verb, &escaped](LateBound& object) {
        Variant method = Variant::Text(verb);
        Variant address = Variant::Text(escaped);
        // The object's Send returns at once; Send below waits for it.
        Variant objectAsynchronous = Variant::Boolean(true);
        return object.Call(L"Open", {&method, &address, &objectAsynchronous});
    });
    // The object itself never follows a redirect (see Send); Wine's object
    // takes the option only once it is open.
    if (FAILED(opened) || FAILED(s.CallSetOption(OptionEnableRedirects, false))) {
        return false;
    }
    s.method = verb;
    s.secure = http::StartsWithIgnoringCase(url, "https://");
    s.url = escaped;
    std::tie(s.host, s.port) = HostAndPort(escaped);
    s.headers.Clear();
    s.opened = true;
    return true;
}

bool HttpRequestObject::SetOption(int index, bool value) {
    // The object itself never follows a redirect: the backend does.
    if (FAILED(state_->CallSetOption(index, index == OptionEnableRedirects ? false : value))) {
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

// The most times a hop goes again after a kept connection failed it: one for
// each connection the system may still hold to the server, and a bound.
constexpr int MaxDroppedConnectionResends = 3;

// Redirects are followed here, one request of the object per hop, not by the
// object: Wine's object sends the request of a Location without a scheme or
// with a port past 65535 to the first server, and its connection to another
// server is out of reach of a request given up on (OwnConnections knows the
// first server only). As the object does on Windows: up to MaxRedirects hops,
// 301 and 302 turn a POST into a GET and 303 everything but HEAD, 307 and 308
// repeat the request, a redirect from https to http is the response, and a
// Location that names no usable address fails the request.
bool HttpRequestObject::Send(std::string_view body) {
    State& s = *state_;
    s.ClearResponse();
    s.failure = {};
    if (!s.opened || !s.thread) {
        s.failure = {FailureReason::Other, "the request is not open"};
        return false;
    }
    const http::HeaderFields fields = std::exchange(s.headers, {});
    // The body always goes out as bytes: a text would be re-encoded by the object.
    std::optional<std::string> hopBody;
    if (!http::EqualsIgnoringCase(s.method, "GET") &&
        !(http::EqualsIgnoringCase(s.method, "HEAD") && body.empty())) {
        hopBody.emplace(body);
    }
    std::optional<Clock::time_point> deadlineAt;
    if (s.limits.deadline.count() > 0) {
        deadlineAt = Clock::now() + s.limits.deadline;
    }
    // Sends the current hop. A GET or HEAD that failed before any answer on a
    // connection the system took from its pool goes again on a fresh object,
    // as the object does on Windows: the server dropped the idle connection as
    // the request came (Wine's object then fails the request) and never
    // answered it.
    const auto sendHopOnALiveConnection = [this, &s, &fields, &hopBody, &deadlineAt] {
        for (int resends = 0;; ++resends) {
            if (s.SendHop(fields, hopBody, deadlineAt)) {
                return true;
            }
            if (resends == MaxDroppedConnectionResends || !s.droppedKeptConnection ||
                !(http::EqualsIgnoringCase(s.method, "GET") ||
                  http::EqualsIgnoringCase(s.method, "HEAD"))) {
                return false;
            }
            s.renewObject = true;  // a fresh object, which the system gives another connection
            const std::string method = s.method;
            const std::string url = s.url;
            if (!Open(method, url, false)) {
                s.failure = {FailureReason::Other, "the request could not be opened again"};
                return false;
            }
            s.failure = {};
        }
    };
    for (int redirects = 0;; ++redirects) {
        if (!sendHopOnALiveConnection()) {
            return false;
        }
        if (!s.followRedirects || !http::IsFollowedRedirect(s.status)) {
            return true;
        }
        const auto location = windows::HeaderValue(s.headerText, "Location");
        if (!location) {
            return true;  // nowhere to go: the redirect is the response
        }
        const auto target = ResolveRedirect(s.url, *location);
        if (!target) {
            s.ClearResponse();
            s.failure = {FailureReason::BadResponse,
                         "the redirect's Location names no http or https address"};
            return false;
        }
        if (s.secure && !target->secure) {
            return true;  // not followed: the redirect is the response
        }
        if (redirects == MaxRedirects) {
            s.ClearResponse();
            s.failure = {FailureReason::TooManyRedirects,
                         ("more than " + std::to_string(MaxRedirects) + " redirects").c_str()};
            return false;
        }
        if ((s.status == 303 && !http::EqualsIgnoringCase(s.method, "HEAD")) ||
            ((s.status == 301 || s.status == 302) && http::EqualsIgnoringCase(s.method, "POST"))) {
            s.method = "GET";
            hopBody.reset();
        }
        const std::string method = s.method;
        if (!Open(method, windows::AddressOf(*target), false)) {
            s.failure = {FailureReason::Other, "the redirect's request could not be opened"};
            return false;
        }
    }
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

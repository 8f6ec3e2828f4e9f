#pragma once
// What both HTTP facilities (the request object of platform/http_request.h and
// the handles of platform/internet.h) share about one transfer: the reason a
// request failed, the limits a caller may put on a request, and the hook that
// lets a thread blocked in a request do other work meanwhile.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tavelloq::platform {

// Why a request failed. Each facility maps its library's errors onto these
// (curl's result codes here; WinHTTP's and WinINet's error numbers on Windows).
enum class FailureReason {
    None,               // no failure (or no request yet)
    TimedOut,           // a time limit passed: connecting, a pause, or the deadline
    ConnectionRefused,  // no connection could be made to the server or proxy
    NameNotResolved,    // the host or proxy name was not found
    Tls,                // the TLS handshake failed or the certificate did not verify
    TooManyRedirects,   // more redirects than a request follows
    BadResponse,        // no usable HTTP response came (nothing, or not HTTP)
    TooLarge,           // the body passed RequestLimits::maxBodyBytes, or memory ran out
    CutOff,             // the connection ended or broke before the body was complete
    Aborted,            // the thread's ScopedRequestWaitHook ended the request
    Other,              // anything else (a refused argument, the library itself)
};

// A short English name of the reason ("timed out", "cut off", ...), for messages.
const char* FailureReasonName(FailureReason reason);

struct TransferFailure {
    FailureReason reason = FailureReason::None;
    std::string message;  // the library's own words, for diagnostics only
};

// Limits of one request, beyond the facility's own time-outs. Zero means none.
struct RequestLimits {
    // The whole request, from the send to the last body byte, redirects included:
    // a body that trickles in byte by byte ends here (FailureReason::TimedOut).
    std::chrono::milliseconds deadline{0};
    // The most body bytes one response may bring. A larger body fails the request
    // as a broken connection does (FailureReason::TooLarge): at once when its
    // Content-Length announces more, else when the bytes pass the limit, so that
    // the memory held for it never goes much beyond the limit.
    std::uint64_t maxBodyBytes = 0;
};

// How often a blocked request looks at its deadline and calls the thread's hook.
inline constexpr std::chrono::milliseconds RequestWaitSlice{50};

// While it lives, a request that blocks this thread (HttpRequestObject::Send,
// internet::SendRequest and ReadResponse) calls `keepWaiting` on this thread at
// least every RequestWaitSlice until the request ends; when it returns false
// (or throws) the request ends at once and fails with FailureReason::Aborted.
// The innermost hook of a thread applies. A request made from inside the
// callback does not call it again.
class ScopedRequestWaitHook {
  public:
    explicit ScopedRequestWaitHook(std::function<bool()> keepWaiting);
    ~ScopedRequestWaitHook();
    ScopedRequestWaitHook(const ScopedRequestWaitHook&) = delete;
    ScopedRequestWaitHook& operator=(const ScopedRequestWaitHook&) = delete;

  private:
    friend bool RequestMayKeepWaiting();
    std::function<bool()> keepWaiting_;
    ScopedRequestWaitHook* outer_;
};

// For the facilities: calls the calling thread's hook, if it has one and is not
// inside it already; false when the request must end.
bool RequestMayKeepWaiting();

}  // namespace tavelloq::platform

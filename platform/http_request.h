#pragma once
// An HTTP request object with the members that the program's request routine
// drives: time-outs, proxy, open, redirect option, request headers, send, and
// the response's body, headers and status. Synchronous; one object is used by
// one thread at a time. It keeps its own cookie store for its lifetime.
// Backends: libcurl (posix/http_request.cpp) and, on Windows, the system's own
// WinHTTP request object "WinHttp.WinHttpRequest.5.1" (windows/http_request.cpp).
//
// On the wire: the request line, Host, User-Agent (RequestObjectAgent) and
// "Accept: */*" unless the caller set those names, the Cookie line of the
// object's store when it has cookies for the address, the caller's headers in
// the order first set, and Content-Length when a body goes out. Where Host and
// the defaults stand is the backend's: libcurl sends Host first, then the
// defaults, then the caller's lines, and nothing else; WinHTTP sends Accept
// first, then the caller's lines, User-Agent, Host and its own "Connection:
// Keep-Alive". No Accept-Encoding (the body is the bytes the server sent), no
// Expect, no default Content-Type. A caller's Content-Length or
// Transfer-Encoding is not sent (the object frames the body itself); a caller's
// Proxy-Authorization goes to the proxy only and nowhere when no proxy serves
// the request. For an https request through the proxy it goes in the CONNECT:
// with libcurl in the first one, with WinHTTP (given as the proxy's credentials)
// once the proxy asks for them with a 407.
//
// Redirects (301, 302, 303, 307, 308) are followed up to 10 hops; an eleventh
// makes Send fail. https to http is not followed (that 3xx is the response).
// 301/302 turn a POST into a GET without body, 303 turns every method but HEAD
// into one; 307/308 repeat method and body.

#include <memory>
#include <string>
#include <string_view>

#include "platform/http_transfer.h"

namespace tavelloq::platform {

// Brackets the use of request objects on a thread. Creating an object on a
// thread that is not initialised fails. Nests.
void InitialiseRequestThread();
void UninitialiseRequestThread();

class ScopedRequestThread {
  public:
    ScopedRequestThread() { InitialiseRequestThread(); }
    ~ScopedRequestThread() { UninitialiseRequestThread(); }
    ScopedRequestThread(const ScopedRequestThread&) = delete;
    ScopedRequestThread& operator=(const ScopedRequestThread&) = delete;
};

// The agent the object sends when the caller sets no User-Agent.
inline constexpr const char* RequestObjectAgent =
    "Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)";

inline constexpr int ProxySettingDefault = 0;    // SetProxy: no proxy (none is configured)
inline constexpr int ProxySettingDirect = 1;     // SetProxy: no proxy
inline constexpr int ProxySettingNamed = 2;      // SetProxy: use the named proxy
inline constexpr int OptionEnableRedirects = 6;  // Option index: follow redirects

class HttpRequestObject {
  public:
    ~HttpRequestObject();
    HttpRequestObject(const HttpRequestObject&) = delete;
    HttpRequestObject& operator=(const HttpRequestObject&) = delete;

    // Per-operation limits in milliseconds, not a cap on the whole transfer:
    // resolve + connect bound the set-up of a connection; send and receive bound
    // the longest pause while the body goes out and while the response is
    // awaited or arrives. 0 or less: no limit. Until called: 0, 60000, 30000,
    // 30000.
    void SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs);
    // `setting` ProxySettingNamed with "host:port" (all requests) or
    // "http=host:port" (plain-HTTP requests only; several entries may be
    // separated by ';'). ProxySettingDefault or ProxySettingDirect: no proxy.
    // Returns false when refused (then the setting is unchanged).
    bool SetProxy(int setting, std::string_view proxy);
    // Prepares a request and forgets the previous request's headers and
    // response. Only synchronous requests of http and https addresses are
    // supported; the verb must be an HTTP token. Spaces, control bytes and
    // bytes above 0x7F in `url` are sent %-escaped.
    bool Open(std::string_view verb, std::string_view url, bool asynchronous);
    // OptionEnableRedirects false: the first 3xx is the response.
    bool SetOption(int index, bool value);
    // Adds a header (name and value trimmed of blanks), replacing an earlier
    // one of the same name, ASCII case ignored, where it stood. An empty value
    // is sent as "Name:". Refused (false) before Open, for an empty name, a
    // name holding ":", CR, LF or NUL, or a value holding CR, LF or NUL.
    bool SetRequestHeader(std::string_view name, std::string_view value);
    // Limits of the requests sent from now on: an overall deadline and a
    // ceiling on the body (platform/http_transfer.h). None until called.
    void SetLimits(const RequestLimits& limits);
    // Sends the request (the body is not sent with GET; with HEAD only when not
    // empty) and receives the whole response. While it waits it calls the
    // thread's ScopedRequestWaitHook. False on failure, with LastFailure() saying why:
    // - before a response arrived (unresolvable host, refused connection, a
    //   time-out, a certificate that does not verify, too many redirects): the
    //   body and the headers are empty and Status() is 0;
    // - after the response's headers arrived (the connection lost, stalled or
    //   past the deadline mid-body, a body past the ceiling, the hook said stop):
    //   status, headers and the part of the body that arrived are kept.
    bool Send(std::string_view body = {});
    // Why the last Send failed; FailureReason::None after one that succeeded.
    const TransferFailure& LastFailure() const;

    const std::string& ResponseBody() const;
    // Moves the body out (ResponseBody() is empty afterwards): for an owner that
    // needs the body once and should not pay for a copy of a large one.
    std::string TakeResponseBody();
    // Header lines of the final response without the status line, each ended
    // by CR LF, then an empty line; empty before a successful Send.
    std::string GetAllResponseHeaders() const;
    int Status() const;

  private:
    friend std::unique_ptr<HttpRequestObject> CreateHttpRequestObject();
    HttpRequestObject();
    struct State;
    std::unique_ptr<State> state_;
};

// A new request object, or nullptr when it cannot be created (the thread is not
// initialised, or the installed HttpSettings refuse request objects).
std::unique_ptr<HttpRequestObject> CreateHttpRequestObject();

}  // namespace tavelloq::platform

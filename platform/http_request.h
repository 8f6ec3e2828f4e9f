#pragma once
// An HTTP request object over libcurl, with the members that the program's
// request routine drives: time-outs, proxy, open, redirect option, request
// headers, send, and the response's body, headers and status. Synchronous; one
// object is used by one thread at a time. It keeps its own cookie store for its
// lifetime.

#include <memory>
#include <string>
#include <string_view>

namespace tavelloq::platform {

// Brackets the use of request objects on a thread (the counterpart of the
// per-thread initialisation that the original platform needs). Creating an
// object on a thread that is not initialised fails. Nests.
void InitialiseRequestThread();
void UninitialiseRequestThread();

class ScopedRequestThread {
public:
    ScopedRequestThread() { InitialiseRequestThread(); }
    ~ScopedRequestThread() { UninitialiseRequestThread(); }
    ScopedRequestThread(const ScopedRequestThread&) = delete;
    ScopedRequestThread& operator=(const ScopedRequestThread&) = delete;
};

inline constexpr int ProxySettingNamed = 2;         // SetProxy: use the named proxy
inline constexpr int OptionEnableRedirects = 6;     // Option index: follow redirects

class HttpRequestObject {
public:
    ~HttpRequestObject();
    HttpRequestObject(const HttpRequestObject&) = delete;
    HttpRequestObject& operator=(const HttpRequestObject&) = delete;

    // Per-operation limits in milliseconds (not a cap on the whole transfer).
    void SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs);
    // `setting` ProxySettingNamed with "host:port" (all requests) or
    // "http=host:port" (plain-HTTP requests only). Returns false when refused.
    bool SetProxy(int setting, std::string_view proxy);
    // Prepares a request; only synchronous requests are supported.
    bool Open(std::string_view verb, std::string_view url, bool asynchronous);
    // OptionEnableRedirects false: the first 3xx is the response.
    bool SetOption(int index, bool value);
    // Adds a header, replacing an earlier one of the same name. Refused (false)
    // for an empty name, a name holding ":", CR or LF, or a value holding CR or LF.
    bool SetRequestHeader(std::string_view name, std::string_view value);
    // Sends the request (the body is not sent with GET) and receives the whole
    // response. False on failure; the response is then empty with status 0.
    bool Send(std::string_view body = {});

    const std::string& ResponseBody() const;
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
// initialised, or creation was made to fail by ScopedRequestObjectCreationFailure).
std::unique_ptr<HttpRequestObject> CreateHttpRequestObject();

// While it lives, CreateHttpRequestObject fails on the constructing thread (for tests).
class ScopedRequestObjectCreationFailure {
public:
    ScopedRequestObjectCreationFailure();
    ~ScopedRequestObjectCreationFailure();
    ScopedRequestObjectCreationFailure(const ScopedRequestObjectCreationFailure&) = delete;
    ScopedRequestObjectCreationFailure& operator=(const ScopedRequestObjectCreationFailure&) = delete;
};

}  // namespace tavelloq::platform

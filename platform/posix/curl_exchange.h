#pragma once
// The transfer core under both HTTP facilities of the platform layer: one
// request, made synchronously over libcurl's multi interface with one easy
// handle per hop, redirects followed here (not by curl) so that the rules about
// hops and schemes are exact, and the body handed out in pieces as the caller
// asks for it (only a small buffer is held) or collected whole. While it waits
// it watches the request's deadline and calls the thread's wait hook.
// Internal to the platform layer.

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_text.h"
#include "platform/http_transfer.h"
#include "platform/posix/curl_handles.h"

namespace tavelloq::platform::curl {

struct RequestPlan {
    std::string method = "GET";  // an HTTP method token
    std::string url;             // absolute http or https address
    // The body; it must outlive the exchange. Never sent with GET; sent with
    // HEAD only when not empty; sent with every other method (an empty one as
    // "Content-Length: 0").
    std::string_view body;
    http::HeaderFields headers;     // the caller's fields, sent in this order
    std::string userAgent;          // sent when `headers` names none; empty: none
    bool defaultAccept = false;     // send "Accept: */*" when `headers` names none
    std::string referer;            // sent when not empty and `headers` names none
    http::ProxyChoice proxy;        // which proxy serves which scheme
    std::string noProxy;            // curl's no-proxy list; empty: no host is exempt
    long connectTimeoutMs = 0;      // resolving and connecting; 0: curl's own limit
    long sendIdleMs = 0;            // longest pause while sending the body; 0: none
    long receiveIdleMs = 0;         // longest pause while waiting or receiving; 0: none
    RequestLimits limits;           // deadline of the whole exchange, body ceiling
    CURLSH* cookieShare = nullptr;  // cookie store to use; nullptr: none stored or sent
    bool followRedirects = true;
    bool followHttpToHttps = true;  // https to http is never followed
    int maxRedirects = 10;          // one more is a failure
    bool http10 = false;            // HTTP/1.0 instead of HTTP/1.1
    // The caller takes the body whole (ReadAll): it goes into its buffer from the
    // first byte on, and that buffer, sized by the announced length, is made as
    // soon as the final response's headers are in.
    bool bodyWhole = false;
};

class Exchange {
  public:
    explicit Exchange(RequestPlan plan);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // Sends the request and follows redirects until the final response's
    // status line and headers are in. False when that fails: no usable
    // response arrived (the exchange then holds none).
    bool AwaitResponse();

    // The final response (empty before AwaitResponse succeeded).
    int Status() const;
    const std::string& StatusLine() const;
    const std::vector<std::string>& HeaderLines() const;  // without line ends
    curl_off_t ContentLength() const;                     // -1 when not known

    // Copies up to `size` further body bytes into `out`, waiting until there
    // are `size` of them or the body has ended; 0 at the end.
    std::size_t Read(char* out, std::size_t size);
    // The rest of the body, collected without copies while it grows.
    std::string ReadAll();
    // Whether the transfer ended in an error (time-out, connection lost, a
    // body shorter than announced or past the ceiling): what arrived is all
    // there is, and Failure() says why.
    bool Failed() const;
    TransferFailure Failure() const;

  private:
    class Hop;
    using Clock = std::chrono::steady_clock;

    RequestPlan plan_;
    Clock::time_point deadline_ = Clock::time_point::max();
    TransferFailure failure_;  // of a request that got no response
    Multi multi_;
    std::unique_ptr<Hop> hop_;  // destroyed before multi_
};

// The process-wide cookie store of the handle-based API, made once and never
// freed (transfers on detached threads may outlive static destruction).
CURLSH* SharedCookieStore();

}  // namespace tavelloq::platform::curl

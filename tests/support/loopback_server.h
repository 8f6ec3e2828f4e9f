#pragma once
// A small HTTP/1.1 server for tests, started in-process on 127.0.0.1 with a
// port of its own choosing. It records every request exactly as it arrived
// (request line, header lines in order, body), so a test can assert the bytes
// on the wire, and answers from a table of routes whose handlers may also write
// raw bytes, stall or cut the connection. With `Options::tls` it speaks TLS with
// a self-signed certificate (which a verifying client refuses); on Windows a TLS
// front running natively beside Wine does the TLS (tests/support/tls_front/).
//
// Usage:
//   LoopbackServer server;
//   server.Route("/hello", Reply(200, "hi", {"Set-Cookie: a=1"}));
//   ... request server.Url("/hello") ...
//   EXPECT_EQ(server.LastRequest().RequestLine(), "GET /hello HTTP/1.1");
//
// Requests are recorded before their handler runs, so once a client has its
// response the record is there. Unknown paths get 404; CONNECT requests go to
// the fallback handler, which by default answers 403 and closes (enough for a
// test that only checks what a client sent to its proxy). A plain-HTTP proxy is
// a server whose routes answer absolute-form targets: routes match the path of
// origin-form ("/p?q") and absolute-form ("http://h:p/p?q") targets alike.
//
// Every connection has a thread of its own; keep-alive is supported. The
// destructor wakes stalled handlers, cuts open connections and joins every
// thread before it returns. Handlers must not block other than through
// `Exchange::Sleep`.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelloq::test_support {

class ConnectionIo;
class ServerState;

struct RecordedRequest {
    std::string method;
    std::string target;                    // as on the request line
    std::string version;                   // "HTTP/1.1"
    std::vector<std::string> headerLines;  // each as received, without its CR LF
    std::string body;
    std::string head;    // the exact bytes of request line and header lines, blank line included
    int connection = 0;  // which accepted connection carried it, counted from 1

    std::string RequestLine() const;  // method, target and version joined by single spaces
    std::string Path() const;         // the target's path, without query; "" for CONNECT
    // The trimmed values of every header line named `name` (ASCII case ignored), in order.
    std::vector<std::string> HeaderValues(std::string_view name) const;
    std::optional<std::string> Header(std::string_view name) const;  // the first of them
    bool HasHeader(std::string_view name) const { return Header(name).has_value(); }
};

struct Response {
    Response() = default;
    Response(int s, std::string b = {}, std::vector<std::string> lines = {})
        : status(s), headerLines(std::move(lines)), body(std::move(b)) {}

    int status = 200;
    std::string reason;                    // empty: the standard phrase for `status`
    std::vector<std::string> headerLines;  // "Name: value", sent in this order
    std::string body;
    bool addContentLength = true;  // unless a header line already gives one
};

// What a handler sees: the request, and the connection to answer on.
class Exchange {
  public:
    const RecordedRequest& request;

    // Sends status line, header lines and body (only the head for a HEAD request).
    void Send(const Response& response);
    // Writes bytes as they are; false when the connection is gone.
    bool WriteRaw(std::string_view bytes);
    // Closes the connection once the handler returns.
    void CloseAfter() { close_ = true; }
    // Resets the connection (SO_LINGER 0: an RST, no orderly end) once the handler returns.
    void ResetAfter() { close_ = reset_ = true; }
    // Waits, or less when the server stops; false when it is stopping.
    bool Sleep(std::chrono::milliseconds duration);
    int ServerPort() const { return port_; }

    // Made by the server for each request.
    Exchange(const RecordedRequest& r, ConnectionIo& io, ServerState& state, int port)
        : request(r), io_(io), state_(state), port_(port) {}
    bool Answered() const { return answered_; }
    bool CloseRequested() const { return close_; }
    bool ResetRequested() const { return reset_; }

  private:
    ConnectionIo& io_;
    ServerState& state_;
    int port_;
    bool answered_ = false;
    bool close_ = false;
    bool reset_ = false;
};

using Handler = std::function<void(Exchange&)>;

// Ready-made handlers.
Handler Reply(Response response);
Handler Reply(int status, std::string body = {}, std::vector<std::string> headerLines = {});
// A redirect with an empty body and a Location line.
Handler RedirectTo(int status, std::string location);
// Waits `duration` (a stall longer than a client's time-out), then answers 200 "late".
Handler StallFor(std::chrono::milliseconds duration);
// Announces `declaredLength` bytes, sends `bodyStart` and closes the connection.
Handler CloseMidBody(std::string bodyStart, std::size_t declaredLength);
// A body of `length` bytes of PatternByte, generated while it is sent (never held whole).
Handler PatternBody(std::size_t length);
// The same bytes as PatternBody, chunked: the length is not announced.
Handler ChunkedPatternBody(std::size_t length);
// Announces `length` bytes and sends them one at a time, `interval` apart: a
// body that trickles, so that no pause is long but the whole is slow.
Handler TrickleBody(std::size_t length, std::chrono::milliseconds interval);
// A chunked body of PatternByte that never ends: chunks go out until the client
// goes away or the server stops.
Handler EndlessChunkedBody();
// A chunked body: `bodyStart` as one chunk, then the connection is closed
// without the last (empty) chunk.
Handler CloseMidChunkedBody(std::string bodyStart);

// Announces `declaredLength` bytes, sends the first half of them, waits `pause`
// and resets the connection.
Handler ResetMidBody(std::size_t declaredLength, std::chrono::milliseconds pause);
// Sends part of a response's header block, waits `pause` and resets the connection.
Handler ResetInHeaderBlock(std::chrono::milliseconds pause);
// Interim responses of `status` ("100 Continue", "102 Processing") without
// end: the final response never comes.
Handler EndlessInterimResponses(int status = 100);
// A status line and then header lines without end: the header block never ends.
Handler EndlessHeaderLines();

// Byte `index` of a PatternBody: a sequence that detects lost, doubled or shifted bytes.
char PatternByte(std::size_t index);
// Whether `bytes` equal the pattern bytes from `offset` on.
bool MatchesPattern(std::string_view bytes, std::size_t offset = 0);

// A port on 127.0.0.1 where nothing listens (a connection there is refused).
int RefusedPort();

class LoopbackServer {
  public:
    struct Options {
        bool tls = false;                       // speak TLS with a self-signed certificate
        std::size_t maxHeadBytes = 64 * 1024;   // larger request heads get 431
        std::size_t maxBodyBytes = 128u << 20;  // larger request bodies get 413
    };

    LoopbackServer();
    explicit LoopbackServer(Options options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Whether a client can be made to trust a TLS server here, and so complete
    // handshakes with it (not on Windows outside Wine). See SKIP_WITHOUT_LOOPBACK_TLS.
    static bool TlsHandshakesWork();

    int Port() const;
    std::string HostPort() const;                  // "127.0.0.1:PORT"
    std::string Origin() const;                    // "http://127.0.0.1:PORT" (https with tls)
    std::string Url(std::string_view path) const;  // Origin() + path
    // With tls: the server's certificate in PEM form (see tests/support/http_settings_scope.h).
    const std::string& CertificatePem() const;

    // Answers requests whose path is exactly `path`; replaces an earlier route.
    void Route(std::string path, Handler handler);
    // Answers what no route takes, CONNECT included.
    void Fallback(Handler handler);

    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;
    RecordedRequest LastRequest() const;  // an empty record when there is none
    void ClearRequests();
    int ConnectionCount() const;  // connections accepted (TLS: handshakes begun)
    // TLS handshakes that did not complete (on Windows also those after which
    // the client closed without a request: WinHTTP and WinINet verify the
    // certificate once the handshake is done). The server may learn of a failure
    // just after the client has given up, so this waits up to `patience` for
    // the count to reach `atLeast`.
    int HandshakeFailures(int atLeast = 0,
                          std::chrono::milliseconds patience = std::chrono::seconds(2)) const;

  private:
    std::unique_ptr<ServerState> state_;
};

}  // namespace tavelloq::test_support

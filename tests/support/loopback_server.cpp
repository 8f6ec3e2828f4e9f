/*
 * Runs a small HTTP/1.1 server on the loopback interface, so that tests can script answers, faults
 * and delays and then look at what the client sent. An acceptor thread starts one thread per
 * connection. That thread reads requests one after another, records each, picks its handler by
 * path and lets the handler write through an Exchange. ServerState holds what the threads and the
 * test share, under one mutex. Stopping sets a flag, shuts the sockets down and wakes the
 * sleepers, then joins the threads, so handlers have to wait through Exchange::Sleep to end early.
 */
#include "tests/support/loopback_server.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "tests/support/socket_shim.h"

namespace tavelloq::test_support {
namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes are compared first because std::equal reads as many characters of `b` as `a` has. Only
// ASCII letters are folded, whatever the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Splits "Name: value" into its trimmed name and value; false without a colon.
bool SplitHeaderLine(std::string_view line, std::string_view* name, std::string_view* value) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    *name = TrimSpaces(line.substr(0, colon));
    *value = TrimSpaces(line.substr(colon + 1));
    return true;
}

// A status missing from the table gets the phrase "Status", so a test can send any number.
// Connection threads share the table, which is built once and then only read.
std::string ReasonPhrase(int status) {
    static const std::map<int, std::string> phrases = {
        {100, "Continue"},
        {102, "Processing"},
        {200, "OK"},
        {201, "Created"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {407, "Proxy Authentication Required"},
        {413, "Content Too Large"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
    };
    const auto found = phrases.find(status);
    return found != phrases.end() ? found->second : "Status";
}

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::abort();
}

// Serve ends the connection silently on Closed and answers the other failures with an error status
// before it closes.
enum class ReadOutcome { Request, Closed, HeadTooLarge, BodyTooLarge, Malformed, Unsupported };

}  // namespace

// Reads from and writes to one accepted connection, plain or TLS.
class ConnectionIo {
  public:
    // Owns neither the socket nor the session: Serve frees the session and closes the socket after
    // its last use of this object.
    ConnectionIo(net::Socket socket, net::TlsSession* tls) : socket_(socket), tls_(tls) {}

    // Appends what arrives to `out`; false at the end of the stream or on an error.
    bool ReadSome(std::string& out) {
        char buffer[64 * 1024];
        while (true) {
            // One successful read is enough to return, however few bytes it brought, so callers
            // loop until they have what they need.
            const long n = tls_ ? net::TlsRead(tls_, buffer, sizeof buffer)
                                : net::Receive(socket_, buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, static_cast<std::size_t>(n));
                return true;
            }
            return false;
        }
    }

    bool Write(std::string_view data) {
        while (!data.empty()) {
            // At most 1 MiB is offered per call, and the call may take less; the view moves on by
            // what was really taken. Empty data succeeds without touching the socket.
            const std::size_t piece = std::min<std::size_t>(data.size(), 1u << 20);
            const long n = tls_ ? net::TlsWrite(tls_, data.data(), piece)
                                : net::SendSome(socket_, data.data(), piece);
            if (n <= 0) {
                return false;
            }
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

  private:
    net::Socket socket_;
    net::TlsSession* tls_;
};

// `options`, `tls`, `certificatePem` and `port` are settled before the acceptor thread starts and
// are read without the mutex afterwards. The routes, the fallback, the records, the counters,
// `stopping` and `open` change while threads run and need it.
class ServerState {
  public:
    struct Connection {
        net::Socket socket = net::NoSocket;  // NoSocket once its thread has closed it
        bool finished = false;
        std::thread thread;
    };

    explicit ServerState(LoopbackServer::Options o) : options(o) {}

    // True when the whole duration passed, false as soon as the server is stopping. A zero
    // duration does not wait and just asks whether to go on, which the endless handlers use
    // between writes.
    bool Sleep(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex);
        return !stopped.wait_for(lock, duration, [this] { return stopping; });
    }

    void Start();
    void Stop();

    LoopbackServer::Options options;
    std::unique_ptr<net::TlsServer> tls;
    std::string certificatePem;
    net::Socket listener = net::NoSocket;
    net::AcceptWaiter acceptWaiter;
    int port = 0;  // where clients connect: the listener's, or its TLS front's
    std::thread acceptor;

    mutable std::mutex mutex;
    std::condition_variable stopped;
    mutable std::condition_variable counted;  // a handshake failure was counted
    bool stopping = false;
    std::map<std::string, Handler> routes;
    Handler fallback;
    std::vector<RecordedRequest> requests;
    int connections = 0;
    int handshakeFailures = 0;
    // A list, because each connection thread keeps a reference to its own entry: adding, splicing
    // and swapping leave the nodes where they are.
    std::list<Connection> open;

  private:
    void AcceptLoop();
    void JoinFinished();
    void Serve(Connection& connection, int id);
    ReadOutcome ReadRequest(ConnectionIo& io, std::string& pending, RecordedRequest& request);
    Handler HandlerFor(const RecordedRequest& request);
};

// ---- RecordedRequest ----------------------------------------------------------------------

std::string RecordedRequest::RequestLine() const {
    return method + " " + target + " " + version;
}

std::string RecordedRequest::Path() const {
    if (method == "CONNECT") {
        return {};
    }
    std::string_view rest = target;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos && rest[0] != '/') {
        rest.remove_prefix(scheme + 3);
        const auto slash = rest.find('/');
        rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    }
    return std::string(rest.substr(0, rest.find_first_of("?#")));
}

// Repeated headers give one value per line, in the order received; a value with commas is not
// split. Lines without a colon are passed over.
std::vector<std::string> RecordedRequest::HeaderValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& line : headerLines) {
        std::string_view lineName;
        std::string_view value;
        if (SplitHeaderLine(line, &lineName, &value) && EqualsIgnoringCase(lineName, name)) {
            values.emplace_back(value);
        }
    }
    return values;
}

// With repeated headers the first one counts. A header with an empty value gives an empty string,
// not nullopt.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    auto values = HeaderValues(name);
    if (values.empty()) {
        return std::nullopt;
    }
    return values.front();
}

// ---- Exchange -----------------------------------------------------------------------------

void Exchange::Send(const Response& response) {
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      (response.reason.empty() ? ReasonPhrase(response.status) : response.reason) +
                      "\r\n";
    // A Content-Length among the caller's own lines wins over the computed one, so a test can
    // declare a length that differs from the body.
    bool hasLength = false;
    for (const auto& line : response.headerLines) {
        out += line;
        out += "\r\n";
        std::string_view name;
        std::string_view value;
        if (SplitHeaderLine(line, &name, &value)) {
            hasLength = hasLength || EqualsIgnoringCase(name, "Content-Length");
            // The header is also acted upon: Serve closes the connection after the handler, as the
            // client has been told.
            if (EqualsIgnoringCase(name, "Connection") && EqualsIgnoringCase(value, "close")) {
                close_ = true;
            }
        }
    }
    if (response.addContentLength && !hasLength) {
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    out += "\r\n";
    // An answer to HEAD carries the length the body would have, but no body; a client would read
    // those bytes as the start of the next response.
    if (request.method != "HEAD") {
        out += response.body;
    }
    WriteRaw(out);
}

bool Exchange::WriteRaw(std::string_view bytes) {
    // Set even when the write fails or the bytes are only part of a response, so that Serve does
    // not append its own 500 to them.
    answered_ = true;
    return io_.Write(bytes);
}

bool Exchange::Sleep(std::chrono::milliseconds duration) {
    return state_.Sleep(duration);
}

// ---- ready-made handlers ------------------------------------------------------------------

Handler Reply(Response response) {
    return [response = std::move(response)](Exchange& exchange) { exchange.Send(response); };
}

Handler Reply(int status, std::string body, std::vector<std::string> headerLines) {
    return Reply(Response(status, std::move(body), std::move(headerLines)));
}

Handler RedirectTo(int status, std::string location) {
    return Reply(status, {}, {"Location: " + location});
}

Handler StallFor(std::chrono::milliseconds duration) {
    return [duration](Exchange& exchange) {
        // When the server stops during the wait nothing is sent here. Serve then tries its 500,
        // but Stop has already shut the socket down.
        if (exchange.Sleep(duration)) {
            exchange.Send(Response(200, "late"));
        }
    };
}

Handler CloseMidBody(std::string bodyStart, std::size_t declaredLength) {
    // With "abc" and a declared length of 10 the client waits for seven more bytes and meets the
    // end of the stream. Without CloseAfter the connection would stay open for another request and
    // the client would go on waiting.
    return [bodyStart = std::move(bodyStart), declaredLength](Exchange& exchange) {
        exchange.WriteRaw("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(declaredLength) +
                          "\r\n\r\n" + bodyStart);
        exchange.CloseAfter();
    };
}

namespace {

// PatternByte(i) is PatternBlock()[i % 64 KiB] XOR the number of the 64 KiB block:
// a hash within a block catches shifted bytes, the block number catches lost or
// doubled blocks, and a block is made eight bytes at a time.
constexpr std::size_t PatternBlockBytes = 64 * 1024;

const std::array<unsigned char, PatternBlockBytes>& PatternBlock() {
    static const auto block = [] {
        std::array<unsigned char, PatternBlockBytes> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The product wraps at 32 bits and its top byte is kept: index 1 gives 0x9E, index 2
            // gives 0x3C. Neighbouring bytes thus differ in no simple sequence.
            bytes[i] =
                static_cast<unsigned char>((static_cast<std::uint32_t>(i) * 2654435761u) >> 24);
        }
        return bytes;
    }();
    return block;
}

// Sets `out` to the `count` pattern bytes from `offset` on, which lie in one block.
void FillPattern(std::size_t offset, std::size_t count, std::string& out) {
    const auto& block = PatternBlock();
    // `start + count` must not pass the end of the block, or the loops below read beyond the
    // array. Callers cut their pieces at block boundaries.
    const std::size_t start = offset % PatternBlockBytes;
    // The block number is kept modulo 256, so the whole pattern repeats after 16 MiB.
    const auto blockNumber = static_cast<unsigned char>(offset / PatternBlockBytes);
    // Copies the block number into all eight bytes: block 3 gives 0x0303030303030303. As the bytes
    // are equal, the result does not depend on the machine's byte order.
    const std::uint64_t mask = blockNumber * 0x0101010101010101ull;
    out.resize(count);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {  // eight bytes at a time
        std::uint64_t word;
        std::memcpy(&word, block.data() + start + i, 8);
        word ^= mask;
        std::memcpy(out.data() + i, &word, 8);
    }
    for (; i < count; ++i) {
        out[i] = static_cast<char>(block[start + i] ^ blockNumber);
    }
}

}  // namespace

Handler PatternBody(std::size_t length) {
    return [length](Exchange& exchange) {
        if (!exchange.WriteRaw("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                               "Content-Length: " +
                               std::to_string(length) + "\r\n\r\n") ||
            exchange.request.method == "HEAD") {
            return;
        }
        std::string piece;
        for (std::size_t offset = 0; offset < length;) {  // whole blocks, the last one cut short
            // Offsets start at 0 and grow by whole blocks, so no piece crosses a boundary. A
            // length of 150000 goes out as 65536, 65536 and 18928 bytes, and no more than one
            // block is held in memory.
            const std::size_t count = std::min(length - offset, PatternBlockBytes);
            FillPattern(offset, count, piece);
            if (!exchange.WriteRaw(piece)) {
                return;
            }
            offset += count;
        }
    };
}

Handler TrickleBody(std::size_t length, std::chrono::milliseconds interval) {
    return [length, interval](Exchange& exchange) {
        if (!exchange.WriteRaw("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) +
                               "\r\n\r\n")) {
            return;
        }
        for (std::size_t i = 0; i < length; ++i) {
            // The wait comes before each byte, the first included: 5 bytes at 100 ms take at least
            // half a second after the header block.
            if (!exchange.Sleep(interval) || !exchange.WriteRaw(std::string(1, PatternByte(i)))) {
                return;
            }
        }
    };
}

Handler ChunkedPatternBody(std::size_t length) {
    return [length](Exchange& exchange) {
        if (!exchange.WriteRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) {
            return;
        }
        std::string piece;
        char size[32];
        for (std::size_t offset = 0; offset < length;) {
            const std::size_t count = std::min(length - offset, PatternBlockBytes);
            FillPattern(offset, count, piece);
            // Chunk sizes are hexadecimal, so a full block is announced as "10000". `count` is at
            // least 1 inside the loop; a chunk of size 0 would end the body early.
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            if (!exchange.WriteRaw(size + piece + "\r\n")) {
                return;
            }
            offset += count;
        }
        exchange.WriteRaw("0\r\n\r\n");
    };
}

Handler EndlessChunkedBody() {
    return [](Exchange& exchange) {
        if (!exchange.WriteRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) {
            return;
        }
        std::string piece;
        char size[32];
        for (std::size_t offset = 0;; offset += PatternBlockBytes) {
            FillPattern(offset, PatternBlockBytes, piece);
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            // No last chunk is ever sent. The loop ends when the client goes away or the server
            // stops, and the connection cannot be used again after the unfinished body.
            if (!exchange.WriteRaw(size + piece + "\r\n") || !exchange.Sleep({})) {
                exchange.CloseAfter();
                return;
            }
        }
    };
}

Handler CloseMidChunkedBody(std::string bodyStart) {
    // The one chunk is complete, "3\r\nabc\r\n" for "abc", and what is missing is the closing
    // chunk of size 0. `bodyStart` must not be empty: its size line would then be that closing
    // chunk and the body would count as complete.
    return [bodyStart = std::move(bodyStart)](Exchange& exchange) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", bodyStart.size());
        exchange.WriteRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                          std::string(size) + bodyStart + "\r\n");
        exchange.CloseAfter();
    };
}

Handler ResetMidBody(std::size_t declaredLength, std::chrono::milliseconds pause) {
    return [declaredLength, pause](Exchange& exchange) {
        // Asked for first, so that the early returns below end in a reset too.
        exchange.ResetAfter();
        if (!exchange.WriteRaw("HTTP/1.1 200 OK\r\nContent-Length: " +
                               std::to_string(declaredLength) + "\r\n\r\n")) {
            return;
        }
        std::string piece;
        const std::size_t half = declaredLength / 2;
        for (std::size_t offset = 0; offset < half;) {
            const std::size_t count = std::min(half - offset, PatternBlockBytes);
            FillPattern(offset, count, piece);
            if (!exchange.WriteRaw(piece)) {
                return;
            }
            offset += count;
        }
        // Gives the client time to read the first half, since a reset can discard data that has
        // arrived but has not been read.
        exchange.Sleep(pause);
    };
}

Handler ResetInHeaderBlock(std::chrono::milliseconds pause) {
    return [pause](Exchange& exchange) {
        exchange.ResetAfter();
        // The last line has no line end and no blank line follows, so the client is still inside
        // the header block when the reset comes.
        if (exchange.WriteRaw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Cut: ")) {
            exchange.Sleep(pause);
        }
    };
}

Handler EndlessInterimResponses(int status) {
    return [status](Exchange& exchange) {
        exchange.CloseAfter();
        // Each one is a whole header block without a body. With a 1xx status such as 102 the
        // client keeps waiting for a final response that never comes.
        const std::string interim =
            "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n\r\n";
        while (exchange.WriteRaw(interim) && exchange.Sleep({})) {
        }
    };
}

Handler EndlessHeaderLines() {
    return [](Exchange& exchange) {
        exchange.CloseAfter();
        if (!exchange.WriteRaw("HTTP/1.1 200 OK\r\n")) {
            return;
        }
        // Each line is 1012 bytes with its line end. The blank line that would end the header
        // block is never written, so only a limit or timeout of the client's own ends its reading.
        const std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
        while (exchange.WriteRaw(line) && exchange.Sleep({})) {
        }
    };
}

// Gives the same byte as FillPattern at that position: index 65537 is byte 1 of block 1, 0x9E XOR
// 1, which is 0x9F.
char PatternByte(std::size_t index) {
    return static_cast<char>(
        static_cast<unsigned char>(PatternBlock()[index % PatternBlockBytes] ^
                                   static_cast<unsigned char>(index / PatternBlockBytes)));
}

bool MatchesPattern(std::string_view bytes, std::size_t offset) {
    std::string expected;
    while (!bytes.empty()) {
        // `offset` may lie anywhere, so the first piece runs only to the next block boundary: 100
        // bytes from offset 65530 are compared as 6 and then 94.
        const std::size_t count =
            std::min(bytes.size(), PatternBlockBytes - offset % PatternBlockBytes);
        FillPattern(offset, count, expected);
        if (bytes.substr(0, count) != expected) {
            return false;
        }
        bytes.remove_prefix(count);
        offset += count;
    }
    return true;
}

// ---- ServerState --------------------------------------------------------------------------

void ServerState::Start() {
    listener = net::ListenOnLoopback(&port);
    if (listener == net::NoSocket) {
        Fail("loopback server: socket/bind/listen");
    }
    if (options.tls) {
        tls = net::TlsServer::Make(port, &certificatePem);
        if (!tls) {
            Fail("loopback server: TLS context");
        }
        // From here on `port` is the one clients must use, while `listener` keeps its own. The
        // acceptor starts last because its threads read `tls` and `port` without the mutex.
        port = tls->ClientPort();
    }
    acceptor = std::thread([this] { AcceptLoop(); });
}

void ServerState::Stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        for (auto& connection : open) {
            // An entry without a socket was closed by its own thread; the system may have given
            // that number to another socket since.
            if (connection.socket != net::NoSocket) {
                net::ShutdownBoth(connection.socket);  // wakes a thread blocked in read or write
            }
        }
    }
    stopped.notify_all();
    acceptWaiter.Wake();
    // Once the acceptor has ended nothing adds to `open`, so the list taken below is complete.
    acceptor.join();
    std::list<Connection> all;
    {
        std::lock_guard lock(mutex);
        all.swap(open);  // list nodes stay where they are, so the threads' references hold
    }
    // Joined without the mutex, because each thread takes it once more at the end of Serve and
    // would otherwise never finish.
    for (auto& connection : all) {
        connection.thread.join();
    }
    net::Close(listener);
}

void ServerState::AcceptLoop() {
    while (true) {
        if (!acceptWaiter.WaitForConnection(listener)) {
            return;
        }
        const net::Socket accepted = net::Accept(listener);
        if (accepted == net::NoSocket) {
            continue;
        }
        // Has to come before the lock below, as it takes the same mutex itself. Ended threads are
        // collected only here, at the next connection, or in Stop.
        JoinFinished();
        std::lock_guard lock(mutex);
        // Tested under the same lock that adds the entry: either Stop finds the new connection in
        // `open` and shuts it down, or this loop sees the flag and closes it.
        if (stopping) {
            net::Close(accepted);
            return;
        }
        const int id = ++connections;
        Connection& connection = open.emplace_back();
        connection.socket = accepted;
        connection.thread = std::thread([this, &connection, id] { Serve(connection, id); });
    }
}

void ServerState::JoinFinished() {
    std::list<Connection> finished;
    {
        std::lock_guard lock(mutex);
        for (auto it = open.begin(); it != open.end();) {
            // Taken before the splice, which moves `it` into the other list; stepping on from
            // there would walk `finished` instead of `open`.
            auto next = std::next(it);
            if (it->finished) {
                finished.splice(finished.end(), open, it);
            }
            it = next;
        }
    }
    for (auto& connection : finished) {
        connection.thread.join();
    }
}

// The caller holds the mutex. A route needs the exact path and comes before the fallback; CONNECT
// skips the routes, and without a fallback it is refused with 403. The handler is returned by
// value, so Route may replace it while it runs.
Handler ServerState::HandlerFor(const RecordedRequest& request) {
    if (request.method != "CONNECT") {
        if (const auto route = routes.find(request.Path()); route != routes.end()) {
            return route->second;
        }
    }
    if (fallback) {
        return fallback;
    }
    if (request.method == "CONNECT") {
        return [](Exchange& exchange) { exchange.Send(Response(403, {}, {"Connection: close"})); };
    }
    return Reply(404, "not found");
}

// `pending` outlives the call: bytes read beyond this request stay in it and begin the next one,
// so a client may send several requests without waiting.
ReadOutcome ServerState::ReadRequest(ConnectionIo& io, std::string& pending,
                                     RecordedRequest& request) {
    std::size_t headEnd;
    while (true) {
        while (pending.starts_with("\r\n")) {  // empty lines before a request are allowed
            pending.erase(0, 2);
        }
        headEnd = pending.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            break;
        }
        if (pending.size() > options.maxHeadBytes) {
            return ReadOutcome::HeadTooLarge;
        }
        if (!io.ReadSome(pending)) {
            return ReadOutcome::Closed;
        }
    }
    // Checked again because one read can bring a complete but too long head, which the test inside
    // the loop never sees.
    if (headEnd + 4 > options.maxHeadBytes) {
        return ReadOutcome::HeadTooLarge;
    }
    request.head = pending.substr(0, headEnd + 4);

    std::string_view lines(request.head.data(), headEnd);
    const auto firstEnd = lines.find("\r\n");
    const std::string_view requestLine = lines.substr(0, firstEnd);
    // The first and the last space are the separators, so a target with a raw space is kept whole:
    // "GET /a b HTTP/1.1" has the target "/a b". Fewer than two spaces make the line malformed.
    const auto space1 = requestLine.find(' ');
    const auto space2 = requestLine.rfind(' ');
    if (space1 == std::string_view::npos || space2 == space1) {
        return ReadOutcome::Malformed;
    }
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    request.version = requestLine.substr(space2 + 1);
    if (firstEnd != std::string_view::npos) {
        std::string_view rest = lines.substr(firstEnd + 2);
        while (true) {
            const auto end = rest.find("\r\n");
            request.headerLines.emplace_back(rest.substr(0, end));
            if (end == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(end + 2);
        }
    }

    if (request.HasHeader("Transfer-Encoding")) {
        return ReadOutcome::Unsupported;
    }
    std::size_t length = 0;
    if (const auto declared = request.Header("Content-Length")) {
        // Digits only and at most 12 of them, so that std::stoull cannot throw; "-1", "+5" and an
        // empty value are answered with 400.
        if (declared->empty() || declared->find_first_not_of("0123456789") != std::string::npos ||
            declared->size() > 12) {
            return ReadOutcome::Malformed;
        }
        length = std::stoull(*declared);
    }
    // Comes before the 100 Continue below, so a client that asks first gets its 413 without
    // sending the body.
    if (length > options.maxBodyBytes) {
        return ReadOutcome::BodyTooLarge;
    }
    if (const auto expect = request.Header("Expect");
        expect && EqualsIgnoringCase(*expect, "100-continue")) {
        // A client that sent this header may hold its body back until the answer comes, and the
        // loop below would wait for it in vain.
        io.Write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    // With a 40-byte head and a 5-byte body the total is 45; if 60 bytes have arrived, the last 15
    // stay for the next call.
    const std::size_t total = headEnd + 4 + length;
    while (pending.size() < total) {
        if (!io.ReadSome(pending)) {
            return ReadOutcome::Closed;
        }
    }
    request.body = pending.substr(headEnd + 4, length);
    pending.erase(0, total);
    return ReadOutcome::Request;
}

void ServerState::Serve(Connection& connection, int id) {
    net::TlsSession* session = nullptr;
    bool ready = true;
    if (tls) {
        // The handshake runs on the connection's own thread, so a slow or silent client does not
        // keep others from being accepted.
        session = tls->Accept(connection.socket);
        if (session == nullptr) {
            std::lock_guard lock(mutex);
            ++handshakeFailures;
            counted.notify_all();
            ready = false;
        }
    }
    ConnectionIo io(connection.socket, session);
    std::string pending;
    while (ready) {
        RecordedRequest request;
        const ReadOutcome outcome = ReadRequest(io, pending, request);
        if (outcome == ReadOutcome::Closed) {
            break;
        }
        if (outcome != ReadOutcome::Request) {
            const int status = outcome == ReadOutcome::HeadTooLarge   ? 431
                               : outcome == ReadOutcome::BodyTooLarge ? 413
                               : outcome == ReadOutcome::Unsupported  ? 501
                                                                      : 400;
            // The connection ends after such an answer, because the unread rest of the request
            // would be taken for the start of the next one.
            io.Write("HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        }
        request.connection = id;
        Handler handler;
        {
            // The request is recorded before its handler runs, so a test sees it even while the
            // handler stalls. The lock ends before the handler is called, since Exchange::Sleep
            // takes the same mutex.
            std::lock_guard lock(mutex);
            requests.push_back(request);
            handler = HandlerFor(request);
        }
        Exchange exchange(request, io, *this, port);
        handler(exchange);
        if (!exchange.Answered()) {
            exchange.Send(Response(500, "the handler sent nothing"));
        }
        if (exchange.ResetRequested()) {
            net::ResetOnClose(connection.socket);
            break;
        }
        const auto connectionHeader = request.Header("Connection");
        // HTTP/1.0 requests end the connection whatever their Connection header says.
        if (exchange.CloseRequested() || request.version == "HTTP/1.0" ||
            (connectionHeader && EqualsIgnoringCase(*connectionHeader, "close"))) {
            break;
        }
    }
    if (session) {
        net::TlsFree(session);
    }
    // Closing and marking happen under the mutex, so Stop never shuts down a socket that is
    // already closed. `finished` is the thread's last change; after it JoinFinished may take the
    // entry away.
    std::lock_guard lock(mutex);
    net::Close(connection.socket);
    connection.socket = net::NoSocket;
    connection.finished = true;
}

int RefusedPort() {
    // A port the system just handed out and that is closed again stays unused for a while.
    int port = 0;
    const net::Socket listener = net::ListenOnLoopback(&port);
    if (listener == net::NoSocket) {
        Fail("RefusedPort");
    }
    net::Close(listener);
    return port;
}

// ---- LoopbackServer -----------------------------------------------------------------------

LoopbackServer::LoopbackServer() : LoopbackServer(Options{}) {}

LoopbackServer::LoopbackServer(Options options) : state_(std::make_unique<ServerState>(options)) {
    // The port is listening when this returns, so a client can connect at once.
    state_->Start();
}

LoopbackServer::~LoopbackServer() {
    // Blocks until every handler has returned. One that waits by other means than Exchange::Sleep
    // or the connection holds up the end of the test.
    state_->Stop();
}

bool LoopbackServer::TlsHandshakesWork() {
    return net::TlsServer::Available();
}

int LoopbackServer::Port() const {
    return state_->port;
}

const std::string& LoopbackServer::CertificatePem() const {
    // Empty without TLS. The reference is valid as long as the server lives.
    return state_->certificatePem;
}

std::string LoopbackServer::HostPort() const {
    return "127.0.0.1:" + std::to_string(Port());
}

std::string LoopbackServer::Origin() const {
    return (state_->options.tls ? "https://" : "http://") + HostPort();
}

std::string LoopbackServer::Url(std::string_view path) const {
    return Origin() + std::string(path);
}

void LoopbackServer::Route(std::string path, Handler handler) {
    std::lock_guard lock(state_->mutex);
    // Replaces a handler already set for the path. The path is compared with
    // RecordedRequest::Path(), so it must not include a query.
    state_->routes[std::move(path)] = std::move(handler);
}

void LoopbackServer::Fallback(Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->fallback = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::size_t LoopbackServer::RequestCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests.size();
}

RecordedRequest LoopbackServer::LastRequest() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests.empty() ? RecordedRequest{} : state_->requests.back();
}

void LoopbackServer::ClearRequests() {
    std::lock_guard lock(state_->mutex);
    // Clears only the records; the connection count and the connection numbers go on.
    state_->requests.clear();
}

int LoopbackServer::ConnectionCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->connections;
}

int LoopbackServer::HandshakeFailures(int atLeast, std::chrono::milliseconds patience) const {
    std::unique_lock lock(state_->mutex);
    // A failure is counted on the server's thread, perhaps after the client has seen its own
    // error, hence the wait. When the patience runs out the count so far is returned, which may be
    // below `atLeast`.
    state_->counted.wait_for(lock, patience,
                             [this, atLeast] { return state_->handshakeFailures >= atLeast; });
    return state_->handshakeFailures;
}

}  // namespace tavelloq::test_support

// The demo site's hosts on Windows: a small HTTP/1.1 server on Winsock. Each
// connection gets one answer and is closed ("Connection: close"), which every HTTP
// client takes; that keeps the server to a request line, header lines and a body.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <list>
#include <string>
#include <thread>
#include <utility>

#include "tools/demo-site/site_server.h"

namespace tavelloq::demo {
namespace {

// How long a connection may take to send its request before it is closed.
constexpr DWORD RequestTimeoutMs = 5000;
// A request head larger than this is refused.
constexpr std::size_t MaxHeadBytes = 64 * 1024;
// How often the accept loop looks whether it is to stop.
constexpr long StopCheckUs = 50 * 1000;

// Pairs WSAStartup with WSACleanup. Winsock counts these calls, so several servers in one process
// can each hold a scope.
class WinsockScope {
  public:
    WinsockScope() {
        WSADATA data{};
        // A failed start is only remembered, so that the destructor skips the cleanup that would
        // have no matching start.
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockScope() {
        if (started_) {
            WSACleanup();
        }
    }
    WinsockScope(const WinsockScope&) = delete;
    WinsockScope& operator=(const WinsockScope&) = delete;

  private:
    bool started_ = false;
};

// Sole owner of a socket handle, closed once by whichever object holds it last. INVALID_SOCKET
// means that nothing is owned.
class Socket {
  public:
    explicit Socket(SOCKET socket = INVALID_SOCKET) : socket_(socket) {}
    ~Socket() { Reset(); }
    Socket(Socket&& other) noexcept : socket_(std::exchange(other.socket_, INVALID_SOCKET)) {}
    Socket& operator=(Socket&&) = delete;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Closes the held handle before taking the new one, so passing the handle already held would
    // leave a closed one stored.
    void Reset(SOCKET socket = INVALID_SOCKET) {
        if (socket_ != INVALID_SOCKET) {
            closesocket(socket_);
        }
        socket_ = socket;
    }
    SOCKET get() const { return socket_; }
    // Hands the handle over without closing it; closing becomes the caller's duty.
    SOCKET Release() { return std::exchange(socket_, INVALID_SOCKET); }

  private:
    SOCKET socket_;
};

// An unlisted status still gets a phrase, so the status line keeps its three parts: 418 gives
// "HTTP/1.1 418 Status".
const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// The back goes first, so text of blanks alone is already empty when the front is scanned.
std::string Trimmed(std::string text) {
    const auto space = [](unsigned char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    std::size_t start = 0;
    while (start < text.size() && space(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    return text.substr(start);
}

// The casts matter: std::tolower is undefined for negative values, which a plain char can hold for
// bytes above 127.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The request line and header lines of `head` (without the blank line); false when
// it is no HTTP request.
bool ParseHead(const std::string& head, SiteRequest* request) {
    // With no CR LF the whole head is the request line, and the header loop below does not run.
    std::size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const std::size_t first = line.find(' ');
    // Searching from npos finds nothing, whereas npos + 1 would wrap round to 0. In "GET /a?x=1
    // HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from 4, "/a?x=1",
    // and the path is "/a".
    const std::size_t second = line.find(' ', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos ||
        line.compare(second + 1, 5, "HTTP/") != 0) {
        return false;
    }
    request->method = line.substr(0, first);
    request->target = line.substr(first + 1, second - first - 1);
    request->path = request->target.substr(0, request->target.find('?'));
    // Each round starts 2 past the previous CR LF. On the last line lineEnd becomes npos, the
    // oversized length is clamped by substr, and the loop ends.
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string header = head.substr(start, lineEnd - start);
        const std::size_t colon = header.find(':');
        if (colon != std::string::npos) {
            request->headers.emplace_back(header.substr(0, colon),
                                          Trimmed(header.substr(colon + 1)));
        }
    }
    // Stable, so that repeated headers of one name stay in the order they were sent.
    std::stable_sort(
        request->headers.begin(), request->headers.end(),
        [](const auto& a, const auto& b) { return LessIgnoringCase(a.first, b.first); });
    return true;
}

// send may take fewer bytes than offered, so the loop goes on from what was really sent. False on
// an error or a time-out.
bool SendAll(SOCKET socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Capping a chunk at 1 MiB keeps the size within the int that send takes.
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 1 << 20));
        const int result = send(socket, bytes.data() + sent, chunk, 0);
        if (result <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(result);
    }
    return true;
}

}  // namespace

// Shared by the accept loop, the connection threads and callers of Stop(). Connections are served
// in parallel, so the handler must bear concurrent calls.
struct SiteServer::Impl {
    // Declared first so that it is destroyed last: the listener must be closed before WSACleanup.
    WinsockScope winsock;
    Handler handler;
    std::string marker;
    Socket listener;
    std::atomic<bool> running{false};
    // Not reset once set, so a server serves once; a Run() that starts after Stop() returns
    // without accepting anything.
    std::atomic<bool> stopping{false};

    // Owns the connection, so every return closes it.
    void Serve(Socket connection) {
        // The limits, in milliseconds, hold for each recv or send call. They free the thread from
        // a silent client, which Run() needs for its joins to return.
        const DWORD timeout = RequestTimeoutMs;
        setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO,
                   reinterpret_cast<const char*>(&timeout), sizeof timeout);
        setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO,
                   reinterpret_cast<const char*>(&timeout), sizeof timeout);
        std::string head;
        char buffer[4096];
        // The whole head is searched each time, because the blank line may arrive split over two
        // reads.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const int received = recv(connection.get(), buffer, sizeof buffer, 0);
            // A closed connection, an error, a time-out or an oversized head ends here without an
            // answer.
            if (received <= 0 || head.size() > MaxHeadBytes) {
                return;
            }
            head.append(buffer, static_cast<std::size_t>(received));
        }
        // Drops the blank line and whatever followed it; a request body is not used.
        head.resize(head.find("\r\n\r\n"));
        SiteRequest request;
        DemoResponse answer;
        // On failure the method is still empty, so the 400 answer below goes out with its body.
        if (!ParseHead(head, &request)) {
            answer = {.status = 400, .contentType = "text/plain", .body = "bad request"};
        } else if (request.method != "GET" && request.method != "HEAD") {
            answer = {.status = 405, .contentType = "text/plain", .body = "GET only"};
        } else {
            answer = handler(request);
        }
        // Content-Length counts the bytes of the full body, for HEAD too, where the body itself is
        // held back.
        std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                            Reason(answer.status) + "\r\nContent-Type: " + answer.contentType +
                            "\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n" +
                            MarkerHeader + ": " + marker + "\r\nConnection: close\r\n\r\n";
        if (request.method != "HEAD") {
            reply += answer.body;
        }
        if (SendAll(connection.get(), reply)) {
            // Ends the sending side only. Closing at once with unread input could reset the
            // connection and lose the tail of the answer. The drain also ends when a recv times
            // out.
            shutdown(connection.get(), SD_SEND);
            // Until the client has closed its side, so that it gets the whole answer.
            while (recv(connection.get(), buffer, sizeof buffer, 0) > 0) {
            }
        }
    }
};

SiteServer::SiteServer(Handler handler, std::string marker) : impl_(std::make_unique<Impl>()) {
    impl_->handler = std::move(handler);
    impl_->marker = std::move(marker);
}

// Stop() only sets a flag, so Run() must have returned before the server is destroyed; its threads
// use impl_.
SiteServer::~SiteServer() {
    Stop();
}

// The listener stays local until everything has succeeded, so each failing return closes it and
// leaves impl_ untouched.
int SiteServer::Bind(const std::string& host, int port) {
    Socket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (listener.get() == INVALID_SOCKET) {
        return -1;
    }
    // One server per port: without it, Windows would let a second one listen beside it.
    const BOOL yes = TRUE;
    setsockopt(listener.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    // inet_pton takes only a dotted IPv4 address, so a name such as "localhost" gives -1.
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.get(), SOMAXCONN) != 0) {
        return -1;
    }
    int length = sizeof address;
    // Reads back the port really bound, which for port 0 is the one the system picked.
    if (getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    impl_->listener.Reset(listener.Release());
    return ntohs(address.sin_port);
}

void SiteServer::Run() {
    Impl& impl = *impl_;
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    // A list, because each thread keeps a reference to its element, which must not move when
    // others are added or removed.
    std::list<Connection> connections;
    impl.running = true;
    while (!impl.stopping) {
        // Joins finished threads on every round, so they do not pile up while the server runs.
        connections.remove_if([](Connection& c) {
            if (!c.done) {
                return false;
            }
            c.thread.join();
            return true;
        });
        // select overwrites the set, so it is rebuilt each time. A time-out (0) or an error
        // (negative) leads back to the stopping check.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(impl.listener.get(), &readable);
        timeval wait{0, StopCheckUs};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) {
            continue;
        }
        Socket accepted(accept(impl.listener.get(), nullptr, nullptr));
        if (accepted.get() == INVALID_SOCKET) {
            continue;
        }
        // The element exists before its thread starts, since the thread sets done in it as its
        // last act.
        Connection& connection = connections.emplace_back();
        connection.thread =
            std::thread([&impl, &connection, socket = std::move(accepted)]() mutable {
                impl.Serve(std::move(socket));
                connection.done = true;
            });
    }
    // The threads use impl and the list, so Run() must outlast them; running turns false only
    // after the last join.
    for (Connection& connection : connections) {
        connection.thread.join();
    }
    impl.running = false;
}

bool SiteServer::IsRunning() const {
    return impl_->running;
}

// Returns at once. An idle Run() notices within about 50 ms, then waits for open connections to
// finish.
void SiteServer::Stop() {
    impl_->stopping = true;
}

}  // namespace tavelloq::demo

/*
 * Binds a loopback port, forks a child to serve on it and learns the port back through a pipe. The
 * child builds one period of the pattern before it reports the port, then gives each accepted
 * connection a detached thread that parses the request path and sends slices of that period. The
 * threads only read the period, so they share it without a lock. The accept loop has no end of its
 * own: the child runs until Stop kills it, and BodyServer has no destructor that would do so.
 */
#include "bench/body_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/loopback_server.h"

namespace tavelloq::bench {
namespace {

// The pattern repeats every 16 MiB (256 blocks of 64 KiB), so one copy of a period,
// in a memory file, serves every size: from memory for write(2), as a file for
// sendfile(2) (the page cache, as a static-file server's hot files are).
constexpr std::size_t PeriodBytes = std::size_t{16} << 20;
constexpr std::size_t PieceBytes = std::size_t{1} << 20;
constexpr std::size_t TricklePieceBytes = 4096;
// A multiple of TricklePieceBytes, so that offsets land exactly on it: one pause per 16 pieces.
constexpr std::size_t TrickleBurstBytes = 64 * 1024;
constexpr useconds_t TricklePauseUs = 100;

// One set of pages reached two ways, by descriptor and by mapping. A null `bytes` marks a failed
// setup.
struct Period {
    int fd = -1;
    const char* bytes = nullptr;
};

Period MakePeriod() {
    Period period;
    period.fd = memfd_create("tavelloq-bench-pattern", 0);
    if (period.fd < 0 || ftruncate(period.fd, PeriodBytes) != 0) {
        return {};
    }
    // MAP_SHARED makes the bytes written through the mapping the file's own content; with a
    // private mapping sendfile would send zeros.
    void* map = mmap(nullptr, PeriodBytes, PROT_READ | PROT_WRITE, MAP_SHARED, period.fd, 0);
    if (map == MAP_FAILED) {
        return {};
    }
    char* bytes = static_cast<char*>(map);
    for (std::size_t i = 0; i < PeriodBytes; ++i) {
        bytes[i] = test_support::PatternByte(i);
    }
    period.bytes = bytes;
    return period;
}

bool WriteAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL a client that hangs up early would raise SIGPIPE and end the whole
        // process, other connections included.
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool SendFileAll(int socket, int fd, std::size_t offset, std::size_t count) {
    // sendfile advances this local offset and leaves the descriptor's own position alone, so
    // threads can share one descriptor.
    auto at = static_cast<off_t>(offset);
    while (count > 0) {
        const ssize_t sent = sendfile(socket, fd, &at, count);
        if (sent <= 0) {
            return false;
        }
        count -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Sends `length` pattern bytes in the way of `shape`, each piece a chunk when `chunked`.
void SendBody(int socket, const Period& period, std::string_view shape, bool chunked,
              std::size_t length) {
    const bool bySendfile = shape == "sendfile";
    const bool trickle = shape == "trickle";
    const std::size_t pieceBytes = trickle ? TricklePieceBytes : PieceBytes;
    for (std::size_t offset = 0; offset < length;) {
        const std::size_t start = offset % PeriodBytes;
        // A piece never runs past the end of the mapped period. With 2.5 MiB asked for, "pieces"
        // sends 1 MiB, 1 MiB and 0.5 MiB.
        const std::size_t count = std::min({length - offset, pieceBytes, PeriodBytes - start});
        char frame[32];
        // The chunk header is the size in hex: 1 MiB gives "100000". The count is at least 1 here,
        // which matters because a chunk of size 0 would end the body.
        std::snprintf(frame, sizeof frame, "%zx\r\n", count);
        const bool sent =
            (!chunked || WriteAll(socket, frame)) &&
            (bySendfile ? SendFileAll(socket, period.fd, start, count)
                        : WriteAll(socket, std::string_view(period.bytes + start, count))) &&
            (!chunked || WriteAll(socket, "\r\n"));
        if (!sent) {
            return;
        }
        offset += count;
        if (trickle && offset % TrickleBurstBytes == 0) {
            usleep(TricklePauseUs);
        }
    }
    if (chunked) {
        WriteAll(socket, "0\r\n\r\n");
    }
}

// One request, answered, then the connection is closed.
void Serve(int socket, const Period& period) {
    std::string request;
    char buffer[4096];
    // The blank line may arrive split over two reads, so the search covers all the text gathered
    // so far.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            close(socket);
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // "GET /SHAPE/FRAMING/N HTTP/1.1"
    const std::size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    // For "/pieces/length/10" framingStart is 8 and sizeStart 15, which cuts out "pieces",
    // "length" and 10. A missing slash makes find return npos, and npos + 1 wraps to 0.
    const std::size_t framingStart = path.find('/', 1) + 1;
    const std::size_t sizeStart = path.find('/', framingStart) + 1;
    const std::string shape = path.substr(1, framingStart - 2);
    const std::string framing = path.substr(framingStart, sizeStart - framingStart - 1);
    const std::size_t length = std::strtoull(path.c_str() + sizeStart, nullptr, 10);
    const bool known = std::find(std::begin(ServerShapes), std::end(ServerShapes), shape) !=
                           std::end(ServerShapes) &&
                       (framing == "length" || framing == "chunked");
    // "/pieces/length" has a known shape and framing but no size; only sizeStart == 0 turns it
    // away.
    if (!known || sizeStart == 0) {
        WriteAll(socket,
                 "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else {
        const bool chunked = framing == "chunked";
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        head += chunked ? "Transfer-Encoding: chunked\r\n"
                        : "Content-Length: " + std::to_string(length) + "\r\n";
        head += "Connection: close\r\n\r\n";
        if (WriteAll(socket, head)) {
            SendBody(socket, period, shape, chunked, length);
        }
    }
    // Ends the sending side first, then drains: closing with unread input can reset the connection
    // and lose bytes the client has not read yet.
    shutdown(socket, SHUT_WR);
    while (recv(socket, buffer, sizeof buffer, 0) > 0) {  // until the client closes
    }
    close(socket);
}

[[noreturn]] void RunServer(int listener, int portPipe) {
    const Period period = MakePeriod();
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Port 0 tells the parent that the pattern could not be made.
    const int port = period.bytes != nullptr ? ntohs(address.sin_port) : 0;
    (void)!write(portPipe, &port, sizeof port);
    close(portPipe);
    for (;;) {
        const int socket = accept(listener, nullptr, nullptr);
        if (socket >= 0) {
            const int on = 1;
            // Sends the small chunk headers and line ends at once instead of holding them back for
            // acknowledgements.
            setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            std::thread(Serve, socket, period).detach();
        }
    }
}

}  // namespace

// Checks neither word; an unknown shape or framing comes back as a 404 from Serve.
std::string BodyServer::Url(const std::string& shape, const std::string& framing,
                            std::size_t size) const {
    std::string url = "http://127.0.0.1:" + std::to_string(port);
    url += '/';  // piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "/" + string
    url += shape;
    url += '/';
    url += framing;
    url += '/';
    url += std::to_string(size);
    return url;
}

void BodyServer::Stop() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        // Reaps the child so that no zombie stays; the reset pid makes a second Stop do nothing.
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

BodyServer StartBodyServer() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so the kernel picks a free one, which RunServer reads back with
    // getsockname.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int portPipe[2];
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 128) != 0 || pipe(portPipe) != 0) {
        return {};
    }
    BodyServer server;
    // The socket already listens, so clients that connect before the child's first accept wait in
    // the backlog.
    server.pid = fork();
    if (server.pid == 0) {
        close(portPipe[0]);
        RunServer(listener, portPipe[1]);
    }
    close(listener);
    // With the parent's write end closed, a child that dies before reporting, or a failed fork,
    // gives end of file here rather than a read that blocks forever.
    close(portPipe[1]);
    if (read(portPipe[0], &server.port, sizeof server.port) !=
        static_cast<ssize_t>(sizeof server.port)) {
        server.port = 0;
    }
    close(portPipe[0]);
    return server;
}

}  // namespace tavelloq::bench

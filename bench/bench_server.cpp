/*
 * Serves generated bodies and local files over HTTP on the loopback address, as the source of the
 * measured transfers. StartBodyServer forks a child that hosts the server and hands its port back
 * through a pipe, while ServeInForeground hosts it in the calling process. Both install Serve,
 * which offers each request to ServeFile first and otherwise picks length and framing from the
 * path and lets SendPattern write the body. The pattern is built before the port is announced, so
 * no request waits for it.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench.h"
#include "tests/support/loopback_server.h"

namespace tavelloq::bench {
namespace {

namespace test_support = tavelloq::test_support;

// The pattern repeats every 256 blocks of 64 KiB (16 MiB), so the server sends from
// one precomputed copy and spends no time making bytes.
constexpr std::size_t PatternPeriodBytes = std::size_t{16} << 20;
// The most that goes into one write, and so the largest chunk in chunked framing.
constexpr std::size_t PieceBytes = std::size_t{1} << 20;

// Built on the first call and shared from then on; initialisation of a static local is
// thread-safe.
const std::string& PatternPeriod() {
    static const std::string bytes = [] {
        std::string period(PatternPeriodBytes, '\0');
        for (std::size_t i = 0; i < period.size(); ++i) {
            period[i] = test_support::PatternByte(i);
        }
        return period;
    }();
    return bytes;
}

// Sends `length` pattern bytes, each piece framed by `frame` (chunked) or not.
void SendPattern(test_support::Exchange& exchange, std::size_t length, bool chunked) {
    const std::string& period = PatternPeriod();
    for (std::size_t offset = 0; offset < length;) {
        // Wraps the position into the stored copy: at offset 16 MiB it is 0 again. A body of
        // 2500000 bytes goes out as 1048576, 1048576 and 402848.
        const std::size_t start = offset % PatternPeriodBytes;
        const std::size_t count =
            std::min({length - offset, PieceBytes, PatternPeriodBytes - start});
        if (chunked) {
            char size[32];
            // A chunk starts with its size in hexadecimal, so a full piece is announced as 100000.
            std::snprintf(size, sizeof size, "%zx\r\n", count);
            if (!exchange.WriteRaw(size)) {
                return;
            }
        }
        if (!exchange.WriteRaw(std::string_view(period).substr(start, count)) ||
            (chunked && !exchange.WriteRaw("\r\n"))) {
            return;
        }
        offset += count;
    }
    // The zero-size chunk ends the body. It is reached only when every piece was written, so a
    // broken transfer does not look complete.
    if (chunked) {
        exchange.WriteRaw("0\r\n\r\n");
    }
}

// /file/PATH (PATH absolute): that file, with a Content-Length; /file-chunked/PATH: chunked.
bool ServeFile(test_support::Exchange& exchange, const std::string& path) {
    const bool chunked = path.rfind("/file-chunked/", 0) == 0;
    if (!chunked && path.rfind("/file/", 0) != 0) {
        return false;
    }
    // Searching from index 1 finds the slash after the prefix and keeps it as the root:
    // "/file/tmp/a.html" gives "/tmp/a.html".
    const std::string name = path.substr(path.find('/', 1));
    const int fd = open(name.c_str(), O_RDONLY);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        exchange.Send(test_support::Response(404));
        return true;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty file is served from a null pointer with an empty
    // view.
    void* mapped = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    const std::string_view bytes(static_cast<const char*>(mapped), mapped ? size : 0);
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";
    head += chunked ? "Transfer-Encoding: chunked\r\n"
                    : "Content-Length: " + std::to_string(bytes.size()) + "\r\n";
    head += "\r\n";
    bool ok = exchange.WriteRaw(head);
    // substr shortens the last piece by itself, and the first failed write ends the loop through
    // ok.
    for (std::size_t offset = 0; ok && offset < bytes.size(); offset += PieceBytes) {
        const std::string_view piece = bytes.substr(offset, PieceBytes);
        char frame[32];
        std::snprintf(frame, sizeof frame, "%zx\r\n", piece.size());
        ok = (!chunked || exchange.WriteRaw(frame)) && exchange.WriteRaw(piece) &&
             (!chunked || exchange.WriteRaw("\r\n"));
    }
    if (ok && chunked) {
        exchange.WriteRaw("0\r\n\r\n");
    }
    if (mapped != nullptr) {
        munmap(mapped, size);
    }
    return true;
}

void Serve(test_support::Exchange& exchange) {
    const std::string path = exchange.request.Path();
    // ServeFile returns true whenever it has answered, even with a 404, so nothing more may be
    // sent then.
    if (ServeFile(exchange, path)) {
        return;
    }
    // Parses the digits after a prefix of the given length: 8 for "/length/", 9 for "/chunked/".
    // Text without digits gives 0, an empty body.
    const auto number = [&](std::size_t prefix) {
        return static_cast<std::size_t>(std::strtoull(path.c_str() + prefix, nullptr, 10));
    };
    std::size_t length = 0;
    bool chunked = false;
    if (path.rfind("/length/", 0) == 0) {
        length = number(8);
    } else if (path.rfind("/chunked/", 0) == 0) {
        length = number(9);
        chunked = true;
    } else if (path.rfind("/small/", 0) == 0) {
        length = SmallBodyBytes;
    } else {
        exchange.Send(test_support::Response(404));
        return;
    }
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
    head += chunked ? "Transfer-Encoding: chunked\r\n"
                    : "Content-Length: " + std::to_string(length) + "\r\n";
    head += "\r\n";
    // A HEAD request gets the same headers as a GET but must not be followed by a body.
    if (exchange.WriteRaw(head) && exchange.request.method != "HEAD") {
        SendPattern(exchange, length, chunked);
    }
}

}  // namespace

std::string BodyServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// Kills and reaps the child, so no zombie is left. Resetting pid makes a second call do nothing.
void BodyServer::Stop() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

int ServeInForeground() {
    PatternPeriod();
    test_support::LoopbackServer loopback;
    loopback.Fallback(Serve);
    std::printf("%d\n", loopback.Port());
    std::fflush(stdout);
    // Keeps loopback alive; the function never returns.
    for (;;) {
        pause();
    }
}

BodyServer StartBodyServer() {
    int portPipe[2];
    if (pipe(portPipe) != 0) {
        return {};
    }
    BodyServer server;
    server.pid = fork();
    if (server.pid == 0) {
        // The server child: the parent has no threads, so forking without exec is safe,
        // and the server is not one of the measured sides.
        close(portPipe[0]);
        PatternPeriod();
        test_support::LoopbackServer loopback;
        loopback.Fallback(Serve);
        const int port = loopback.Port();
        (void)!write(portPipe[1], &port, sizeof port);
        close(portPipe[1]);
        // The child must never return from here, or it would go on running the caller's code as a
        // second benchmark.
        for (;;) {
            pause();
        }
    }
    // Closed before reading, so that a child that dies early gives end of file instead of a read
    // that blocks forever.
    close(portPipe[1]);
    if (read(portPipe[0], &server.port, sizeof server.port) !=
        static_cast<ssize_t>(sizeof server.port)) {
        // Port 0 tells the caller that the server did not start; a failed fork ends here as well,
        // since nobody holds the write end then.
        server.port = 0;
    }
    close(portPipe[0]);
    return server;
}

}  // namespace tavelloq::bench

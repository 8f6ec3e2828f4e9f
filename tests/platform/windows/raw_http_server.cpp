#include "tests/platform/windows/raw_http_server.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <stdexcept>

namespace tavelloq::test_support {
namespace {

// The value of a Content-Length line in `head`, 0 when there is none.
std::size_t ContentLength(const std::string& head) {
    std::size_t position = 0;
    while ((position = head.find("\r\n", position)) != std::string::npos) {
        position += 2;
        const std::string_view line(head.data() + position, head.find("\r\n", position) - position);
        constexpr std::string_view name = "content-length:";
        if (line.size() > name.size() && _strnicmp(line.data(), name.data(), name.size()) == 0) {
            return std::strtoul(std::string(line.substr(name.size())).c_str(), nullptr, 10);
        }
    }
    return 0;
}

// Waits until `connection` has bytes (or its end) to read; false once the
// server stops. Polls, because a blocked recv is not woken by shutdown under
// Wine, and the clients' connection pools keep idle connections open.
bool AwaitInput(SOCKET connection, const bool& stopping, std::mutex& mutex) {
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return false;
            }
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(connection, &readable);
        timeval slice{0, 20000};
        const int ready = select(0, &readable, nullptr, nullptr, &slice);
        if (ready != 0) {
            return ready > 0;
        }
    }
}

struct WinsockUser {
    WinsockUser() {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            throw std::runtime_error("WSAStartup");
        }
    }
    ~WinsockUser() { WSACleanup(); }
};

}  // namespace

std::string RawResponse(int status, const std::string& reason, const std::string& body,
                        const std::vector<std::string>& headerLines) {
    std::string bytes = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& line : headerLines) {
        bytes += line + "\r\n";
    }
    bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return bytes;
}

RawHttpServer::RawHttpServer() {
    static WinsockUser winsock;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (listener_ == INVALID_SOCKET ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, SOMAXCONN) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("raw HTTP server: bind/listen");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

RawHttpServer::~RawHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    acceptor_.join();
    for (auto& thread : threads_) {
        thread.join();
    }
    closesocket(listener_);
}

void RawHttpServer::Route(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(answer);
}

std::vector<RawHttpServer::Recorded> RawHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

RawHttpServer::Recorded RawHttpServer::LastRequest() const {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? Recorded{} : requests_.back();
}

void RawHttpServer::AcceptLoop() {
    for (;;) {
        if (!AwaitInput(listener_, stopping_, mutex_)) {
            return;
        }
        const SOCKET connection = accept(listener_, nullptr, nullptr);
        if (connection == INVALID_SOCKET) {
            return;
        }
        std::lock_guard lock(mutex_);
        if (stopping_) {
            closesocket(connection);
            return;
        }
        threads_.emplace_back([this, connection] { Serve(connection); });
    }
}

void RawHttpServer::Serve(SOCKET connection) {
    std::string pending;
    char buffer[16 * 1024];
    bool open = true;
    while (open) {
        std::size_t headEnd;
        while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
            const int n = AwaitInput(connection, stopping_, mutex_)
                              ? recv(connection, buffer, sizeof buffer, 0)
                              : 0;
            if (n <= 0) {
                open = false;
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        if (!open) {
            break;
        }
        Recorded request{pending.substr(0, headEnd + 4), {}};
        const std::size_t bodyLength = ContentLength(request.head);
        while (pending.size() < headEnd + 4 + bodyLength) {
            const int n = AwaitInput(connection, stopping_, mutex_)
                              ? recv(connection, buffer, sizeof buffer, 0)
                              : 0;
            if (n <= 0) {
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        request.body = pending.substr(headEnd + 4, bodyLength);
        pending.erase(0, std::min(pending.size(), headEnd + 4 + bodyLength));

        const std::size_t targetStart = request.head.find(' ') + 1;
        const std::string target =
            request.head.substr(targetStart, request.head.find(' ', targetStart) - targetStart);
        Answer answer{RawResponse(404, "Not Found", ""), false};
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            if (const auto route = routes_.find(target); route != routes_.end()) {
                answer = route->second;
            }
        }
        std::string_view out = answer.bytes;
        if (request.head.starts_with("HEAD ")) {
            out = out.substr(0, out.find("\r\n\r\n") + 4);
        }
        while (!out.empty()) {
            const int n = send(connection, out.data(), static_cast<int>(out.size()), 0);
            if (n <= 0) {
                break;
            }
            out.remove_prefix(static_cast<std::size_t>(n));
        }
        open = !answer.closeAfter;
    }
    closesocket(connection);
}

}  // namespace tavelloq::test_support

#include "tests/support/socket_shim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace tavelloq::test_support::net {
namespace {

int Fd(Socket socket) {
    return static_cast<int>(socket);
}

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

}  // namespace

Socket ListenOnLoopback(int* port) {
    // A peer that goes away mid-write must not kill the test process (TLS writes use write()).
    static std::once_flag ignoreSigpipe;
    std::call_once(ignoreSigpipe, [] { std::signal(SIGPIPE, SIG_IGN); });

    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return NoSocket;
    }
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 128) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return NoSocket;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

Socket ConnectToLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return NoSocket;
    }
    return fd < 0 ? NoSocket : fd;
}

Socket Accept(Socket listener) {
    const int fd = accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return NoSocket;
    }
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

long Receive(Socket socket, char* buffer, std::size_t size) {
    while (true) {
        const long n = static_cast<long>(recv(Fd(socket), buffer, size, 0));
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

long SendSome(Socket socket, const char* data, std::size_t size) {
    while (true) {
        const long n = static_cast<long>(send(Fd(socket), data, size, MSG_NOSIGNAL));
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

void ShutdownBoth(Socket socket) {
    shutdown(Fd(socket), SHUT_RDWR);
}

void ResetOnClose(Socket socket) {
    const linger abort{1, 0};
    setsockopt(Fd(socket), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

void Close(Socket socket) {
    if (socket != NoSocket) {
        close(Fd(socket));
    }
}

struct AcceptWaiter::State {
    int wakePipe[2] = {-1, -1};
};

AcceptWaiter::AcceptWaiter() : state_(std::make_unique<State>()) {
    if (pipe2(state_->wakePipe, O_CLOEXEC) != 0) {
        state_->wakePipe[0] = state_->wakePipe[1] = -1;
    }
}

AcceptWaiter::~AcceptWaiter() {
    for (const int fd : state_->wakePipe) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool AcceptWaiter::WaitForConnection(Socket listener) {
    while (true) {
        pollfd watched[2] = {{Fd(listener), POLLIN, 0}, {state_->wakePipe[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        return watched[1].revents == 0;
    }
}

void AcceptWaiter::Wake() {
    const char wake = 'x';
    [[maybe_unused]] const auto written = write(state_->wakePipe[1], &wake, 1);
}

}  // namespace tavelloq::test_support::net

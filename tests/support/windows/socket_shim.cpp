#include "tests/support/socket_shim.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace tavelloq::test_support::net {
namespace {

SOCKET Native(Socket socket) {
    return static_cast<SOCKET>(socket);
}

Socket Own(SOCKET socket) {
    return socket == INVALID_SOCKET ? NoSocket : static_cast<Socket>(socket);
}

// Winsock is started once per process and left running until it ends.
void StartWinsock() {
    static std::once_flag started;
    std::call_once(started, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

int BoundPort(SOCKET socket) {
    sockaddr_in address{};
    int length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

// Under Wine, shutdown() does not wake a thread blocked in recv or send on the same
// socket, so a server's teardown would wait for the peer's own time-out. A receive
// or send waits in short select() slices instead and ends once its socket has
// been shut.
std::mutex shutMutex;
std::set<SOCKET> shutSockets;

bool WasShut(SOCKET socket) {
    const std::lock_guard lock(shutMutex);
    return shutSockets.contains(socket);
}

constexpr long SliceMicroseconds = 20'000;

}  // namespace

Socket ListenOnLoopback(int* port) {
    StartWinsock();
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) {
        return NoSocket;
    }
    // Not SO_REUSEADDR: on Windows it would let another socket take the same port.
    const BOOL yes = TRUE;
    setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
    const sockaddr_in address = LoopbackAddress(0);
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 128) != 0 || (*port = BoundPort(listener)) == 0) {
        closesocket(listener);
        return NoSocket;
    }
    return Own(listener);
}

Socket ConnectToLoopback(int port) {
    StartWinsock();
    const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in address = LoopbackAddress(port);
    if (client != INVALID_SOCKET &&
        connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closesocket(client);
        return NoSocket;
    }
    return Own(client);
}

Socket Accept(Socket listener) {
    const SOCKET accepted = accept(Native(listener), nullptr, nullptr);
    if (accepted == INVALID_SOCKET) {
        return NoSocket;
    }
    const BOOL yes = TRUE;
    setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
    return Own(accepted);
}

// Waits until the socket is readable (or writable), in short slices: false once
// it has been shut or select fails.
bool WaitUntilReady(SOCKET native, bool forWriting) {
    for (;;) {
        if (WasShut(native)) {
            return false;
        }
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(native, &ready);
        timeval slice{0, SliceMicroseconds};
        const int count = forWriting ? select(0, nullptr, &ready, nullptr, &slice)
                                     : select(0, &ready, nullptr, nullptr, &slice);
        if (count == SOCKET_ERROR) {
            return false;
        }
        if (count > 0) {
            return true;
        }
    }
}

long Receive(Socket socket, char* buffer, std::size_t size) {
    const SOCKET native = Native(socket);
    if (!WaitUntilReady(native, false)) {
        return WasShut(native) ? 0 : -1;
    }
    const int piece = static_cast<int>(std::min<std::size_t>(size, 1u << 30));
    return recv(native, buffer, piece, 0);
}

long SendSome(Socket socket, const char* data, std::size_t size) {
    // A writable socket takes at least one byte without blocking; a piece the
    // size of the send buffer keeps the send from waiting for the peer.
    if (!WaitUntilReady(Native(socket), true)) {
        return -1;
    }
    const int piece = static_cast<int>(std::min<std::size_t>(size, 64u * 1024));
    return send(Native(socket), data, piece, 0);
}

void ShutdownBoth(Socket socket) {
    {
        const std::lock_guard lock(shutMutex);
        shutSockets.insert(Native(socket));
    }
    shutdown(Native(socket), SD_BOTH);
}

void ResetOnClose(Socket socket) {
    const linger abort{1, 0};
    setsockopt(Native(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
               sizeof abort);
}

void Close(Socket socket) {
    if (socket != NoSocket) {
        {
            // The number may be handed out again by the next socket.
            const std::lock_guard lock(shutMutex);
            shutSockets.erase(Native(socket));
        }
        closesocket(Native(socket));
    }
}

// Winsock's select takes sockets only: the wake is a datagram to a socket of our own.
struct AcceptWaiter::State {
    SOCKET wakeSocket = INVALID_SOCKET;
    int wakePort = 0;
};

AcceptWaiter::AcceptWaiter() : state_(std::make_unique<State>()) {
    StartWinsock();
    state_->wakeSocket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const sockaddr_in address = LoopbackAddress(0);
    if (state_->wakeSocket != INVALID_SOCKET &&
        bind(state_->wakeSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
            0) {
        state_->wakePort = BoundPort(state_->wakeSocket);
    }
}

AcceptWaiter::~AcceptWaiter() {
    if (state_->wakeSocket != INVALID_SOCKET) {
        closesocket(state_->wakeSocket);
    }
}

bool AcceptWaiter::WaitForConnection(Socket listener) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(Native(listener), &readable);
    FD_SET(state_->wakeSocket, &readable);
    if (select(0, &readable, nullptr, nullptr, nullptr) == SOCKET_ERROR) {
        return false;
    }
    return !FD_ISSET(state_->wakeSocket, &readable) && FD_ISSET(Native(listener), &readable);
}

void AcceptWaiter::Wake() {
    const SOCKET sender = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const sockaddr_in address = LoopbackAddress(state_->wakePort);
    const char wake = 'x';
    sendto(sender, &wake, 1, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    closesocket(sender);
}

}  // namespace tavelloq::test_support::net

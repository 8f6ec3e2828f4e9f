/*
 * Finds the sockets of this process that are connected to a given server and shuts them down. The
 * host is resolved to a list of addresses; then possible handle values are tried in turn, and a
 * socket is cut when both the port and the address of its peer match.
 */
#include "platform/windows/connection_cut.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tavelloq::platform::windows {
namespace {

// Socket handles are kernel handles: multiples of four, and in a process like
// this one far below this bound. Asking a value that is no socket for its peer
// fails at once (under Wine 8 the whole range took 4-7 ms).
constexpr std::uintptr_t LastHandleValue = std::uintptr_t{1} << 20;

// Winsock counts its startups, so each successful one needs its own cleanup and a failed one must
// have none.
struct Winsock {
    Winsock() { started = WSAStartup(MAKEWORD(2, 2), &data) == 0; }
    ~Winsock() {
        if (started) {
            WSACleanup();
        }
    }
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
    WSADATA data{};
    bool started = false;
};

// Compares family and address but not the port. Past the first test, any family but AF_INET is
// read as IPv6, so callers pass only these two.
bool SameAddress(const sockaddr_storage& a, const sockaddr* b) {
    if (a.ss_family != b->sa_family) {
        return false;
    }
    if (a.ss_family == AF_INET) {
        return std::memcmp(&reinterpret_cast<const sockaddr_in&>(a).sin_addr,
                           &reinterpret_cast<const sockaddr_in*>(b)->sin_addr,
                           sizeof(in_addr)) == 0;
    }
    return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
}

// Ports are stored high byte first: the bytes 01 BB are 443.
int PortOf(const sockaddr_storage& address) {
    return ntohs(address.ss_family == AF_INET
                     ? reinterpret_cast<const sockaddr_in&>(address).sin_port
                     : reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

}  // namespace

void ShutDownConnectionsTo(std::string_view host, int port) {
    // Has to live to the end of the function, since the lookup and the socket calls below need
    // Winsock started.
    const Winsock winsock;
    if (!winsock.started || host.empty() || port <= 0) {
        return;
    }
    std::string name(host);
    // "[::1]" becomes "::1", the form getaddrinfo takes.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);  // an IPv6 address in an URL
    }
    addrinfo hints{};
    // Without a socket type the lookup may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) {
        return;
    }
    std::vector<sockaddr_storage> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET || entry->ai_family == AF_INET6) {
            sockaddr_storage address{};
            std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
            addresses.push_back(address);
        }
    }
    freeaddrinfo(found);

    for (std::uintptr_t value = 4; value < LastHandleValue; value += 4) {
        const auto candidate = static_cast<SOCKET>(value);
        sockaddr_storage peer{};
        // Set anew for each candidate, as getpeername overwrites it with the size of the address
        // it found.
        int length = sizeof peer;
        if (getpeername(candidate, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
            PortOf(peer) != port) {
            continue;
        }
        for (const sockaddr_storage& address : addresses) {
            if (SameAddress(peer, reinterpret_cast<const sockaddr*>(&address))) {
                // The break leaves only the address list; the scan goes on, because several
                // connections may lead to the same server.
                shutdown(candidate, SD_BOTH);
                break;
            }
        }
    }
}

}  // namespace tavelloq::platform::windows

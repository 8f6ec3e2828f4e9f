// Wine: Abort and closing a handle do not stop a read under way; shutting its socket does.

#include "platform/windows/wine/connection_cut.h"

#include <ws2tcpip.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace tavelloq::platform::windows::wine {
namespace {

// Socket handles are kernel handles: multiples of four, and in a process like
// this one (a few hundred handles) far below this bound. Asking a value that is
// no socket for its peer fails at once: the whole range takes about 0.4 ms
// under Wine 8.
constexpr std::uintptr_t LastHandleValue = std::uintptr_t{1} << 16;

bool SameAddress(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) {
        return false;
    }
    if (a.ss_family == AF_INET) {
        return std::memcmp(&reinterpret_cast<const sockaddr_in&>(a).sin_addr,
                           &reinterpret_cast<const sockaddr_in&>(b).sin_addr, sizeof(in_addr)) == 0;
    }
    return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr,
                       &reinterpret_cast<const sockaddr_in6&>(b).sin6_addr, sizeof(in6_addr)) == 0;
}

int PortOf(const sockaddr_storage& address) {
    return ntohs(address.ss_family == AF_INET
                     ? reinterpret_cast<const sockaddr_in&>(address).sin_port
                     : reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

}  // namespace

PeerConnections::PeerConnections(std::string host, int port) : host_(std::move(host)), port_(port) {
    if (host_.size() > 2 && host_.front() == '[' && host_.back() == ']') {
        host_ = host_.substr(1, host_.size() - 2);
    }
}

PeerConnections::~PeerConnections() {
    if (started_) {
        WSACleanup();
    }
}

template <typename Visit>
void PeerConnections::ForEach(Visit visit) {
    if (host_.empty() || port_ <= 0) {
        return;
    }
    if (!resolved_) {
        resolved_ = true;
        WSADATA data{};
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        if (!started_) {
            return;
        }
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host_.c_str(), nullptr, &hints, &found) != 0) {
            return;
        }
        for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
            if (entry->ai_family == AF_INET || entry->ai_family == AF_INET6) {
                sockaddr_storage address{};
                std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
                addresses_.push_back(address);
            }
        }
        freeaddrinfo(found);
    }
    if (addresses_.empty()) {
        return;
    }
    for (std::uintptr_t value = 4; value < LastHandleValue; value += 4) {
        const auto candidate = static_cast<SOCKET>(value);
        sockaddr_storage peer{};
        int length = sizeof peer;
        if (getpeername(candidate, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
            PortOf(peer) != port_) {
            continue;
        }
        for (const sockaddr_storage& address : addresses_) {
            if (SameAddress(peer, address)) {
                visit(candidate);
                break;
            }
        }
    }
}

void PeerConnections::ShutDown() {
    ForEach([](SOCKET socket) { shutdown(socket, SD_BOTH); });
}

}  // namespace tavelloq::platform::windows::wine

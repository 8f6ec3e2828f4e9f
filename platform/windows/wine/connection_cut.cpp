// Wine: Abort and closing a handle do not stop a read under way; shutting its socket does.

#include "platform/windows/wine/connection_cut.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tavelloq::platform::windows::wine {
namespace {

// Socket handles are kernel handles: multiples of four, and in a process like
// this one (a few hundred handles) far below this bound. Asking a value that is
// no socket for its peer fails at once.
constexpr std::uintptr_t LastHandleValue = std::uintptr_t{1} << 16;

int PortOf(const sockaddr_storage& address) {
    return ntohs(address.ss_family == AF_INET
                     ? reinterpret_cast<const sockaddr_in&>(address).sin_port
                     : reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

// A connection as one socket of its life: a handle value is soon another
// socket's once its socket is closed, but with another local port.
struct SocketId {
    SOCKET socket;
    int localPort;
    auto operator<=>(const SocketId&) const = default;
};
using Sockets = std::vector<SocketId>;  // in order

struct Connected {
    SocketId id;
    sockaddr_storage peer;
};

// Every socket of the process that has a peer, in order.
std::vector<Connected> ConnectedSockets() {
    std::vector<Connected> all;
    for (std::uintptr_t value = 4; value < LastHandleValue; value += 4) {
        const auto socket = static_cast<SOCKET>(value);
        Connected connected{{socket, 0}, {}};
        int length = sizeof connected.peer;
        if (getpeername(socket, reinterpret_cast<sockaddr*>(&connected.peer), &length) != 0) {
            continue;
        }
        sockaddr_storage local{};
        length = sizeof local;
        if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
            connected.id.localPort = PortOf(local);
        }
        all.push_back(connected);
    }
    return all;
}

Sockets IdsOf(const std::vector<Connected>& all) {
    Sockets sockets;
    sockets.reserve(all.size());
    for (const Connected& connected : all) {
        sockets.push_back(connected.id);
    }
    return sockets;
}

Sockets Minus(const Sockets& a, const Sockets& b) {
    Sockets rest;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(rest));
    return rest;
}

Sockets Union(const Sockets& a, const Sockets& b) {
    Sockets both;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return both;
}

Sockets Common(const Sockets& a, const Sockets& b) {
    Sockets common;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
    return common;
}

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

std::vector<sockaddr_storage> Resolve(const std::string& host) {
    std::vector<sockaddr_storage> addresses;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) {
        return addresses;
    }
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET || entry->ai_family == AF_INET6) {
            sockaddr_storage address{};
            std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
            addresses.push_back(address);
        }
    }
    freeaddrinfo(found);
    return addresses;
}

}  // namespace

struct OwnConnections::Entry {
    std::string host;
    int port = 0;
    Sockets before;  // the process's connected sockets when the request began
    Sockets idle;    // of those, the ones no other request may have been using then
    std::vector<sockaddr_storage> idlePeers;  // the peers of `idle`
    // All connected sockets once the request's connection was surely made.
    std::optional<Sockets> made;
    std::vector<sockaddr_storage> server;  // resolved when the request is given up on
    bool cut = false;                      // given up on: shut its sockets down
    bool ended = false;                    // its request is gone
    Sockets done;                          // shut down already

    // The sockets of `now` that the request may be using.
    Sockets MayBeUsing(const Sockets& now) const {
        return Common(Union(Minus(made ? *made : now, before), idle), now);
    }
};

namespace {

// The requests of the process that may be using a connection, and those whose
// shut-down waits for another. Made once and never destroyed, so that a thread
// still running at the process's exit never finds it gone.
struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<OwnConnections::Entry>> entries;

    // What the live requests other than `except` may be using.
    Sockets InUse(const Sockets& now, const OwnConnections::Entry* except) const {
        Sockets used;
        for (const auto& entry : entries) {
            if (entry.get() != except && !entry->ended && !entry->cut) {
                used = Union(used, entry->MayBeUsing(now));
            }
        }
        return used;
    }

    // Shuts down what each request given up on may alone be using, and lets
    // go of ended requests with nothing more to shut down.
    void Sweep() {
        const auto all = ConnectedSockets();
        const Sockets now = IdsOf(all);
        for (const auto& entry : entries) {
            if (!entry->cut) {
                continue;
            }
            Sockets toServer;
            for (const SocketId& socket : Minus(entry->MayBeUsing(now), entry->done)) {
                const auto& peer =
                    std::find_if(all.begin(), all.end(), [&socket](const Connected& c) {
                        return c.id == socket;
                    })->peer;
                if (PortOf(peer) == entry->port &&
                    std::any_of(
                        entry->server.begin(), entry->server.end(),
                        [&peer](const sockaddr_storage& a) { return SameAddress(peer, a); })) {
                    toServer.push_back(socket);
                }
            }
            const Sockets alone = Minus(toServer, InUse(now, entry.get()));
            for (const SocketId& socket : alone) {
                shutdown(socket.socket, SD_BOTH);
            }
            entry->done = Union(Common(entry->done, now), alone);
            // An ended request with nothing left to shut down can go.
            if (entry->ended && alone.size() == toServer.size()) {
                entry->cut = false;
            }
        }
        std::erase_if(entries, [](const auto& entry) { return entry->ended && !entry->cut; });
    }
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

OwnConnections::OwnConnections(std::string host, int port) : entry_(std::make_shared<Entry>()) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    entry_->host = std::move(host);
    entry_->port = port;
    WSADATA data{};
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    const auto all = ConnectedSockets();
    entry_->before = IdsOf(all);
    entry_->idle = Minus(entry_->before, registry.InUse(entry_->before, nullptr));
    for (const Connected& connected : all) {
        if (std::binary_search(entry_->idle.begin(), entry_->idle.end(), connected.id)) {
            entry_->idlePeers.push_back(connected.peer);
        }
    }
    registry.entries.push_back(entry_);
}

OwnConnections::~OwnConnections() {
    {
        Registry& registry = TheRegistry();
        const std::lock_guard lock(registry.mutex);
        entry_->ended = true;
        registry.Sweep();
    }
    if (started_) {
        WSACleanup();
    }
}

void OwnConnections::Made() {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    if (!entry_->made) {
        entry_->made = IdsOf(ConnectedSockets());
        registry.Sweep();
    }
}

bool OwnConnections::MayHaveTakenAKeptConnection() const {
    if (!started_ || entry_->port <= 0 || entry_->idlePeers.empty()) {
        return false;
    }
    const auto server = Resolve(entry_->host);
    return std::any_of(
        entry_->idlePeers.begin(), entry_->idlePeers.end(), [&](const sockaddr_storage& peer) {
            return PortOf(peer) == entry_->port &&
                   std::any_of(server.begin(), server.end(), [&](const sockaddr_storage& address) {
                       return SameAddress(peer, address);
                   });
        });
}

void OwnConnections::ShutDown() {
    if (!started_ || entry_->port <= 0) {
        return;
    }
    // Resolved outside the lock: a name may take its time.
    auto server = Resolve(entry_->host);
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    if (entry_->cut || entry_->ended) {
        return;
    }
    entry_->server = std::move(server);
    if (!entry_->made) {
        entry_->made = IdsOf(ConnectedSockets());
    }
    entry_->cut = true;
    registry.Sweep();
}

}  // namespace tavelloq::platform::windows::wine

#pragma once
// Wine: Abort and closing a handle do not stop a read under way; shutting its socket does.
//
// The connections of this process to one server, for watching and ending a
// request whose connection is used by the system's HTTP code, out of the
// caller's reach. Internal to the Windows backend.

#include <string>
#include <vector>

#include <winsock2.h>

namespace tavelloq::platform::windows::wine {

class PeerConnections {
  public:
    // `host` is a name or an address (an IPv6 one in brackets, as in an
    // address); it is resolved, and Winsock started, when first needed.
    PeerConnections(std::string host, int port);
    ~PeerConnections();
    PeerConnections(const PeerConnections&) = delete;
    PeerConnections& operator=(const PeerConnections&) = delete;

    // Shuts them all down (both directions), so that the next receive or send
    // on them fails at once. The sockets stay open: their owners close them.
    void ShutDown();

  private:
    template <typename Visit>
    void ForEach(Visit visit);

    std::string host_;
    int port_;
    bool started_ = false;  // Winsock, for this object's calls
    bool resolved_ = false;
    std::vector<sockaddr_storage> addresses_;
};

}  // namespace tavelloq::platform::windows::wine

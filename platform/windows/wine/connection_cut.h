#pragma once
// Wine: Abort and closing a handle do not stop a read under way; shutting its socket does.
//
// The connections that one request of this process may be using to its server,
// for shutting them down under the system's HTTP code, whose next read on them
// then fails. Nothing says which socket is a request's: a request may be using
// the sockets to its server that appeared after it began and those that no
// other request may have been using then (one the system takes from its pool).
// A socket that another live request may be using too is left alone, so that a
// request never ends another; it is shut down once the other is done. A socket
// is known by its handle and its local port, since a handle value is soon
// another socket's. Internal to the Windows backend.

#include <memory>
#include <string>

namespace tavelloq::platform::windows::wine {

class OwnConnections {
  public:
    // Before the request makes or takes its connection. `host` is a name or an
    // address (an IPv6 one in brackets, as in an address).
    OwnConnections(std::string host, int port);
    // A shut-down still waiting for another request goes on without this object.
    ~OwnConnections();
    OwnConnections(const OwnConnections&) = delete;
    OwnConnections& operator=(const OwnConnections&) = delete;

    // The request's connection is made (its final response's head came): a
    // socket that appears from now on is not the request's.
    void Made();
    // Shuts down (both directions) the sockets that only this request may be
    // using now, and the others as soon as no other request may be using them.
    // The sockets stay open: their owners close them.
    void ShutDown();
    // Whether the process held an idle connection to the server when the
    // request began: one the system may have taken from its pool for it.
    bool MayHaveTakenAKeptConnection() const;

    struct Entry;

  private:
    std::shared_ptr<Entry> entry_;
    bool started_ = false;  // Winsock, for this object's calls
};

}  // namespace tavelloq::platform::windows::wine

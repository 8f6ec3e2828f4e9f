#pragma once
// Ends the connections of this process to one server, for a request that was
// given up on while the system's HTTP code goes on using its connection.
// Internal to the Windows backend.

#include <string_view>

namespace tavelloq::platform::windows {

// Shuts down (both directions) every socket of this process that is connected
// to `host` (a name or an address) at `port`, so that the next receive or send
// on it fails at once. The sockets stay open: their owners close them.
void ShutDownConnectionsTo(std::string_view host, int port);

}  // namespace tavelloq::platform::windows

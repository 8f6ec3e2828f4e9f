#pragma once
// The bench's loopback HTTP server, in a child process of its own. It serves
//   /SHAPE/FRAMING/N   N bytes of the test pattern, one response per connection
// SHAPE is how the bytes go out, as the servers users meet send them:
//   pieces    write(2) of 1 MiB pieces from memory (an application server)
//   sendfile  sendfile(2) of 1 MiB pieces from a file (a static-file server)
//   trickle   write(2) of 4 KiB pieces with a pause after every 64 KiB (a slow link)
// FRAMING is "length" (a Content-Length) or "chunked" (a chunk per piece).

#include <sys/types.h>

#include <string>

namespace tavelloq::bench {

inline constexpr const char* ServerShapes[] = {"pieces", "sendfile", "trickle"};

struct BodyServer {
    pid_t pid = -1;
    int port = 0;
    std::string Url(const std::string& shape, const std::string& framing, std::size_t size) const;
    void Stop();
};

// Forks the server; port 0 when it did not start. Call before any thread is started.
BodyServer StartBodyServer();

}  // namespace tavelloq::bench

#pragma once
// The few socket and TLS calls of the loopback test server, one implementation
// per system (posix/: BSD sockets and OpenSSL; windows/: Winsock, and TLS through
// a front on OpenSSL that runs natively beside Wine), so that the server's own
// logic is the same source everywhere.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavelloq::test_support::net {

using Socket = std::intptr_t;
inline constexpr Socket NoSocket = -1;

// A listening TCP socket on 127.0.0.1 at a port of the system's choosing
// (`*port`), or NoSocket.
Socket ListenOnLoopback(int* port);
// A client connection to 127.0.0.1:`port`, or NoSocket.
Socket ConnectToLoopback(int port);
// Accepts one connection (with Nagle's delay off), or NoSocket.
Socket Accept(Socket listener);
// Up to `size` bytes into `buffer`: the count, 0 at the end of the stream, < 0 on error.
long Receive(Socket socket, char* buffer, std::size_t size);
// Some of `size` bytes: the count written, or <= 0 on error (never a signal).
long SendSome(Socket socket, const char* data, std::size_t size);
// Ends both directions: wakes a thread blocked reading from or writing to it.
void ShutdownBoth(Socket socket);
// Makes the coming Close reset the connection (SO_LINGER 0) instead of ending it in order.
void ResetOnClose(Socket socket);
void Close(Socket socket);

// Lets a thread wait for a listener's next connection and another thread end that wait.
class AcceptWaiter {
  public:
    AcceptWaiter();
    ~AcceptWaiter();
    AcceptWaiter(const AcceptWaiter&) = delete;
    AcceptWaiter& operator=(const AcceptWaiter&) = delete;

    // True when a connection waits on `listener`; false once Wake was called (or on an error).
    bool WaitForConnection(Socket listener);
    void Wake();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// A TLS session on an accepted socket.
struct TlsSession;

// The server side of TLS with a self-signed certificate for 127.0.0.1 and
// localhost (tests/support/self_signed_tls.h; on Windows the front's, see
// windows/test_certificates.h). Available() is false where a test cannot make
// the client trust it (Windows outside Wine: only the build's own Wine prefix
// gets a test root), so that no handshake a test needs can complete.
class TlsServer {
  public:
    static bool Available();
    // TLS for the loopback server listening at `listenerPort`, or nullptr.
    static std::unique_ptr<TlsServer> Make(int listenerPort, std::string* certificatePem);
    virtual ~TlsServer() = default;
    // The port clients connect to: the listener's, or that of a front before it.
    virtual int ClientPort() const = 0;
    // The handshake on `socket`: a session, or nullptr when it failed.
    virtual TlsSession* Accept(Socket socket) = 0;
};
long TlsRead(TlsSession* session, char* buffer, std::size_t size);
long TlsWrite(TlsSession* session, const char* data, std::size_t size);
void TlsFree(TlsSession* session);

}  // namespace tavelloq::test_support::net

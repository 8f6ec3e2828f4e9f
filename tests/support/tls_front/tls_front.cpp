// A TLS front for the Windows tests' loopback servers, run natively beside Wine
// on Debian's OpenSSL: Wine's Schannel has no server side, and Debian has no TLS
// library for mingw-w64. A test process under Wine asks it, over a control
// connection, for a TLS port in front of its plain loopback server; the front
// takes the TLS connections there and relays the plain bytes to that server.
//
//   tavelloq_tls_front PORT-FILE   listens on 127.0.0.1 and writes its control
//                                  port to PORT-FILE once it is ready
//
// The control connection takes one line:
//   "certificate\n"  answer: the PEM of the certificate the test processes put
//                    into their root store; then the connection is closed.
//   "front PORT\n"   answer: "FRONTPORT\n", a port on 127.0.0.1 whose TLS
//                    connections are relayed to 127.0.0.1:PORT for as long as
//                    the control connection stays open.
// On each relayed connection the loopback server speaks first, one byte: 'T' to
// have the trusted certificate shown, 'U' for one that is in no store. The front
// answers 'K' once the handshake is done and the client's first bytes arrived,
// followed by those bytes and the rest of the connection in the clear; or 'F'
// when the handshake failed or the client closed without a request (WinHTTP and
// WinINet verify the certificate after the handshake), and closes.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/self_signed_tls.h"
#include "tests/support/socket_shim.h"

namespace {

using tavelloq::test_support::MakeSelfSignedServerContext;
using tavelloq::test_support::SslContext;

namespace net = tavelloq::test_support::net;

// A socket closed when it goes out of scope.
class Fd {
  public:
    explicit Fd(net::Socket socket = net::NoSocket) : socket_(socket) {}
    ~Fd() { net::Close(socket_); }
    Fd(Fd&& other) noexcept : socket_(other.socket_) { other.socket_ = net::NoSocket; }
    Fd& operator=(Fd&&) = delete;
    int get() const { return static_cast<int>(socket_); }
    net::Socket socket() const { return socket_; }
    explicit operator bool() const { return socket_ != net::NoSocket; }

  private:
    net::Socket socket_;
};

struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using Ssl = std::unique_ptr<SSL, SslFree>;

bool SendAll(const Fd& fd, const char* data, std::size_t size) {
    while (size > 0) {
        const long n = net::SendSome(fd.socket(), data, size);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SslWriteAll(SSL* ssl, const char* data, std::size_t size) {
    while (size > 0) {
        const int n = SSL_write(ssl, data, static_cast<int>(size));
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A line of the control connection, without its LF; empty when none came.
std::string ReadLine(const Fd& fd) {
    std::string line;
    char c;
    while (line.size() < 64 && net::Receive(fd.socket(), &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

struct Certificates {
    SslContext trusted;
    SslContext untrusted;
    std::string trustedPem;
};

// Copies bytes both ways until either side ends. Blocking sockets and one thread,
// since an SSL object takes no calls from two threads at once; a record the
// client has begun is read whole before the other direction goes on.
void Relay(SSL* ssl, const Fd& client, const Fd& server) {
    char buffer[64 * 1024];
    pollfd sides[2] = {{client.get(), POLLIN, 0}, {server.get(), POLLIN, 0}};
    while (true) {
        if (SSL_pending(ssl) == 0 && poll(sides, 2, -1) < 0) {
            return;
        }
        if (SSL_pending(ssl) > 0 || (sides[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0 || !SendAll(server, buffer, static_cast<std::size_t>(n))) {
                return;
            }
        }
        if ((sides[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const long n = net::Receive(server.socket(), buffer, sizeof buffer);
            if (n <= 0) {
                SSL_shutdown(ssl);  // the server closed: the client learns so in a close_notify
                return;
            }
            if (!SslWriteAll(ssl, buffer, static_cast<std::size_t>(n))) {
                return;
            }
        }
        sides[0].revents = sides[1].revents = 0;
    }
}

void ServeConnection(Fd client, int serverPort, const Certificates& certificates) {
    Fd server(net::ConnectToLoopback(serverPort));
    char wanted = 0;
    if (!server || net::Receive(server.socket(), &wanted, 1) != 1) {
        return;
    }
    // The verdict and the first bytes go out at once, as the client's do.
    const int yes = 1;
    setsockopt(server.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const SslContext& context = wanted == 'T' ? certificates.trusted : certificates.untrusted;
    Ssl ssl(SSL_new(context.get()));
    char first[16 * 1024];
    int firstSize = 0;
    if (!ssl || SSL_set_fd(ssl.get(), client.get()) != 1 || SSL_accept(ssl.get()) != 1 ||
        (firstSize = SSL_read(ssl.get(), first, sizeof first)) <= 0) {
        ERR_clear_error();
        SendAll(server, "F", 1);
        return;
    }
    if (!SendAll(server, "K", 1) || !SendAll(server, first, static_cast<std::size_t>(firstSize))) {
        return;
    }
    Relay(ssl.get(), client, server);
    ERR_clear_error();
}

// One front: accepts TLS connections until the control connection closes.
void ServeFront(Fd control, int serverPort, const Certificates& certificates) {
    int frontPort = 0;
    Fd listener(net::ListenOnLoopback(&frontPort));
    if (!listener) {
        return;
    }
    const std::string answer = std::to_string(frontPort) + "\n";
    if (!SendAll(control, answer.data(), answer.size())) {
        return;
    }
    pollfd watched[2] = {{listener.get(), POLLIN, 0}, {control.get(), POLLIN, 0}};
    while (poll(watched, 2, -1) >= 0) {
        if (watched[1].revents != 0) {
            return;  // the test process closed its server (or ended)
        }
        if ((watched[0].revents & POLLIN) != 0) {
            Fd client(net::Accept(listener.socket()));
            if (client) {
                std::thread(ServeConnection, std::move(client), serverPort, std::cref(certificates))
                    .detach();
            }
        }
    }
}

void ServeControl(Fd control, const Certificates& certificates) {
    const std::string line = ReadLine(control);
    if (line == "certificate") {
        SendAll(control, certificates.trustedPem.data(), certificates.trustedPem.size());
    } else if (line.starts_with("front ")) {
        const int port = std::atoi(line.c_str() + 6);
        if (port > 0 && port < 65536) {
            ServeFront(std::move(control), port, certificates);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PORT-FILE\n", argv[0]);
        return 2;
    }
    // Two certificates with keys of their own, made for this run: one the test
    // processes trust through their root store, one that is in no store.
    Certificates certificates;
    std::string untrustedPem;
    // The run's own subject: the trusted certificate of an earlier run may still
    // be in the root store (until it expires), with a key of its own.
    const std::string run = std::to_string(std::time(nullptr)) + "." + std::to_string(getpid());
    certificates.trusted = MakeSelfSignedServerContext(&certificates.trustedPem, "trusted " + run);
    certificates.untrusted = MakeSelfSignedServerContext(&untrustedPem, "never trusted " + run);
    int port = 0;
    Fd listener(net::ListenOnLoopback(&port));
    if (!certificates.trusted || !certificates.untrusted || !listener) {
        std::fprintf(stderr, "tls front: no certificates or no listener\n");
        return 1;
    }
    {
        const std::string written = std::string(argv[1]) + ".new";
        std::ofstream(written) << port << "\n";
        if (std::rename(written.c_str(), argv[1]) != 0) {
            std::perror("tls front: port file");
            return 1;
        }
    }
    while (true) {
        Fd control(net::Accept(listener.socket()));
        if (control) {
            std::thread(ServeControl, std::move(control), std::cref(certificates)).detach();
        }
    }
}

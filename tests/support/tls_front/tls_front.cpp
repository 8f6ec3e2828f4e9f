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
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/self_signed_tls.h"

namespace {

using tavelloq::test_support::MakeSelfSignedServerContext;
using tavelloq::test_support::SslContext;

// A socket closed when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_;
};

struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using Ssl = std::unique_ptr<SSL, SslFree>;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

Fd Listen(int* port) {
    Fd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Loopback(0);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (!listener ||
        bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.get(), 128) != 0 ||
        getsockname(listener.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        return Fd();
    }
    *port = ntohs(bound.sin_port);
    return listener;
}

Fd Connect(int port) {
    Fd connection(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Loopback(port);
    if (!connection || connect(connection.get(), reinterpret_cast<const sockaddr*>(&address),
                               sizeof address) != 0) {
        return Fd();
    }
    return connection;
}

void NoDelay(int fd) {
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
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
std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (line.size() < 64 && recv(fd, &c, 1, 0) == 1 && c != '\n') {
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
void Relay(SSL* ssl, int client, int server) {
    char buffer[64 * 1024];
    pollfd sides[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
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
            const ssize_t n = recv(server, buffer, sizeof buffer, 0);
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
    NoDelay(client.get());
    Fd server = Connect(serverPort);
    char wanted = 0;
    if (!server || recv(server.get(), &wanted, 1, 0) != 1) {
        return;
    }
    NoDelay(server.get());
    const SslContext& context = wanted == 'T' ? certificates.trusted : certificates.untrusted;
    Ssl ssl(SSL_new(context.get()));
    char first[16 * 1024];
    int firstSize = 0;
    if (!ssl || SSL_set_fd(ssl.get(), client.get()) != 1 || SSL_accept(ssl.get()) != 1 ||
        (firstSize = SSL_read(ssl.get(), first, sizeof first)) <= 0) {
        ERR_clear_error();
        SendAll(server.get(), "F", 1);
        return;
    }
    if (!SendAll(server.get(), "K", 1) ||
        !SendAll(server.get(), first, static_cast<std::size_t>(firstSize))) {
        return;
    }
    Relay(ssl.get(), client.get(), server.get());
    ERR_clear_error();
}

// One front: accepts TLS connections until the control connection closes.
void ServeFront(Fd control, int serverPort, const Certificates& certificates) {
    int frontPort = 0;
    Fd listener = Listen(&frontPort);
    if (!listener) {
        return;
    }
    const std::string answer = std::to_string(frontPort) + "\n";
    if (!SendAll(control.get(), answer.data(), answer.size())) {
        return;
    }
    pollfd watched[2] = {{listener.get(), POLLIN, 0}, {control.get(), POLLIN, 0}};
    while (poll(watched, 2, -1) >= 0) {
        if (watched[1].revents != 0) {
            return;  // the test process closed its server (or ended)
        }
        if ((watched[0].revents & POLLIN) != 0) {
            Fd client(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client) {
                std::thread(ServeConnection, std::move(client), serverPort, std::cref(certificates))
                    .detach();
            }
        }
    }
}

void ServeControl(Fd control, const Certificates& certificates) {
    const std::string line = ReadLine(control.get());
    if (line == "certificate") {
        SendAll(control.get(), certificates.trustedPem.data(), certificates.trustedPem.size());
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
    signal(SIGPIPE, SIG_IGN);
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
    Fd listener = Listen(&port);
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
        Fd control(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (control) {
            std::thread(ServeControl, std::move(control), std::cref(certificates)).detach();
        }
    }
}

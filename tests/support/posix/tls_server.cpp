#include <openssl/ssl.h>

#include "tests/support/self_signed_tls.h"
#include "tests/support/socket_shim.h"

namespace tavelloq::test_support::net {
namespace {

class OpenSslServer : public TlsServer {
  public:
    OpenSslServer(SslContext context, int port) : context_(std::move(context)), port_(port) {}

    int ClientPort() const override { return port_; }

    TlsSession* Accept(Socket socket) override {
        SSL* ssl = SSL_new(context_.get());
        if (ssl == nullptr) {
            return nullptr;
        }
        SSL_set_fd(ssl, static_cast<int>(socket));
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            return nullptr;
        }
        return reinterpret_cast<TlsSession*>(ssl);
    }

  private:
    SslContext context_;
    int port_;
};

SSL* Ssl(TlsSession* session) {
    return reinterpret_cast<SSL*>(session);
}

}  // namespace

bool TlsServer::Available() {
    return true;
}

std::unique_ptr<TlsServer> TlsServer::Make(int listenerPort, std::string* certificatePem) {
    SslContext context = MakeSelfSignedServerContext(certificatePem);
    if (!context) {
        return nullptr;
    }
    return std::make_unique<OpenSslServer>(std::move(context), listenerPort);
}

long TlsRead(TlsSession* session, char* buffer, std::size_t size) {
    return SSL_read(Ssl(session), buffer, static_cast<int>(size));
}

long TlsWrite(TlsSession* session, const char* data, std::size_t size) {
    return SSL_write(Ssl(session), data, static_cast<int>(size));
}

void TlsFree(TlsSession* session) {
    SSL_free(Ssl(session));
}

}  // namespace tavelloq::test_support::net

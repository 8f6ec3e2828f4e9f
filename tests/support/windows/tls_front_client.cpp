// The loopback server's TLS on Windows: a TLS front (tests/support/tls_front/,
// on Debian's OpenSSL, running natively beside Wine) takes the clients' TLS
// connections and relays them in the clear to the server's listener. Wine's
// Schannel has no server side (AcceptSecurityContext gives
// SEC_E_UNSUPPORTED_FUNCTION), and Debian has no TLS library for mingw-w64.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/http_settings.h"
#include "tests/support/socket_shim.h"
#include "tests/support/windows/test_certificates.h"

namespace tavelloq::test_support::net {

// After the front's verdict the connection is plain: the front does the TLS.
struct TlsSession {
    Socket socket;
};

namespace {

using tls::TestCertificates;

// Whether the test's settings trust the certificate the front shows on request.
bool TrustedByTheTest(const TestCertificates& certificates) {
    const platform::HttpSettings* settings = platform::InstalledHttpSettings();
    return settings != nullptr &&
           settings->trustedCertificatesPem.find(certificates.TrustedPem()) != std::string::npos;
}

bool ReadByte(Socket socket, char* byte) {
    return Receive(socket, byte, 1) == 1;
}

class FrontedTlsServer : public TlsServer {
  public:
    FrontedTlsServer(const TestCertificates& certificates, Socket control, int port)
        : certificates_(certificates), control_(control), port_(port) {}
    // Closing the control connection ends the front.
    ~FrontedTlsServer() override { Close(control_); }

    int ClientPort() const override { return port_; }

    TlsSession* Accept(Socket socket) override {
        // The front asks which certificate to show, and tells whether the
        // handshake completed and a request followed: WinHTTP and WinINet verify
        // the certificate once the handshake is done and then close without one.
        const char wanted = TrustedByTheTest(certificates_) ? 'T' : 'U';
        char verdict = 0;
        if (SendSome(socket, &wanted, 1) != 1 || !ReadByte(socket, &verdict) || verdict != 'K') {
            return nullptr;
        }
        return new TlsSession{socket};
    }

  private:
    const TestCertificates& certificates_;
    Socket control_;
    int port_;
};

}  // namespace

bool TlsServer::Available() {
    const TestCertificates* certificates = TestCertificates::Get();
    return certificates != nullptr && certificates->TrustedBySystem();
}

std::unique_ptr<TlsServer> TlsServer::Make(int listenerPort, std::string* certificatePem) {
    const TestCertificates* certificates = TestCertificates::Get();
    const Socket control = certificates != nullptr
                               ? tls::AskTlsFront("front " + std::to_string(listenerPort))
                               : NoSocket;
    std::string answer;
    char c = 0;
    while (control != NoSocket && answer.size() < 8 && ReadByte(control, &c) && c != '\n') {
        answer += c;
    }
    const int port = std::atoi(answer.c_str());
    if (port <= 0) {
        std::fprintf(stderr,
                     "loopback server: no TLS front at TAVELLOQ_TLS_FRONT=%d (ctest starts one "
                     "for the Windows tests, cmake/tls-front.sh)\n",
                     tls::TlsFrontPort());
        Close(control);
        return nullptr;
    }
    *certificatePem = certificates->TrustedPem();
    return std::make_unique<FrontedTlsServer>(*certificates, control, port);
}

long TlsRead(TlsSession* session, char* buffer, std::size_t size) {
    return Receive(session->socket, buffer, size);
}

long TlsWrite(TlsSession* session, const char* data, std::size_t size) {
    return SendSome(session->socket, data, size);
}

void TlsFree(TlsSession* session) {
    delete session;
}

}  // namespace tavelloq::test_support::net

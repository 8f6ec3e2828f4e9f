// The Windows test build has no TLS library for the server side (Debian has no
// OpenSSL for mingw-w64), and under Wine a self-signed certificate cannot be
// trusted in-process anyway. Its "TLS" server therefore refuses every
// handshake, as a server whose certificate does not verify is refused: the
// failure paths run everywhere, tests that need a completed handshake skip
// (SKIP_WITHOUT_LOOPBACK_TLS).
#include "tests/support/socket_shim.h"

namespace tavelloq::test_support::net {
namespace {

class RefusingTlsServer : public TlsServer {
  public:
    TlsSession* Accept(Socket) override { return nullptr; }
};

}  // namespace

bool TlsServer::Available() {
    return false;
}

std::unique_ptr<TlsServer> TlsServer::Make(std::string* certificatePem) {
    certificatePem->clear();
    return std::make_unique<RefusingTlsServer>();
}

long TlsRead(TlsSession*, char*, std::size_t) {
    return -1;
}

long TlsWrite(TlsSession*, const char*, std::size_t) {
    return -1;
}

void TlsFree(TlsSession*) {}

}  // namespace tavelloq::test_support::net

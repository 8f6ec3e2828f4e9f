// The Windows test build has no TLS library for the server side (Debian has no
// OpenSSL for mingw-w64), and under Wine a self-signed certificate cannot be
// trusted in-process anyway: the TLS tests skip on Windows.
#include "tests/support/socket_shim.h"

namespace tavelloq::test_support::net {

bool TlsServer::Available() {
    return false;
}

std::unique_ptr<TlsServer> TlsServer::Make(std::string*) {
    return nullptr;
}

long TlsRead(TlsSession*, char*, std::size_t) {
    return -1;
}

long TlsWrite(TlsSession*, const char*, std::size_t) {
    return -1;
}

void TlsFree(TlsSession*) {}

}  // namespace tavelloq::test_support::net

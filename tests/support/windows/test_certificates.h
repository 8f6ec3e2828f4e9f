#pragma once
// The certificate the Windows tests' TLS front (tests/support/tls_front/) shows
// to a client that is to trust it, fetched from the front once per process.
//
// A test trusts the server's certificate through the test settings
// (tests/support/http_settings_scope.h); the Windows backends trust what the
// system's root store trusts, as on Windows. Wine's chain engine reads that
// store once per process, at the first certificate it verifies, and Wine has no
// CertResyncCertificateChainEngine, so a certificate put there during a test
// would never count. The certificate therefore goes into the trusted roots of
// the local machine before the process's first handshake (under Wine only: that
// store is the build's own prefix, never a user's system). It stays there, since
// the test processes of a run share it and one that ends must not take it from
// one that has yet to make its first handshake; a later process removes it once
// it has expired, a day after the front made it. Its key lives only in the
// front's memory.

#include <windows.h>
// after windows.h, whose types it uses
#include <wincrypt.h>

#include <string>

#include "tests/support/socket_shim.h"

namespace tavelloq::test_support::net::tls {

// The control port of the run's TLS front (TAVELLOQ_TLS_FRONT, which
// cmake/wine-run.sh sets while a test run holds a front), or 0.
int TlsFrontPort();

// A control connection to the front with `line` sent on it, or NoSocket.
Socket AskTlsFront(const std::string& line);

class TestCertificates {
  public:
    // The process's certificate, fetched from the front on first use; nullptr
    // when there is no front or it did not answer.
    static const TestCertificates* Get();

    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // Whether the certificate is in the system's root store.
    bool TrustedBySystem() const { return inRootStore_; }
    const std::string& TrustedPem() const { return trustedPem_; }

  private:
    TestCertificates() = default;
    bool Make();
    void PutIntoRootStore();

    PCCERT_CONTEXT trusted_ = nullptr;
    std::string trustedPem_;
    bool inRootStore_ = false;
};

}  // namespace tavelloq::test_support::net::tls

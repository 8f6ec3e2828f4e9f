#pragma once
// The loopback TLS server's key and certificates, made once per process: one
// RSA key and two self-signed certificates for 127.0.0.1 and localhost.
//
// A test trusts the server's certificate through the test settings
// (tests/support/http_settings_scope.h); the Windows backends trust what the
// system's root store trusts, as on Windows. Wine's chain engine reads that
// store once per process, at the first certificate it verifies, and Wine has no
// CertResyncCertificateChainEngine, so a certificate put there during a test
// would never count. The "trusted" certificate therefore goes into the trusted
// roots of the local machine before the process's first handshake (under Wine
// only: that store is the build's own prefix, never a user's system) and out
// again when the process ends; the "untrusted" one is in no store. The server
// shows the trusted one only while the test's settings trust it.

#include <windows.h>
// after windows.h, whose types it uses
#include <wincrypt.h>

#include <mutex>
#include <string>
#include <string_view>

namespace tavelloq::test_support::net::tls {

class TestCertificates {
  public:
    // The process's certificates, made on first use; nullptr when the system
    // could not make them.
    static const TestCertificates* Get();

    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // Whether the trusted certificate is in the system's root store.
    bool TrustedBySystem() const { return inRootStore_; }
    std::string_view TrustedDer() const;
    std::string_view UntrustedDer() const;
    const std::string& TrustedPem() const { return trustedPem_; }

    // The premaster secret of a ClientKeyExchange (RSA, PKCS #1 v1.5); false
    // when it does not decrypt to 48 bytes.
    bool DecryptPremaster(std::string_view encrypted, std::string* premaster) const;

  private:
    TestCertificates() = default;
    bool Make();
    void PutIntoRootStore();
    void TakeOutOfRootStore();

    HCRYPTPROV provider_ = 0;
    HCRYPTKEY key_ = 0;
    PCCERT_CONTEXT trusted_ = nullptr;
    PCCERT_CONTEXT untrusted_ = nullptr;
    std::string trustedPem_;
    bool inRootStore_ = false;
    mutable std::mutex keyMutex_;  // one decryption at a time with the shared key
};

}  // namespace tavelloq::test_support::net::tls

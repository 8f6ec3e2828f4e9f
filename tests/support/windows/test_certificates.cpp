#include "tests/support/windows/test_certificates.h"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "tests/support/wine.h"

namespace tavelloq::test_support::net::tls {
namespace {

// The organisation of every certificate the front makes
// (tests/support/self_signed_tls.h), so that one left in the prefix's root
// store can be told apart and removed once expired.
constexpr wchar_t Organisation[] = L"Tavelloq loopback test";

// The trusted roots of the local machine in the registry. Through the system
// store provider (a collection) a deletion is not written back under Wine.
HCERTSTORE OpenRootStore() {
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE,
                         L"Root");
}

// Changes of the root store one process at a time (test processes run side by
// side in one prefix): Wine writes a registry store's whole content back when
// it closes, which would bring back a certificate that another process took out
// since this one opened the store.
class RootStoreLock {
  public:
    RootStoreLock() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\TavelloqLoopbackTestRoots")) {
        if (mutex_ != nullptr) {
            WaitForSingleObject(mutex_, INFINITE);  // an abandoned mutex is ours as well
        }
    }
    ~RootStoreLock() {
        if (mutex_ != nullptr) {
            ReleaseMutex(mutex_);
            CloseHandle(mutex_);
        }
    }
    RootStoreLock(const RootStoreLock&) = delete;
    RootStoreLock& operator=(const RootStoreLock&) = delete;

  private:
    HANDLE mutex_;
};

bool IsOurs(PCCERT_CONTEXT certificate) {
    wchar_t organisation[64] = {};
    CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0,
                       const_cast<char*>(szOID_ORGANIZATION_NAME), organisation,
                       sizeof organisation / sizeof organisation[0]);
    return std::wstring_view(organisation) == Organisation;
}

bool HasExpired(PCCERT_CONTEXT certificate) {
    return CertVerifyTimeValidity(nullptr, certificate->pCertInfo) > 0;
}

// Everything the front sends on `socket` until it closes it.
std::string ReadToEnd(Socket socket) {
    std::string text;
    char buffer[4096];
    long n;
    while ((n = Receive(socket, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace

int TlsFrontPort() {
    const char* port = std::getenv("TAVELLOQ_TLS_FRONT");
    return port != nullptr ? std::atoi(port) : 0;
}

Socket AskTlsFront(const std::string& line) {
    const int port = TlsFrontPort();
    const Socket control = port > 0 ? ConnectToLoopback(port) : NoSocket;
    if (control == NoSocket) {
        return NoSocket;
    }
    const std::string sent = line + "\n";
    if (SendSome(control, sent.data(), sent.size()) != static_cast<long>(sent.size())) {
        Close(control);
        return NoSocket;
    }
    return control;
}

const TestCertificates* TestCertificates::Get() {
    // Fetched on first use and kept for the process.
    static const std::unique_ptr<TestCertificates> certificates = [] {
        std::unique_ptr<TestCertificates> made(new TestCertificates());
        if (!made->Make()) {
            made.reset();
        }
        return made;
    }();
    return certificates.get();
}

bool TestCertificates::Make() {
    const Socket control = AskTlsFront("certificate");
    if (control == NoSocket) {
        return false;
    }
    trustedPem_ = ReadToEnd(control);
    Close(control);
    DWORD size = 0;
    if (trustedPem_.empty() ||
        !CryptStringToBinaryA(trustedPem_.data(), static_cast<DWORD>(trustedPem_.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
        return false;
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(trustedPem_.data(), static_cast<DWORD>(trustedPem_.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr)) {
        return false;
    }
    trusted_ = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size);
    if (trusted_ == nullptr) {
        return false;
    }
    if (RunningUnderWine()) {
        PutIntoRootStore();
    }
    return true;
}

TestCertificates::~TestCertificates() {
    if (trusted_ != nullptr) {
        CertFreeCertificateContext(trusted_);
    }
}

void TestCertificates::PutIntoRootStore() {
    const RootStoreLock lock;
    HCERTSTORE store = OpenRootStore();
    if (store == nullptr) {
        return;
    }
    // Certificates of earlier runs.
    std::vector<PCCERT_CONTEXT> stale;
    for (PCCERT_CONTEXT each = CertEnumCertificatesInStore(store, nullptr); each != nullptr;
         each = CertEnumCertificatesInStore(store, each)) {
        if (IsOurs(each) && HasExpired(each)) {
            stale.push_back(CertDuplicateCertificateContext(each));
        }
    }
    for (PCCERT_CONTEXT each : stale) {
        CertDeleteCertificateFromStore(each);
    }
    inRootStore_ =
        CertAddCertificateContextToStore(store, trusted_, CERT_STORE_ADD_USE_EXISTING, nullptr);
    // Closing writes the store back, before any chain engine reads it.
    CertCloseStore(store, 0);
}

}  // namespace tavelloq::test_support::net::tls

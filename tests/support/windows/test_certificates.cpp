#include "tests/support/windows/test_certificates.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/support/wine.h"

namespace tavelloq::test_support::net::tls {
namespace {

// Every certificate of the loopback server carries this organisation, so that
// one left in the prefix's root store by a process that did not end cleanly
// can be told apart (and is removed once expired).
constexpr wchar_t Organisation[] = L"Tavelloq loopback test";
constexpr wchar_t TrustedSubject[] = L"CN=127.0.0.1, O=Tavelloq loopback test";
constexpr wchar_t UntrustedSubject[] = L"CN=127.0.0.1, OU=never trusted, O=Tavelloq loopback test";
constexpr DWORD KeyBits = 2048;

std::string_view DerOf(PCCERT_CONTEXT certificate) {
    return {reinterpret_cast<const char*>(certificate->pbCertEncoded), certificate->cbCertEncoded};
}

// The subject's alternative names. Wine matches a host name against DNS names
// only, never against an IP address entry, so 127.0.0.1 is both.
std::vector<BYTE> AlternativeNames() {
    BYTE loopback[4] = {127, 0, 0, 1};
    CERT_ALT_NAME_ENTRY entries[3] = {};
    entries[0].dwAltNameChoice = CERT_ALT_NAME_IP_ADDRESS;
    entries[0].IPAddress = {sizeof loopback, loopback};
    entries[1].dwAltNameChoice = CERT_ALT_NAME_DNS_NAME;
    entries[1].pwszDNSName = const_cast<LPWSTR>(L"127.0.0.1");
    entries[2].dwAltNameChoice = CERT_ALT_NAME_DNS_NAME;
    entries[2].pwszDNSName = const_cast<LPWSTR>(L"localhost");
    CERT_ALT_NAME_INFO names{3, entries};
    DWORD size = 0;
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_ALTERNATE_NAME, &names, nullptr, &size)) {
        return {};
    }
    std::vector<BYTE> encoded(size);
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_ALTERNATE_NAME, &names, encoded.data(), &size)) {
        return {};
    }
    encoded.resize(size);
    return encoded;
}

PCCERT_CONTEXT SelfSigned(HCRYPTPROV provider, const wchar_t* subject) {
    DWORD nameSize = 0;
    if (!CertStrToNameW(X509_ASN_ENCODING, subject, CERT_X500_NAME_STR, nullptr, nullptr, &nameSize,
                        nullptr)) {
        return nullptr;
    }
    std::vector<BYTE> name(nameSize);
    if (!CertStrToNameW(X509_ASN_ENCODING, subject, CERT_X500_NAME_STR, nullptr, name.data(),
                        &nameSize, nullptr)) {
        return nullptr;
    }
    CERT_NAME_BLOB subjectBlob{nameSize, name.data()};
    std::vector<BYTE> alternativeNames = AlternativeNames();
    if (alternativeNames.empty()) {
        return nullptr;
    }
    CERT_EXTENSION extension{
        const_cast<LPSTR>(szOID_SUBJECT_ALT_NAME2),
        FALSE,
        {static_cast<DWORD>(alternativeNames.size()), alternativeNames.data()}};
    CERT_EXTENSIONS extensions{1, &extension};
    CRYPT_KEY_PROV_INFO keyInfo{};
    keyInfo.pwszProvName = const_cast<LPWSTR>(MS_ENH_RSA_AES_PROV_W);
    keyInfo.dwProvType = PROV_RSA_AES;
    keyInfo.dwKeySpec = AT_KEYEXCHANGE;
    CRYPT_ALGORITHM_IDENTIFIER signature{};
    signature.pszObjId = const_cast<LPSTR>(szOID_RSA_SHA256RSA);
    // Valid from an hour ago (clocks differ) for a day: long enough for any run,
    // short enough that a certificate left behind soon counts as expired.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
    constexpr ULONGLONG Hour = 3600ull * 10'000'000ull;
    auto systemTimeAt = [](ULONGLONG at) {
        ULARGE_INTEGER value;
        value.QuadPart = at;
        const FILETIME file{value.LowPart, value.HighPart};
        SYSTEMTIME time;
        FileTimeToSystemTime(&file, &time);
        return time;
    };
    SYSTEMTIME start = systemTimeAt(ticks.QuadPart - Hour);
    SYSTEMTIME end = systemTimeAt(ticks.QuadPart + 24 * Hour);
    return CertCreateSelfSignCertificate(provider, &subjectBlob, 0, &keyInfo, &signature, &start,
                                         &end, &extensions);
}

std::string PemOf(PCCERT_CONTEXT certificate) {
    DWORD size = 0;
    const DWORD flags = CRYPT_STRING_BASE64HEADER;
    if (!CryptBinaryToStringA(certificate->pbCertEncoded, certificate->cbCertEncoded, flags,
                              nullptr, &size)) {
        return {};
    }
    std::string pem(size, '\0');
    if (!CryptBinaryToStringA(certificate->pbCertEncoded, certificate->cbCertEncoded, flags,
                              pem.data(), &size)) {
        return {};
    }
    pem.resize(size);
    return pem;
}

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

}  // namespace

const TestCertificates* TestCertificates::Get() {
    // Made on first use and ended with the process, which takes the trusted
    // certificate out of the root store again.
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
    if (!CryptAcquireContextW(&provider_, nullptr, MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES,
                              CRYPT_VERIFYCONTEXT)) {
        provider_ = 0;
        return false;
    }
    if (!CryptGenKey(provider_, AT_KEYEXCHANGE, KeyBits << 16, &key_)) {
        key_ = 0;
        return false;
    }
    trusted_ = SelfSigned(provider_, TrustedSubject);
    untrusted_ = SelfSigned(provider_, UntrustedSubject);
    if (trusted_ == nullptr || untrusted_ == nullptr) {
        return false;
    }
    trustedPem_ = PemOf(trusted_);
    if (trustedPem_.empty()) {
        return false;
    }
    if (RunningUnderWine()) {
        PutIntoRootStore();
    }
    return true;
}

TestCertificates::~TestCertificates() {
    TakeOutOfRootStore();
    if (trusted_ != nullptr) {
        CertFreeCertificateContext(trusted_);
    }
    if (untrusted_ != nullptr) {
        CertFreeCertificateContext(untrusted_);
    }
    if (key_ != 0) {
        CryptDestroyKey(key_);
    }
    if (provider_ != 0) {
        CryptReleaseContext(provider_, 0);
    }
}

void TestCertificates::PutIntoRootStore() {
    const RootStoreLock lock;
    HCERTSTORE store = OpenRootStore();
    if (store == nullptr) {
        return;
    }
    // Certificates of processes that ended without taking theirs out.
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
    inRootStore_ = CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, trusted_->pbCertEncoded, trusted_->cbCertEncoded,
        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    // Closing writes the store back, before any chain engine reads it.
    CertCloseStore(store, 0);
}

void TestCertificates::TakeOutOfRootStore() {
    if (!inRootStore_) {
        return;
    }
    const RootStoreLock lock;
    HCERTSTORE store = OpenRootStore();
    if (store == nullptr) {
        return;
    }
    PCCERT_CONTEXT stored = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                       CERT_FIND_EXISTING, trusted_, nullptr);
    if (stored != nullptr) {
        CertDeleteCertificateFromStore(stored);
    }
    CertCloseStore(store, 0);
    inRootStore_ = false;
}

std::string_view TestCertificates::TrustedDer() const {
    return DerOf(trusted_);
}

std::string_view TestCertificates::UntrustedDer() const {
    return DerOf(untrusted_);
}

bool TestCertificates::DecryptPremaster(std::string_view encrypted, std::string* premaster) const {
    // CryptoAPI takes the ciphertext least significant byte first.
    std::string buffer(encrypted.rbegin(), encrypted.rend());
    DWORD size = static_cast<DWORD>(buffer.size());
    const std::lock_guard lock(keyMutex_);
    if (!CryptDecrypt(key_, 0, TRUE, 0, reinterpret_cast<BYTE*>(buffer.data()), &size) ||
        size != 48) {
        return false;
    }
    premaster->assign(buffer.data(), size);
    return true;
}

}  // namespace tavelloq::test_support::net::tls

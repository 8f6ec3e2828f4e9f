#include "tests/support/self_signed_tls.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <string>

namespace tavelloq::test_support {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct ExtensionFree {
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};

bool AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtensionFree> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

}  // namespace

SslContext MakeSelfSignedServerContext(std::string* certificatePem, std::string_view unit) {
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CertificateFree> certificate(X509_new());
    if (!key || !certificate) {
        return nullptr;
    }
    X509* cert = certificate.get();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    const std::string unitText(unit);
    auto addName = [name](const char* field, const char* value) {
        X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(value), -1, -1, 0);
    };
    addName("CN", "127.0.0.1");
    addName("O", "Tavelloq loopback test");
    addName("OU", unitText.c_str());
    X509_set_issuer_name(cert, name);
    // Wine matches a host name against the DNS names only, never an IP address
    // entry (WinINet error 12038, SEC_CERT_CN_INVALID): 127.0.0.1 is both.
    if (!AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost") ||
        !AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
        X509_sign(cert, key.get(), EVP_sha256()) == 0) {
        return nullptr;
    }

    BIO* pem = BIO_new(BIO_s_mem());
    if (pem == nullptr || PEM_write_bio_X509(pem, cert) != 1) {
        BIO_free(pem);
        return nullptr;
    }
    char* pemData = nullptr;
    const long pemLength = BIO_get_mem_data(pem, &pemData);
    certificatePem->assign(pemData, static_cast<std::size_t>(pemLength));
    BIO_free(pem);

    SslContext context(SSL_CTX_new(TLS_server_method()));
    if (!context || SSL_CTX_use_certificate(context.get(), cert) != 1 ||
        SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1) {
        return nullptr;
    }
    return context;
}

}  // namespace tavelloq::test_support

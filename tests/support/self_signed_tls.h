#pragma once
// A TLS server context with a freshly made key and self-signed certificate for
// 127.0.0.1 and localhost. A client that verifies certificates refuses it,
// which is what the certificate-failure tests need, unless it is told to trust
// that certificate. Used by the loopback server on Linux and by the TLS front of
// the Windows tests (tls_front/).

#include <openssl/ssl.h>

#include <memory>
#include <string>
#include <string_view>

namespace tavelloq::test_support {

struct SslContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using SslContext = std::unique_ptr<SSL_CTX, SslContextFree>;

// A server context, or nullptr when OpenSSL could not make one; `certificatePem`
// receives its certificate (for a client that is to trust it). The subject is
// "CN=127.0.0.1, O=Tavelloq loopback test, OU=`unit`": certificates of one run
// differ in their unit, and the organisation tells a test certificate left in a
// store from any other. Valid from an hour ago (clocks differ) for a day.
SslContext MakeSelfSignedServerContext(std::string* certificatePem,
                                       std::string_view unit = "loopback");

}  // namespace tavelloq::test_support

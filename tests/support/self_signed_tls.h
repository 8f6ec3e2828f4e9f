#pragma once
// A TLS server context with a freshly made self-signed certificate for
// 127.0.0.1 and localhost. A client that verifies certificates refuses it,
// which is what the certificate-failure tests need.

#include <openssl/ssl.h>

#include <memory>
#include <string>

namespace tavelloq::test_support {

struct SslContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using SslContext = std::unique_ptr<SSL_CTX, SslContextFree>;

// A server context, or nullptr when OpenSSL could not make one; `certificatePem`
// receives its certificate (for a client that is to trust it).
SslContext MakeSelfSignedServerContext(std::string* certificatePem);

}  // namespace tavelloq::test_support

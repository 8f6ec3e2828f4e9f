#pragma once
// A TLS server context with a freshly made self-signed certificate for
// 127.0.0.1 and localhost. A client that verifies certificates refuses it,
// which is what the certificate-failure tests need.

#include <openssl/ssl.h>

#include <memory>

namespace tavelloq::test_support {

struct SslContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using SslContext = std::unique_ptr<SSL_CTX, SslContextFree>;

// A server context, or nullptr when OpenSSL could not make one.
SslContext MakeSelfSignedServerContext();

}  // namespace tavelloq::test_support

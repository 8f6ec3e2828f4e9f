// Stand-in until the HTTP backends say how they trust a test certificate.
#include "platform/test_trust.h"

namespace tavelloq::platform {

ScopedTrustedCertificate::ScopedTrustedCertificate(std::string pem) : previous_(std::move(pem)) {}
ScopedTrustedCertificate::~ScopedTrustedCertificate() = default;

}  // namespace tavelloq::platform

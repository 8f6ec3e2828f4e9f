#pragma once
// For tests: while a ScopedTrustedCertificate lives, HTTPS requests of both
// HTTP facilities (request object and handles) trust the given certificate
// instead of the system's certificate authorities, so that a loopback TLS
// server with a self-signed certificate can be reached. Host names are still
// verified. The program itself never uses it.

#include <string>

namespace tavelloq::platform {

class ScopedTrustedCertificate {
  public:
    explicit ScopedTrustedCertificate(std::string pem);
    ~ScopedTrustedCertificate();
    ScopedTrustedCertificate(const ScopedTrustedCertificate&) = delete;
    ScopedTrustedCertificate& operator=(const ScopedTrustedCertificate&) = delete;

  private:
    std::string previous_;
};

}  // namespace tavelloq::platform

#pragma once
// Test set-ups of the platform's HTTP facilities, through the settings the
// layer takes as input (platform/http_settings.h). Each scope installs the
// settings in force with its one change and restores them when it ends; scopes
// nest and end in reverse order, on the thread that made them, after the
// requests made under them have ended.

#include <string>

#include "platform/http_settings.h"

namespace tavelloq::test_support {

class ScopedHttpSettings {
  public:
    ScopedHttpSettings(const ScopedHttpSettings&) = delete;
    ScopedHttpSettings& operator=(const ScopedHttpSettings&) = delete;

  protected:
    ScopedHttpSettings();
    ~ScopedHttpSettings();
    // Called by the derived scope once it has changed `settings_`.
    void Install();

    platform::HttpSettings settings_;

  private:
    const platform::HttpSettings* previous_;
};

// While it lives, HTTPS requests trust `pem` (a loopback TLS server's
// self-signed certificate) instead of the system's certificate authorities.
// The Windows backends read no such setting; there the loopback server shows,
// while the scope lives, a certificate the system's root store already trusts
// (tests/support/windows/test_certificates.h).
class ScopedTrustedCertificate : public ScopedHttpSettings {
  public:
    explicit ScopedTrustedCertificate(std::string pem);
};

// While it lives, CreateHttpRequestObject fails.
class ScopedRequestObjectCreationFailure : public ScopedHttpSettings {
  public:
    ScopedRequestObjectCreationFailure();
};

}  // namespace tavelloq::test_support

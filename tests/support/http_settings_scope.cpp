#include "tests/support/http_settings_scope.h"

#include <utility>

namespace tavelloq::test_support {

ScopedHttpSettings::ScopedHttpSettings() : previous_(platform::InstalledHttpSettings()) {
    if (previous_ != nullptr) {
        settings_ = *previous_;
    }
}

ScopedHttpSettings::~ScopedHttpSettings() {
    platform::InstallHttpSettings(previous_);
}

void ScopedHttpSettings::Install() {
    platform::InstallHttpSettings(&settings_);
}

ScopedTrustedCertificate::ScopedTrustedCertificate(std::string pem) {
    settings_.trustedCertificatesPem = std::move(pem);
    Install();
}

ScopedRequestObjectCreationFailure::ScopedRequestObjectCreationFailure() {
    settings_.refuseRequestObjects = true;
    Install();
}

}  // namespace tavelloq::test_support

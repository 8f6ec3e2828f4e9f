/*
 * Swaps in one certificate text for the whole process while a scoped object lives and puts the
 * previous one back afterwards, so nested scopes must end in the reverse order of their making.
 */
#include "platform/test_trust.h"

#include <mutex>
#include <utility>

#include "platform/posix/curl_exchange.h"

namespace tavelloq::platform {
namespace {

std::mutex trustedMutex;
std::string trustedPem;  // guarded by trustedMutex

}  // namespace

ScopedTrustedCertificate::ScopedTrustedCertificate(std::string pem) {
    std::lock_guard lock(trustedMutex);
    previous_ = std::exchange(trustedPem, std::move(pem));
}

ScopedTrustedCertificate::~ScopedTrustedCertificate() {
    std::lock_guard lock(trustedMutex);
    trustedPem = std::move(previous_);
}

// Returns a copy made under the lock, as a scope on another thread may replace the text at any
// time.
std::string curl::TrustedCertificatePem() {
    std::lock_guard lock(trustedMutex);
    return trustedPem;
}

}  // namespace tavelloq::platform

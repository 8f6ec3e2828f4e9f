#include "platform/http_settings.h"

#include <atomic>

namespace tavelloq::platform {
namespace {

std::atomic<const HttpSettings*> installedSettings{nullptr};

}  // namespace

void InstallHttpSettings(const HttpSettings* settings) {
    installedSettings.store(settings, std::memory_order_release);
}

const HttpSettings* InstalledHttpSettings() {
    return installedSettings.load(std::memory_order_acquire);
}

}  // namespace tavelloq::platform

#include "platform/environment.h"

#include <stdlib.h>

#include "platform/files.h"

namespace tavelloq::platform {

std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = ::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

std::string UserConfigFolder() {
    // The XDG rules: a relative XDG_CONFIG_HOME is invalid and to be ignored.
    if (const auto config = EnvironmentVariable("XDG_CONFIG_HOME");
        config && config->starts_with('/')) {
        return JoinPath(*config, "tavelloq");
    }
    if (const auto home = EnvironmentVariable("HOME"); home && home->starts_with('/')) {
        return JoinPath(*home, ".config/tavelloq");
    }
    return {};
}

bool UserLanguageIsChinese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const auto locale = EnvironmentVariable(name); locale && !locale->empty()) {
            return locale->starts_with("zh");
        }
    }
    return false;
}

}  // namespace tavelloq::platform

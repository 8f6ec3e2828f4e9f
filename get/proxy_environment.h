#pragma once
// The proxies of tavelloq-get: --proxy, else the environment's variables as
// curl reads them.

#include <functional>
#include <optional>
#include <string>

#include "get/messages.h"
#include "web/proxy_rules.h"

namespace tavelloq::get {

// The value of an environment variable (UTF-8), nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The rules for `proxyOption` (--proxy: "host:port", or empty for none) when it
// was given, else for http_proxy (lower case only, as curl: a CGI program's
// HTTP_PROXY comes from a request's Proxy header), https_proxy or HTTPS_PROXY,
// and all_proxy or ALL_PROXY for a scheme without its own; no_proxy or NO_PROXY
// name the hosts that go direct in either case. Empty variables count as unset.
// Returns the rules, or nothing with the fault in `*error` (a variable that
// names no usable proxy).
std::optional<ProxyRules> ProxyRulesOf(const std::optional<std::string>& proxyOption,
                                       const EnvironmentLookup& environment, std::string* error,
                                       Language language = Language::English);

}  // namespace tavelloq::get

/*
 * Chooses the proxies for http and https and the hosts that go direct, from the option or from the
 * environment. Each variable is looked up through the caller's function, checked, and converted
 * from UTF-8 to GBK for the rules. The first bad value fills the error text and blocks the later
 * checks, so that one fault is reported.
 */
#include "get/proxy_environment.h"

#include <initializer_list>

#include "get/get_options.h"
#include "platform/codepage.h"

namespace tavelloq::get {

std::optional<ProxyRules> ProxyRulesOf(const std::optional<std::string>& proxyOption,
                                       const EnvironmentLookup& environment, std::string* error,
                                       Language language) {
    // The first of `names` that is set and not empty, with its name.
    const auto firstSet = [&environment](std::initializer_list<const char*> names)
        -> std::optional<std::pair<const char*, std::string>> {
        for (const char* name : names) {
            // An empty function counts as an environment with no variables; calling it would
            // throw.
            if (environment) {
                if (std::optional<std::string> value = environment(name);
                    value && !value->empty()) {
                    return std::pair(name, std::move(*value));
                }
            }
        }
        return std::nullopt;
    };
    // The proxy a variable names, checked as --proxy is.
    bool usable = true;
    const auto proxyOf = [&](std::initializer_list<const char*> names) -> Text {
        const auto set = firstSet(names);
        // After a fault, later calls stop here and leave the first message in place.
        if (!set || !usable) {
            return {};
        }
        Message why{};
        const std::optional<std::string> proxy = CheckedProxy(set->second, &why);
        if (!proxy) {
            *error = Say(language, Message::ProxyOfVariableRefused,
                         {set->second, set->first, Say(language, why)});
            usable = false;
            return {};
        }
        return platform::Utf8ToGbk(*proxy);
    };

    ProxyRules rules;
    if (proxyOption) {
        // An empty option gives two empty proxies and still keeps the proxy variables from being
        // read.
        rules.forHttp = rules.forHttps = platform::Utf8ToGbk(*proxyOption);
    } else {
        rules.forHttp = proxyOf({"http_proxy"});
        rules.forHttps = proxyOf({"https_proxy", "HTTPS_PROXY"});
        // Checked even when both schemes have their own proxy, so a bad value here still fails the
        // whole call.
        const Text all = proxyOf({"all_proxy", "ALL_PROXY"});
        if (rules.forHttp.empty()) {
            rules.forHttp = all;
        }
        if (rules.forHttps.empty()) {
            rules.forHttps = all;
        }
    }
    if (!usable) {
        return std::nullopt;
    }
    if (const auto noProxy = firstSet({"no_proxy", "NO_PROXY"})) {
        rules.noProxy = platform::Utf8ToGbk(noProxy->second);
    }
    return rules;
}

}  // namespace tavelloq::get

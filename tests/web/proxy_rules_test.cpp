// Which addresses a proxy serves: the no_proxy rules as curl reads them.

#include <gtest/gtest.h>

#include "web/proxy_rules.h"

namespace tavelloq {
namespace {

TEST(ProxyRulesTest, NoProxyExemptsNamesBelowAnEntryAddressesAndNetworks) {
    struct Case {
        std::string_view noProxy;
        std::string_view host;
        bool exempt;
    };
    const Case cases[] = {
        {"", "example.com", false},
        {"*", "example.com", true},
        {"example.com", "example.com", true},
        {"example.com", "img.EXAMPLE.com", true},
        {".example.com", "img.example.com", true},
        {".example.com", "example.com", true},
        {"example.com", "badexample.com", false},
        {"img.example.com", "example.com", false},
        {"a.test, example.com", "example.com", true},
        {"a.test example.com", "example.com", true},
        {"localhost,127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.10", false},
        {"127.0.0.0/8", "127.4.5.6", true},
        {"10.0.0.0/8", "127.0.0.1", false},
        {"192.168.1.0/24", "192.168.2.1", false},
        {"0.0.0.0/0", "8.8.8.8", true},
        {"::1", "[::1]", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsExemptFromProxy(c.noProxy, c.host), c.exempt)
            << "\"" << c.noProxy << "\" for " << c.host;
    }
}

TEST(ProxyRulesTest, EachSchemeHasItsProxy) {
    const ProxyRules rules{.forHttp = "p:1", .forHttps = "s:2", .noProxy = "direct.test"};
    EXPECT_EQ(ProxyForUrl(rules, "http://a.test/x"), "p:1");
    EXPECT_EQ(ProxyForUrl(rules, "HTTPS://a.test:8443/x"), "s:2");
    EXPECT_EQ(ProxyForUrl(rules, "http://direct.test:81/x"), "");
    EXPECT_EQ(ProxyForUrl({}, "http://a.test/x"), "");
}

}  // namespace
}  // namespace tavelloq

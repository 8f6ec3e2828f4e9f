#pragma once
// Which proxy, if any, serves an address: a proxy for plain HTTP, one for HTTPS
// and the hosts that go direct, by the rules curl applies to its environment's
// http_proxy, https_proxy and no_proxy.

#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

struct ProxyRules {
    Text forHttp = {};   // "host:port"; empty: direct
    Text forHttps = {};  // the same for https:// addresses
    Text noProxy = {};   // hosts that go direct, as curl's no_proxy: "*", or names and addresses
};

// The proxy ("host:port") that `url` goes through, empty when it goes direct.
Text ProxyForUrl(const ProxyRules& rules, std::string_view url);

// Whether `host` (a name or an address, IPv6 in brackets or not) goes direct by
// `noProxy`: entries separated by commas or blanks; "*" alone: every host; a name
// matches itself and every name below it (a leading "." is the same name); an
// address matches itself, an IPv4 entry "a.b.c.d/bits" every address of its
// network. Letter case is ignored; ports play no part.
bool IsExemptFromProxy(std::string_view noProxy, std::string_view host);

}  // namespace tavelloq

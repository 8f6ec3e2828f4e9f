#include "web/proxy_rules.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "text/text_ops.h"
#include "web/url.h"

namespace tavelloq {
namespace {

constexpr std::string_view Separators = ", \t";

// A dotted IPv4 address as a number; nothing for anything else.
std::optional<std::uint32_t> Ipv4Address(std::string_view text) {
    std::uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end == text.data() || value > 255) {
            return std::nullopt;
        }
        address = (address << 8) | value;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (part < 3) {
            if (text.empty() || text.front() != '.') {
                return std::nullopt;
            }
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    return address;
}

std::string_view WithoutBrackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        return host.substr(1, host.size() - 2);
    }
    return host;
}

bool EntryMatches(std::string_view entry, std::string_view host) {
    if (const std::size_t slash = entry.find('/'); slash != std::string_view::npos) {
        const auto network = Ipv4Address(entry.substr(0, slash));
        const auto address = Ipv4Address(host);
        unsigned bits = 0;
        const std::string_view bitText = entry.substr(slash + 1);
        const auto [end, error] =
            std::from_chars(bitText.data(), bitText.data() + bitText.size(), bits);
        if (!network || !address || error != std::errc() ||
            end != bitText.data() + bitText.size() || bits > 32) {
            return false;
        }
        const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
        return (*network & mask) == (*address & mask);
    }
    entry = WithoutBrackets(entry);
    if (entry.starts_with('.')) {
        entry.remove_prefix(1);
    }
    if (entry.ends_with('.')) {
        entry.remove_suffix(1);
    }
    if (entry.empty() || entry.size() > host.size()) {
        return false;
    }
    const std::string_view tail = host.substr(host.size() - entry.size());
    return ToLower(tail) == ToLower(entry) &&
           (host.size() == entry.size() || host[host.size() - entry.size() - 1] == '.');
}

}  // namespace

bool IsExemptFromProxy(std::string_view noProxy, std::string_view host) {
    if (Trim(noProxy) == "*") {
        return true;
    }
    host = WithoutBrackets(host);
    if (host.ends_with('.')) {
        host.remove_suffix(1);
    }
    while (!noProxy.empty()) {
        const std::size_t start = noProxy.find_first_not_of(Separators);
        if (start == std::string_view::npos) {
            break;
        }
        noProxy.remove_prefix(start);
        const std::size_t end = noProxy.find_first_of(Separators);
        if (EntryMatches(noProxy.substr(0, end), host)) {
            return true;
        }
        noProxy.remove_prefix(end == std::string_view::npos ? noProxy.size() : end);
    }
    return false;
}

Text ProxyForUrl(const ProxyRules& rules, std::string_view url) {
    const bool secure = ToLower(Left(url, 8)) == "https://";
    const Text& proxy = secure ? rules.forHttps : rules.forHttp;
    if (proxy.empty() || IsExemptFromProxy(rules.noProxy, UrlHost(url))) {
        return {};
    }
    return proxy;
}

}  // namespace tavelloq

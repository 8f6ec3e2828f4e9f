#include "platform/http_text.h"

#include <algorithm>

namespace tavelloq::platform::http {
namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsAcceptableHeaderName(std::string_view name) {
    return !name.empty() && name.find(':') == std::string_view::npos && !HasLineBreakOrNul(name);
}

bool IsMethodToken(std::string_view verb) {
    return !verb.empty() && std::all_of(verb.begin(), verb.end(), IsTokenChar);
}

bool IsUsableHost(std::string_view host) {
    return !host.empty() && host.size() <= MaxHostBytes && !HasLineBreakOrNul(host) &&
           host.find_first_of(" \t/?#@\\") == std::string_view::npos;
}

bool IsUsableRequest(std::string_view verb, std::string_view path,
                     std::optional<std::string_view> referrer) {
    return IsMethodToken(verb) && path.size() <= MaxRequestPathBytes && !HasLineBreakOrNul(path) &&
           !(referrer && HasLineBreakOrNul(*referrer));
}

bool IsFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool HasNoBody(std::string_view method, int status) {
    return EqualsIgnoringCase(method, "HEAD") || status < 200 || status == 204 || status == 304;
}

void HeaderFields::Set(std::string_view name, std::string_view value) {
    for (auto& field : fields_) {
        if (EqualsIgnoringCase(field.first, name)) {
            field = {std::string(name), std::string(value)};
            return;
        }
    }
    fields_.emplace_back(std::string(name), std::string(value));
}

bool HeaderFields::Has(std::string_view name) const {
    return std::any_of(fields_.begin(), fields_.end(), [name](const Field& field) {
        return EqualsIgnoringCase(field.first, name);
    });
}

bool HeaderFields::Take(std::string_view name, std::string* value) {
    const auto found = std::find_if(fields_.begin(), fields_.end(), [name](const Field& field) {
        return EqualsIgnoringCase(field.first, name);
    });
    if (found == fields_.end()) {
        return false;
    }
    *value = std::move(found->second);
    fields_.erase(found);
    return true;
}

std::string EscapeUnsafeUrlBytes(std::string_view url) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            escaped += '%';
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

HeaderFields ParseHeaderBlock(std::string_view block) {
    HeaderFields fields;
    while (!block.empty()) {
        const auto end = block.find("\r\n");
        const std::string_view line = block.substr(0, end);
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || HasLineBreakOrNul(line)) {
            continue;
        }
        const std::string_view name = TrimBlanks(line.substr(0, colon));
        if (IsAcceptableHeaderName(name)) {
            fields.Set(name, TrimBlanks(line.substr(colon + 1)));
        }
    }
    return fields;
}

namespace {

// Calls `each` with every non-empty entry of a list separated by ';' or blanks.
template <class Each>
void ForEachEntry(std::string_view list, Each each) {
    while (!list.empty()) {
        const auto end = list.find_first_of("; \t");
        const std::string_view entry = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (!entry.empty()) {
            each(entry);
        }
    }
}

}  // namespace

bool ParseProxyList(std::string_view list, ProxyChoice* choice) {
    if (HasLineBreakOrNul(list)) {
        return false;
    }
    ProxyChoice parsed;
    bool usable = true;
    bool any = false;
    ForEachEntry(list, [&](std::string_view entry) {
        std::string_view scheme;
        if (const auto equals = entry.find('='); equals != std::string_view::npos) {
            scheme = entry.substr(0, equals);
            entry.remove_prefix(equals + 1);
        }
        if (entry.empty()) {
            usable = false;
            return;
        }
        const std::string address = entry.find("://") == std::string_view::npos
                                        ? "http://" + std::string(entry)
                                        : std::string(entry);
        if (scheme.empty()) {
            parsed.forHttp = parsed.forHttps = address;
        } else if (EqualsIgnoringCase(scheme, "http")) {
            parsed.forHttp = address;
        } else if (EqualsIgnoringCase(scheme, "https")) {
            parsed.forHttps = address;
        } else {
            return;  // a proxy for another protocol serves no HTTP request
        }
        any = true;
    });
    if (!usable || !any) {
        return false;
    }
    *choice = std::move(parsed);
    return true;
}

std::string NoProxyList(std::string_view bypass) {
    std::string hosts;
    ForEachEntry(bypass, [&](std::string_view entry) {
        if (entry == "<local>" || HasLineBreakOrNul(entry)) {
            return;
        }
        if (!hosts.empty()) {
            hosts += ',';
        }
        hosts += entry;
    });
    return hosts;
}

}  // namespace tavelloq::platform::http

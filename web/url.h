#pragma once
// Taking an address apart by text search (no URL grammar, no validation).

#include <optional>
#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

struct UrlHostOptions {
    bool domainOnly = false;          // shorten the host to its last labels
    bool keepPort = false;            // keep ":port" after the host
    std::optional<int> labelCount{};  // when given, the label-counting procedure is used
};

// The host name of `url`, in lower case.
Text UrlHost(std::string_view url, UrlHostOptions options = {});

// The port of `url` (atoi of the text after the host's last ":"), else 443 for
// https and 80 for everything else. The full-width digits A3 B0 to A3 B9 count as the
// ASCII digits of the same value; the result saturates at the 32-bit limits.
int UrlPort(std::string_view url);

// The path of `url` with query and fragment, from the first "/" after the host; "/" when none.
Text UrlPath(std::string_view url);

}  // namespace tavelloq

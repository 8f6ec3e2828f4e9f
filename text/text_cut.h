#pragma once
// Cutting text out between literal markers: how the program reads web pages and
// header lines without parsing HTML or header syntax.

#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

// Written inside a marker where the marker must hold a double quote ("#引号" in code page 936).
inline constexpr std::string_view QuoteToken = "#\xD2\xFD\xBA\xC5";

struct TextBetweenOptions {
    int start = 1;               // where the search for `front` begins
    bool caseSensitive = false;  // false: ASCII letter case is ignored in both searches
};

// The part of `source` between the first `front` at or after `start` and the next
// `back` after it; empty when either is missing. `QuoteToken` in either marker
// stands for a double quote.
Text TextBetween(std::string_view source, std::string_view front, std::string_view back,
                 TextBetweenOptions options = {});

struct TextBeforeOptions {
    int start = 1;            // where the search for `delimiter` begins
    bool ignoreCase = false;  // true: ASCII letter case is ignored
};

// All of `source` (from its first byte) before the first `delimiter` at or after
// `start`; empty when it is missing.
Text TextBefore(std::string_view source, std::string_view delimiter,
                TextBeforeOptions options = {});

}  // namespace tavelloq

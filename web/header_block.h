#pragma once
// Header blocks: header lines (name ":" value) joined by CR LF.

#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

inline constexpr std::string_view HeaderLineBreak = "\r\n";

// The agent both request routines name when the caller's block names none.
inline constexpr std::string_view DefaultAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// The text before the line's first ":", trimmed; empty when there is none.
Text HeaderLineName(std::string_view line);

// The text after the line's first ":", trimmed; empty when there is none.
Text HeaderLineValue(std::string_view line);

// The block with every header name capitalised piece by piece (content-type ->
// Content-Type); lines without ":" are dropped; no CR LF after the last line.
Text NormaliseHeaderCase(std::string_view block);

// The first byte upper-cased when it is an ASCII letter; the rest unchanged.
Text CapitaliseFirst(std::string_view word);

// `text` with CR and LF written as %0D and %0A, so that a header value built from
// an address stays one line (the request objects escape the address the same way).
Text EscapeLineBreaks(std::string_view text);

// True when `text` holds a CR or LF byte anywhere (bytes, not characters: what
// matters is what reaches the wire).
bool HasLineBreak(std::string_view text);

}  // namespace tavelloq

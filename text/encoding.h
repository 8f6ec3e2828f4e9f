#pragma once
// Code-page conversions between the program's code page 936 texts, UTF-8 pages
// and UTF-16 units. They never fail visibly: invalid UTF-8 becomes U+FFFD and a
// character that the target code page lacks becomes "?".

#include <string_view>

#include "text/text.h"

namespace tavelloq {

inline constexpr int CodePageUtf8 = 65001;
inline constexpr int CodePageGbk = 936;
inline constexpr int CodePageAnsi = 0;  // the system's ANSI code page, which is 936 here

// UTF-8 bytes (up to the first NUL) to code page 936.
Text Utf8ToAnsi(std::string_view text);

// `text` (up to its first NUL) in `codePage` to UTF-16LE units with a terminating
// NUL unit; empty Bytes for a code page the converter does not know.
Bytes CodePageToUtf16(std::string_view text, int codePage = CodePageUtf8);

// UTF-16LE units of `wide` up to its first NUL unit to text in `codePage`.
Text Utf16ToCodePage(std::string_view wide, int codePage = CodePageAnsi);

}  // namespace tavelloq

#pragma once
// Code-page conversions between the program's code page 936 texts, UTF-8 pages
// and UTF-16 units. They never fail visibly: invalid UTF-8 becomes U+FFFD and a
// character that the target code page lacks becomes "?".

#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

// UTF-8 bytes (up to the first NUL) to code page 936.
Text Utf8ToAnsi(std::string_view text);

// A downloaded page as program text: Utf8ToAnsi of the whole page, each NUL byte
// first made a "?" (a character that program text cannot hold, as the conversion
// treats one that code page 936 lacks), so that a stray NUL does not end the
// page before its title, count and addresses. The page is changed in place and
// released before the text is returned, so a page costs its bytes and its text
// once each, never more.
Text Utf8PageToAnsi(Bytes page);

// `text` (up to its first NUL) in `codePage` to UTF-16LE units with a terminating
// NUL unit; empty Bytes for a code page the converter does not know.
Bytes CodePageToUtf16(std::string_view text, int codePage = CodePageUtf8);

// UTF-16LE units of `wide` up to its first NUL unit to text in `codePage`.
Text Utf16ToCodePage(std::string_view wide, int codePage = CodePageAnsi);

}  // namespace tavelloq

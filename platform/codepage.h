#pragma once
// Code-page conversion with the results of the Windows conversion functions:
// invalid UTF-8 gives one U+FFFD per maximal invalid subpart; UTF-16 to code page
// 936 uses the Windows table with its best-fit fallbacks, "?" for anything else,
// and converts code unit by code unit (a surrogate pair gives "??").
//
// Backends: on Windows the system's MultiByteToWideChar and WideCharToMultiByte
// (windows/codepage.cpp); elsewhere ICU's converters (posix/codepage.cpp), UTF-8
// and code page 936 in one step. All of it may be called from any thread.

#include <string>
#include <string_view>

#include "platform/text_types.h"

namespace tavelloq::platform {

// Bytes in `codePage` (65001 UTF-8, 936 GBK, 0 the ANSI code page = 936) to UTF-16
// units. Returns false for a code page the converter does not know.
bool MultiByteToUtf16(int codePage, std::string_view bytes, std::u16string* out);
// The same, with the units as little-endian byte pairs.
bool MultiByteToUtf16Le(int codePage, std::string_view bytes, std::string* wide);

// UTF-16 units to bytes in `codePage`. Returns false for an unknown code page.
bool Utf16ToMultiByte(int codePage, std::u16string_view units, std::string* out);
// The same, from little-endian byte pairs (an odd last byte is no unit).
bool Utf16LeToMultiByte(int codePage, std::string_view wide, std::string* out);

// Convenience for the edges of the program (window, file names, pages).
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view units);
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace tavelloq::platform

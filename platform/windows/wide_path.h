#pragma once
// Paths cross the platform interface in UTF-8 and reach Windows' wide functions in UTF-16.

#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace tavelloq::platform {

inline std::wstring WidePath(std::string_view utf8) {
    std::u16string units;
    MultiByteToUtf16(CodePageUtf8, utf8, &units);
    return std::wstring(units.begin(), units.end());
}

inline std::string Utf8Path(std::wstring_view wide) {
    std::string utf8;
    Utf16ToMultiByte(CodePageUtf8, std::u16string(wide.begin(), wide.end()), &utf8);
    return utf8;
}

}  // namespace tavelloq::platform

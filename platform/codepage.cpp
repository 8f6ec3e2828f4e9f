// The code-page conversions every backend builds the same way from its own
// MultiByteToUtf16 and Utf16ToMultiByte.

#include "platform/codepage.h"

namespace tavelloq::platform {

std::u16string GbkToUtf16(std::string_view gbk) {
    std::u16string units;
    MultiByteToUtf16(CodePageGbk, gbk, &units);
    return units;
}

std::string Utf16ToGbk(std::u16string_view units) {
    std::string bytes;
    Utf16ToMultiByte(CodePageGbk, units, &bytes);
    return bytes;
}

}  // namespace tavelloq::platform

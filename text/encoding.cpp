#include "text/encoding.h"

#include "platform/codepage.h"

namespace tavelloq {

Text Utf8ToAnsi(std::string_view text) {
    return Utf16ToCodePage(CodePageToUtf16(text, CodePageUtf8), CodePageGbk);
}

Bytes CodePageToUtf16(std::string_view text, int codePage) {
    std::u16string units;
    if (!platform::MultiByteToUtf16(codePage, TextOfBytes(text), &units))
        return {};
    Bytes wide;
    wide.reserve(units.size() * 2 + 2);
    for (const char16_t unit : units) {
        wide += static_cast<char>(unit & 0xFF);
        wide += static_cast<char>(unit >> 8);
    }
    wide.append(2, '\0');  // the terminating NUL unit
    return wide;
}

Text Utf16ToCodePage(std::string_view wide, int codePage) {
    // The units up to the first NUL unit (all of them when there is none; an odd
    // last byte is no unit).
    std::u16string units;
    for (size_t i = 0; i + 1 < wide.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(wide[i]) |
                                                    static_cast<unsigned char>(wide[i + 1]) << 8);
        if (unit == 0)
            break;
        units += unit;
    }
    Text text;
    if (!platform::Utf16ToMultiByte(codePage, units, &text))
        return {};
    return TextOfBytes(text);
}

}  // namespace tavelloq

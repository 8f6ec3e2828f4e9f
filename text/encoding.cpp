#include "text/encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/codepage.h"

namespace tavelloq {
namespace {

std::string_view UpToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

void CutAtNul(Text* text) {
    const std::size_t nul = text->find('\0');
    if (nul != Text::npos)
        text->resize(nul);
}

// The bytes of the units of `wide` before its first NUL unit (all when there is none).
std::string_view UnitsUpToNul(std::string_view wide) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(wide.data());
    const std::size_t units = wide.size() / 2;
    // Sixteen units at a time: whether a word holds a zero unit, whatever the byte order.
    const auto hasZeroUnit = [bytes](std::size_t unit) {
        std::uint64_t word;
        std::memcpy(&word, bytes + 2 * unit, sizeof word);
        return (word - 0x0001000100010001ull) & ~word & 0x8000800080008000ull;
    };
    std::size_t i = 0;
    while (i + 16 <= units &&
           (hasZeroUnit(i) | hasZeroUnit(i + 4) | hasZeroUnit(i + 8) | hasZeroUnit(i + 12)) == 0)
        i += 16;
    for (; i < units; ++i) {
        if (bytes[2 * i] == 0 && bytes[2 * i + 1] == 0)
            return wide.substr(0, 2 * i);
    }
    return wide;
}

}  // namespace

Text Utf8ToAnsi(std::string_view text) {
    // Straight from UTF-8 to code page 936: the same bytes as by way of UTF-16, with
    // no copy of the page in between.
    Text ansi = platform::Utf8ToGbk(UpToNul(text));
    CutAtNul(&ansi);
    return ansi;
}

Text Utf8PageToAnsi(Bytes page) {
    std::replace(page.begin(), page.end(), '\0', '?');
    Text ansi = platform::Utf8ToGbk(page);
    Bytes().swap(page);
    CutAtNul(&ansi);
    return ansi;
}

Bytes CodePageToUtf16(std::string_view text, int codePage) {
    Bytes wide;
    if (!platform::MultiByteToUtf16Le(codePage, UpToNul(text), &wide))
        return {};
    wide.append(2, '\0');  // the terminating NUL unit
    return wide;
}

Text Utf16ToCodePage(std::string_view wide, int codePage) {
    Text text;
    if (!platform::Utf16LeToMultiByte(codePage, UnitsUpToNul(wide), &text))
        return {};
    CutAtNul(&text);
    return text;
}

}  // namespace tavelloq

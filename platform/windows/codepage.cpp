#include "platform/codepage.h"

#include <windows.h>

#include <climits>
#include <cstring>

namespace tavelloq::platform {
namespace {

// The conversion functions count in int; longer inputs are not converted.
bool FitsInInt(std::size_t size) {
    return size <= static_cast<std::size_t>(INT_MAX);
}

// 0 is CP_ACP, the system's ANSI code page, which the conversion functions take as it is.
bool IsKnownCodePage(int codePage) {
    return codePage == CodePageAnsi ||
           (codePage > 0 && IsValidCodePage(static_cast<UINT>(codePage)) != 0);
}

}  // namespace

bool MultiByteToUtf16(int codePage, std::string_view bytes, std::u16string* out) {
    out->clear();
    if (!IsKnownCodePage(codePage) || !FitsInInt(bytes.size()))
        return false;
    if (bytes.empty())
        return true;
    const UINT page = static_cast<UINT>(codePage);
    const int size = static_cast<int>(bytes.size());
    // Flags 0: invalid input becomes the replacement character instead of an error.
    const int units = MultiByteToWideChar(page, 0, bytes.data(), size, nullptr, 0);
    if (units <= 0)
        return false;
    out->resize(static_cast<std::size_t>(units));
    const int written = MultiByteToWideChar(page, 0, bytes.data(), size,
                                            reinterpret_cast<wchar_t*>(out->data()), units);
    out->resize(static_cast<std::size_t>(written > 0 ? written : 0));
    return written > 0;
}

bool Utf16ToMultiByte(int codePage, std::u16string_view units, std::string* out) {
    out->clear();
    if (!IsKnownCodePage(codePage) || !FitsInInt(units.size()))
        return false;
    if (units.empty())
        return true;
    const UINT page = static_cast<UINT>(codePage);
    const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
    const int size = static_cast<int>(units.size());
    // Flags 0 and no default character: the code page's own ("?") for what it cannot hold.
    const int bytes = WideCharToMultiByte(page, 0, wide, size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return false;
    out->resize(static_cast<std::size_t>(bytes));
    const int written =
        WideCharToMultiByte(page, 0, wide, size, out->data(), bytes, nullptr, nullptr);
    out->resize(static_cast<std::size_t>(written > 0 ? written : 0));
    return written > 0;
}

// Windows holds UTF-16 as little-endian byte pairs: the u16string forms, copied.
bool MultiByteToUtf16Le(int codePage, std::string_view bytes, std::string* wide) {
    std::u16string units;
    const bool known = MultiByteToUtf16(codePage, bytes, &units);
    wide->assign(reinterpret_cast<const char*>(units.data()), units.size() * 2);
    return known;
}

bool Utf16LeToMultiByte(int codePage, std::string_view wide, std::string* out) {
    std::u16string units(wide.size() / 2, u'\0');
    std::memcpy(units.data(), wide.data(), units.size() * 2);
    return Utf16ToMultiByte(codePage, units, out);
}

std::string GbkToUtf8(std::string_view gbk) {
    std::string utf8;
    Utf16ToMultiByte(CodePageUtf8, GbkToUtf16(gbk), &utf8);
    return utf8;
}

std::string Utf8ToGbk(std::string_view utf8) {
    std::u16string units;
    MultiByteToUtf16(CodePageUtf8, utf8, &units);
    return Utf16ToGbk(units);
}

}  // namespace tavelloq::platform

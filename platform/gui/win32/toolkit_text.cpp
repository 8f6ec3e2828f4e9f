/*
 * Converts between the program's code page 936 bytes and UTF-16, asking the system for the length
 * first and converting in a second call. Empty or failing input gives an empty text.
 */
#include "platform/gui/win32/toolkit_text.h"

#include <climits>

namespace tavelloq::platform::gui::win32 {

std::wstring Wide(std::string_view gbk) {
    // The system functions take an int length, and treat a length of 0 as an error.
    if (gbk.empty() || gbk.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(gbk.size());
    const int units = MultiByteToWideChar(CodePageGbk, 0, gbk.data(), length, nullptr, 0);
    if (units <= 0) {
        return {};
    }
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CodePageGbk, 0, gbk.data(), length, wide.data(), units);
    return wide;
}

Text Narrow(std::wstring_view units) {
    if (units.empty() || units.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(units.size());
    // A character that the code page lacks is replaced, so the way back through Wide may differ.
    const int bytes =
        WideCharToMultiByte(CodePageGbk, 0, units.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    Text text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CodePageGbk, 0, units.data(), length, text.data(), bytes, nullptr, nullptr);
    return TextOfBytes(text);
}

Text WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) {
        return {};
    }
    // One unit more for the terminator, which the resize below cuts off again.
    std::wstring units(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, units.data(), length + 1);
    units.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return Narrow(units);
}

}  // namespace tavelloq::platform::gui::win32

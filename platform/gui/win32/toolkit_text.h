#pragma once
// The edge between the program's texts (code page 936) and the wide-character
// functions of the window system (UTF-16).

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/text_types.h"

namespace tavelloq::platform::gui::win32 {

std::wstring Wide(std::string_view gbk);
Text Narrow(std::wstring_view units);

// The whole text of a window (its caption, an edit box's contents).
Text WindowText(HWND window);

}  // namespace tavelloq::platform::gui::win32

#pragma once
// The window's layout is given in pixels at 96 dpi; the program declares itself
// DPI-aware (its manifest), so Windows does not stretch its window into a blur and
// the layout is scaled here to the screen's own dpi instead. And the font of its
// controls must show Chinese, also on a system whose UI font has no CJK glyphs.

#include <windows.h>

namespace tavelloq::platform::gui::win32 {

// The screen's dots per inch as this process sees them (96 at 100 %, 144 at 150 %).
int ScreenDpi();

// `pixels` at 96 dpi in pixels at `dpi`.
int Scaled(int pixels, int dpi);

// The system's message font, or, when it has no glyphs for the window's Chinese
// texts (an English system), the same size in a font of the system that has them.
HFONT NewFontForChinese();

}  // namespace tavelloq::platform::gui::win32

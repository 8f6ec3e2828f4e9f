#pragma once
// The picture box control: keeps the bytes it was given and shows them as an
// image when they decode (scaled down to fit, aspect kept, centred), blank
// otherwise. A press of the left button is reported to the parent as
// WM_COMMAND with STN_CLICKED, as a notifying static control does.

#include <windows.h>

#include "platform/text_types.h"

namespace tavelloq::platform::gui::win32 {

inline constexpr wchar_t PictureBoxClass[] = L"TavelloqPictureBox";

// Registers the window class once per process; call it on the window thread.
void RegisterPictureBoxClass();

// Window thread only.
void SetPictureBytes(HWND box, Bytes bytes);
Bytes PictureBytes(HWND box);
// The size of the image as painted; 0 by 0 when the box is blank.
SIZE ShownImageSize(HWND box);

}  // namespace tavelloq::platform::gui::win32

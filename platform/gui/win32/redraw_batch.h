#pragma once
// Rows added one after the other (a gallery's pages, thousands of them) would
// each repaint and rescroll the list, which costs milliseconds a row under Wine.
// The list's redraw is paused from the first row of a batch until the window
// thread comes back to its message queue, then it repaints once.

#include <windows.h>

namespace tavelloq::platform::gui::win32 {

// Window thread only. The message that ends the pause goes to the list's parent,
// which hands it to ResumeRedraw.
void PauseRedrawForABatch(HWND control);

// The message of the pause's end: wParam unused, lParam the control.
inline constexpr UINT ResumeRedrawMessage = WM_APP + 7;
void ResumeRedraw(HWND control);

// Drops a pause of a control that is about to go.
void ForgetRedrawPause(HWND control);

}  // namespace tavelloq::platform::gui::win32

#pragma once
// The toolkit side of the controls on Windows: what a control handle of
// controls.h points at.

#include <windows.h>

namespace tavelloq::platform::gui {

// One control of the window, or the window itself. Read and written on the
// window thread only; the handle turns null when the window is destroyed, and
// every operation on a control that is gone does nothing (reads give empty results).
struct ControlImpl {
    enum class Kind { Window, EditBox, Label, PushButton, PictureBox, ReportList, None };

    ControlImpl(HWND control, Kind controlKind) : window(control), kind(controlKind) {}

    HWND window;
    Kind kind;
};

}  // namespace tavelloq::platform::gui

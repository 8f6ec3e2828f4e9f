#include "platform/gui/win32/redraw_batch.h"

namespace tavelloq::platform::gui::win32 {
namespace {

constexpr wchar_t PausedProperty[] = L"TavelloqRedrawPaused";

}  // namespace

void PauseRedrawForABatch(HWND control) {
    if (GetPropW(control, PausedProperty) != nullptr) {
        return;
    }
    // Posted: it comes once the code that adds the rows has returned to a loop.
    if (!PostMessageW(GetParent(control), ResumeRedrawMessage, 0,
                      reinterpret_cast<LPARAM>(control))) {
        return;  // no pause without its end
    }
    SetPropW(control, PausedProperty, reinterpret_cast<HANDLE>(1));
    SendMessageW(control, WM_SETREDRAW, FALSE, 0);
}

void ResumeRedraw(HWND control) {
    if (!IsWindow(control) || RemovePropW(control, PausedProperty) == nullptr) {
        return;
    }
    SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(control, nullptr, TRUE);
}

void ForgetRedrawPause(HWND control) {
    RemovePropW(control, PausedProperty);
}

}  // namespace tavelloq::platform::gui::win32

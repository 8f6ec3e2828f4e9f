// The program's message box and the timed wait on Windows.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/gui/controls.h"
#include "platform/gui/win32/toolkit_text.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui {

// Shown by the calling thread itself, without owner and task-modal: on the
// window thread it disables that thread's windows until dismissed; on a
// background thread, which owns no window, it disables nothing and the window
// stays usable while the box's own loop blocks only that thread.
void ShowMessageBox(const Text& message) {
    const std::wstring text = win32::Wide(message);
    MessageBoxW(nullptr, text.c_str(), L"信息：", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void WaitProcessingMessages(int milliseconds) {
    const auto duration = std::chrono::milliseconds(std::max(milliseconds, 0));
    if (!OnWindowThread()) {
        std::this_thread::sleep_for(duration);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Leave it for the loop that ends the program.
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()) + 1, QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

}  // namespace tavelloq::platform::gui

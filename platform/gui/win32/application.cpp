// The program's start and stop on Windows.

#include "platform/gui/application.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>

#include "platform/gui/win32/win32_form.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui {

void RunWindowApplication(int /*argc*/, char** /*argv*/,
                          const std::function<Form&()>& createWindow) {
    // The window thread is a single-threaded COM apartment, as a thread with windows should be.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    InstallWindowThread();
    Form& form = createWindow();
    auto* native = dynamic_cast<win32::Win32Form*>(&form);
    if (native != nullptr) {
        native->QuitWhenDestroyed();
    }
    form.Show();

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab and the arrow keys move between the controls, as in a dialog.
        if (native != nullptr && native->handle() != nullptr &&
            IsDialogMessageW(native->handle(), &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // Background tasks may still be running and using the window, the title and the
    // network: end the process here, without running anything of theirs or of the
    // libraries they are inside (no DLL detach that could wait for a lock they hold).
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), 0);
    ExitProcess(0);
}

}  // namespace tavelloq::platform::gui

// The program's start and stop on Windows.

#include "platform/gui/application.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>

#include "platform/gui/win32/form.h"
#include "platform/gui/window_thread.h"
#include "platform/http_transfer.h"

namespace tavelloq::platform::gui {
namespace {

// While a request blocks the window thread, the window's own messages go on:
// painting, the calls of background tasks, a close; user input waits until the
// request has ended, so no click or key reaches a handler meanwhile.
bool ProcessWindowMessagesButInput() {
    MSG message;
    constexpr UINT NotInput = PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE;
    for (int count = 0; count < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | NotInput);
         ++count) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

}  // namespace

void RunWindowApplication(int /*argc*/, char** /*argv*/, const std::function<Form&()>& createWindow,
                          const ProgramIdentity& /*identity*/) {
    // The window thread is a single-threaded COM apartment, as a thread with windows should be.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    InstallWindowThread();
    Form& form = createWindow();
    auto* native = dynamic_cast<win32::Win32Form*>(&form);
    if (native != nullptr) {
        native->EndProgramWhenClosed();
    }
    const ScopedRequestWaitHook windowMessagesDuringRequests(&ProcessWindowMessagesButInput);
    form.Show();

    MSG message;
    BOOL got = FALSE;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        // Tab and the arrow keys move between the controls, as in a dialog.
        if (native != nullptr && native->handle() != nullptr &&
            IsDialogMessageW(native->handle(), &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // The loop ends without the window's close only when something posts the quit
    // message, whose code is the exit code, or when the loop itself fails (-1),
    // which is no normal end; end the same way as a close does.
    const UINT exitCode = got < 0 ? 1 : static_cast<UINT>(message.wParam);
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), exitCode);
    ExitProcess(exitCode);
}

}  // namespace tavelloq::platform::gui

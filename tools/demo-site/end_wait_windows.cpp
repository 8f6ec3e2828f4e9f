#include <windows.h>

#include "tools/demo-site/end_wait.h"

namespace tavelloq::demo {
namespace {

// Set by the console's control handler, which the system calls on a thread of its own.
HANDLE EndEvent() {
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

BOOL WINAPI OnConsoleControl(DWORD) {
    SetEvent(EndEvent());
    return TRUE;
}

}  // namespace

void PrepareForEnd() {
    EndEvent();
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void WaitForEnd() {
    WaitForSingleObject(EndEvent(), INFINITE);
}

}  // namespace tavelloq::demo

// On Windows an exception that no handler takes ends the process with its code.
// Under Wine the just-in-time debugger it starts instead (winedbg --auto) may end
// the process with exit code 0, a crash then looking like success: the process
// ends here, with the exception's code, once any earlier filter has declined.

#include "platform/abnormal_end.h"

#include <windows.h>

#include <cstdio>

namespace tavelloq::platform {
namespace {

LONG WINAPI EndWithTheExceptionCode(EXCEPTION_POINTERS* exception) {
    // A debugger that is there gets the fault as a debugger should.
    if (IsDebuggerPresent()) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    // A small fixed buffer and one write: the stack may be all but used up.
    char line[96];
    const int length =
        std::snprintf(line, sizeof line, "ended by exception 0x%08lX at %p\n",
                      static_cast<unsigned long>(record.ExceptionCode), record.ExceptionAddress);
    DWORD written = 0;
    if (length > 0) {
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written,
                  nullptr);
    }
    TerminateProcess(GetCurrentProcess(), record.ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void EndAbnormallyWithAFailureCode() {
    // In place of the C runtime's filter, which serves signal() handlers; the
    // programs set none on Windows.
    SetUnhandledExceptionFilter(&EndWithTheExceptionCode);
}

}  // namespace tavelloq::platform

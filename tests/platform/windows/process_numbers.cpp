#include <windows.h>

#include "tests/platform/process_numbers.h"

namespace tavelloq::test_support {

std::string ThisProcessNumber() {
    return std::to_string(GetCurrentProcessId());
}

std::string EndedProcessNumber() {
    wchar_t command[] = L"cmd.exe /c exit";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        return {};
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    // Once its last handle is closed, the number is free.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return std::to_string(process.dwProcessId);
}

}  // namespace tavelloq::test_support

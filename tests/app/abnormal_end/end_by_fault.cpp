// Ends a running program by a fault from outside, as a crash of one of its
// threads would: starts a thread in each process of the given executable name at
// an address where no code is. Succeeds when it found and faulted one.
// Usage: end_by_fault NAME.exe

#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: end_by_fault NAME.exe\n", stderr);
        return 2;
    }
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 2;
    }
    // An address below the first 64 KiB is never mapped: the thread faults at once.
    const auto nowhere = reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<ULONG_PTR>(0x100));
    int faulted = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, argv[1]) != 0) {
            continue;
        }
        HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID);
        if (process == nullptr) {
            continue;
        }
        HANDLE thread = CreateRemoteThread(process, nullptr, 0, nowhere, nullptr, 0, nullptr);
        if (thread != nullptr) {
            ++faulted;
            CloseHandle(thread);
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    if (faulted == 0) {
        std::fwprintf(stderr, L"no running %ls could be faulted\n", argv[1]);
        return 1;
    }
    return 0;
}

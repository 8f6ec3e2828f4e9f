#include "platform/console.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <iostream>

#include "platform/codepage.h"
#include "platform/console_lines.h"

namespace tavelloq::platform::console {
namespace {

std::atomic<int> interrupts{0};
std::atomic<int> firstExitCode{0};
// Set once the program has done what an interrupt asks; a closing console
// waits for it.
HANDLE handledEvent = nullptr;

std::string Utf8OfWide(std::wstring_view wide) {
    std::string utf8;
    Utf16ToMultiByte(CodePageUtf8, std::u16string(wide.begin(), wide.end()), &utf8);
    return utf8;
}

HANDLE HandleOf(Stream stream) {
    return GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The POSIX signal each console event stands for, as 128 + its number.
int ExitCodeOf(DWORD event) {
    switch (event) {
        case CTRL_CLOSE_EVENT:
            return 128 + 1;  // SIGHUP: the terminal went away
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return 128 + 15;  // SIGTERM: the system ends the program
        default:
            return 128 + 2;  // SIGINT: Ctrl-C and Ctrl-Break
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    int none = 0;
    firstExitCode.compare_exchange_strong(none, ExitCodeOf(event));
    if (interrupts.fetch_add(1) > 0 && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) {
        return FALSE;  // a second Ctrl-C: the default handler ends the process now
    }
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends when this returns: first let the program finish the
        // file at hand and write its summary (the system allows about 5 s).
        if (handledEvent != nullptr) {
            WaitForSingleObject(handledEvent, 4500);
        }
    }
    return TRUE;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char* argv[]) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(Utf8OfWide(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

bool IsTerminal(Stream stream) {
    return IsConsole(HandleOf(stream));
}

int TerminalColumns(Stream stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(HandleOf(stream), &info)) {
        return 0;
    }
    return info.srWindow.Right - info.srWindow.Left + 1;
}

bool Write(Stream stream, std::string_view text) {
    const HANDLE handle = HandleOf(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    if (IsConsole(handle)) {
        // Characters, not bytes: readable whatever code page the console has.
        std::u16string units;
        MultiByteToUtf16(CodePageUtf8, text, &units);
        std::size_t done = 0;
        while (done < units.size()) {
            DWORD written = 0;
            const DWORD piece =
                static_cast<DWORD>(std::min<std::size_t>(units.size() - done, 8192));
            if (!WriteConsoleW(handle, units.data() + done, piece, &written, nullptr) ||
                written == 0) {
                return false;
            }
            done += written;
        }
        return true;
    }
    while (!text.empty()) {
        DWORD written = 0;
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 20));
        if (!WriteFile(handle, text.data(), piece, &written, nullptr) || written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

bool ReadInputLine(std::string* line) {
    line->clear();
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (IsConsole(input)) {
        // Typed text comes as characters, in whatever code page the console has.
        std::wstring wide;
        for (;;) {
            wchar_t unit = 0;
            DWORD read = 0;
            if (!ReadConsoleW(input, &unit, 1, &read, nullptr) || read == 0 || unit == 0x1A) {
                if (wide.empty()) {
                    return false;
                }
                break;
            }
            if (unit == L'\n') {
                break;
            }
            wide += unit;
        }
        if (!wide.empty() && wide.back() == L'\r') {
            wide.pop_back();
        }
        *line = Utf8OfWide(wide);
        return true;
    }
    return ReadLineOfBytes(std::cin, line);
}

void WatchInterrupts() {
    if (handledEvent == nullptr) {
        handledEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool Interrupted() {
    return interrupts.load() > 0;
}

int InterruptExitCode() {
    const int code = firstExitCode.load();
    return code == 0 ? 130 : code;
}

void InterruptHandled() {
    if (handledEvent != nullptr) {
        SetEvent(handledEvent);
    }
}

}  // namespace tavelloq::platform::console

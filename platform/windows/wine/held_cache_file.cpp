// Wine: WinINet reuses a cache file's name once the file is gone; holding it keeps it taken.

#include "platform/windows/wine/held_cache_file.h"

#include <chrono>

namespace tavelloq::platform::windows::wine {
namespace {

// How long a deletion waits for WinINet to let go of the file, and how often
// it tries meanwhile.
constexpr auto HeldByWinInetPatience = std::chrono::seconds(2);
constexpr DWORD RetryPauseMs = 10;

}  // namespace

// No access to the contents, and every kind of sharing: WinINet goes on
// writing, reading and deleting the file as it would without this handle.
HeldCacheFile::HeldCacheFile(const std::wstring& path) : path_(path) {
    if (!path_.empty()) {
        file_ =
            CreateFileW(path_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
}

HeldCacheFile::~HeldCacheFile() {
    if (Held()) {
        CloseHandle(file_);
    }
}

// By name while the handle still holds it, so the name is this file's. (A
// file WinINet already deleted is marked already; the call then fails, which
// changes nothing.) WinINet may still hold the file for a moment after its
// request's handle was closed, while its own thread lets go of the request (on
// a busy machine), and a file it holds cannot be deleted: the deletion is
// tried again until it takes, for a while.
void HeldCacheFile::Delete() {
    if (!Held()) {
        return;
    }
    const auto until = std::chrono::steady_clock::now() + HeldByWinInetPatience;
    while (!DeleteFileW(path_.c_str()) && GetLastError() == ERROR_SHARING_VIOLATION &&
           std::chrono::steady_clock::now() < until) {
        Sleep(RetryPauseMs);
    }
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

}  // namespace tavelloq::platform::windows::wine

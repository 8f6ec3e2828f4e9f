// Wine: WinINet reuses a cache file's name once the file is gone; holding it keeps it taken.

#include "platform/windows/wine/held_cache_file.h"

namespace tavelloq::platform::windows::wine {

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
// changes nothing.)
void HeldCacheFile::Delete() {
    if (!Held()) {
        return;
    }
    DeleteFileW(path_.c_str());
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

}  // namespace tavelloq::platform::windows::wine

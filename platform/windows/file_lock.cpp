#include "platform/file_lock.h"

#include <windows.h>

#include "platform/windows/wide_path.h"

namespace tavelloq::platform {

FileLock::FileLock(const std::string& path) {
    const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

FileLock::~FileLock() {
    if (Opened()) {
        // Closing the handle lets the lock go.
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

bool FileLock::Opened() const {
    return reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE;
}

bool FileLock::TryLock() {
    if (locked_ || !Opened()) {
        return locked_;
    }
    // The first byte stands for the whole file; a lock may lie beyond its end.
    OVERLAPPED at{};
    locked_ = LockFileEx(reinterpret_cast<HANDLE>(handle_),
                         LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
    return locked_;
}

}  // namespace tavelloq::platform

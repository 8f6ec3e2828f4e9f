#pragma once
// An exclusive lock on a file, for runs of a program that must not work on the
// same thing at once. The system lets it go when its holder ends, also by a
// crash or a kill (flock on POSIX, LockFileEx on Windows), so that no stale lock
// is ever left behind. Paths are UTF-8, as in files.h.

#include <cstdint>
#include <string>

namespace tavelloq::platform {

class FileLock {
  public:
    // Opens the file `path`, creating it (empty) when missing; holds no lock yet.
    explicit FileLock(const std::string& path);
    // Lets the lock go and closes the file; the file stays for the next holder.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Whether the file could be opened (or made).
    bool Opened() const;
    // Takes the lock when no other holder (another process, or another FileLock
    // of this one) has it; false at once otherwise, without waiting.
    bool TryLock();

  private:
    std::intptr_t handle_ = -1;  // the file descriptor, or the file's HANDLE
    bool locked_ = false;
};

}  // namespace tavelloq::platform

#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace tavelloq::platform {

FileLock::FileLock(const std::string& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    handle_ = fd;
}

FileLock::~FileLock() {
    if (handle_ >= 0) {
        // Closing the descriptor lets the lock go.
        ::close(static_cast<int>(handle_));
    }
}

bool FileLock::Opened() const {
    return handle_ >= 0;
}

bool FileLock::TryLock() {
    if (locked_ || handle_ < 0) {
        return locked_;
    }
    int result = 0;
    do {
        result = ::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    locked_ = result == 0;
    return locked_;
}

}  // namespace tavelloq::platform

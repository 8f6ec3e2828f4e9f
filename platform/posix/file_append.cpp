#include "platform/file_append.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavelloq::platform {
namespace {

class AppendedFile {
  public:
    explicit AppendedFile(const std::string& path) {
        do {
            fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        } while (fd_ < 0 && errno == EINTR);
    }
    ~AppendedFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    AppendedFile(const AppendedFile&) = delete;
    AppendedFile& operator=(const AppendedFile&) = delete;
    int get() const { return fd_; }

  private:
    int fd_ = -1;
};

}  // namespace

bool AppendToFile(const std::string& path, std::string_view bytes) {
    const AppendedFile file(path);
    if (file.get() < 0) {
        return false;
    }
    // One write: O_APPEND puts it whole at the end, after whatever another
    // program appended meanwhile.
    ssize_t written = -1;
    do {
        written = ::write(file.get(), bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(bytes.size());
}

}  // namespace tavelloq::platform

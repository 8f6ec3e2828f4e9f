#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace tavelloq::platform {
namespace {

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    bool Close() {
        if (fd_ < 0) {
            return true;
        }
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        return closed;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Tries `create` with temporary names for `name` in `folder` until one is free.
// The names are hidden, unique per process and call (two tasks writing the same
// file never share one), and end in a suffix that no viewer takes for an image.
template <typename Create>
bool WithTemporaryName(const std::string& folder, const std::string& name, std::string* temporary,
                       Create create) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = folder + "." + name + "." + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)) + ".part";
        if (create(*temporary)) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// A temporary file that nobody writes any more is left over from a program that
// was stopped midway. One of this folder counts as left over when the process
// named in it has ended, or when it has not been written to for an hour: a write
// has all its bytes at hand when it starts and takes seconds, and a process of
// that number may be a newer, unrelated one.
constexpr std::time_t AbandonedAfterSeconds = 60 * 60;

// The process number in `entry` when it is one of WithTemporaryName's names
// ("." name "." pid "-" counter ".part"), else 0.
pid_t OwnerOfTemporaryName(std::string_view entry) {
    constexpr std::string_view suffix = ".part";
    if (entry.size() < 1 + 1 + 1 + 3 + suffix.size() || entry.front() != '.' ||
        !entry.ends_with(suffix)) {
        return 0;
    }
    entry.remove_suffix(suffix.size());
    const size_t dash = entry.rfind('-');
    const size_t dot = entry.rfind('.', dash);
    if (dash == std::string_view::npos || dot == std::string_view::npos || dot < 2) {
        return 0;
    }
    const auto isNumber = [](std::string_view digits) {
        return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const std::string_view pid = entry.substr(dot + 1, dash - dot - 1);
    if (!isNumber(pid) || !isNumber(entry.substr(dash + 1))) {
        return 0;
    }
    pid_t owner = 0;
    const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), owner);
    return error == std::errc() && end == pid.data() + pid.size() ? owner : 0;
}

bool IsAbandoned(int folder, const char* entry, pid_t owner) {
    struct stat info {};
    if (::fstatat(folder, entry, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const bool ownerGone = owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
    return ownerGone || std::time(nullptr) - info.st_mtime > AbandonedAfterSeconds;
}

// Removes the temporary files that earlier runs left in `folder` (empty: the
// current folder); only names of WithTemporaryName's pattern, nothing else.
void RemoveAbandonedTemporaryFiles(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(fd), &::closedir);
    if (!entries) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(entries.get())) {
        const pid_t owner = OwnerOfTemporaryName(entry->d_name);
        if (owner > 0 && IsAbandoned(fd, entry->d_name, owner)) {
            ::unlinkat(fd, entry->d_name, 0);
        }
    }
}

void RemoveIfNamed(const std::string& temporary, bool named) {
    if (named) {
        ::unlink(temporary.c_str());
    }
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string ProgramFolder() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            const std::string file(buffer.data(), static_cast<size_t>(length));
            const size_t separator = file.rfind(PathSeparator);
            if (separator == std::string::npos) {
                return {};
            }
            // The root folder keeps its separator; it is the only folder that needs it.
            return separator == 0 ? std::string(1, PathSeparator) : file.substr(0, separator);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool CreateFolder(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    if (::mkdir(path.c_str(), 0777) == 0) {
        return true;
    }
    return errno == EEXIST && IsFolder(path);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    const size_t separator = path.rfind(PathSeparator);
    const std::string folder = separator == std::string::npos ? "" : path.substr(0, separator + 1);
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    if (name.empty()) {
        return false;
    }
    RemoveAbandonedTemporaryFiles(folder);
    // Preferably an unnamed file in the target folder: should the program end
    // before it is complete, it vanishes by itself. It gets a temporary name only
    // once its content is complete, so that the rename can replace the old file.
    FileDescriptor unnamed(
        ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    std::string temporary;
    if (unnamed.get() >= 0) {
        if (!WriteAll(unnamed.get(), bytes) || ::fsync(unnamed.get()) != 0) {
            return false;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
        const bool named = WithTemporaryName(folder, name, &temporary, [&](const std::string& t) {
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, t.c_str(), AT_SYMLINK_FOLLOW) == 0;
        });
        if (!named || !unnamed.Close()) {
            RemoveIfNamed(temporary, named);
            return false;
        }
    } else {
        // The file system has no unnamed files: a named temporary file then.
        FileDescriptor file(-1);
        const bool created = WithTemporaryName(folder, name, &temporary, [&](const std::string& t) {
            file.Reset(::open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            return file.get() >= 0;
        });
        if (!created) {
            return false;
        }
        if (!WriteAll(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.Close()) {
            RemoveIfNamed(temporary, true);
            return false;
        }
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        RemoveIfNamed(temporary, true);
        return false;
    }
    return true;
}

}  // namespace tavelloq::platform

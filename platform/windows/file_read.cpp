#include "platform/file_read.h"

#include <windows.h>

#include <algorithm>

#include "platform/codepage.h"

namespace tavelloq::platform {
namespace {

class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

std::wstring WidePath(std::string_view utf8) {
    std::u16string units;
    MultiByteToUtf16(CodePageUtf8, utf8, &units);
    return std::wstring(units.begin(), units.end());
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::uint64_t maxBytes, Bytes* bytes) {
    bytes->clear();
    const FileHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (file.get() == INVALID_HANDLE_VALUE || GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
        return false;
    }
    bytes->resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes->size()) {
        const DWORD wanted =
            static_cast<DWORD>(std::min<std::size_t>(bytes->size() - done, 1u << 30));
        DWORD count = 0;
        if (!ReadFile(file.get(), bytes->data() + done, wanted, &count, nullptr) || count == 0) {
            break;
        }
        done += count;
    }
    bytes->resize(done);
    return true;
}

}  // namespace tavelloq::platform

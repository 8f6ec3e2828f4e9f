#include "platform/file_append.h"

#include <windows.h>

#include <memory>

#include "platform/windows/wide_path.h"

namespace tavelloq::platform {

bool AppendToFile(const std::string& path, std::string_view bytes) {
    // Opened for appending alone: every write goes to the end of the file as it
    // is then, after whatever another program appended meanwhile.
    const HANDLE opened = CreateFileW(WidePath(path).c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return false;
    }
    const std::unique_ptr<void, decltype(&CloseHandle)> file(opened, &CloseHandle);
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) != 0 &&
           written == bytes.size();
}

}  // namespace tavelloq::platform

#include "platform/save_folder.h"

#include <shlobj.h>
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/files.h"
#include "platform/windows/wide_path.h"

namespace tavelloq::platform {
namespace {

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Frees what the shell hands out with CoTaskMemAlloc.
class ShellText {
  public:
    ShellText() = default;
    ~ShellText() { CoTaskMemFree(text_); }
    ShellText(const ShellText&) = delete;
    ShellText& operator=(const ShellText&) = delete;
    PWSTR* out() { return &text_; }
    const wchar_t* get() const { return text_; }

  private:
    PWSTR text_ = nullptr;
};

}  // namespace

bool InstalledByPackage(const std::string& programFolder) {
    // The installer puts it beside the programs, the one folder it installs into.
    return PathExists(JoinPath(programFolder, "installed-by-package"));
}

std::string PicturesFolder() {
    ShellText folder;
    // Made when missing, as the shell does for any program that asks for it.
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, folder.out())) ||
        folder.get() == nullptr || folder.get()[0] == L'\0') {
        return {};
    }
    return Utf8Path(folder.get());
}

bool FolderTakesFiles(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring probe =
            WidePath(JoinPath(path, ".tavelloq-probe-" + std::to_string(GetCurrentProcessId()) +
                                        "-" + std::to_string(counter.fetch_add(1))));
        // Never seen by anyone: the system removes it as the handle closes.
        const HANDLE file = CreateFileW(
            probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            return false;
        }
    }
    return false;
}

bool PathExists(const std::string& path) {
    return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CreateFolders(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const std::wstring wide = WidePath(path);
    // Each level after the drive ("C:\") or the share ("\\server\share\").
    std::size_t start = 0;
    if (wide.rfind(L"\\\\", 0) == 0) {
        start = wide.find(L'\\', wide.find(L'\\', 2) + 1);
    } else if (wide.size() >= 2 && wide[1] == L':') {
        start = 2;
    }
    for (std::size_t end = wide.find_first_of(L"\\/", start + 1); start != std::wstring::npos;
         end = wide.find_first_of(L"\\/", end + 1)) {
        const std::wstring level = wide.substr(0, end);
        if (!IsFolder(level) && !CreateDirectoryW(level.c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        }
        if (end == std::wstring::npos) {
            break;
        }
    }
    return IsFolder(wide);
}

}  // namespace tavelloq::platform

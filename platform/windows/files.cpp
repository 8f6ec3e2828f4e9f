#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/windows/wide_path.h"

namespace tavelloq::platform {
namespace {

class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    void Reset(HANDLE handle) {
        Close();
        handle_ = handle;
    }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool Close() {
        if (!IsOpen()) {
            return true;
        }
        const bool closed = ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE handle_;
};

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A temporary file that nobody writes any more is left over from a program that
// was stopped midway. One of this folder counts as left over when the process
// named in it has ended, or when it has not been written to for an hour: a write
// has all its bytes at hand when it starts and takes seconds, and a process of
// that number may be a newer, unrelated one.
constexpr ULONGLONG AbandonedAfter100ns = 60ull * 60 * 10'000'000;

// The process number in `entry` when it is one of WriteWholeFile's temporary
// names ("." name "." pid "-" counter ".part"), else 0.
DWORD OwnerOfTemporaryName(std::wstring_view entry) {
    constexpr std::wstring_view suffix = L".part";
    if (entry.size() < 1 + 1 + 1 + 3 + suffix.size() || entry.front() != L'.' ||
        !entry.ends_with(suffix)) {
        return 0;
    }
    entry.remove_suffix(suffix.size());
    const std::size_t dash = entry.rfind(L'-');
    const std::size_t dot = entry.rfind(L'.', dash);
    if (dash == std::wstring_view::npos || dot == std::wstring_view::npos || dot < 2) {
        return 0;
    }
    const auto isNumber = [](std::wstring_view digits) {
        return !digits.empty() && digits.size() <= 10 &&
               digits.find_first_not_of(L"0123456789") == std::wstring_view::npos;
    };
    const std::wstring_view pid = entry.substr(dot + 1, dash - dot - 1);
    if (!isNumber(pid) || !isNumber(entry.substr(dash + 1))) {
        return 0;
    }
    ULONGLONG owner = 0;
    for (const wchar_t digit : pid) {
        owner = owner * 10 + static_cast<ULONGLONG>(digit - L'0');
    }
    return owner <= MAXDWORD ? static_cast<DWORD>(owner) : 0;
}

bool ProcessHasEnded(DWORD process) {
    if (process == GetCurrentProcessId()) {
        return false;
    }
    const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    if (handle == nullptr) {
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no process of that number
    }
    const bool ended = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    ::CloseHandle(handle);
    return ended;
}

ULONGLONG AsNumber(FILETIME time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Removes the temporary files that earlier runs left in `folder` (with its
// trailing separator; empty: the current folder); only names of the temporary
// pattern, nothing else.
void RemoveAbandonedTemporaryFiles(const std::string& folder) {
    const std::wstring wideFolder = WidePath(folder);
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((wideFolder + L".*.part").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    do {
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            0) {
            continue;
        }
        const DWORD owner = OwnerOfTemporaryName(entry.cFileName);
        if (owner == 0) {
            continue;
        }
        const ULONGLONG written = AsNumber(entry.ftLastWriteTime);
        const bool old = AsNumber(now) > written && AsNumber(now) - written > AbandonedAfter100ns;
        if (old || ProcessHasEnded(owner)) {
            DeleteFileW((wideFolder + entry.cFileName).c_str());
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

}  // namespace

std::string ProgramFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        if (buffer.size() >= 32768) {  // the longest path Windows has
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    const std::size_t separator = buffer.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return {};
    }
    // "C:\tavelloq.exe" gives "C:", which joins to "C:\Murevo".
    return Utf8Path(std::wstring_view(buffer).substr(0, separator));
}

bool CreateFolder(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const std::wstring wide = WidePath(path);
    if (CreateDirectoryW(wide.c_str(), nullptr)) {
        return true;
    }
    return GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(wide);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    const std::size_t separator = path.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? "" : path.substr(0, separator + 1);
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    if (name.empty()) {
        return false;
    }
    RemoveAbandonedTemporaryFiles(folder);
    // A temporary file in the target folder, unique per process and call (two
    // tasks writing the same file never share one), with a suffix that no viewer
    // takes for an image; once complete and on disk it replaces the target.
    static std::atomic<unsigned> counter{0};
    std::wstring temporary;
    FileHandle file(INVALID_HANDLE_VALUE);
    for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
        temporary = WidePath(folder + "." + name + "." + std::to_string(GetCurrentProcessId()) +
                             "-" + std::to_string(counter.fetch_add(1)) + ".part");
        file.Reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsOpen() && GetLastError() != ERROR_FILE_EXISTS) {
            return false;
        }
    }
    if (!file.IsOpen()) {
        return false;
    }
    const bool written = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
    if (!file.Close() || !written) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    if (!MoveFileExW(temporary.c_str(), WidePath(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace tavelloq::platform

#include "platform/environment.h"

#include <shlobj.h>
#include <windows.h>

#include <memory>

#include "platform/files.h"
#include "platform/windows/wide_path.h"

namespace tavelloq::platform {
namespace {

struct TaskMemoryFree {
    void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

}  // namespace

std::optional<std::string> EnvironmentVariable(const char* name) {
    const std::wstring wideName = WidePath(name);
    // The length with the closing NUL; 0 when the variable is not set. An empty
    // value also reads as 0 characters, told apart by the error it leaves.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (length == 0) {
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                        : std::optional<std::string>("");
    }
    std::wstring value(length, L'\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD written = GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    if (written >= length || (written == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)) {
        return std::nullopt;  // changed meanwhile by another thread: taken as unset
    }
    value.resize(written);
    return Utf8Path(value);
}

std::string UserConfigFolder() {
    wchar_t* path = nullptr;
    const HRESULT got =
        SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path);
    const std::unique_ptr<wchar_t, TaskMemoryFree> folder(path);
    if (FAILED(got) || !folder || folder.get()[0] == L'\0') {
        return {};
    }
    return JoinPath(Utf8Path(folder.get()), "Tavelloq");
}

bool UserLanguageIsChinese() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
}

}  // namespace tavelloq::platform

// Stand-in until the handle API over WinINet is in the tree: no session can be
// opened, so every request routine fails cleanly.
#include "platform/internet.h"
#include "platform/http_settings.h"

namespace tavelloq::platform::internet {

Handle* OpenSession(std::string_view, int, std::optional<std::string_view>,
                    std::optional<std::string_view>, std::uint32_t) {
    return nullptr;
}
Handle* Connect(Handle*, std::string_view, int, std::optional<std::string_view>,
                std::optional<std::string_view>, int, std::uint32_t, std::uintptr_t) {
    return nullptr;
}
Handle* OpenRequest(Handle*, std::string_view, std::string_view, std::string_view,
                    std::optional<std::string_view>, std::uint32_t, std::uintptr_t) {
    return nullptr;
}
bool SetRequestLimits(Handle*, const RequestLimits&) {
    return false;
}
bool SendRequest(Handle*, std::string_view, std::string_view) {
    return false;
}
bool ReadResponse(Handle*, void*, std::uint32_t, std::uint32_t* read) {
    *read = 0;
    return false;
}
TransferFailure LastFailure(const Handle*) {
    return {};
}
bool QueryResponseInfo(Handle*, int, void*, std::uint32_t*, std::uint32_t*) {
    return false;
}
bool CloseHandle(Handle*) {
    return false;
}
}  // namespace tavelloq::platform::internet

// The image routine leaves nothing in WinINet's cache of the user's profile:
// neither the bodies it returns nor those of failed requests or redirect hops.

#include <shlobj.h>
#include <windows.h>
#include <wininet.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_server.h"
#include "web/fetch_wininet.h"

namespace tavelloq {
namespace {

using test_support::LoopbackServer;
using test_support::Reply;
using testing::IsEmpty;

// The source addresses of the cache entries that begin with `origin`.
std::vector<std::string> CachedUnder(const std::string& origin) {
    std::vector<std::string> found;
    std::vector<char> buffer(64 * 1024);
    auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
    DWORD size = static_cast<DWORD>(buffer.size());
    HANDLE find = FindFirstUrlCacheEntryA(nullptr, entry, &size);
    if (find == nullptr) {
        return found;
    }
    do {
        const std::string url = entry->lpszSourceUrlName != nullptr ? entry->lpszSourceUrlName : "";
        if (url.find(origin) != std::string::npos) {
            found.push_back(url);
        }
        size = static_cast<DWORD>(buffer.size());
    } while (FindNextUrlCacheEntryA(find, entry, &size));
    FindCloseUrlCache(find);
    return found;
}

// The files under the cache folder whose names begin with `prefix` (WinINet
// names them after the address's last part).
std::vector<std::string> FilesNamed(const std::string& prefix) {
    std::vector<std::string> found;
    wchar_t folder[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_INTERNET_CACHE, nullptr, 0, folder) != S_OK) {
        return found;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) {
            found.push_back(name);
        }
    }
    return found;
}

TEST(WinInetCache, NoRequestLeavesAnEntryOrAFileWhateverItsOutcome) {
    // Names of this run alone: other test processes use the same cache.
    const std::string name = "cache" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64()) + "-";
    std::string origin;
    {
        LoopbackServer server;
        origin = server.Origin();
        const auto path = [&name](const char* part) { return "/" + name + part; };
        server.Route(path("picture.jpg"), Reply(200, std::string(300000, 'p')));
        server.Route(path("hop"), test_support::RedirectTo(302, path("picture.jpg")));
        server.Route(path("cut"), test_support::CloseMidBody(std::string(5000, 'c'), 10000));
        server.Route(path("cut-chunked"),
                     test_support::CloseMidChunkedBody(std::string(5000, 'k')));
        server.Route(path("endless"), test_support::EndlessChunkedBody());

        EXPECT_EQ(FetchViaWinInet(server.Url(path("picture.jpg"))).size(), 300000u);
        EXPECT_EQ(FetchViaWinInet(server.Url(path("hop"))).size(), 300000u);
        EXPECT_EQ(FetchViaWinInet(server.Url(path("cut"))), "");
        EXPECT_EQ(FetchViaWinInet(server.Url(path("cut-chunked"))), "");
        EXPECT_EQ(FetchViaWinInet(server.Url(path("endless")), {.maxBodyBytes = 1u << 20}), "");
        EXPECT_EQ(FetchViaWinInet(server.Url(path("missing"))), "not found");
        EXPECT_THAT(CachedUnder(server.Url(path("picture.jpg"))), IsEmpty());
        EXPECT_THAT(CachedUnder(server.Url(path("hop"))), IsEmpty());
    }
    // The endless body's request is let go on a thread of its own, which under
    // Wine reads on until the server has gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!CachedUnder(origin).empty() || !FilesNamed(name).empty()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_THAT(CachedUnder(origin), IsEmpty());
    EXPECT_THAT(FilesNamed(name), IsEmpty());
}

}  // namespace
}  // namespace tavelloq

// The image routine leaves nothing in WinINet's cache of the user's profile:
// neither the bodies it returns nor those of failed requests or redirect hops.

#include <windows.h>
#include <wininet.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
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

TEST(WinInetCache, NoRequestLeavesAnEntryWhateverItsOutcome) {
    std::string origin;
    {
        LoopbackServer server;
        origin = server.Origin();
        server.Route("/picture.jpg", Reply(200, std::string(300000, 'p')));
        server.Route("/hop", test_support::RedirectTo(302, "/picture.jpg"));
        server.Route("/cut", test_support::CloseMidBody(std::string(5000, 'c'), 10000));
        server.Route("/cut-chunked", test_support::CloseMidChunkedBody(std::string(5000, 'k')));
        server.Route("/endless", test_support::EndlessChunkedBody());

        EXPECT_EQ(FetchViaWinInet(server.Url("/picture.jpg")).size(), 300000u);
        EXPECT_EQ(FetchViaWinInet(server.Url("/hop")).size(), 300000u);
        EXPECT_EQ(FetchViaWinInet(server.Url("/cut")), "");
        EXPECT_EQ(FetchViaWinInet(server.Url("/cut-chunked")), "");
        EXPECT_EQ(FetchViaWinInet(server.Url("/endless"), {.maxBodyBytes = 1u << 20}), "");
        EXPECT_EQ(FetchViaWinInet(server.Url("/missing")), "not found");
        EXPECT_THAT(CachedUnder(server.Url("/picture.jpg")), IsEmpty());
        EXPECT_THAT(CachedUnder(server.Url("/hop")), IsEmpty());
    }
    // The endless body's request is let go on a thread of its own, which under
    // Wine reads on until the server has gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!CachedUnder(origin).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_THAT(CachedUnder(origin), IsEmpty());
}

}  // namespace
}  // namespace tavelloq

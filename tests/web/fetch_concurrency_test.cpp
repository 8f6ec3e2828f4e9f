// Both request routines called from several threads at once, as the preview and
// download tasks do: every call must get its own answer and its own cookies.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_server.h"
#include "tests/web/fetch_test_helpers.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"

namespace tavelloq {
namespace {

TEST(FetchConcurrency, ThreadsCallingBothRoutinesGetTheirOwnAnswers) {
    test_support::LoopbackServer server;
    server.Route("/echo", fetch_test::EchoTarget());
    constexpr int threadCount = 8;
    constexpr int callsPerThread = 4;
    std::atomic<int> mismatches{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int call = 0; call < callsPerThread; ++call) {
                const std::string target =
                    "/echo?t=" + std::to_string(t) + "&c=" + std::to_string(call);
                const std::string url = server.Url(target);

                Text httpCookies;
                Text httpReturned;
                int status = 0;
                const Bytes viaHttp = FetchViaWinHttp(
                    url,
                    {.cookies = &httpCookies, .returnedCookies = &httpReturned, .status = &status});
                if (viaHttp != target || status != 200 || httpReturned != "t=" + target) {
                    ++mismatches;
                }

                Text inetCookies;
                Text inetReturned;
                const Bytes viaInet = FetchViaWinInet(
                    url, {.cookies = &inetCookies, .returnedCookies = &inetReturned});
                if (viaInet != target || inetReturned != "t=" + target) {
                    ++mismatches;
                }
                // Without given cookies the calls share the process-wide store.
                if (FetchViaWinInet(url) != target) {
                    ++mismatches;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(server.RequestCount(), static_cast<std::size_t>(threadCount * callsPerThread * 3));
}

}  // namespace
}  // namespace tavelloq

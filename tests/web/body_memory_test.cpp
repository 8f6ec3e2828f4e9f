// A large body costs both routines its own size and a small constant, whether
// its length is announced or not: nothing doubles while it grows.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "tests/support/known_difference.h"
#include "tests/support/loopback_server.h"
#include "tests/support/memory_probe.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"

namespace tavelloq {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;  // shadow memory and quarantines make memory figures meaningless
#else
constexpr bool Sanitized = false;
#endif

constexpr std::size_t BodyBytes = 48u << 20;
constexpr std::size_t MarginBytes = 16u << 20;  // generous: the measured cost is a few MiB

struct MemoryCase {
    const char* name;
    std::function<Bytes(const std::string& url)> fetch;
};

TEST(BodyMemory, ALargeBodyCostsItsSizeAndASmallConstant) {
    if (Sanitized) {
        GTEST_SKIP() << "memory figures mean nothing under a sanitizer";
    }
    test_support::LoopbackServer server;
    server.Route("/announced", test_support::PatternBody(BodyBytes));
    server.Route("/chunked", test_support::ChunkedPatternBody(BodyBytes));
    const MemoryCase routines[] = {
        {"FetchViaWinHttp", [](const std::string& url) { return FetchViaWinHttp(url); }},
        {"FetchViaWinInet", [](const std::string& url) { return FetchViaWinInet(url); }},
    };
    for (const MemoryCase& routine : routines) {
        for (const std::string path : {"/announced", "/chunked"}) {
            SCOPED_TRACE(std::string(routine.name) + " " + path);
            test_support::PeakMemoryProbe probe;
            const Bytes body = routine.fetch(server.Url(path));
            const std::size_t growth = probe.GrowthBytes();
            ASSERT_EQ(body.size(), BodyBytes);
            EXPECT_TRUE(test_support::MatchesPattern(body));
            std::printf("%s %s: peak memory growth %zu MiB for %zu MiB\n", routine.name,
                        path.c_str(), growth >> 20, BodyBytes >> 20);
            if (!probe.Available()) {
                continue;
            }
            EXPECT_LE(growth, 2 * (BodyBytes + MarginBytes));  // never a third copy
            if (std::string_view(routine.name) == "FetchViaWinHttp") {
                KNOWN_WINE_DIFFERENCE(
                    "Wine's request object hands its body out as a copy (ResponseStream): "
                    "for a moment the body is held twice",
                    EXPECT_LE(growth, BodyBytes + MarginBytes));
            } else {
                EXPECT_LE(growth, BodyBytes + MarginBytes);
            }
        }
    }
}

}  // namespace
}  // namespace tavelloq

// Both request routines against a server that tries to hold them or their
// memory: a body that trickles, one that never ends, one that is cut off, and
// a thread that must stop waiting.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/http_transfer.h"
#include "tests/support/known_difference.h"
#include "tests/support/loopback_server.h"
#include "tests/support/memory_probe.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"

namespace tavelloq {
namespace {

using std::chrono::milliseconds;
using test_support::LoopbackServer;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;  // shadow memory and quarantines make memory figures meaningless
#else
constexpr bool Sanitized = false;
#endif

constexpr auto ShortDeadline = milliseconds(400);
constexpr auto NoHang = milliseconds(5000);  // far beyond every limit of these requests

class HostileServer : public testing::Test {
  protected:
    // The page request of the program with the given extra options; the body,
    // and the status in `*status`.
    Bytes Page(const std::string& path, WinHttpOptions options, int* status) {
        *status = 77;
        options.status = status;
        return FetchViaWinHttp(server.Url(path), options);
    }

    LoopbackServer server;
};

TEST_F(HostileServer, ATricklingBodyEndsAtTheDeadlineLikeATimeOut) {
    server.Route("/trickle", test_support::TrickleBody(1000, milliseconds(50)));
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    EXPECT_EQ(Page("/trickle", {.deadline = ShortDeadline}, &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FetchViaWinInet(server.Url("/trickle"), {.deadline = ShortDeadline}), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * ShortDeadline + NoHang / 5);
}

TEST_F(HostileServer, AnEndlessOrOverlongBodyEndsAtTheCeiling) {
    server.Route("/endless", test_support::EndlessChunkedBody());
    server.Route("/announced", test_support::Reply(200, "x", {"Content-Length: 4294967296"}));
    for (const std::string path : {"/endless", "/announced"}) {
        SCOPED_TRACE(path);
        int status = 0;
        EXPECT_EQ(Page(path, {.maxBodyBytes = 1u << 20}, &status), "");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(FetchViaWinInet(server.Url(path), {.maxBodyBytes = 1u << 20}), "");
    }
    // The routines' own ceilings apply when the caller gives none, as the
    // program's requests do: 4 GiB announced fail at once.
    int status = 0;
    EXPECT_EQ(Page("/announced", {}, &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FetchViaWinInet(server.Url("/announced")), "");
}

TEST_F(HostileServer, TheDefaultCeilingsBoundTheMemoryOfAnEndlessBody) {
    if (Sanitized) {
        GTEST_SKIP() << "memory figures mean nothing under a sanitizer";
    }
    server.Route("/endless", test_support::EndlessChunkedBody());
    constexpr std::size_t Margin = 16u << 20;
    {
        test_support::PeakMemoryProbe probe;
        int status = 0;
        EXPECT_EQ(Page("/endless", {}, &status), "");
        EXPECT_EQ(status, 0);
        if (probe.Available()) {
            EXPECT_LE(probe.GrowthBytes(), 2 * WinHttpDefaultBodyCeiling + Margin);
            KNOWN_WINE_DIFFERENCE(
                "Wine's request object holds up to twice the body ceiling before it is ended",
                EXPECT_LE(probe.GrowthBytes(), WinHttpDefaultBodyCeiling + Margin));
            std::printf("page request, endless body: peak memory growth %zu MiB\n",
                        probe.GrowthBytes() >> 20);
        }
    }
    {
        test_support::PeakMemoryProbe probe;
        EXPECT_EQ(FetchViaWinInet(server.Url("/endless")), "");
        if (probe.Available()) {
            EXPECT_LE(probe.GrowthBytes(), WinInetDefaultBodyCeiling + Margin);
            std::printf("image request, endless body: peak memory growth %zu MiB\n",
                        probe.GrowthBytes() >> 20);
        }
    }
}

TEST_F(HostileServer, ACutOffChunkedBodyGivesNothing) {
    server.Route("/cut", test_support::CloseMidChunkedBody("half an image"));
    int status = 0;
    // Neither backend sees the chunks: Wine's WinHTTP and WinINet hand the
    // chunks that arrived over as the whole body.
    KNOWN_WINE_DIFFERENCE(
        "Wine's WinHTTP and WinINet read a cut-off chunked body as a complete one", {
            EXPECT_EQ(Page("/cut", {}, &status), "");
            EXPECT_EQ(status, 0);
            EXPECT_EQ(FetchViaWinInet(server.Url("/cut")), "");
        });
}

// Pages that break off or never end where a page must: each request ends well
// within its deadline, holds no more than the body ceiling, and the next page
// loads as usual.
TEST_F(HostileServer, PagesThatBreakOffOrNeverEndFailPromptlyInBoundedMemory) {
    constexpr auto Deadline = milliseconds(20000);
    constexpr std::size_t Margin = 16u << 20;
    struct HostilePage {
        const char* path;
        test_support::Handler handler;
        // Wine's request object shows no header line before the block is
        // whole: only what the process holds ends endless lines, and they grow
        // it slowly. After a reset in the header block it waits without end.
        bool wineMayWaitForDeadline = false;
    };
    const HostilePage pages[] = {
        {"/reset-in-headers", test_support::ResetInHeaderBlock(milliseconds(300)), true},
        {"/reset-mid-body", test_support::ResetMidBody(8u << 20, milliseconds(300))},
        {"/endless-chunked", test_support::EndlessChunkedBody()},
        {"/endless-interim", test_support::EndlessInterimResponses()},
        {"/endless-headers", test_support::EndlessHeaderLines(), true},
    };
    server.Route("/fine", test_support::Reply(200, "fine"));
    for (const HostilePage& page : pages) {
        SCOPED_TRACE(page.path);
        server.Route(page.path, page.handler);
        test_support::PeakMemoryProbe probe;
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        EXPECT_EQ(Page(page.path, {.deadline = Deadline}, &status), "");
        EXPECT_EQ(status, 0);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const std::size_t growth = probe.GrowthBytes();
        std::printf(
            "%s: ended after %lld ms, peak memory growth %zu MiB\n", page.path,
            static_cast<long long>(std::chrono::duration_cast<milliseconds>(elapsed).count()),
            growth >> 20);
        EXPECT_LT(elapsed, Deadline + NoHang / 2);
        if (page.wineMayWaitForDeadline) {
            KNOWN_WINE_DIFFERENCE(
                "Wine's request object may hold a broken or endless header "
                "block until the deadline",
                EXPECT_LT(elapsed, Deadline / 2));
        } else {
            EXPECT_LT(elapsed, Deadline / 2);
        }
        if (probe.Available() && !Sanitized) {
            // Wine's object doubles its body buffer as the body grows and
            // shows neither: the ceiling is found by what the process holds.
            EXPECT_LE(growth, 2 * WinHttpDefaultBodyCeiling + Margin);
            KNOWN_WINE_DIFFERENCE(
                "Wine's request object holds up to twice the body ceiling before it is ended",
                EXPECT_LE(growth, WinHttpDefaultBodyCeiling + Margin));
        }
        EXPECT_EQ(Page("/fine", {}, &status), "fine");
        EXPECT_EQ(status, 200);
    }
}

TEST_F(HostileServer, AWaitHookThatSaysStopEndsBothRoutinesAtOnce) {
    server.Route("/stall", test_support::StallFor(NoHang));
    server.Route("/trickle", test_support::TrickleBody(1000, milliseconds(50)));
    int calls = 0;
    const platform::ScopedRequestWaitHook hook([&calls] { return ++calls < 3; });
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    EXPECT_EQ(Page("/stall", {}, &status), "");
    EXPECT_EQ(status, 0);
    calls = 0;
    EXPECT_EQ(FetchViaWinInet(server.Url("/trickle")), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, NoHang / 2);
}

}  // namespace
}  // namespace tavelloq

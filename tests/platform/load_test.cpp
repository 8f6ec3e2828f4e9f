// Both HTTP facilities under load: many threads at once, and a 50 MB body.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_request.h"
#include "platform/http_settings.h"
#include "platform/internet.h"
#include "tests/support/loopback_server.h"
#include "tests/support/memory_probe.h"

namespace tavelloq::platform {
namespace {

using test_support::Exchange;
using test_support::LoopbackServer;
using test_support::MatchesPattern;
using test_support::PatternBody;
using test_support::PeakMemoryProbe;
using test_support::Response;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;  // shadow memory and quarantines make memory figures meaningless
#else
constexpr bool Sanitized = false;
#endif

constexpr std::size_t LargeBody = 50u << 20;

// The handle-based request of the program's routine; the body is handed to
// `piece` as it is read in 1024-byte pieces. False when the send failed.
template <class Piece>
bool FetchByHandles(int port, const std::string& path, std::uint32_t flags, Piece piece) {
    using namespace internet;
    Handle* session = OpenSession("Load/1", AccessDirect, std::nullopt, std::nullopt, 0);
    Handle* connection =
        Connect(session, "127.0.0.1", port, std::nullopt, std::nullopt, ServiceHttp, 0, 0);
    Handle* request = OpenRequest(connection, "GET", path, "HTTP/1.1", std::nullopt, flags, 0);
    const bool sent = SendRequest(request, "Accept: */*", "");
    char buffer[1024];
    std::uint32_t read = 0;
    while (sent && ReadResponse(request, buffer, sizeof buffer, &read) && read > 0) {
        piece(std::string_view(buffer, read));
    }
    CloseHandle(request);
    CloseHandle(connection);
    CloseHandle(session);
    return sent;
}

TEST(LoadTest, ManyThreadsUseBothFacilitiesAtOnce) {
    LoopbackServer server;
    server.Route("/echo", [](Exchange& exchange) {
        exchange.Send(
            Response(200, exchange.request.target,
                     {"Set-Cookie: t" + exchange.request.target.substr(9, 2) + "=1; Path=/echo"}));
    });
    constexpr int Threads = 8;
    constexpr int Rounds = 10;
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            ScopedRequestThread initialised;
            for (int round = 0; round < Rounds; ++round) {
                const std::string path =
                    "/echo?id=" + std::to_string(10 + t) + "-" + std::to_string(round);
                auto object = CreateHttpRequestObject();
                if (object && object->Open("GET", server.Url(path), false) && object->Send() &&
                    object->ResponseBody() == path) {
                    ++good;
                }
                std::string body;
                if (FetchByHandles(server.Port(), path, internet::FlagReload,
                                   [&](std::string_view piece) { body += piece; }) &&
                    body == path) {
                    ++good;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    internet::ForgetSharedCookies();
    EXPECT_EQ(good.load(), Threads * Rounds * 2);
    EXPECT_EQ(server.RequestCount(), static_cast<std::size_t>(Threads * Rounds * 2));
}

TEST(LoadTest, FiftyMegabytesArriveWholeThroughTheRequestObject) {
    LoopbackServer server;
    server.Route("/large", PatternBody(LargeBody));
    ScopedRequestThread initialised;
    auto request = CreateHttpRequestObject();
    ASSERT_TRUE(request->Open("GET", server.Url("/large"), false));
    PeakMemoryProbe probe;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(request->Send());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::size_t growth = probe.GrowthBytes();
    ASSERT_EQ(request->ResponseBody().size(), LargeBody);
    EXPECT_TRUE(MatchesPattern(request->ResponseBody()));
    std::printf("request object, 50 MB: %lld ms, peak memory growth %zu MB\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()),
                growth >> 20);
    if (probe.Available() && !Sanitized) {
        EXPECT_LE(growth, 3 * LargeBody);
    }
}

TEST(LoadTest, FiftyMegabytesStreamThroughTheHandlesInBoundedMemory) {
    LoopbackServer server;
    server.Route("/large", PatternBody(LargeBody));
    server.Route("/small", PatternBody(64 << 10));
    // A first request before the probe: what the system sets up once for the
    // process's first request (its threads, its cache's files) is no part of
    // what a stream holds.
    ASSERT_TRUE(FetchByHandles(server.Port(), "/small",
                               internet::FlagReload | internet::FlagNoCookies,
                               [](std::string_view) {}));
    std::size_t received = 0;
    bool intact = true;
    PeakMemoryProbe probe;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(FetchByHandles(server.Port(), "/large",
                               internet::FlagReload | internet::FlagNoCookies,
                               [&](std::string_view piece) {
                                   intact = intact && MatchesPattern(piece, received);
                                   received += piece.size();
                               }));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::size_t growth = probe.GrowthBytes();
    EXPECT_EQ(received, LargeBody);
    EXPECT_TRUE(intact);
    std::printf("handles, 50 MB: %lld ms, peak memory growth %zu MB\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()),
                growth >> 20);
    if (probe.Available() && !Sanitized) {
        EXPECT_LE(growth, LargeBody / 10);  // the layer holds pieces, never the body
    }
}

}  // namespace
}  // namespace tavelloq::platform

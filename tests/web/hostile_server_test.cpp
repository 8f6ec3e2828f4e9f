// Both request routines against a server that tries to hold them or their
// memory: a body that trickles, one that never ends, one that is cut off,
// broken chunk sizes, a redirect to another port, and a thread that must stop
// waiting; and the image routine against the rest of a hostile image host:
// redirects without end, a cut-off or stalled chunked image, a flood of
// cookies, an address or a Location of a megabyte, endless header lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
        // whole, nor any of a body: only what the process holds ends endless
        // lines or an endless body, as fast as Wine reads them, which on a busy
        // machine may be slow. After a reset in the header block it waits
        // without end.
        bool wineMayWaitForDeadline = false;
    };
    const HostilePage pages[] = {
        {"/reset-in-headers", test_support::ResetInHeaderBlock(milliseconds(300)), true},
        {"/reset-mid-body", test_support::ResetMidBody(8u << 20, milliseconds(300))},
        {"/endless-chunked", test_support::EndlessChunkedBody(), true},
        {"/endless-interim", test_support::EndlessInterimResponses()},
        {"/endless-processing", test_support::EndlessInterimResponses(102)},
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
                "block, or an endless body, until the deadline",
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

// A body that trickles a byte every 50 ms and sets `*stopped` once the
// client's end of the connection is gone.
test_support::Handler TrickleUntilGone(std::shared_ptr<std::atomic<bool>> stopped) {
    return [stopped = std::move(stopped)](test_support::Exchange& exchange) {
        bool open = exchange.WriteRaw("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        for (std::size_t i = 0; open && i < 100000; ++i) {
            open = exchange.Sleep(milliseconds(50)) &&
                   exchange.WriteRaw(std::string(1, test_support::PatternByte(i)));
        }
        stopped->store(!open);
    };
}

// Waits up to NoHang for `*flag`.
bool Becomes(const std::atomic<bool>& flag) {
    const auto start = std::chrono::steady_clock::now();
    while (!flag.load() && std::chrono::steady_clock::now() - start < NoHang) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    return flag.load();
}

// Past the deadline a trickling body is given up for good: no request goes
// out again for it, and its connection is closed rather than read on.
TEST_F(HostileServer, ATricklingBodyPastTheDeadlineClosesItsConnection) {
    for (const bool image : {false, true}) {
        SCOPED_TRACE(image ? "image" : "page");
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        server.Route("/trickle", TrickleUntilGone(stopped));
        server.ClearRequests();
        const int connections = server.ConnectionCount();
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        EXPECT_EQ(image ? FetchViaWinInet(server.Url("/trickle"), {.deadline = ShortDeadline})
                        : Page("/trickle", {.deadline = ShortDeadline}, &status),
                  "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, ShortDeadline + NoHang / 5);
        EXPECT_TRUE(Becomes(*stopped));
        EXPECT_EQ(server.RequestCount(), 1u);
        EXPECT_EQ(server.ConnectionCount(), connections + 1);
    }
}

// A redirect to another port of the same host is followed there, and one to a
// port where nothing listens fails at once.
TEST_F(HostileServer, ARedirectToAnotherPortIsFollowedThere) {
    LoopbackServer other;
    other.Route("/page", test_support::Reply(200, "moved here"));
    server.Route("/moved", test_support::RedirectTo(302, other.Url("/page")));
    server.Route("/nowhere",
                 test_support::RedirectTo(
                     302, "http://127.0.0.1:" + std::to_string(test_support::RefusedPort()) + "/"));
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    EXPECT_EQ(Page("/moved", {}, &status), "moved here");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(FetchViaWinInet(server.Url("/moved")), "moved here");
    EXPECT_EQ(other.RequestCount(), 2u);
    EXPECT_EQ(Page("/nowhere", {}, &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FetchViaWinInet(server.Url("/nowhere")), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, NoHang);
    // The other port named without a scheme, and a port that is none: the
    // first server is not asked again.
    server.Route("/page", test_support::Reply(404, "not here"));
    const std::string otherPort = std::to_string(other.Port());
    const struct {
        std::string location;
        const char* body;
        int status;
    } odd[] = {{"//127.0.0.1:" + otherPort + "/page", "moved here", 200},
               {"http://127.0.0.1:99999/page", "", 0},
               {"http://127.0.0.1:" + otherPort + "0/page", "", 0}};
    for (const auto& c : odd) {
        SCOPED_TRACE(c.location);
        server.Route("/odd", test_support::RedirectTo(302, c.location));
        EXPECT_EQ(Page("/odd", {}, &status), c.body);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(FetchViaWinInet(server.Url("/odd")), c.body);
    }
    // There the deadline still holds.
    other.Route("/stall", test_support::StallFor(NoHang));
    server.Route("/stalled", test_support::RedirectTo(302, other.Url("/stall")));
    const auto stalled = std::chrono::steady_clock::now();
    EXPECT_EQ(Page("/stalled", {.deadline = ShortDeadline}, &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FetchViaWinInet(server.Url("/stalled"), {.deadline = ShortDeadline}), "");
    EXPECT_LT(std::chrono::steady_clock::now() - stalled, 2 * ShortDeadline + NoHang / 5);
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

// ---- the image request ----------------------------------------------------------------

// Each hop of /hop/N redirects to /hop/N+1 until N is `last`, which answers "picture".
test_support::Handler RedirectChain(int last) {
    return [last](test_support::Exchange& exchange) {
        const int hop = std::stoi(exchange.request.Path().substr(std::string("/hop/").size()));
        if (hop >= last) {
            exchange.Send({200, "picture"});
        } else {
            exchange.Send({302, "", {"Location: /hop/" + std::to_string(hop + 1)}});
        }
    };
}

TEST_F(HostileServer, AnImageRedirectLoopOrLongChainStopsAtTheRedirectLimit) {
    server.Route("/loop", test_support::RedirectTo(302, "/loop"));
    EXPECT_EQ(FetchViaWinInet(server.Url("/loop")), "");
    // The first request and ten redirects followed; the eleventh is not.
    EXPECT_EQ(server.RequestCount(), 11u);

    const struct {
        int hops;
        const char* body;
    } chains[] = {{10, "picture"}, {11, ""}, {25, ""}};
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.hops);
        for (int hop = 0; hop <= 25; ++hop) {
            server.Route("/hop/" + std::to_string(hop), RedirectChain(chain.hops));
        }
        server.ClearRequests();
        EXPECT_EQ(FetchViaWinInet(server.Url("/hop/0")), chain.body);
        EXPECT_EQ(server.RequestCount(), static_cast<std::size_t>(std::min(chain.hops, 10) + 1));
    }
}

// Half of a chunked image, then the connection closes or stalls: no part of it
// passes for the image, and a stall ends at the deadline.
TEST_F(HostileServer, ACutOffOrStalledChunkedImageGivesNothing) {
    const std::string half(240027, 'B');
    server.Route("/closed", test_support::CloseMidChunkedBody(half));
    server.Route("/stalled", [&half](test_support::Exchange& exchange) {
        exchange.WriteRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3a99b\r\n" + half +
                          "\r\n");
        exchange.Sleep(NoHang);
    });
    server.Route("/closed-later", [&half](test_support::Exchange& exchange) {
        exchange.WriteRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3a99b\r\n" + half +
                          "\r\n");
        exchange.Sleep(milliseconds(300));
        exchange.CloseAfter();
    });
    EXPECT_EQ(FetchViaWinInet(server.Url("/closed")), "");
    EXPECT_EQ(FetchViaWinInet(server.Url("/closed-later")), "");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FetchViaWinInet(server.Url("/stalled"), {.deadline = ShortDeadline}), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, NoHang / 2);
    // The whole of it, chunked, is the image.
    server.Route("/whole", test_support::ChunkedPatternBody(2 * half.size()));
    const Bytes whole = FetchViaWinInet(server.Url("/whole"));
    EXPECT_EQ(whole.size(), 2 * half.size());
    EXPECT_TRUE(test_support::MatchesPattern(whole));
}

// A chunk size that overflows 64 bits or is no number, followed by the image
// and the last chunk: neither routine takes what follows it for the body,
// whether the connection then stays open or closes.
TEST_F(HostileServer, AnOverflowingOrMalformedChunkSizeFailsTheTransfer) {
    const std::string image(5000, 'I');
    const std::string sizes[] = {"ffffffffffffffff0", "10000000000000000", "zz", "-1388", ""};
    enum class End { KeptOpen, Closed, ClosedAsAnnounced };
    for (const End end : {End::KeptOpen, End::Closed, End::ClosedAsAnnounced}) {
        for (const std::string& size : sizes) {
            SCOPED_TRACE(size + (end == End::KeptOpen ? ", kept open"
                                 : end == End::Closed ? ", then closed"
                                                      : ", then closed as announced"));
            server.Route("/chunked", [&image, size, end](test_support::Exchange& exchange) {
                exchange.WriteRaw(
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n" +
                    std::string(end == End::ClosedAsAnnounced ? "Connection: close\r\n" : "") +
                    "\r\n" + size + "\r\n" + image + "\r\n0\r\n\r\n");
                if (end == End::KeptOpen) {
                    exchange.Sleep(NoHang);
                } else {
                    exchange.CloseAfter();
                }
            });
            int status = 0;
            if (size == "-1388") {
                KNOWN_WINE_DIFFERENCE("Wine's WinHTTP and WinINet skip a sign in a chunk size", {
                    EXPECT_EQ(Page("/chunked", {.deadline = ShortDeadline}, &status), "");
                    EXPECT_EQ(FetchViaWinInet(server.Url("/chunked"), {.deadline = ShortDeadline}),
                              "");
                });
                continue;
            }
            EXPECT_EQ(Page("/chunked", {.deadline = ShortDeadline}, &status), "");
            if (end == End::ClosedAsAnnounced && size == "ffffffffffffffff0") {
                KNOWN_WINE_DIFFERENCE(
                    "Wine's WinINet reads on to the close after a chunk size past 32 bits",
                    EXPECT_EQ(FetchViaWinInet(server.Url("/chunked"), {.deadline = ShortDeadline}),
                              ""));
                continue;
            }
            EXPECT_EQ(FetchViaWinInet(server.Url("/chunked"), {.deadline = ShortDeadline}), "");
        }
    }
    // The same image under its own size is the body.
    server.Route("/chunked", [&image](test_support::Exchange& exchange) {
        exchange.WriteRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1388\r\n" + image +
                          "\r\n0\r\n\r\n");
    });
    int status = 0;
    EXPECT_EQ(Page("/chunked", {}, &status), image);
    EXPECT_EQ(FetchViaWinInet(server.Url("/chunked")), image);
}

// A Location of a megabyte, relative or absolute: the image request fails,
// and no request goes anywhere else for it.
TEST_F(HostileServer, AnImageRedirectedWithAnOverlongLocationFailsAlone) {
    const std::string longPath = "/pics/3186/" + std::string(1u << 20, 'a') + ".jpg";
    server.Fallback(test_support::Reply(200, "picture"));
    for (const std::string& location : {longPath, server.Url(longPath)}) {
        SCOPED_TRACE(location.substr(0, 40));
        server.Route("/pics/3186/1.jpg", test_support::RedirectTo(302, location));
        // The system's handling of such a line depends on how it arrives in pieces.
        for (int attempt = 0; attempt < 3; ++attempt) {
            server.ClearRequests();
            EXPECT_EQ(FetchViaWinInet(server.Url("/pics/3186/1.jpg")), "");
            EXPECT_EQ(server.RequestCount(), 1u);
        }
    }
    EXPECT_EQ(FetchViaWinInet(server.Url("/pics/3186/2.jpg")), "picture");
}

TEST_F(HostileServer, AFloodOfCookiesIsRefusedAndLaterImageRequestsStaySmall) {
    // A head past the ceiling of 300 KiB. (Wine's WinINet takes seconds to
    // read a head of thousands of lines; more of them only make the test slow.)
    std::vector<std::string> lines;
    for (int i = 0; i < 6000; ++i) {
        lines.push_back("Set-Cookie: c" + std::to_string(i) +
                        "=v; Path=/; Max-Age=86400; HttpOnly; SameSite=Lax");
    }
    server.Route("/flood", test_support::Reply(200, "picture", lines));
    server.Route("/next", test_support::Reply(200, "picture"));
    test_support::PeakMemoryProbe probe;
    EXPECT_EQ(FetchViaWinInet(server.Url("/flood")), "");
    EXPECT_EQ(FetchViaWinInet(server.Url("/next")), "picture");
    EXPECT_LT(server.LastRequest().Header("Cookie").value_or("").size(), 400u);
    // Short lines that stay below the ceiling: the response is taken, but only
    // the first cookies of it are kept.
    lines.resize(1000);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i] = "Set-Cookie: s" + std::to_string(i) + "=v";
    }
    server.Route("/flood", test_support::Reply(200, "picture", lines));
    EXPECT_EQ(FetchViaWinInet(server.Url("/flood")), "picture");
    EXPECT_EQ(FetchViaWinInet(server.Url("/next")), "picture");
    EXPECT_LT(server.LastRequest().Header("Cookie").value_or("").size(), 800u);
    if (probe.Available() && !Sanitized) {
        EXPECT_LE(probe.GrowthBytes(), std::size_t{32} << 20);
    }
}

TEST_F(HostileServer, AnOverlongImageAddressIsRefusedBeforeItIsSent) {
    server.Fallback(test_support::Reply(200, "picture"));
    EXPECT_EQ(FetchViaWinInet(server.Url("/" + std::string(1u << 20, 'a') + ".jpg")), "");
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(server.ConnectionCount(), 0);
}

// Interim answers without end: the image request ends well within its
// deadline, as the page request does, and the next one loads.
TEST_F(HostileServer, EndlessInterimAnswersEndTheImageRequestPromptly) {
    constexpr auto Deadline = milliseconds(20000);
    server.Route("/next", test_support::Reply(200, "picture"));
    for (const int status : {100, 102}) {
        SCOPED_TRACE(status);
        server.Route("/interim", test_support::EndlessInterimResponses(status));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(FetchViaWinInet(server.Url("/interim"), {.deadline = Deadline}), "");
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(elapsed, Deadline + NoHang / 2);
        if (status == 100) {
            KNOWN_WINE_DIFFERENCE(
                "Wine's WinINet reads 100 Continue answers without end and without a sign",
                EXPECT_LT(elapsed, Deadline / 2));
        } else {
            EXPECT_LT(elapsed, Deadline / 2);
        }
        EXPECT_EQ(FetchViaWinInet(server.Url("/next")), "picture");
    }
}

// A status line and header lines without end, as fast as the client takes
// them, until the client's end of the connection is gone (then `*stopped`).
test_support::Handler EndlessHeaderLines(std::shared_ptr<std::atomic<bool>> stopped) {
    return [stopped = std::move(stopped)](test_support::Exchange& exchange) {
        std::string lines = "HTTP/1.1 200 OK\r\n";
        for (long line = 0; exchange.WriteRaw(lines); line += 100) {
            lines.clear();
            for (long i = line; i < line + 100; ++i) {
                lines += "X-Line-" + std::to_string(i) + ": " + std::string(40, 'h') + "\r\n";
            }
        }
        stopped->store(true);
        exchange.CloseAfter();
    };
}

TEST_F(HostileServer, EndlessHeaderLinesEndTheImageRequestPromptlyWithBoundedMemory) {
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    server.Route("/endless-head", EndlessHeaderLines(stopped));
    server.Route("/next", test_support::Reply(200, "picture"));
    test_support::PeakMemoryProbe probe;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FetchViaWinInet(server.Url("/endless-head")), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, NoHang);
    // The connection was ended, not only the wait: the server stops sending,
    // and the process stops growing.
    const auto ended = std::chrono::steady_clock::now();
    while (!stopped->load() && std::chrono::steady_clock::now() - ended < NoHang) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_TRUE(stopped->load());
    if (probe.Available() && !Sanitized) {
        EXPECT_LE(probe.GrowthBytes(), std::size_t{32} << 20);
    }
    // The host is still usable afterwards.
    EXPECT_EQ(FetchViaWinInet(server.Url("/next")), "picture");
}

}  // namespace
}  // namespace tavelloq

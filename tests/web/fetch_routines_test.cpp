// What both request routines do alike, one table over the two: redirects,
// control bytes that must not make a header line, a body of several megabytes
// in either framing, failures that leave nothing behind, and a request sent
// again when a kept connection was dropped before it was answered.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/http_settings.h"
#include "tests/support/loopback_server.h"
#include "text/text_ops.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"

namespace tavelloq {
namespace {

using test_support::LoopbackServer;
using test_support::Reply;
using testing::HasSubstr;
using testing::StartsWith;

// What a test gives a routine; an option left empty is not given.
struct Call {
    std::string url;
    std::optional<Text> cookies{};
    std::optional<Text> headers{};
    bool noRedirect = false;
    bool shortDeadline = false;  // a second instead of the routine's own
};

struct Fetched {
    Bytes body;
    Text responseHeaders = "old";
    Text returnedCookies = "old";
    std::optional<int> status;  // FetchViaWinHttp's; FetchViaWinInet gives none
};

struct Routine {
    const char* name;
    std::function<Fetched(Call)> fetch;
    // FetchViaWinInet's response headers are the raw lines, status line first;
    // FetchViaWinHttp's are the header lines alone.
    bool statusLineInHeaders;
    // Whether an address with a line break still makes a request (without the
    // break's line).
    bool addressWithBreakIsSent;
    // FetchViaWinHttp merges the given cookies with the (no) returned ones even
    // when the request fails; FetchViaWinInet returns none then.
    bool failureReturnsGivenCookies;
};

Fetched ViaWinHttp(Call call) {
    Fetched fetched;
    int status = 77;
    fetched.body = FetchViaWinHttp(
        call.url, {.cookies = call.cookies ? &*call.cookies : nullptr,
                   .returnedCookies = &fetched.returnedCookies,
                   .headers = call.headers ? &*call.headers : nullptr,
                   .responseHeaders = &fetched.responseHeaders,
                   .status = &status,
                   .noRedirect = call.noRedirect,
                   .timeout = call.shortDeadline ? 1 : 0,
                   // The block as given: nothing added beside a line it might smuggle.
                   .completeHeaders = !call.headers.has_value()});
    fetched.status = status;
    return fetched;
}

Fetched ViaWinInet(Call call) {
    Fetched fetched;
    WinInetOptions options = {.cookies = call.cookies ? &*call.cookies : nullptr,
                              .returnedCookies = &fetched.returnedCookies,
                              .headers = call.headers ? &*call.headers : nullptr,
                              .responseHeaders = &fetched.responseHeaders,
                              .noRedirect = call.noRedirect};
    if (call.shortDeadline) {
        options.deadline = std::chrono::seconds(1);
    }
    fetched.body = FetchViaWinInet(call.url, options);
    return fetched;
}

const Routine Routines[] = {
    {"FetchViaWinHttp", ViaWinHttp, false, true, true},
    {"FetchViaWinInet", ViaWinInet, true, false, false},
};

class FetchRoutines : public testing::Test {
  protected:
    // FetchViaWinInet's cookies live in one store for the whole process.
    void SetUp() override { platform::internet::ForgetSharedCookies(); }
    void TearDown() override { platform::internet::ForgetSharedCookies(); }

    // The status of a response, as the routine tells it.
    static void ExpectStatus(const Routine& routine, const Fetched& fetched, int status) {
        if (routine.statusLineInHeaders) {
            EXPECT_THAT(fetched.responseHeaders,
                        StartsWith("HTTP/1.1 " + std::to_string(status) + " "));
        } else {
            EXPECT_EQ(fetched.status, status);
            EXPECT_FALSE(Contains(fetched.responseHeaders, "HTTP/1.1"));
        }
    }

    LoopbackServer server;
};

TEST_F(FetchRoutines, RedirectsAreFollowedUnlessSwitchedOff) {
    server.Route("/from", test_support::RedirectTo(302, "/to"));
    server.Route("/to", Reply(200, "final"));
    for (const Routine& routine : Routines) {
        SCOPED_TRACE(routine.name);
        const Fetched followed = routine.fetch({.url = server.Url("/from")});
        EXPECT_EQ(followed.body, "final");
        ExpectStatus(routine, followed, 200);
        EXPECT_EQ(server.LastRequest().Path(), "/to");

        const Fetched kept = routine.fetch({.url = server.Url("/from"), .noRedirect = true});
        EXPECT_EQ(kept.body, "");
        ExpectStatus(routine, kept, 302);
        EXPECT_THAT("\r\n" + kept.responseHeaders, HasSubstr("\r\nLocation: /to\r\n"));
        EXPECT_EQ(server.LastRequest().Path(), "/from");
    }
}

TEST_F(FetchRoutines, ControlBytesInAddressCookiesOrHeadersInjectNoHeader) {
    server.Fallback(Reply(200, "fallback"));
    server.Route("/p", Reply(200, "p"));
    for (const Routine& routine : Routines) {
        SCOPED_TRACE(routine.name);
        server.ClearRequests();
        const auto sentFor = [&](Call call) {
            const std::size_t before = server.RequestCount();
            routine.fetch(std::move(call));
            return server.RequestCount() > before;
        };
        EXPECT_EQ(sentFor({.url = server.Url("/p\r\nX-Injected: 1")}),
                  routine.addressWithBreakIsSent);
        for (const char* cookies : {"a=1\r\nX-Injected: 2", "a=1\rX-Injected: 3"}) {
            SCOPED_TRACE(cookies);
            ASSERT_TRUE(sentFor({.url = server.Url("/p"), .cookies = cookies}));
            EXPECT_FALSE(server.LastRequest().HasHeader("Cookie"));  // cookies with a break: none
        }
        // One line: CR LF is the only line break of a block.
        ASSERT_TRUE(sentFor({.url = server.Url("/p"), .headers = "X-A: 1\nX-Injected: 4"}));
        const auto requests = server.Requests();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const auto& request = requests[i];
            if (i > 0 || !routine.addressWithBreakIsSent) {
                EXPECT_EQ(request.Path(), "/p");
            }
            EXPECT_FALSE(request.HasHeader("X-Injected")) << request.head;
            EXPECT_FALSE(Contains(request.head, "\nX-Injected")) << request.head;
            EXPECT_FALSE(Contains(request.head, "\rX-Injected")) << request.head;
        }
    }
}

TEST_F(FetchRoutines, ABodyOfSeveralMegabytesArrivesIntactInEitherFraming) {
    // Not a multiple of the reads or of the server's 64 KiB pieces.
    constexpr std::size_t Size = (3u << 20) + 12'345;
    server.Route("/announced", test_support::PatternBody(Size));
    server.Route("/chunked", test_support::ChunkedPatternBody(Size));
    for (const Routine& routine : Routines) {
        for (const char* path : {"/announced", "/chunked"}) {
            SCOPED_TRACE(std::string(routine.name) + " " + path);
            const Fetched fetched = routine.fetch({.url = server.Url(path)});
            ExpectStatus(routine, fetched, 200);
            ASSERT_EQ(fetched.body.size(), Size);
            EXPECT_TRUE(test_support::MatchesPattern(fetched.body));
        }
    }
}

// No answer, a refused or unknown host, a stall past the deadline, a body cut off
// before its announced end and a certificate nobody vouches for: each gives an
// empty body, promptly, and no part of an answer passes for the answer.
TEST_F(FetchRoutines, FailuresGiveAnEmptyBodyPromptlyAndNoPartOfAnAnswer) {
    LoopbackServer tls({.tls = true});
    tls.Route("/x", Reply(200, "secret"));
    server.Route("/stall", test_support::StallFor(std::chrono::seconds(20)));
    server.Route("/cut", test_support::CloseMidBody("first part", 1000));
    // The refused port is taken anew for each request, just before it: a port
    // closed a while ago may be another test's server by then.
    const std::string urls[] = {
        "http://nonexistent.invalid/",
        "refused",
        server.Url("/stall"),
        server.Url("/cut"),
        tls.Url("/x"),
    };
    for (const Routine& routine : Routines) {
        for (const std::string& given : urls) {
            const std::string url =
                given == "refused"
                    ? "http://127.0.0.1:" + std::to_string(test_support::RefusedPort()) + "/"
                    : given;
            SCOPED_TRACE(std::string(routine.name) + " " + url);
            const auto started = std::chrono::steady_clock::now();
            const Fetched fetched =
                routine.fetch({.url = url, .cookies = "k=1", .shortDeadline = true});
            // The deadline is a second; the rest is room for a busy machine.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
            EXPECT_EQ(fetched.body, "");
            EXPECT_EQ(fetched.returnedCookies, routine.failureReturnsGivenCookies ? "k=1" : "");
            if (!routine.statusLineInHeaders) {
                EXPECT_EQ(fetched.status, 0);
                EXPECT_EQ(fetched.responseHeaders, "");
            }
        }
    }
    EXPECT_EQ(tls.HandshakeFailures(2), 2);
}

// A kept connection that the server drops just as the next request arrives
// (its keep-alive time ran out then), closed or reset: that request was never
// answered, so it goes again on a new connection and the page arrives, one
// answered request at the server for each call. A request that fails on a
// connection made for it is not sent again.
TEST_F(FetchRoutines, ARequestOnAKeptConnectionTheServerDroppedGoesAgainOnANewOne) {
    for (const Routine& routine : Routines) {
        for (const bool reset : {false, true}) {
            SCOPED_TRACE(std::string(routine.name) + (reset ? " reset" : " closed"));
            LoopbackServer dropping;
            // The first request of each connection is answered and the
            // connection kept; a later one is dropped unanswered.
            auto answered = std::make_shared<std::set<int>>();
            auto mutex = std::make_shared<std::mutex>();
            dropping.Route("/kept", [answered, mutex, reset](test_support::Exchange& exchange) {
                const std::lock_guard lock(*mutex);
                if (answered->insert(exchange.request.connection).second) {
                    exchange.Send({200, "page"});
                    return;
                }
                exchange.WriteRaw("");  // nothing of an answer
                reset ? exchange.ResetAfter() : exchange.CloseAfter();
            });
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(routine.fetch({.url = dropping.Url("/kept")}).body, "page")
                    << "call " << i;
            }
            const std::lock_guard lock(*mutex);
            EXPECT_EQ(answered->size(), 3u);
        }
    }

    server.Route("/reset", [](test_support::Exchange& exchange) {
        exchange.WriteRaw("");
        exchange.ResetAfter();
    });
    for (const Routine& routine : Routines) {
        SCOPED_TRACE(routine.name);
        const std::size_t before = server.RequestCount();
        const Fetched fetched = routine.fetch({.url = server.Url("/reset")});
        EXPECT_EQ(fetched.body, "");
        EXPECT_EQ(server.RequestCount(), before + 1);
    }
}

}  // namespace
}  // namespace tavelloq

// Both request routines called from several threads at once, as the preview and
// download tasks do: every call must get its own answer and its own cookies, a
// page that waits for its server beside a large image from that server gets its
// answer, and a request given up on ends itself alone.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_transfer.h"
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

// A large image, as the download fetches them beside a page load.
constexpr std::size_t ImageBytes = std::size_t{40} << 20;
// How long the slow page's server thinks before it answers: well within every
// time-out of the page request.
constexpr auto PageThinks = std::chrono::seconds(3);

enum class Via { WinHttp, WinInet };

struct Answer {
    Bytes body;
    platform::FailureReason failure = platform::FailureReason::Other;
};

// One request as the program makes it (its own limits), or with a deadline.
Answer Fetch(Via via, const std::string& url,
             std::chrono::milliseconds deadline = std::chrono::milliseconds(0)) {
    Answer answer;
    if (via == Via::WinHttp) {
        WinHttpOptions options{.failure = &answer.failure};
        if (deadline.count() > 0) {
            options.deadline = deadline;
        }
        answer.body = FetchViaWinHttp(url, options);
    } else {
        WinInetOptions options{.failure = &answer.failure};
        if (deadline.count() > 0) {
            options.deadline = deadline;
        }
        answer.body = FetchViaWinInet(url, options);
    }
    return answer;
}

// Waits, for as long as a request of the program may take, until `done` holds.
bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + WinHttpDefaultDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct PairCase {
    const char* name;
    Via page;
    Via image;
};

const PairCase Pairs[] = {
    {"page by WinHTTP, image by WinINet", Via::WinHttp, Via::WinInet},
    {"both by WinHTTP", Via::WinHttp, Via::WinHttp},
    {"both by WinINet", Via::WinInet, Via::WinInet},
};

// The window previews while it downloads, and tavelloq-get asks for the next
// page while its writers hold images: what one request receives must not end
// another that waits for its own server.
TEST(FetchConcurrency, APageThatWaitsForItsServerGetsItsAnswerBesideALargeImage) {
    for (const PairCase& pair : Pairs) {
        SCOPED_TRACE(pair.name);
        test_support::LoopbackServer server;
        server.Route("/page", [](test_support::Exchange& exchange) {
            if (exchange.Sleep(PageThinks)) {
                exchange.Send(test_support::Response(200, "page"));
            }
        });
        server.Route("/image", test_support::PatternBody(ImageBytes));

        Answer page;
        std::thread pageThread([&] { page = Fetch(pair.page, server.Url("/page")); });
        // The image comes while the page waits for its answer.
        ASSERT_TRUE(WaitFor([&] { return server.RequestCount() >= 1; }));
        const Answer image = Fetch(pair.image, server.Url("/image"));
        pageThread.join();

        EXPECT_EQ(page.body, "page");
        EXPECT_EQ(page.failure, platform::FailureReason::None);
        EXPECT_EQ(image.body.size(), ImageBytes);
        EXPECT_TRUE(test_support::MatchesPattern(image.body));
    }
}

struct GiveUpCase {
    const char* name;
    Via givenUp;
    Via goesOn;
    bool byHook;  // the thread's wait hook (a closed window) rather than the deadline
};

const GiveUpCase GiveUps[] = {
    {"WinHTTP past its deadline beside WinINet", Via::WinHttp, Via::WinInet, false},
    {"WinHTTP ended by the hook beside WinINet", Via::WinHttp, Via::WinInet, true},
    {"WinHTTP past its deadline beside WinHTTP", Via::WinHttp, Via::WinHttp, false},
    {"WinINet past its deadline beside WinINet", Via::WinInet, Via::WinInet, false},
    {"WinINet ended by the hook beside WinHTTP", Via::WinInet, Via::WinHttp, true},
};

TEST(FetchConcurrency, ARequestGivenUpOnEndsItselfAloneWhileAnotherToTheSameServerGoesOn) {
    constexpr auto Deadline = std::chrono::milliseconds(500);
    for (const GiveUpCase& giveUp : GiveUps) {
        SCOPED_TRACE(giveUp.name);
        test_support::LoopbackServer server;
        std::atomic<bool> givenUp{false};
        server.Route("/stalls", test_support::StallFor(2 * WinHttpDefaultDeadline));
        // Half of the image, then the rest once the other request has been given up on.
        server.Route("/image", [&givenUp](test_support::Exchange& exchange) {
            exchange.WriteRaw("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(ImageBytes) +
                              "\r\n\r\n");
            const std::string half(ImageBytes / 2, 'i');
            if (!exchange.WriteRaw(half)) {
                return;
            }
            while (!givenUp.load()) {
                if (!exchange.Sleep(std::chrono::milliseconds(10))) {
                    return;
                }
            }
            exchange.Sleep(std::chrono::milliseconds(200));  // the given-up request winds down
            exchange.WriteRaw(half);
        });

        Answer image;
        std::thread imageThread([&] { image = Fetch(giveUp.goesOn, server.Url("/image")); });
        ASSERT_TRUE(WaitFor([&] { return server.RequestCount() >= 1; }));
        Answer stalled;
        if (giveUp.byHook) {
            int calls = 0;
            const platform::ScopedRequestWaitHook hook([&calls] { return ++calls < 10; });
            stalled = Fetch(giveUp.givenUp, server.Url("/stalls"));
        } else {
            stalled = Fetch(giveUp.givenUp, server.Url("/stalls"), Deadline);
        }
        givenUp = true;
        imageThread.join();

        EXPECT_TRUE(stalled.body.empty());
        EXPECT_EQ(stalled.failure, giveUp.byHook ? platform::FailureReason::Aborted
                                                 : platform::FailureReason::TimedOut);
        EXPECT_EQ(image.failure, platform::FailureReason::None);
        EXPECT_EQ(image.body.size(), ImageBytes);
        EXPECT_TRUE(image.body == std::string(ImageBytes, 'i'));
    }
}

}  // namespace
}  // namespace tavelloq

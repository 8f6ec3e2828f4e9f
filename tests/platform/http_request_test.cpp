#include "platform/http_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/http_settings_scope.h"
#include "tests/support/known_difference.h"
#include "tests/support/loopback_server.h"
#include "tests/support/tls_skip.h"
#include "tests/support/wire_lines.h"

namespace tavelloq::platform {
namespace {

using std::chrono::milliseconds;
using test_support::CallerLines;
using test_support::CloseMidBody;
using test_support::Exchange;
using test_support::LoopbackServer;
using test_support::RedirectTo;
using test_support::Reply;
using test_support::ScopedRequestObjectCreationFailure;
using test_support::ScopedTrustedCertificate;
using test_support::StallFor;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

const std::string AgentLine = std::string("User-Agent: ") + RequestObjectAgent;

class HttpRequestObjectTest : public ::testing::Test {
  protected:
    // A fresh object opened for `verb` `url`.
    std::unique_ptr<HttpRequestObject> Opened(std::string_view verb, const std::string& url) {
        auto request = CreateHttpRequestObject();
        EXPECT_NE(request, nullptr);
        if (request) {
            EXPECT_TRUE(request->Open(verb, url, false));
        }
        return request;
    }

    // Expects the state that every failed Send leaves.
    static void ExpectEmptyResponse(const HttpRequestObject& request) {
        EXPECT_EQ(request.Status(), 0);
        EXPECT_EQ(request.ResponseBody(), "");
        EXPECT_EQ(request.GetAllResponseHeaders(), "");
    }

    ScopedRequestThread thread_;
    LoopbackServer server_;
};

TEST_F(HttpRequestObjectTest, GetSendsOnlyHostAgentAndAcceptAndReturnsTheResponse) {
    server_.Route("/page", Reply(200, "hello", {"X-One: 1"}));
    auto request = Opened("GET", server_.Url("/page"));
    ASSERT_TRUE(request->Send());
    EXPECT_EQ(request->LastFailure().reason, FailureReason::None);
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->ResponseBody(), "hello");
    EXPECT_EQ(request->GetAllResponseHeaders(), "X-One: 1\r\nContent-Length: 5\r\n\r\n");
    // The object's two defaults, where it likes them (the backends' own tests say where).
    const auto recorded = server_.LastRequest();
    EXPECT_EQ(recorded.RequestLine(), "GET /page HTTP/1.1");
    EXPECT_EQ(recorded.Header("Host"), server_.HostPort());
    EXPECT_THAT(CallerLines(recorded), UnorderedElementsAre(AgentLine, "Accept: */*"));
    EXPECT_EQ(recorded.body, "");
}

TEST_F(HttpRequestObjectTest, PostSendsCallerHeadersInOrderAndTheBodyWithoutExtras) {
    server_.Route("/form", Reply(201, "made"));
    auto request = Opened("POST", server_.Url("/form"));
    ASSERT_TRUE(request->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded"));
    ASSERT_TRUE(request->SetRequestHeader("X-B", "2"));
    ASSERT_TRUE(request->SetRequestHeader("User-Agent", "Mine"));
    ASSERT_TRUE(request->SetRequestHeader("Accept", "text/html"));
    ASSERT_TRUE(request->Send("a=1"));
    EXPECT_EQ(request->Status(), 201);
    EXPECT_EQ(request->ResponseBody(), "made");
    const auto recorded = server_.LastRequest();
    EXPECT_EQ(recorded.RequestLine(), "POST /form HTTP/1.1");
    EXPECT_THAT(CallerLines(recorded),
                ElementsAre("Content-Type: application/x-www-form-urlencoded", "X-B: 2",
                            "User-Agent: Mine", "Accept: text/html"));
    EXPECT_EQ(recorded.HeaderValues("Content-Length"), std::vector<std::string>{"3"});
    EXPECT_EQ(recorded.body, "a=1");
}

TEST_F(HttpRequestObjectTest, LargePostHasNoExpectNoDefaultContentTypeAndArrivesWhole) {
    server_.Route("/upload", Reply(200, "ok"));
    std::string body(3 << 20, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>(i * 7);
    }
    auto request = Opened("PUT", server_.Url("/upload"));
    ASSERT_TRUE(request->Send(body));
    const auto recorded = server_.LastRequest();
    EXPECT_EQ(recorded.RequestLine(), "PUT /upload HTTP/1.1");
    EXPECT_FALSE(recorded.HasHeader("Expect"));
    EXPECT_FALSE(recorded.HasHeader("Content-Type"));
    EXPECT_FALSE(recorded.HasHeader("Accept-Encoding"));
    EXPECT_EQ(recorded.Header("Content-Length"), std::to_string(body.size()));
    EXPECT_TRUE(recorded.body == body);
}

TEST_F(HttpRequestObjectTest, GetNeverSendsABody) {
    server_.Route("/page", Reply(200, "x"));
    auto request = Opened("GET", server_.Url("/page"));
    ASSERT_TRUE(request->Send("a body that must stay home"));
    const auto recorded = server_.LastRequest();
    EXPECT_FALSE(recorded.HasHeader("Content-Length"));
    EXPECT_EQ(recorded.body, "");
}

TEST_F(HttpRequestObjectTest, ALaterHeaderReplacesAnEarlierOneWhereItStoodAndEmptyValuesAreSent) {
    server_.Route("/page", Reply(200));
    auto request = Opened("GET", server_.Url("/page"));
    ASSERT_TRUE(request->SetRequestHeader("X-A", "1"));
    ASSERT_TRUE(request->SetRequestHeader("X-B", "2"));
    ASSERT_TRUE(request->SetRequestHeader("x-a", "3"));
    ASSERT_TRUE(request->SetRequestHeader("Cookie", ""));
    ASSERT_TRUE(request->Send());
    const auto recorded = server_.LastRequest();
    EXPECT_THAT(CallerLines(recorded, {"User-Agent", "Accept"}),
                ElementsAre("x-a: 3", "X-B: 2", "Cookie:"));
    EXPECT_THAT(CallerLines(recorded),
                UnorderedElementsAre(AgentLine, "Accept: */*", "x-a: 3", "X-B: 2", "Cookie:"));
}

TEST_F(HttpRequestObjectTest, HeadersThatWouldBreakTheRequestAreRefusedAndNotSent) {
    server_.Route("/page", Reply(200));
    auto request = Opened("GET", server_.Url("/page"));
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "v"},
        {"A:B", "v"},
        {"A\r\nInjected", "1"},
        {"A\nInjected", "1"},
        {"A\rB", "1"},
        {std::string("A\0B", 3), "1"},
        {"X-V", "1\r\nInjected: 1"},
        {"X-V", "1\nInjected: 1"},
        {"X-V", "1\r"},
        {"X-V", std::string("1\0Injected", 10)},
    };
    for (const auto& [name, value] : refused) {
        EXPECT_FALSE(request->SetRequestHeader(name, value)) << name << " / " << value;
    }
    ASSERT_TRUE(request->Send());
    const auto recorded = server_.LastRequest();
    EXPECT_THAT(CallerLines(recorded), UnorderedElementsAre(AgentLine, "Accept: */*"));
    EXPECT_EQ(recorded.head.find("Injected"), std::string::npos);
    EXPECT_FALSE(recorded.HasHeader("X-V"));
}

TEST_F(HttpRequestObjectTest, OpenRefusesAsynchronousUseBadVerbsAndOtherSchemes) {
    auto request = CreateHttpRequestObject();
    EXPECT_FALSE(request->Open("GET", server_.Url("/"), true));
    EXPECT_FALSE(request->Open("GET /x HTTP/1.1\r\nA:", server_.Url("/"), false));
    EXPECT_FALSE(request->Open("", server_.Url("/"), false));
    EXPECT_FALSE(request->Open("GET", "ftp://127.0.0.1/", false));
    EXPECT_FALSE(request->SetRequestHeader("X-A", "1"));  // not opened
    EXPECT_FALSE(request->Send());
    EXPECT_TRUE(request->Open("get", "HTTP://127.0.0.1:1/", false));
}

TEST_F(HttpRequestObjectTest, UnsafeBytesInTheAddressAreEscaped) {
    server_.Route("/a b", Reply(200, "never"));
    server_.Fallback(Reply(200, "escaped"));
    auto request = Opened("GET", server_.Url("/a b\r\nX: \xD6\xD0"));
    ASSERT_TRUE(request->Send());
    EXPECT_EQ(server_.LastRequest().target, "/a%20b%0D%0AX:%20%D6%D0");
    EXPECT_EQ(request->ResponseBody(), "escaped");
}

TEST(HttpRequestObjectCreationTest, FailsOutsideAnInitialisedThreadAndWhenMadeToFail) {
    EXPECT_EQ(CreateHttpRequestObject(), nullptr);
    {
        ScopedRequestThread outer;
        { ScopedRequestThread inner; }
        EXPECT_NE(CreateHttpRequestObject(), nullptr);  // still initialised: it nests
        ScopedRequestObjectCreationFailure failure;
        EXPECT_EQ(CreateHttpRequestObject(), nullptr);
    }
    EXPECT_EQ(CreateHttpRequestObject(), nullptr);
}

// ---- redirects ------------------------------------------------------------------------

struct RedirectCase {
    int status;
    std::string finalMethod;
    bool bodyKept;
};

class HttpRequestRedirectTest : public HttpRequestObjectTest,
                                public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(HttpRequestRedirectTest, PostIsRedirectedByTheRulesOfItsCode) {
    const RedirectCase& c = GetParam();
    server_.Route("/from", RedirectTo(c.status, "/to"));
    server_.Route("/to", Reply(200, "arrived", {"Set-Cookie: z=9"}));
    auto request = Opened("POST", server_.Url("/from"));
    ASSERT_TRUE(request->SetRequestHeader("X-Kept", "yes"));
    const bool sent = request->Send("payload");
    const auto requests = server_.Requests();
    const auto check = [&] {
        EXPECT_TRUE(sent) << request->LastFailure().message;
        EXPECT_EQ(request->Status(), 200);
        EXPECT_EQ(request->ResponseBody(), "arrived");
        EXPECT_EQ(request->GetAllResponseHeaders(), "Set-Cookie: z=9\r\nContent-Length: 7\r\n\r\n");
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].RequestLine(), c.finalMethod + " /to HTTP/1.1");
        EXPECT_EQ(requests[1].Header("X-Kept"), "yes");
        EXPECT_EQ(requests[1].body, c.bodyKept ? "payload" : "");
        EXPECT_EQ(requests[1].HasHeader("Content-Length"), c.bodyKept);
    };
    check();
}

INSTANTIATE_TEST_SUITE_P(Codes, HttpRequestRedirectTest,
                         ::testing::Values(RedirectCase{301, "GET", false},
                                           RedirectCase{302, "GET", false},
                                           RedirectCase{303, "GET", false},
                                           RedirectCase{307, "POST", true},
                                           RedirectCase{308, "POST", true}));

TEST_F(HttpRequestObjectTest, TenRedirectsAreFollowedAndAnEleventhFails) {
    for (int i = 0; i < 11; ++i) {
        server_.Route("/hop" + std::to_string(i), RedirectTo(302, "/hop" + std::to_string(i + 1)));
    }
    server_.Route("/hop11", Reply(200, "end"));
    auto ten = Opened("GET", server_.Url("/hop1"));
    ASSERT_TRUE(ten->Send());
    EXPECT_EQ(ten->ResponseBody(), "end");

    server_.ClearRequests();
    auto eleven = Opened("GET", server_.Url("/hop0"));
    EXPECT_FALSE(eleven->Send());
    ExpectEmptyResponse(*eleven);
    EXPECT_EQ(eleven->LastFailure().reason, FailureReason::TooManyRedirects);
    EXPECT_EQ(server_.RequestCount(), 11u);
}

TEST_F(HttpRequestObjectTest, ARedirectLoopFails) {
    server_.Route("/loop", RedirectTo(302, "/loop"));
    auto request = Opened("GET", server_.Url("/loop"));
    EXPECT_FALSE(request->Send());
    ExpectEmptyResponse(*request);
}

TEST_F(HttpRequestObjectTest, WithRedirectsOffTheFirstRedirectIsTheResponse) {
    server_.Route("/from", Reply(302, "moved", {"Location: /to", "Set-Cookie: a=1"}));
    server_.Route("/to", Reply(200, "arrived"));
    auto request = Opened("GET", server_.Url("/from"));
    ASSERT_TRUE(request->SetOption(OptionEnableRedirects, false));
    ASSERT_TRUE(request->Send());
    EXPECT_EQ(request->Status(), 302);
    EXPECT_EQ(request->ResponseBody(), "moved");
    EXPECT_EQ(request->GetAllResponseHeaders(),
              "Location: /to\r\nSet-Cookie: a=1\r\nContent-Length: 5\r\n\r\n");
    EXPECT_EQ(server_.RequestCount(), 1u);
    EXPECT_FALSE(request->SetOption(99, false));
}

// Both bodies span many TLS records, so that a record lost, repeated or cut
// apart at the wrong place shows.
TEST_F(HttpRequestObjectTest, HttpsCarriesLargeBodiesBothWaysWhole) {
    SKIP_WITHOUT_LOOPBACK_TLS();
    LoopbackServer secure({.tls = true});
    ScopedTrustedCertificate trust(secure.CertificatePem());
    constexpr std::size_t ResponseSize = 1 << 20;
    secure.Route("/upload", test_support::PatternBody(ResponseSize));
    std::string body(300'000, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>(i * 7);
    }
    auto request = Opened("PUT", secure.Url("/upload"));
    ASSERT_TRUE(request->Send(body));
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->ResponseBody().size(), ResponseSize);
    EXPECT_TRUE(test_support::MatchesPattern(request->ResponseBody()));
    EXPECT_TRUE(secure.LastRequest().body == body);
}

TEST_F(HttpRequestObjectTest, HttpsRedirectsToHttpsAreFollowedButNotToHttp) {
    SKIP_WITHOUT_LOOPBACK_TLS();
    LoopbackServer secure({.tls = true});
    ScopedTrustedCertificate trust(secure.CertificatePem());
    secure.Route("/down", Reply(302, "not followed", {"Location: " + server_.Url("/plain")}));
    secure.Route("/across", RedirectTo(301, secure.Url("/target")));
    secure.Route("/target", Reply(200, "secure target"));
    server_.Route("/plain", Reply(200, "plain"));
    server_.Route("/up", RedirectTo(302, secure.Url("/target")));

    auto down = Opened("GET", secure.Url("/down"));
    const bool downSent = down->Send();
    EXPECT_TRUE(downSent);
    EXPECT_EQ(down->Status(), 302);
    // a redirect not followed is the response
    EXPECT_EQ(down->ResponseBody(), "not followed");
    EXPECT_EQ(server_.RequestCount(), 0u);

    auto across = Opened("GET", secure.Url("/across"));
    ASSERT_TRUE(across->Send());
    EXPECT_EQ(across->ResponseBody(), "secure target");

    auto up = Opened("GET", server_.Url("/up"));
    ASSERT_TRUE(up->Send());
    EXPECT_EQ(up->ResponseBody(), "secure target");
}

// ---- cookies and response headers -------------------------------------------------------

TEST_F(HttpRequestObjectTest, TheObjectKeepsItsOwnCookiesAcrossRequestsAndRedirects) {
    server_.Route("/login", Reply(302, {}, {"Location: /home", "Set-Cookie: session=abc; Path=/"}));
    server_.Route("/home", Reply(200, "home"));
    auto first = Opened("GET", server_.Url("/login"));
    ASSERT_TRUE(first->Send());
    EXPECT_EQ(server_.LastRequest().Header("Cookie"), "session=abc");

    ASSERT_TRUE(first->Open("GET", server_.Url("/home"), false));
    ASSERT_TRUE(first->Send());
    EXPECT_EQ(server_.LastRequest().Header("Cookie"), "session=abc");

    auto other = Opened("GET", server_.Url("/home"));
    ASSERT_TRUE(other->Send());
    EXPECT_FALSE(server_.LastRequest().HasHeader("Cookie"));
}

TEST_F(HttpRequestObjectTest, AllResponseHeadersKeepEveryLineInOrderAndItsCase) {
    std::vector<std::string> lines = {"Set-Cookie: a=1; path=/", "Set-Cookie: b=2",
                                      "set-cookie: c=3", "X-Empty:"};
    for (int i = 0; i < 120; ++i) {
        lines.push_back("X-Filler-" + std::to_string(i) + ": " + std::string(50, 'f'));
    }
    server_.Route("/many", Reply(200, "", lines));
    auto request = Opened("GET", server_.Url("/many"));
    ASSERT_TRUE(request->Send());
    std::string expected;
    for (const auto& line : lines) {
        expected += line + "\r\n";
    }
    expected += "Content-Length: 0\r\n\r\n";
    EXPECT_GT(expected.size(), 5000u);
    EXPECT_EQ(request->GetAllResponseHeaders(), expected);
    EXPECT_EQ(request->ResponseBody(), "");
}

TEST_F(HttpRequestObjectTest, BinaryBodiesAndErrorPagesArriveAsSent) {
    const std::string binary("\0\x01\xFF\0zz\0", 7);
    server_.Route("/bin", Reply(200, binary, {"Content-Encoding: gzip"}));
    server_.Route("/missing", Reply(404, "no such page"));
    auto bin = Opened("GET", server_.Url("/bin"));
    ASSERT_TRUE(bin->Send());
    EXPECT_EQ(bin->ResponseBody(), binary);  // not decoded, whatever the server claims
    auto missing = Opened("GET", server_.Url("/missing"));
    ASSERT_TRUE(missing->Send());
    EXPECT_EQ(missing->Status(), 404);
    EXPECT_EQ(missing->ResponseBody(), "no such page");
}

TEST_F(HttpRequestObjectTest, HeadGetsStatusAndHeadersWithoutBody) {
    server_.Route("/page", Reply(200, "body text"));
    auto request = Opened("HEAD", server_.Url("/page"));
    ASSERT_TRUE(request->Send());
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->ResponseBody(), "");
    EXPECT_EQ(request->GetAllResponseHeaders(), "Content-Length: 9\r\n\r\n");
}

// ---- failures -------------------------------------------------------------------------

TEST_F(HttpRequestObjectTest, FailedSendsLeaveNoResponse) {
    LoopbackServer secure({.tls = true});
    secure.Route("/page", Reply(200, "never seen"));
    server_.Route("/stall", StallFor(milliseconds(5000)));
    const std::vector<std::pair<std::string, FailureReason>> cases = {
        {"http://no-such-host.invalid/", FailureReason::NameNotResolved},
        {"http://127.0.0.1:" + std::to_string(test_support::RefusedPort()) + "/",
         FailureReason::ConnectionRefused},
        {server_.Url("/stall"), FailureReason::TimedOut},
        {secure.Url("/page"), FailureReason::Tls},  // self-signed: the certificate does not verify
    };
    for (const auto& [url, reason] : cases) {
        SCOPED_TRACE(url);
        auto request = Opened("GET", url);
        request->SetTimeouts(1000, 1000, 1000, 1000);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(request->Send());
        EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(3000));
        ExpectEmptyResponse(*request);
        EXPECT_EQ(request->LastFailure().reason, reason) << request->LastFailure().message;
        EXPECT_FALSE(request->LastFailure().message.empty());
    }
    EXPECT_EQ(secure.HandshakeFailures(1), 1);
}

TEST_F(HttpRequestObjectTest, AStallAfterARedirectTimesOutOnTheKeptConnection) {
    server_.Route("/from", RedirectTo(302, "/stall"));
    server_.Route("/stall", StallFor(milliseconds(5000)));
    auto request = Opened("GET", server_.Url("/from"));
    request->SetTimeouts(1000, 1000, 1000, 1000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(request->Send());
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(3000));
    EXPECT_EQ(request->LastFailure().reason, FailureReason::TimedOut);
    ExpectEmptyResponse(*request);
    // The second hop reused the connection.
    KNOWN_WINE_DIFFERENCE("Wine's request object opened again makes a new connection",
                          EXPECT_EQ(server_.LastRequest().connection, 1));
}

TEST_F(HttpRequestObjectTest, TimeLimitsBoundPausesNotTheWholeTransfer) {
    server_.Route("/slow", [](Exchange& exchange) {
        exchange.WriteRaw("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n");
        for (const char* piece : {"ab", "cd", "ef"}) {
            if (!exchange.Sleep(milliseconds(600)) || !exchange.WriteRaw(piece)) {
                return;
            }
        }
    });
    auto request = Opened("GET", server_.Url("/slow"));
    request->SetTimeouts(1000, 1000, 1000, 1000);
    ASSERT_TRUE(request->Send());  // 1.8 s in all, never more than 0.6 s without a byte
    EXPECT_EQ(request->ResponseBody(), "abcdef");
}

TEST_F(HttpRequestObjectTest, TheLargestTimeLimitsAreAccepted) {
    server_.Route("/page", Reply(200, "ok"));
    auto request = Opened("GET", server_.Url("/page"));
    const int largest = std::numeric_limits<int>::max();
    request->SetTimeouts(largest, largest, largest, largest);
    ASSERT_TRUE(request->Send());
    EXPECT_EQ(request->ResponseBody(), "ok");
}

TEST_F(HttpRequestObjectTest, ACutOrStalledBodyFailsButKeepsWhatArrived) {
    server_.Route("/cut", CloseMidBody("first part", 100));
    server_.Route("/stalled", [](Exchange& exchange) {
        exchange.WriteRaw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nbeginning");
        exchange.Sleep(milliseconds(5000));
    });
    server_.Route("/cut-chunked", test_support::CloseMidChunkedBody("first chunk"));
    auto cut = Opened("GET", server_.Url("/cut"));
    EXPECT_FALSE(cut->Send());
    EXPECT_EQ(cut->LastFailure().reason, FailureReason::CutOff);
    EXPECT_EQ(cut->Status(), 200);
    EXPECT_EQ(cut->ResponseBody(), "first part");
    EXPECT_EQ(cut->GetAllResponseHeaders(), "Content-Length: 100\r\n\r\n");

    auto chunked = Opened("GET", server_.Url("/cut-chunked"));
    const bool chunkedSent = chunked->Send();
    KNOWN_WINE_DIFFERENCE("Wine's WinHTTP reads a cut-off chunked body as a complete one", {
        EXPECT_FALSE(chunkedSent);
        EXPECT_EQ(chunked->LastFailure().reason, FailureReason::CutOff);
    });
    EXPECT_EQ(chunked->ResponseBody(), "first chunk");

    auto stalled = Opened("GET", server_.Url("/stalled"));
    stalled->SetTimeouts(1000, 1000, 1000, 1000);
    EXPECT_FALSE(stalled->Send());
    EXPECT_EQ(stalled->LastFailure().reason, FailureReason::TimedOut)
        << stalled->LastFailure().message;
    EXPECT_EQ(stalled->Status(), 200);
    // Wine's object frees the body of a request that failed mid-way and then
    // reads from nothing when asked for it (a crash): the backend asks nothing.
    KNOWN_WINE_DIFFERENCE("Wine's request object keeps nothing of a body that failed mid-way",
                          EXPECT_EQ(stalled->ResponseBody(), "beginning"));
}

// ---- limits and the wait hook -----------------------------------------------------------

TEST_F(HttpRequestObjectTest, TheDeadlineEndsABodyThatTricklesWithinTheIdleLimits) {
    server_.Route("/trickle", test_support::TrickleBody(1000, milliseconds(50)));
    auto request = Opened("GET", server_.Url("/trickle"));
    request->SetLimits({.deadline = milliseconds(400)});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(request->Send());
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(3000));
    EXPECT_EQ(request->LastFailure().reason, FailureReason::TimedOut);
    EXPECT_EQ(request->Status(), 200);
    KNOWN_WINE_DIFFERENCE(
        "Wine's request object gives no body after Abort and has no events "
        "(IConnectionPointContainer) to collect it as it arrives",
        EXPECT_GT(request->ResponseBody().size(), 0u));
    EXPECT_LT(request->ResponseBody().size(), 1000u);
    EXPECT_TRUE(test_support::MatchesPattern(request->ResponseBody()));
}

TEST_F(HttpRequestObjectTest, TheDeadlineCoversEveryHop) {
    server_.Route("/from", [](Exchange& exchange) {
        exchange.Sleep(milliseconds(300));
        exchange.Send(test_support::Response(302, {}, {"Location: /stall"}));
    });
    server_.Route("/stall", StallFor(milliseconds(5000)));
    auto request = Opened("GET", server_.Url("/from"));
    request->SetLimits({.deadline = milliseconds(600)});
    EXPECT_FALSE(request->Send());
    EXPECT_EQ(request->LastFailure().reason, FailureReason::TimedOut);
    EXPECT_EQ(server_.RequestCount(), 2u);
}

TEST_F(HttpRequestObjectTest, ABodyPastTheCeilingFailsAndNeverGrowsBeyondIt) {
    constexpr std::uint64_t Ceiling = 3u << 20;
    server_.Route("/endless", test_support::EndlessChunkedBody());
    server_.Route("/announced", Reply(200, std::string(100, 'x'),
                                      {"Content-Length: " + std::to_string(Ceiling + 1)}));
    server_.Route("/exact", test_support::PatternBody(Ceiling));

    auto endless = Opened("GET", server_.Url("/endless"));
    endless->SetLimits({.maxBodyBytes = Ceiling});
    EXPECT_FALSE(endless->Send());
    EXPECT_EQ(endless->LastFailure().reason, FailureReason::TooLarge);
    EXPECT_EQ(endless->Status(), 200);
    EXPECT_LE(endless->ResponseBody().size(), Ceiling);
    EXPECT_TRUE(test_support::MatchesPattern(endless->ResponseBody()));

    // Refused as soon as the headers are in: the server's 100 bytes are not awaited.
    auto announced = Opened("GET", server_.Url("/announced"));
    announced->SetLimits({.maxBodyBytes = Ceiling});
    EXPECT_FALSE(announced->Send());
    EXPECT_EQ(announced->LastFailure().reason, FailureReason::TooLarge);
    EXPECT_EQ(announced->ResponseBody(), "");

    // Header lines without end are bounded too, ceiling or not (curl stops at 300 KB).
    server_.Route("/endless-headers", [](Exchange& exchange) {
        exchange.WriteRaw("HTTP/1.1 200 OK\r\n");
        const std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
        while (exchange.WriteRaw(line) && exchange.Sleep({})) {
        }
    });
    auto headers = Opened("GET", server_.Url("/endless-headers"));
    // Wine's object shows no header line before the block is whole: what the
    // process holds ends these lines, or else the deadline.
    headers->SetLimits({.deadline = milliseconds(10000)});
    EXPECT_FALSE(headers->Send());
    KNOWN_WINE_DIFFERENCE("Wine's request object may read header lines until the deadline",
                          EXPECT_EQ(headers->LastFailure().reason, FailureReason::BadResponse));

    auto exact = Opened("GET", server_.Url("/exact"));
    exact->SetLimits({.maxBodyBytes = Ceiling});
    ASSERT_TRUE(exact->Send());
    EXPECT_EQ(exact->ResponseBody().size(), Ceiling);
}

TEST_F(HttpRequestObjectTest, TheWaitHookIsCalledOnTheWaitingThreadAndCanEndTheRequest) {
    server_.Route("/stall", StallFor(milliseconds(5000)));
    server_.Route("/page", Reply(200, "ok"));
    const auto waiting = std::this_thread::get_id();
    int calls = 0;
    bool sameThread = true;
    ScopedRequestWaitHook hook([&] {
        sameThread = sameThread && std::this_thread::get_id() == waiting;
        return ++calls < 5;
    });
    auto stalled = Opened("GET", server_.Url("/stall"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(stalled->Send());
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(3000));
    EXPECT_EQ(stalled->LastFailure().reason, FailureReason::Aborted);
    EXPECT_EQ(calls, 5);
    EXPECT_TRUE(sameThread);

    calls = 0;
    {
        ScopedRequestWaitHook inner([] { return false; });
        auto ended = Opened("GET", server_.Url("/stall"));
        EXPECT_FALSE(ended->Send());
        EXPECT_EQ(ended->LastFailure().reason, FailureReason::Aborted);
    }
    EXPECT_EQ(calls, 0);  // the inner hook applied while it lived

    // A hook that says go on changes nothing (the outer one would end a
    // request after its fifth call, which a busy machine's waits can reach).
    const ScopedRequestWaitHook goOn([] { return true; });
    auto page = Opened("GET", server_.Url("/page"));
    ASSERT_TRUE(page->Send());
    EXPECT_EQ(page->ResponseBody(), "ok");

    // The object that was ended takes settings and serves its next request as usual.
    EXPECT_TRUE(stalled->SetOption(OptionEnableRedirects, false));
    EXPECT_TRUE(stalled->SetProxy(ProxySettingDirect, ""));
    ASSERT_TRUE(stalled->Open("GET", server_.Url("/page"), false));
    ASSERT_TRUE(stalled->Send()) << stalled->LastFailure().message;
    EXPECT_EQ(stalled->Status(), 200);
    EXPECT_EQ(stalled->ResponseBody(), "ok");
}

TEST_F(HttpRequestObjectTest, ARequestMadeInsideTheHookDoesNotCallItAgain) {
    server_.Route("/slow", StallFor(milliseconds(300)));
    server_.Route("/page", Reply(200, "inner"));
    int calls = 0;
    std::string innerBody;
    ScopedRequestWaitHook hook([&] {
        if (++calls == 1) {
            auto inner = Opened("GET", server_.Url("/page"));
            if (inner && inner->Send()) {
                innerBody = inner->ResponseBody();
            }
        }
        return true;
    });
    auto outer = Opened("GET", server_.Url("/slow"));
    ASSERT_TRUE(outer->Send());
    EXPECT_EQ(outer->ResponseBody(), "late");
    EXPECT_EQ(innerBody, "inner");
    EXPECT_GT(calls, 1);
}

// ---- proxies --------------------------------------------------------------------------

TEST_F(HttpRequestObjectTest, APlainRequestGoesToTheProxyInAbsoluteFormWithItsCredentials) {
    LoopbackServer proxy;
    proxy.Route("/via", Reply(200, "from proxy"));
    auto request = Opened("GET", server_.Url("/via"));
    ASSERT_TRUE(request->SetProxy(ProxySettingNamed, proxy.HostPort()));
    ASSERT_TRUE(request->SetRequestHeader("Proxy-Authorization", "Basic dTpw"));
    ASSERT_TRUE(request->Send());
    KNOWN_WINE_DIFFERENCE("Wine's request object ignores the proxy it is given (SetProxy)", {
        EXPECT_EQ(request->ResponseBody(), "from proxy");
        const auto recorded = proxy.LastRequest();
        EXPECT_EQ(recorded.RequestLine(), "GET " + server_.Url("/via") + " HTTP/1.1");
        EXPECT_EQ(recorded.Header("Proxy-Authorization"), "Basic dTpw");
        EXPECT_FALSE(recorded.HasHeader("Proxy-Connection"));
        EXPECT_EQ(server_.RequestCount(), 0u);
    });
}

TEST_F(HttpRequestObjectTest, AnHttpsRequestTunnelsThroughTheProxyAndOnlyItSeesTheCredentials) {
    LoopbackServer proxy;
    LoopbackServer secure({.tls = true});
    auto request = Opened("GET", secure.Url("/secret"));
    ASSERT_TRUE(request->SetProxy(ProxySettingNamed, proxy.HostPort()));
    ASSERT_TRUE(request->SetRequestHeader("Proxy-Authorization", "Basic dTpw"));
    EXPECT_FALSE(request->Send());  // the test proxy refuses the tunnel
    ExpectEmptyResponse(*request);
    KNOWN_WINE_DIFFERENCE("Wine's request object ignores the proxy it is given (SetProxy)", {
        const auto recorded = proxy.LastRequest();
        EXPECT_EQ(recorded.RequestLine(), "CONNECT " + secure.HostPort() + " HTTP/1.1");
        EXPECT_EQ(recorded.Header("Proxy-Authorization"), "Basic dTpw");
        EXPECT_EQ(secure.ConnectionCount(), 0);
    });
}

TEST_F(HttpRequestObjectTest, AnHttpOnlyProxyLeavesHttpsDirectAndCredentialsGoNowhere) {
    SKIP_WITHOUT_LOOPBACK_TLS();
    LoopbackServer proxy;
    LoopbackServer secure({.tls = true});
    ScopedTrustedCertificate trust(secure.CertificatePem());
    secure.Route("/direct", Reply(200, "direct"));
    auto request = Opened("GET", secure.Url("/direct"));
    ASSERT_TRUE(request->SetProxy(ProxySettingNamed, "http=" + proxy.HostPort()));
    ASSERT_TRUE(request->SetRequestHeader("Proxy-Authorization", "Basic dTpw"));
    ASSERT_TRUE(request->Send());
    EXPECT_EQ(request->ResponseBody(), "direct");
    EXPECT_EQ(proxy.RequestCount(), 0u);
    EXPECT_FALSE(secure.LastRequest().HasHeader("Proxy-Authorization"));
}

// Sets (or with nullptr removes) a variable of this process's environment.
void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value != nullptr ? value : "");  // "" removes it
#else
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

TEST_F(HttpRequestObjectTest, ProxyVariablesOfTheEnvironmentAreIgnored) {
    server_.Route("/page", Reply(200, "direct"));
    const std::string dead = "http://127.0.0.1:" + std::to_string(test_support::RefusedPort());
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"}) {
        SetEnvironment(name, dead.c_str());
    }
    auto request = Opened("GET", server_.Url("/page"));
    const bool sent = request->Send();
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"}) {
        SetEnvironment(name, nullptr);
    }
    KNOWN_WINE_DIFFERENCE("Wine's request object reads http_proxy from the environment",
                          EXPECT_TRUE(sent));
    KNOWN_WINE_DIFFERENCE("Wine's request object reads http_proxy from the environment",
                          EXPECT_EQ(request->ResponseBody(), "direct"));
}

TEST_F(HttpRequestObjectTest, UnusableProxySettingsAreRefused) {
    auto request = CreateHttpRequestObject();
    EXPECT_FALSE(request->SetProxy(ProxySettingNamed, ""));
    EXPECT_FALSE(request->SetProxy(ProxySettingNamed, "host:1\r\nX: y"));
    EXPECT_FALSE(request->SetProxy(7, "host:1"));
    EXPECT_TRUE(request->SetProxy(ProxySettingDirect, ""));
}

}  // namespace
}  // namespace tavelloq::platform

#include "platform/internet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_text.h"
#include "tests/support/http_settings_scope.h"
#include "tests/support/known_difference.h"
#include "tests/support/loopback_server.h"
#include "tests/support/tls_skip.h"
#include "tests/support/wire_lines.h"

namespace tavelloq::platform::internet {
namespace {

using test_support::CallerLines;
using test_support::CloseMidBody;
using test_support::LoopbackServer;
using test_support::RedirectTo;
using test_support::Reply;
using test_support::ScopedTrustedCertificate;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

constexpr std::uint32_t PlainFlags = FlagReload | FlagNeedFile | FlagIgnoreRedirectToHttps;
constexpr std::uint32_t SecureFlags = FlagReload | FlagNeedFile | FlagSecure;

struct Request {
    std::string_view verb = "GET";
    std::string_view path = "/";
    std::string_view headers{};
    std::string_view body{};
    std::uint32_t flags = PlainFlags;
    std::string_view agent = "Agent/1";
    int accessType = AccessDirect;
    std::optional<std::string_view> proxy{};
    RequestLimits limits{};
};

struct Result {
    bool sent = false;
    bool readOk = true;
    std::string body;
    std::string rawHeaders;
    TransferFailure failure;  // after the last read
};

// One request through the handles, as the program's routine makes it: open,
// connect, open the request, send, read in 1024-byte pieces, query the headers,
// close in reverse order.
Result Fetch(int port, const Request& r) {
    Result result;
    Handle* session = OpenSession(r.agent, r.accessType, r.proxy,
                                  r.proxy ? std::optional<std::string_view>("") : std::nullopt, 0);
    Handle* connection =
        Connect(session, "127.0.0.1", port, std::nullopt, std::nullopt, ServiceHttp, 0, 0);
    Handle* request = OpenRequest(connection, r.verb, r.path, "HTTP/1.1", std::nullopt, r.flags, 0);
    EXPECT_NE(request, nullptr);
    if (request != nullptr) {
        EXPECT_TRUE(SetRequestLimits(request, r.limits));
        result.sent = SendRequest(request, r.headers, r.body);
        char buffer[1024];
        std::uint32_t read = 0;
        while ((result.readOk = ReadResponse(request, buffer, sizeof buffer, &read)) && read > 0) {
            result.body.append(buffer, read);
        }
        result.failure = LastFailure(request);
        std::string raw(5000, ' ');
        std::uint32_t length = 5000;
        if (QueryResponseInfo(request, QueryRawHeadersCrlf, raw.data(), &length, nullptr)) {
            result.rawHeaders = raw.substr(0, length);
        }
    }
    CloseHandle(request);
    CloseHandle(connection);
    CloseHandle(session);
    return result;
}

class InternetTest : public ::testing::Test {
  protected:
    void SetUp() override { ForgetSharedCookies(); }
    void TearDown() override { ForgetSharedCookies(); }

    LoopbackServer server_;
};

TEST_F(InternetTest, GetSendsExactlyTheBlockAndReturnsBodyAndRawHeaders) {
    server_.Route("/img", Reply(200, std::string("a\0b", 3), {"X-One: 1"}));
    const Result result = Fetch(
        server_.Port(),
        {.path = "/img", .headers = "Accept: */*\r\nReferer: http://x/\r\nAccept-Language: zh-cn"});
    EXPECT_TRUE(result.sent);
    EXPECT_TRUE(result.readOk);
    EXPECT_EQ(result.body, std::string("a\0b", 3));
    EXPECT_EQ(result.rawHeaders, "HTTP/1.1 200 OK\r\nX-One: 1\r\nContent-Length: 3\r\n\r\n");
    // The block's lines in its order, the session's agent where the handles like it.
    const auto recorded = server_.LastRequest();
    EXPECT_EQ(recorded.RequestLine(), "GET /img HTTP/1.1");
    EXPECT_EQ(recorded.Header("Host"), server_.HostPort());
    EXPECT_THAT(CallerLines(recorded, {"User-Agent"}),
                ElementsAre("Accept: */*", "Referer: http://x/", "Accept-Language: zh-cn"));
    EXPECT_THAT(CallerLines(recorded),
                UnorderedElementsAre("User-Agent: Agent/1", "Accept: */*", "Referer: http://x/",
                                     "Accept-Language: zh-cn"));
}

TEST_F(InternetTest, PostSendsTheBodyWithContentLengthAndNothingElse) {
    server_.Route("/form", Reply(200, "ok"));
    const Result result = Fetch(server_.Port(), {.verb = "POST",
                                                 .path = "/form",
                                                 .headers = "Content-Type: text/plain",
                                                 .body = "a=1&b=2"});
    EXPECT_EQ(result.body, "ok");
    const auto recorded = server_.LastRequest();
    EXPECT_EQ(recorded.RequestLine(), "POST /form HTTP/1.1");
    EXPECT_THAT(CallerLines(recorded),
                UnorderedElementsAre("User-Agent: Agent/1", "Content-Type: text/plain"));
    EXPECT_EQ(recorded.HeaderValues("Content-Length"), std::vector<std::string>{"7"});
    EXPECT_EQ(recorded.body, "a=1&b=2");
}

TEST_F(InternetTest, TheAgentIsSentOnlyWhenTheBlockHasNone) {
    server_.Route("/", Reply(200));
    Fetch(server_.Port(), {.headers = "user-agent: Mine\r\nX-A: 1"});
    EXPECT_EQ(server_.LastRequest().HeaderValues("User-Agent"), std::vector<std::string>{"Mine"});
    Fetch(server_.Port(), {.headers = "X-A: 1", .agent = ""});
    EXPECT_FALSE(server_.LastRequest().HasHeader("User-Agent"));
}

TEST_F(InternetTest, TheBlockIsSplitAtCrLfAndNoLineCanCarryAnother) {
    server_.Route("/", Reply(200));
    Fetch(server_.Port(),
          {.headers = "\r\nX-A: 1\r\n\r\nno colon here\r\n: no name\r\nX-B: 2\nInjected: 1\r\n"
                      "X-C: 3\rInjected: 2\r\n  X-D  :  4  \r\nx-a: 5\r\nX-Empty:"});
    const auto recorded = server_.LastRequest();
    EXPECT_THAT(CallerLines(recorded, {"User-Agent"}), ElementsAre("x-a: 5", "X-D: 4", "X-Empty:"));
    EXPECT_EQ(recorded.HeaderValues("User-Agent"), std::vector<std::string>{"Agent/1"});
}

TEST_F(InternetTest, GetSendsNoBodyAndHeadSendsOneButReceivesNone) {
    server_.Route("/", Reply(200, "resource"));
    const Result get = Fetch(server_.Port(), {.body = "ignored"});
    EXPECT_EQ(get.body, "resource");
    EXPECT_EQ(server_.LastRequest().body, "");
    EXPECT_FALSE(server_.LastRequest().HasHeader("Content-Length"));

    const Result head = Fetch(server_.Port(), {.verb = "HEAD", .body = "abc"});
    EXPECT_TRUE(head.sent);
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(head.rawHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n");
    const auto recorded = server_.LastRequest();
    EXPECT_EQ(recorded.RequestLine(), "HEAD / HTTP/1.1");
    EXPECT_EQ(recorded.body, "abc");
    EXPECT_FALSE(recorded.HasHeader("Content-Type"));
}

TEST_F(InternetTest, PostWithoutBodySendsAZeroLength) {
    server_.Route("/", Reply(200));
    Fetch(server_.Port(), {.verb = "POST"});
    EXPECT_EQ(server_.LastRequest().Header("Content-Length"), "0");
}

// ---- redirects ------------------------------------------------------------------------

TEST_F(InternetTest, RedirectsAreFollowedUnlessSwitchedOff) {
    server_.Route("/from", Reply(302, "moved", {"Location: /to"}));
    server_.Route("/to", Reply(200, "arrived"));
    const Result followed = Fetch(server_.Port(), {.path = "/from"});
    EXPECT_EQ(followed.body, "arrived");
    EXPECT_EQ(followed.rawHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n");

    const Result kept =
        Fetch(server_.Port(), {.path = "/from", .flags = PlainFlags | FlagNoAutoRedirect});
    EXPECT_EQ(kept.body, "moved");
    EXPECT_EQ(kept.rawHeaders, "HTTP/1.1 302 Found\r\nLocation: /to\r\nContent-Length: 5\r\n\r\n");
}

TEST_F(InternetTest, ARedirectLoopFailsTheSend) {
    server_.Route("/loop", RedirectTo(307, "/loop"));
    const Result result = Fetch(server_.Port(), {.path = "/loop"});
    EXPECT_FALSE(result.sent);
    EXPECT_FALSE(result.readOk);
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(result.rawHeaders, "");
    EXPECT_EQ(server_.RequestCount(), static_cast<std::size_t>(MaxRedirects + 1));
    EXPECT_EQ(result.failure.reason, FailureReason::TooManyRedirects) << result.failure.message;
}

TEST_F(InternetTest, HttpToHttpsNeedsItsFlagAndHttpsToHttpIsNeverFollowed) {
    SKIP_WITHOUT_LOOPBACK_TLS();
    LoopbackServer secure({.tls = true});
    ScopedTrustedCertificate trust(secure.CertificatePem());
    server_.Route("/up", RedirectTo(302, secure.Url("/target")));
    server_.Route("/plain", Reply(200, "plain"));
    secure.Route("/target", Reply(200, "secure"));
    secure.Route("/down", RedirectTo(302, server_.Url("/plain")));

    EXPECT_EQ(Fetch(server_.Port(), {.path = "/up"}).body, "secure");
    const Result refused =
        Fetch(server_.Port(), {.path = "/up", .flags = FlagReload | FlagNeedFile});
    EXPECT_TRUE(refused.sent);
    EXPECT_EQ(refused.rawHeaders.substr(0, 22), "HTTP/1.1 302 Found\r\nLo");

    server_.ClearRequests();
    const Result down = Fetch(secure.Port(), {.path = "/down", .flags = SecureFlags});
    EXPECT_TRUE(down.sent);
    EXPECT_EQ(down.rawHeaders.substr(0, 18), "HTTP/1.1 302 Found");
    EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(InternetTest, SecureMeansTlsToTheGivenPortWithTheCertificateVerified) {
    LoopbackServer secure({.tls = true});
    secure.Route("/img", Reply(200, "picture"));
    const Result untrusted = Fetch(secure.Port(), {.path = "/img", .flags = SecureFlags});
    EXPECT_FALSE(untrusted.sent);
    EXPECT_EQ(untrusted.body, "");
    EXPECT_EQ(secure.HandshakeFailures(1), 1);

    SKIP_WITHOUT_LOOPBACK_TLS();
    ScopedTrustedCertificate trust(secure.CertificatePem());
    const Result trusted = Fetch(secure.Port(), {.path = "/img", .flags = SecureFlags});
    EXPECT_TRUE(trusted.sent);
    EXPECT_EQ(trusted.body, "picture");
}

// ---- cookies --------------------------------------------------------------------------

TEST_F(InternetTest, WithoutNoCookiesEveryRequestSharesOneStore) {
    server_.Route("/set", Reply(200, {}, {"Set-Cookie: shared=1; Path=/"}));
    server_.Route("/check", Reply(200));
    Fetch(server_.Port(), {.path = "/set"});
    Fetch(server_.Port(), {.path = "/check"});
    EXPECT_EQ(server_.LastRequest().Header("Cookie"), "shared=1");

    Fetch(server_.Port(),
          {.path = "/check", .headers = "Cookie: mine=2", .flags = PlainFlags | FlagNoCookies});
    EXPECT_EQ(server_.LastRequest().HeaderValues("Cookie"), std::vector<std::string>{"mine=2"});
}

TEST_F(InternetTest, WithNoCookiesNothingIsStored) {
    server_.Route("/set", Reply(200, {}, {"Set-Cookie: kept=1; Path=/"}));
    server_.Route("/check", Reply(200));
    Fetch(server_.Port(), {.path = "/set", .flags = PlainFlags | FlagNoCookies});
    Fetch(server_.Port(), {.path = "/check"});
    EXPECT_FALSE(server_.LastRequest().HasHeader("Cookie"));
}

// ---- raw headers ----------------------------------------------------------------------

TEST_F(InternetTest, RawHeadersThatDoNotFitLeaveTheBufferAsItWas) {
    server_.Route("/", Reply(200, "x", {"Set-Cookie: a=1", "set-cookie: b=2"}));
    Handle* session = OpenSession("A", AccessDirect, std::nullopt, std::nullopt, 0);
    Handle* connection = Connect(session, "127.0.0.1", server_.Port(), std::nullopt, std::nullopt,
                                 ServiceHttp, 0, 0);
    Handle* request = OpenRequest(connection, "GET", "/", "HTTP/1.1", std::nullopt, PlainFlags, 0);
    std::string buffer(200, ' ');
    std::uint32_t length = 200;
    EXPECT_FALSE(QueryResponseInfo(request, QueryRawHeadersCrlf, buffer.data(), &length, nullptr));
    ASSERT_TRUE(SendRequest(request, "", ""));

    const std::string expected =
        "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nset-cookie: b=2\r\nContent-Length: 1\r\n\r\n";
    length = static_cast<std::uint32_t>(expected.size());  // no room for the NUL
    EXPECT_FALSE(QueryResponseInfo(request, QueryRawHeadersCrlf, buffer.data(), &length, nullptr));
    EXPECT_EQ(length, expected.size() + 1);
    EXPECT_EQ(buffer, std::string(200, ' '));
    EXPECT_FALSE(QueryResponseInfo(request, 19, buffer.data(), &length, nullptr));

    length = static_cast<std::uint32_t>(expected.size() + 1);
    ASSERT_TRUE(QueryResponseInfo(request, QueryRawHeadersCrlf, buffer.data(), &length, nullptr));
    EXPECT_EQ(length, expected.size());
    EXPECT_EQ(buffer.substr(0, expected.size() + 2), expected + '\0' + ' ');
    CloseHandle(request);
    CloseHandle(connection);
    CloseHandle(session);
}

TEST_F(InternetTest, AnOversizedHeaderBlockDoesNotFitTheRoutinesBuffer) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
        lines.push_back("X-Filler-" + std::to_string(i) + ": " + std::string(50, 'f'));
    }
    server_.Route("/big", Reply(200, "body", lines));
    const Result result = Fetch(server_.Port(), {.path = "/big"});
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.body, "body");
    EXPECT_EQ(result.rawHeaders, "");  // Fetch's 5000-byte query failed
}

// ---- failures -------------------------------------------------------------------------

TEST_F(InternetTest, UnreachableServersFailTheSendAndEveryLaterCall) {
    const int refused = test_support::RefusedPort();
    const std::pair<std::string, FailureReason> cases[] = {
        {"no-such-host.invalid", FailureReason::NameNotResolved},
        {"127.0.0.1", FailureReason::ConnectionRefused},
    };
    for (const auto& [host, reason] : cases) {
        Handle* session = OpenSession("A", AccessDirect, std::nullopt, std::nullopt, 0);
        Handle* connection =
            Connect(session, host, refused, std::nullopt, std::nullopt, ServiceHttp, 0, 0);
        Handle* request =
            OpenRequest(connection, "GET", "/", "HTTP/1.1", std::nullopt, PlainFlags, 0);
        ASSERT_NE(request, nullptr);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(SendRequest(request, "Accept: */*", ""));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << host;
        EXPECT_EQ(LastFailure(request).reason, reason) << host;
        char buffer[16];
        std::uint32_t read = 99;
        EXPECT_FALSE(ReadResponse(request, buffer, sizeof buffer, &read));
        EXPECT_EQ(read, 0u);
        std::uint32_t length = sizeof buffer;
        EXPECT_FALSE(QueryResponseInfo(request, QueryRawHeadersCrlf, buffer, &length, nullptr));
        EXPECT_TRUE(CloseHandle(request));
        EXPECT_TRUE(CloseHandle(connection));
        EXPECT_TRUE(CloseHandle(session));
    }
}

TEST_F(InternetTest, ACutBodyKeepsWhatArrivedAndTheReadThenFails) {
    server_.Route("/cut", CloseMidBody(std::string(3000, 'c'), 10000));
    server_.Route("/cut-chunked", test_support::CloseMidChunkedBody(std::string(3000, 'k')));
    const Result result = Fetch(server_.Port(), {.path = "/cut"});
    EXPECT_TRUE(result.sent);
    EXPECT_FALSE(result.readOk);
    EXPECT_EQ(result.failure.reason, FailureReason::CutOff) << result.failure.message;
    EXPECT_EQ(result.body, std::string(3000, 'c'));
    EXPECT_EQ(result.rawHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n");

    const Result chunked = Fetch(server_.Port(), {.path = "/cut-chunked"});
    EXPECT_TRUE(chunked.sent);
    EXPECT_FALSE(chunked.readOk);
    EXPECT_EQ(chunked.failure.reason, FailureReason::CutOff) << chunked.failure.message;
    EXPECT_EQ(chunked.body, std::string(3000, 'k'));
    EXPECT_EQ(chunked.rawHeaders, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");

    const Result whole = Fetch(server_.Port(), {.path = "/missing"});
    EXPECT_TRUE(whole.readOk);
    EXPECT_EQ(whole.failure.reason, FailureReason::None);
}

TEST_F(InternetTest, LimitsEndATricklingOrEndlessBodyWhileItIsRead) {
    // The head comes at once and the body takes 50 s: a deadline of seconds
    // lets the send complete on a busy machine, never the body.
    server_.Route("/trickle", test_support::TrickleBody(1000, std::chrono::milliseconds(50)));
    server_.Route("/endless", test_support::EndlessChunkedBody());
    const Result trickle = Fetch(
        server_.Port(), {.path = "/trickle", .limits = {.deadline = std::chrono::seconds(3)}});
    EXPECT_TRUE(trickle.sent);
    EXPECT_FALSE(trickle.readOk);
    EXPECT_EQ(trickle.failure.reason, FailureReason::TimedOut);
    EXPECT_LT(trickle.body.size(), 1000u);

    constexpr std::uint64_t Ceiling = 2u << 20;
    const Result endless =
        Fetch(server_.Port(), {.path = "/endless", .limits = {.maxBodyBytes = Ceiling}});
    EXPECT_TRUE(endless.sent);
    EXPECT_FALSE(endless.readOk);
    EXPECT_EQ(endless.failure.reason, FailureReason::TooLarge);
    EXPECT_LE(endless.body.size(), Ceiling);
    EXPECT_TRUE(test_support::MatchesPattern(endless.body));
}

TEST_F(InternetTest, TheWaitHookCanEndTheSendOrARead) {
    server_.Route("/stall", test_support::StallFor(std::chrono::seconds(5)));
    server_.Route("/trickle", test_support::TrickleBody(1000, std::chrono::milliseconds(50)));
    ScopedRequestWaitHook hook([] { return false; });
    const Result stalled = Fetch(server_.Port(), {.path = "/stall"});
    EXPECT_FALSE(stalled.sent);
    EXPECT_EQ(stalled.failure.reason, FailureReason::Aborted);
    const Result trickle = Fetch(server_.Port(), {.path = "/trickle"});
    EXPECT_FALSE(trickle.readOk);
    EXPECT_EQ(trickle.failure.reason, FailureReason::Aborted);
}

// While the send waits for headers that do not come: the deadline, and a hook
// that lets a few slices pass first, end it on time.
TEST_F(InternetTest, TheDeadlineAndTheHookEndASendThatWaitsForAStalledServer) {
    server_.Route("/stall", test_support::StallFor(std::chrono::seconds(5)));
    const auto start = std::chrono::steady_clock::now();
    const Result timedOut = Fetch(
        server_.Port(), {.path = "/stall", .limits = {.deadline = std::chrono::milliseconds(300)}});
    EXPECT_FALSE(timedOut.sent);
    EXPECT_EQ(timedOut.failure.reason, FailureReason::TimedOut) << timedOut.failure.message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    int calls = 0;
    bool otherThread = false;
    const auto caller = std::this_thread::get_id();
    {
        ScopedRequestWaitHook hook([&] {
            otherThread = otherThread || std::this_thread::get_id() != caller;
            return ++calls < 4;
        });
        const auto hookStart = std::chrono::steady_clock::now();
        const Result aborted = Fetch(server_.Port(), {.path = "/stall"});
        EXPECT_FALSE(aborted.sent);
        EXPECT_EQ(aborted.failure.reason, FailureReason::Aborted) << aborted.failure.message;
        EXPECT_LT(std::chrono::steady_clock::now() - hookStart, std::chrono::seconds(2));
    }
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(otherThread);
}

TEST_F(InternetTest, HandlesOfTheWrongKindOrWithUnusableArgumentsAreRefused) {
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(OpenSession("A\r\nX: 1", AccessDirect, std::nullopt, std::nullopt, 0), nullptr);
    EXPECT_EQ(OpenSession("A", AccessNamedProxy, std::nullopt, std::nullopt, 0), nullptr);
    EXPECT_EQ(OpenSession("A", 42, std::nullopt, std::nullopt, 0), nullptr);
    Handle* session = OpenSession("A", AccessDirect, std::nullopt, std::nullopt, 0);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(Connect(session, "", 80, std::nullopt, std::nullopt, ServiceHttp, 0, 0), nullptr);
    EXPECT_EQ(Connect(session, "a/b", 80, std::nullopt, std::nullopt, ServiceHttp, 0, 0), nullptr);
    EXPECT_EQ(Connect(session, "a", 70000, std::nullopt, std::nullopt, ServiceHttp, 0, 0), nullptr);
    EXPECT_EQ(Connect(session, "a", 80, std::nullopt, std::nullopt, 1, 0, 0), nullptr);
    Handle* connection = Connect(session, "a", 80, std::nullopt, std::nullopt, ServiceHttp, 0, 0);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(Connect(connection, "a", 80, std::nullopt, std::nullopt, ServiceHttp, 0, 0), nullptr);
    EXPECT_EQ(OpenRequest(session, "GET", "/", "HTTP/1.1", std::nullopt, 0, 0), nullptr);
    EXPECT_EQ(OpenRequest(connection, "GE T", "/", "HTTP/1.1", std::nullopt, 0, 0), nullptr);
    EXPECT_EQ(OpenRequest(connection, "GET", "/\r\nX: 1", "HTTP/1.1", std::nullopt, 0, 0), nullptr);
    // Over-long addresses, refused alike by both backends.
    EXPECT_EQ(Connect(session, std::string(http::MaxHostBytes + 1, 'h'), 80, std::nullopt,
                      std::nullopt, ServiceHttp, 0, 0),
              nullptr);
    std::string longest(http::MaxRequestPathBytes, 'p');
    longest.front() = '/';
    EXPECT_EQ(OpenRequest(connection, "GET", longest + "p", "HTTP/1.1", std::nullopt, 0, 0),
              nullptr);
    EXPECT_TRUE(
        CloseHandle(OpenRequest(connection, "GET", longest, "HTTP/1.1", std::nullopt, 0, 0)));
    EXPECT_FALSE(SendRequest(connection, "", ""));
    EXPECT_TRUE(CloseHandle(session));  // a child outlives its parent harmlessly
    Handle* request = OpenRequest(connection, "", "", "HTTP/1.1", std::nullopt, 0, 0);
    EXPECT_NE(request, nullptr);
    EXPECT_TRUE(CloseHandle(connection));
    EXPECT_TRUE(CloseHandle(request));
}

TEST_F(InternetTest, PathBytesThatHttpDoesNotAllowAreEscaped) {
    server_.Fallback(Reply(200, "ok"));
    Fetch(server_.Port(), {.path = "/\xCD\xBC \xC6\xAC.jpg?x=1"});
    EXPECT_EQ(server_.LastRequest().target, "/%CD%BC%20%C6%AC.jpg?x=1");
}

// ---- proxies --------------------------------------------------------------------------

TEST_F(InternetTest, AnHttpOnlyProxyTakesPlainRequestsAndLeavesSecureOnesDirect) {
    SKIP_WITHOUT_LOOPBACK_TLS();
    LoopbackServer proxy;
    LoopbackServer secure({.tls = true});
    ScopedTrustedCertificate trust(secure.CertificatePem());
    proxy.Route("/img", Reply(200, "via proxy"));
    secure.Route("/img", Reply(200, "direct"));
    const std::string name = "http=" + proxy.HostPort();

    const Result plain = Fetch(server_.Port(), {.path = "/img",
                                                .headers = "Proxy-Authorization: Basic eDp5",
                                                .accessType = AccessNamedProxy,
                                                .proxy = name});
    EXPECT_EQ(plain.body, "via proxy");
    const auto recorded = proxy.LastRequest();
    EXPECT_EQ(recorded.RequestLine(), "GET " + server_.Url("/img") + " HTTP/1.1");
    EXPECT_EQ(recorded.Header("Proxy-Authorization"), "Basic eDp5");
    EXPECT_EQ(server_.RequestCount(), 0u);

    const Result direct = Fetch(secure.Port(), {.path = "/img",
                                                .headers = "Proxy-Authorization: Basic eDp5",
                                                .flags = SecureFlags,
                                                .accessType = AccessNamedProxy,
                                                .proxy = name});
    KNOWN_WINE_DIFFERENCE("Wine's WinINet tunnels https through a proxy named for http= only", {
        EXPECT_EQ(direct.body, "direct");
        EXPECT_EQ(proxy.RequestCount(), 1u);
    });
    EXPECT_FALSE(secure.LastRequest().HasHeader("Proxy-Authorization"));
}

TEST_F(InternetTest, ABareProxyTakesSecureRequestsByConnect) {
    LoopbackServer proxy;
    LoopbackServer secure({.tls = true});
    const Result result = Fetch(secure.Port(), {.path = "/img",
                                                .flags = SecureFlags,
                                                .accessType = AccessNamedProxy,
                                                .proxy = proxy.HostPort()});
    EXPECT_FALSE(result.sent);  // the test proxy refuses the tunnel
    EXPECT_EQ(result.failure.reason, FailureReason::BadResponse) << result.failure.message;
    const auto recorded = proxy.LastRequest();
    EXPECT_EQ(recorded.RequestLine(), "CONNECT " + secure.HostPort() + " HTTP/1.1");
    EXPECT_EQ(recorded.Header("User-Agent"), "Agent/1");
    EXPECT_EQ(secure.ConnectionCount(), 0);
}

}  // namespace
}  // namespace tavelloq::platform::internet

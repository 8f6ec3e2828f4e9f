#include "web/fetch_wininet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/http_settings.h"
#include "tests/support/known_difference.h"
#include "tests/support/loopback_server.h"
#include "tests/web/fetch_test_helpers.h"

namespace tavelloq {
namespace {

using fetch_test::CallerLines;
using test_support::LoopbackServer;
using test_support::Reply;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

struct AgentCase {
    const char* headers;
    std::string agent;
};

TEST(AgentOfHeaderBlock, TakesTheUserAgentValueAndIsAlwaysOneLine) {
    const AgentCase cases[] = {
        {"User-Agent: Foo\r\nAccept: a", "Foo"},
        {"user-agent:   Foo  \r\nAccept: a", "Foo"},
        {"User-Agent: Foo", "Foo"},  // the whole block: the value after its first ":"
        {"Accept: a", std::string(DefaultAgent)},
        {"", std::string(DefaultAgent)},
        // The User-Agent line last among several: its own value, not text spanning lines.
        {"Accept: a\r\nUser-Agent: Foo", "Foo"},
        {"Accept: a\r\nUser-Agent:", ""},
        {"User-Agent:\r\nAccept: a", ""},
        {"User-Agent: Foo\nX-Injected: 1\r\nAccept: a", "Foo"},
        {"User-Agent: Foo\rX-Injected: 1", "Foo"},
    };
    for (const AgentCase& c : cases) {
        SCOPED_TRACE(c.headers);
        EXPECT_EQ(AgentOfHeaderBlock(c.headers), c.agent);
    }
}

class WinInetFetch : public testing::Test {
  protected:
    // The routine's cookies live in one store for the whole process: each case
    // starts without those of the cases before.
    void SetUp() override { platform::internet::ForgetSharedCookies(); }
    void TearDown() override { platform::internet::ForgetSharedCookies(); }

    LoopbackServer server;
};

TEST_F(WinInetFetch, EmptyBlockIsCompletedAndTheDefaultAgentIsSent) {
    server.Route("/img.jpg", Reply(200, std::string("\xFF\xD8\0\x01", 4)));
    const std::string url = server.Url("/img.jpg");
    Text headers;

    const Bytes body = FetchViaWinInet(url, {.headers = &headers});

    EXPECT_EQ(body, std::string("\xFF\xD8\0\x01", 4));
    EXPECT_EQ(headers, "Accept: */*\r\nReferer: " + url +
                           "\r\nAccept-Language: zh-cn\r\nContent-Type: "
                           "application/x-www-form-urlencoded");
    const auto request = server.LastRequest();
    EXPECT_EQ(request.RequestLine(), "GET /img.jpg HTTP/1.1");
    EXPECT_THAT(
        CallerLines(request, {"Cookie"}),
        ElementsAre("User-Agent: " + std::string(DefaultAgent), "Accept: */*", "Referer: " + url,
                    "Accept-Language: zh-cn", "Content-Type: application/x-www-form-urlencoded"));
}

TEST_F(WinInetFetch, CallersBlockIsSentAsItStandsWithExactCaseCompletion) {
    server.Route("/i", Reply(200, "img"));
    const std::string url = server.Url("/i?x=1");
    Text headers = "accept: image/png\r\nUser-Agent: Foo/1\r\nX-Note: see Referer: elsewhere";

    EXPECT_EQ(FetchViaWinInet(url, {.headers = &headers}), "img");

    EXPECT_EQ(headers,
              "accept: image/png\r\nUser-Agent: Foo/1\r\nX-Note: see Referer: elsewhere"
              "\r\nAccept: */*\r\nAccept-Language: zh-cn"
              "\r\nContent-Type: application/x-www-form-urlencoded");
    const auto request = server.LastRequest();
    EXPECT_EQ(request.target, "/i?x=1");
    EXPECT_EQ(request.HeaderValues("User-Agent"), std::vector<std::string>{"Foo/1"});
    EXPECT_FALSE(request.HasHeader("Referer"));
}

TEST_F(WinInetFetch, MethodRangeAndBodies) {
    server.Route("/m", Reply(200, "answer"));
    struct Case {
        int method;
        const char* postText;
        Bytes postBytesBefore;
        const char* verb;
        Bytes sent;
        Bytes postBytesAfter;
        Bytes result;
    };
    const Case cases[] = {
        {0, "a=1", "b=2", "GET", "", "b=2", "answer"},  // GET never sends a body
        {5, "a=1", "", "GET", "", "", "answer"},
        {-1, "a=1", "", "GET", "", "", "answer"},
        {1, "a=12345", "", "POST", "a=12345", "a=12345", "answer"},
        {1, "ignored", std::string("\0\x01\xFF", 3), "POST", std::string("\0\x01\xFF", 3),
         std::string("\0\x01\xFF", 3), "answer"},
        {1, "", "", "POST", "", "", "answer"},
        {2, "h=1", "", "HEAD", "h=1", "h=1", ""},  // HEAD carries the body like POST
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Bytes postBytes = c.postBytesBefore;
        const Bytes body =
            FetchViaWinInet(server.Url("/m"),
                            {.method = c.method, .postText = c.postText, .postBytes = &postBytes});
        EXPECT_EQ(body, c.result);
        EXPECT_EQ(postBytes, c.postBytesAfter);
        const auto request = server.LastRequest();
        EXPECT_EQ(request.method, c.verb);
        EXPECT_EQ(request.body, c.sent);
    }
}

TEST_F(WinInetFetch, SetCookieLinesAreNormalisedAndCollected) {
    // A path of their own keeps these cookies off the other tests' requests.
    server.Route(
        "/norm/set",
        Reply(200, "x", {"Set-Cookie: a=1; path=/norm", "set-cookie: b=2", "SET-COOKIE: c"}));
    Text responseHeaders;
    Text returned = "stale";
    FetchViaWinInet(server.Url("/norm/set"),
                    {.returnedCookies = &returned, .responseHeaders = &responseHeaders});
    EXPECT_EQ(returned, "a=1; b=2; c");
    EXPECT_THAT(responseHeaders, testing::StartsWith("HTTP/1.1 200"));
    EXPECT_THAT(
        responseHeaders,
        HasSubstr("\r\nSet-Cookie: a=1; path=/norm\r\nSet-Cookie: b=2\r\nSet-Cookie: c\r\n"));
    EXPECT_EQ(Right(responseHeaders, 4), "\r\n\r\n");

    server.Route("/plain", Reply(200, "x"));
    FetchViaWinInet(server.Url("/plain"), {.returnedCookies = &returned});
    EXPECT_EQ(returned, "");
}

TEST_F(WinInetFetch, GivenCookiesBypassTheStoreAndAreMerged) {
    server.Route("/jar/set",
                 Reply(200, "x", {"Set-Cookie: a=1; path=/jar", "Set-Cookie: b=2; path=/jar"}));
    server.Route("/jar/check", Reply(200, "y"));
    const std::string set = server.Url("/jar/set");
    const std::string check = server.Url("/jar/check");

    // Given as empty text: no Cookie line, nothing stored, and the received items lose their
    // spaces.
    Text cookies;
    Text returned;
    Text headers;
    FetchViaWinInet(set, {.cookies = &cookies, .returnedCookies = &returned, .headers = &headers});
    EXPECT_FALSE(Contains(headers, "Cookie:"));
    EXPECT_FALSE(server.LastRequest().HasHeader("Cookie"));
    EXPECT_EQ(returned, "a=1;b=2");
    EXPECT_EQ(cookies, "a=1; b=2");
    FetchViaWinInet(check);
    EXPECT_THAT(server.LastRequest().Header("Cookie").value_or(""), Not(HasSubstr("a=1")));

    // Given cookies are sent in a Cookie line, and only they.
    cookies = "b=0; d=4";
    FetchViaWinInet(set, {.cookies = &cookies, .returnedCookies = &returned});
    EXPECT_EQ(server.LastRequest().HeaderValues("Cookie"), std::vector<std::string>{"b=0; d=4"});
    EXPECT_EQ(cookies, "a=1; b=2; d=4");
    EXPECT_EQ(returned, "a=1;b=2");

    // Left out: the process-wide store keeps and sends what the server set.
    FetchViaWinInet(set);
    FetchViaWinInet(check);
    const auto stored = server.LastRequest().Header("Cookie");
    ASSERT_TRUE(stored.has_value());
    EXPECT_THAT(*stored, HasSubstr("a=1"));
    cookies = "";
    FetchViaWinInet(check, {.cookies = &cookies});
    EXPECT_FALSE(server.LastRequest().HasHeader("Cookie"));
}

TEST_F(WinInetFetch, ResponseHeadersThatDoNotFitLeaveTheSpaces) {
    // Measure the head of a response with a one-byte filler, then grow the filler
    // so that the head with its NUL takes exactly 5000 bytes, and one more.
    const auto fetchWithFiller = [&](std::size_t fillerLength) {
        server.Route("/h", Reply(200, "x",
                                 {"Set-Cookie: f=1; path=/h",
                                  "X-Filler: " + std::string(fillerLength, 'f')}));
        Text responseHeaders;
        Text returned;
        FetchViaWinInet(server.Url("/h"),
                        {.returnedCookies = &returned, .responseHeaders = &responseHeaders});
        return std::make_pair(responseHeaders, returned);
    };
    const std::size_t base = fetchWithFiller(1).first.size();
    ASSERT_GT(base, 20u);
    ASSERT_LT(base, 4999u);

    const auto fits = fetchWithFiller(1 + 4999 - base);
    KNOWN_WINE_DIFFERENCE("Wine's WinINet shortens a header line of thousands of bytes",
                          EXPECT_EQ(fits.first.size(), 4999u));
    EXPECT_EQ(fits.second, "f=1");

    const auto tooLong = fetchWithFiller(1 + 5000 - base);
    KNOWN_WINE_DIFFERENCE("Wine's WinINet shortens a header line of thousands of bytes",
                          EXPECT_EQ(tooLong.first, std::string(5000, ' ')));
    KNOWN_WINE_DIFFERENCE("Wine's WinINet shortens a header line of thousands of bytes",
                          EXPECT_EQ(tooLong.second, ""));
}

TEST_F(WinInetFetch, SchemeDecidesTlsInAnyLetterCase) {
    LoopbackServer tls({.tls = true});
    tls.Route("/x", Reply(200, "secret"));
    const std::string hostPort = tls.HostPort();
    EXPECT_EQ(FetchViaWinInet("HTTPS://" + hostPort + "/x"), "");  // self-signed: refused
    EXPECT_EQ(tls.HandshakeFailures(1), 1);
    EXPECT_EQ(tls.RequestCount(), 0u);

    server.Route("/x", Reply(200, "plain"));
    EXPECT_EQ(FetchViaWinInet("Http://" + server.HostPort() + "/x"), "plain");
}

TEST_F(WinInetFetch, ProxyServesPlainHttpAndIsTunnelledToForHttps) {
    LoopbackServer proxy;
    proxy.Route("/p", Reply(200, "via proxy"));

    EXPECT_EQ(FetchViaWinInet("http://origin.invalid/p?q=1", {.proxy = proxy.HostPort()}),
              "via proxy");
    KNOWN_WINE_DIFFERENCE(
        "Wine's WinINet writes the default port into the proxy's absolute address",
        EXPECT_EQ(proxy.LastRequest().RequestLine(), "GET http://origin.invalid/p?q=1 HTTP/1.1"));

    EXPECT_EQ(FetchViaWinInet("https://origin.invalid/p", {.proxy = proxy.HostPort()}), "");
    EXPECT_EQ(proxy.LastRequest().RequestLine(), "CONNECT origin.invalid:443 HTTP/1.1");
}

}  // namespace
}  // namespace tavelloq

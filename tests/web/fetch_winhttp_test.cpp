#include "web/fetch_winhttp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/http_request.h"
#include "tests/support/http_settings_scope.h"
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
using testing::UnorderedElementsAre;

constexpr std::string_view DefaultUserAgentLine =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

class WinHttpFetch : public testing::Test {
  protected:
    LoopbackServer server;
};

TEST_F(WinHttpFetch, PageRequestSendsTheCallersLinesCapitalisedAndAddsNone) {
    server.Route("/item/1.html", Reply(200, "<h1>t</h1>"));
    const std::string referer = server.Url("/item/7284.html");
    Text headers =
        "user-agent:+Mozilla/5.var+(Windows)\r\naccept:+image/webp,*/*;q=0.8\r\nreferer:" +
        referer + "\r\naccept-language:+zh-CN,zh;q=0.9";
    int status = 0;

    const Bytes body =
        FetchViaWinHttp(server.Url("/item/1.html"), {.headers = &headers, .status = &status});

    EXPECT_EQ(body, "<h1>t</h1>");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(headers,
              "User-Agent:+Mozilla/5.var+(Windows)\r\nAccept:+image/webp,*/*;q=0.8\r\n"
              "Referer:" +
                  referer + "\r\nAccept-Language:+zh-CN,zh;q=0.9");
    const auto request = server.LastRequest();
    EXPECT_EQ(request.RequestLine(), "GET /item/1.html HTTP/1.1");
    EXPECT_THAT(CallerLines(request),
                ElementsAre("User-Agent: +Mozilla/5.var+(Windows)", "Accept: +image/webp,*/*;q=0.8",
                            "Referer: " + referer, "Accept-Language: +zh-CN,zh;q=0.9"));
}

TEST_F(WinHttpFetch, EmptyBlockIsCompletedWithTheFourDefaultLines) {
    server.Route("/a", Reply(200, "ok"));
    const std::string url = server.Url("/a");
    const std::vector<std::string> defaults = {"Accept: */*", "Referer: " + url,
                                               "Accept-Language: zh-cn",
                                               std::string(DefaultUserAgentLine)};

    Text normalised;
    FetchViaWinHttp(url, {.headers = &normalised});
    EXPECT_EQ(normalised,
              defaults[0] + "\r\n" + defaults[1] + "\r\n" + defaults[2] + "\r\n" + defaults[3]);
    EXPECT_EQ(CallerLines(server.LastRequest()), defaults);

    Text raw;
    FetchViaWinHttp(url, {.headers = &raw, .normaliseCase = false});
    EXPECT_EQ(raw, "\r\n" + normalised);  // the leading empty line is skipped when applied
    EXPECT_EQ(CallerLines(server.LastRequest()), defaults);
}

TEST_F(WinHttpFetch, WithoutCompletionAnEmptyBlockSetsNothingAndTheObjectsDefaultsApply) {
    server.Route("/a", Reply(200, "ok"));
    Text headers;
    FetchViaWinHttp(server.Url("/a"),
                    {.headers = &headers, .completeHeaders = false, .normaliseCase = false});
    EXPECT_EQ(headers, "");
    // The object's two defaults, in the order the object likes (tests/platform/posix, windows).
    EXPECT_THAT(CallerLines(server.LastRequest()),
                UnorderedElementsAre(
                    "User-Agent: Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)",
                    "Accept: */*"));
}

TEST_F(WinHttpFetch, MethodIndexPicksTheVerbAndOutOfRangeMeansGet) {
    server.Route("/m", Reply(200, "body"));
    struct Case {
        int method;
        const char* verb;
        bool contentTypeAdded;
    };
    const Case cases[] = {{0, "GET", false},   {1, "POST", true},     {2, "HEAD", false},
                          {3, "PUT", false},   {4, "OPTIONS", false}, {5, "DELETE", false},
                          {6, "TRACE", false}, {8, "GET", false},     {-1, "GET", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Text headers;
        int status = 0;
        const Bytes body = FetchViaWinHttp(
            server.Url("/m"), {.method = c.method, .headers = &headers, .status = &status});
        EXPECT_EQ(status, 200);
        EXPECT_EQ(body, std::string(c.verb) == "HEAD" ? "" : "body");
        const auto request = server.LastRequest();
        EXPECT_EQ(request.method, c.verb);
        EXPECT_EQ(Contains(headers, "Content-Type: application/x-www-form-urlencoded"),
                  c.contentTypeAdded);
        EXPECT_EQ(request.HasHeader("Content-Type"), c.contentTypeAdded);
    }
}

TEST_F(WinHttpFetch, PostSendsTextBodyAndBytesTakePrecedence) {
    server.Route("/p", Reply(200));
    FetchViaWinHttp(server.Url("/p"), {.method = 1, .postText = "a=1&b=2"});
    EXPECT_EQ(server.LastRequest().body, "a=1&b=2");

    const std::string bytes("x\0y\xFFz", 5);
    FetchViaWinHttp(server.Url("/p"), {.method = 1, .postText = "ignored", .postBytes = bytes});
    EXPECT_EQ(server.LastRequest().body, bytes);

    FetchViaWinHttp(server.Url("/p"), {.method = 0, .postText = "never with GET"});
    EXPECT_EQ(server.LastRequest().body, "");
}

TEST_F(WinHttpFetch, PresenceTestsAreCaseInsensitiveSubstringSearches) {
    server.Route("/a", Reply(200));
    Text headers = "X-Accept: 1\r\naccept-language: en";
    FetchViaWinHttp(server.Url("/a"), {.headers = &headers});
    EXPECT_EQ(headers, "X-Accept: 1\r\nAccept-Language: en\r\nReferer: " + server.Url("/a") +
                           "\r\n" + std::string(DefaultUserAgentLine));
}

// The skipped line never arrives; what the backend's library adds by itself in
// its place is checked in tests/web/posix and tests/web/windows.
TEST_F(WinHttpFetch, OnlyTheExactConnectionKeepAliveLineOfSeveralIsSkipped) {
    server.Route("/c", Reply(200));
    Text skipped = "Connection: keep-alive\r\nX-A: 1";
    FetchViaWinHttp(server.Url("/c"),
                    {.headers = &skipped, .completeHeaders = false, .normaliseCase = false});
    EXPECT_THAT(server.LastRequest().HeaderValues("Connection"),
                Not(testing::Contains("keep-alive")));
    EXPECT_THAT(server.LastRequest().HeaderValues("X-A"), ElementsAre("1"));

    struct Case {
        const char* block;
        std::vector<std::string> connection;  // what arrives
    };
    const Case cases[] = {
        {"Connection: Keep-Alive\r\nX-A: 1", {"Keep-Alive"}},
        {"connection: keep-alive\r\nX-A: 1", {"keep-alive"}},  // the name is compared exactly too
        {"Connection: keep-alive", {"keep-alive"}},            // a single line is always set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        Text headers = c.block;
        FetchViaWinHttp(server.Url("/c"),
                        {.headers = &headers, .completeHeaders = false, .normaliseCase = false});
        EXPECT_EQ(server.LastRequest().HeaderValues("Connection"), c.connection);
    }
}

TEST_F(WinHttpFetch, ResponseHeadersAndReturnedCookies) {
    server.Route("/set", Reply(200, "x",
                               {"Set-Cookie: a=1; path=/", "Set-Cookie: b=2", "set-cookie: c=3",
                                "X-Other: Set-Cookie: d=4"}));
    Text responseHeaders;
    Text returned = "stale";
    FetchViaWinHttp(server.Url("/set"),
                    {.returnedCookies = &returned, .responseHeaders = &responseHeaders});
    EXPECT_EQ(returned, "a=1; b=2");
    EXPECT_THAT(responseHeaders, HasSubstr("Set-Cookie: b=2\r\nset-cookie: c=3\r\n"));
    EXPECT_EQ(Right(responseHeaders, 4), "\r\n\r\n");
    EXPECT_FALSE(Contains(responseHeaders, "HTTP/1.1"));  // no status line

    server.Route("/none", Reply(200, "x"));
    FetchViaWinHttp(server.Url("/none"), {.returnedCookies = &returned});
    EXPECT_EQ(returned, "");
}

TEST_F(WinHttpFetch, GivenCookiesAreSentAndMergedWithTheReturnedOnes) {
    server.Route("/set", Reply(200, "x", {"Set-Cookie: a=1; path=/", "Set-Cookie: b=2"}));

    Text cookies = "Cookie: b=0; d=4";
    Text returned;
    FetchViaWinHttp(server.Url("/set"), {.cookies = &cookies, .returnedCookies = &returned});
    EXPECT_EQ(server.LastRequest().HeaderValues("Cookie"), std::vector<std::string>{"b=0; d=4"});
    EXPECT_EQ(returned, "a=1; b=2; d=4");
    EXPECT_EQ(cookies, "a=1; b=2; d=4");

    cookies = "cookie: b=0; d=4";
    FetchViaWinHttp(server.Url("/set"),
                    {.cookies = &cookies, .returnedCookies = &returned, .mergeCookies = false});
    EXPECT_EQ(returned, "a=1; b=2");
    EXPECT_EQ(cookies, " b=0; d=4");  // "Cookie:" removed, nothing else trimmed
}

TEST_F(WinHttpFetch, CookieHeaderOnlyWhenCookiesAreGiven) {
    server.Route("/c", Reply(200));
    Text empty;
    FetchViaWinHttp(server.Url("/c"), {.cookies = &empty});
    EXPECT_EQ(server.LastRequest().HeaderValues("Cookie"), std::vector<std::string>{""});

    FetchViaWinHttp(server.Url("/c"));
    EXPECT_FALSE(server.LastRequest().HasHeader("Cookie"));
}

TEST_F(WinHttpFetch, ProxyGetsTheAbsoluteRequestAndBasicCredentials) {
    LoopbackServer proxy;
    proxy.Route("/target", Reply(200, "via proxy"));
    const std::string url = "http://origin.invalid/target";

    const auto throughTheProxy = [&] {
        EXPECT_EQ(FetchViaWinHttp(
                      url, {.proxy = proxy.HostPort(), .proxyUser = "u", .proxyPassword = "p"}),
                  "via proxy");
        auto request = proxy.LastRequest();
        EXPECT_EQ(request.RequestLine(), "GET http://origin.invalid/target HTTP/1.1");
        EXPECT_EQ(request.Header("Proxy-Authorization"), "Basic dTpw");

        FetchViaWinHttp(url, {.proxy = proxy.HostPort(),
                              .proxyUser = "user",
                              .proxyPassword = "",
                              .proxyAuthMode = 1});
        EXPECT_EQ(proxy.LastRequest().Header("Proxy-Authorization"), "Basic dXNlcjo=");

        FetchViaWinHttp(url, {.proxy = proxy.HostPort(),
                              .proxyUser = "u",
                              .proxyPassword = "p",
                              .proxyAuthMode = 0});
        EXPECT_FALSE(proxy.LastRequest().HasHeader("Proxy-Authorization"));
        EXPECT_EQ(proxy.RequestCount(), 3u);
    };
    KNOWN_WINE_DIFFERENCE("Wine's request object ignores the proxy it is given (SetProxy)",
                          throughTheProxy());

    // Credentials without a proxy go nowhere.
    server.Route("/direct", Reply(200, "direct"));
    EXPECT_EQ(FetchViaWinHttp(server.Url("/direct"), {.proxyUser = "u", .proxyPassword = "p"}),
              "direct");
    EXPECT_FALSE(server.LastRequest().HasHeader("Proxy-Authorization"));
}

TEST_F(WinHttpFetch, CreationFailureWritesNothingAndSendsNothing) {
    Text headers = "mine";
    Text responseHeaders = "old";
    Text cookies = "Cookie: a=1";
    int status = 77;
    const test_support::ScopedRequestObjectCreationFailure failing;
    EXPECT_EQ(FetchViaWinHttp(server.Url("/a"), {.cookies = &cookies,
                                                 .headers = &headers,
                                                 .responseHeaders = &responseHeaders,
                                                 .status = &status}),
              "");
    EXPECT_EQ(headers, "mine");
    EXPECT_EQ(responseHeaders, "old");
    EXPECT_EQ(cookies, "Cookie: a=1");
    EXPECT_EQ(status, 77);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(WinHttpFetch, BorrowedObjectIsUsedAndStaysWithItsOwner) {
    server.Route("/set", Reply(200, "one", {"Set-Cookie: s=1; path=/"}));
    server.Route("/check", Reply(200, "two"));
    const platform::ScopedRequestThread thread;
    auto object = platform::CreateHttpRequestObject();
    ASSERT_NE(object, nullptr);

    EXPECT_EQ(FetchViaWinHttp(server.Url("/set"), {.requestObject = object.get()}), "one");
    EXPECT_EQ(object->Status(), 200);
    // The object's own cookie store shows that the second call used it again.
    EXPECT_EQ(FetchViaWinHttp(server.Url("/check"), {.requestObject = object.get()}), "two");
    EXPECT_EQ(server.LastRequest().Header("Cookie"), "s=1");
    // A fresh object has no such cookie.
    FetchViaWinHttp(server.Url("/check"));
    EXPECT_FALSE(server.LastRequest().HasHeader("Cookie"));
}

}  // namespace
}  // namespace tavelloq

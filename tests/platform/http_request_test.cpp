#include "platform/http_request.h"

#include <gtest/gtest.h>

#include "tests/support/loopback_server.h"

namespace tavelloq::platform {
namespace {

using test_support::LoopbackServer;
using test_support::Reply;

TEST(HttpRequestObjectTest, GetReturnsBodyStatusAndHeaders) {
    LoopbackServer server;
    server.Route("/page", Reply(200, "hello", {"X-One: 1"}));
    ScopedRequestThread thread;
    auto request = CreateHttpRequestObject();
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(request->Open("GET", server.Url("/page"), false));
    ASSERT_TRUE(request->Send());
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->ResponseBody(), "hello");
    EXPECT_EQ(request->GetAllResponseHeaders(), "X-One: 1\r\nContent-Length: 5\r\n\r\n");
    EXPECT_EQ(server.LastRequest().head,
              "GET /page HTTP/1.1\r\nHost: " + server.HostPort() +
                  "\r\nUser-Agent: Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)\r\n"
                  "Accept: */*\r\n\r\n");
}

TEST(HttpRequestObjectTest, PostSendsBodyAndCallerHeadersInOrder) {
    LoopbackServer server;
    server.Route("/form", Reply(201, "made"));
    ScopedRequestThread thread;
    auto request = CreateHttpRequestObject();
    ASSERT_TRUE(request->Open("POST", server.Url("/form"), false));
    ASSERT_TRUE(request->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded"));
    ASSERT_TRUE(request->SetRequestHeader("X-B", "2"));
    ASSERT_TRUE(request->SetRequestHeader("User-Agent", "Mine"));
    ASSERT_TRUE(request->Send("a=1"));
    EXPECT_EQ(request->Status(), 201);
    EXPECT_EQ(request->ResponseBody(), "made");
    const auto recorded = server.LastRequest();
    EXPECT_EQ(recorded.head, "POST /form HTTP/1.1\r\nHost: " + server.HostPort() +
                                 "\r\nAccept: */*\r\n"
                                 "Content-Type: application/x-www-form-urlencoded\r\nX-B: 2\r\n"
                                 "User-Agent: Mine\r\nContent-Length: 3\r\n\r\n");
    EXPECT_EQ(recorded.body, "a=1");
}

}  // namespace
}  // namespace tavelloq::platform

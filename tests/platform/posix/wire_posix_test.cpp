// What the libcurl backends put on the wire by themselves, byte for byte: Host
// right after the request line, the object's defaults User-Agent then Accept,
// the caller's lines (an empty value as "Name:"), Content-Length last, and
// nothing else (no Connection, no Accept of the handles' own).

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/http_request.h"
#include "platform/internet.h"
#include "tests/support/loopback_server.h"

namespace tavelloq::platform {
namespace {

using test_support::LoopbackServer;
using test_support::Reply;

TEST(PosixWire, TheRequestObjectSendsHostFirstThenItsDefaultsThenTheCallersLines) {
    // Declared first and so destroyed last, after both request objects.
    ScopedRequestThread thread;
    LoopbackServer server;
    server.Route("/page", Reply(200, "hello"));
    const std::string host = "Host: " + server.HostPort() + "\r\n";
    const std::string agent = std::string("User-Agent: ") + RequestObjectAgent + "\r\n";

    auto get = CreateHttpRequestObject();
    // A null object fails the assertion here, before Open could be called on it.
    ASSERT_TRUE(get && get->Open("GET", server.Url("/page"), false));
    ASSERT_TRUE(get->Send());
    // The whole head is compared as one string, so an extra line, another order or another
    // spelling would fail.
    EXPECT_EQ(server.LastRequest().head,
              "GET /page HTTP/1.1\r\n" + host + agent + "Accept: */*\r\n\r\n");

    auto post = CreateHttpRequestObject();
    ASSERT_TRUE(post && post->Open("POST", server.Url("/page"), false));
    ASSERT_TRUE(post->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded"));
    ASSERT_TRUE(post->SetRequestHeader("X-B", "2"));
    // A caller's User-Agent replaces the default: the expected head has no agent line after Host,
    // and "Mine" stands in its place among the caller's lines.
    ASSERT_TRUE(post->SetRequestHeader("User-Agent", "Mine"));
    // libcurl takes "Name:" without a value as an order to leave that header out, so a header with
    // an empty value needs its own treatment to reach the wire as "Cookie:".
    ASSERT_TRUE(post->SetRequestHeader("Cookie", ""));
    ASSERT_TRUE(post->Send("a=1"));
    EXPECT_EQ(server.LastRequest().head,
              "POST /page HTTP/1.1\r\n" + host +
                  "Accept: */*\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "X-B: 2\r\nUser-Agent: Mine\r\nCookie:\r\nContent-Length: 3\r\n\r\n");
}

TEST(PosixWire, TheHandlesSendHostFirstThenTheAgentThenTheBlock) {
    LoopbackServer server;
    server.Route("/img", Reply(200, "x"));
    const std::string host = "Host: " + server.HostPort() + "\r\n";
    // Runs one request through a fresh session, connection and request. The agent is given to the
    // session, the address to the connection and the verb to the request, and the handles are
    // closed in the reverse order.
    const auto send = [&](std::string_view verb, std::string_view block, std::string_view body) {
        using namespace internet;
        Handle* session = OpenSession("Agent/1", AccessDirect, std::nullopt, std::nullopt, 0);
        Handle* connection = Connect(session, "127.0.0.1", server.Port(), std::nullopt,
                                     std::nullopt, ServiceHttp, 0, 0);
        Handle* request = OpenRequest(connection, verb, "/img", "HTTP/1.1", std::nullopt,
                                      FlagReload | FlagNoCookies, 0);
        // A failed expectation lets the lambda go on, so the three handles are closed in that case
        // too.
        EXPECT_TRUE(SendRequest(request, block, body));
        CloseHandle(request);
        CloseHandle(connection);
        CloseHandle(session);
    };

    // The block's last line has no line break, yet the head must end it properly and keep the
    // empty X-Empty. The empty body adds no Content-Length.
    send("GET", "Accept: */*\r\nReferer: http://x/\r\nAccept-Language: zh-cn\r\nX-Empty:", "");
    EXPECT_EQ(server.LastRequest().head,
              "GET /img HTTP/1.1\r\n" + host +
                  "User-Agent: Agent/1\r\nAccept: */*\r\nReferer: http://x/\r\n"
                  "Accept-Language: zh-cn\r\nX-Empty:\r\n\r\n");
    // Here the body's 7 bytes add a Content-Length after the block, and no Accept appears because
    // the block has none.
    send("POST", "Content-Type: text/plain", "a=1&b=2");
    EXPECT_EQ(server.LastRequest().head, "POST /img HTTP/1.1\r\n" + host +
                                             "User-Agent: Agent/1\r\nContent-Type: text/plain\r\n"
                                             "Content-Length: 7\r\n\r\n");
}

}  // namespace
}  // namespace tavelloq::platform

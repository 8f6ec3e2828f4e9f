#include "platform/internet.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/loopback_server.h"

namespace tavelloq::platform::internet {
namespace {

using test_support::LoopbackServer;
using test_support::Reply;

constexpr std::uint32_t kPlainFlags = FlagReload | FlagNeedFile | FlagIgnoreRedirectToHttps;

struct Result {
    bool sent = false;
    bool readOk = true;
    std::string body;
    std::string rawHeaders;
};

// One request through the handles, as the program's routine makes it.
Result Fetch(int port, std::string_view verb, std::string_view path, std::string_view headers,
             std::string_view body = {}, std::uint32_t flags = kPlainFlags,
             std::string_view agent = "Agent/1", std::string_view host = "127.0.0.1") {
    Result result;
    Handle* session = OpenSession(agent, AccessDirect, std::nullopt, std::nullopt, 0);
    Handle* connection =
        Connect(session, host, port, std::nullopt, std::nullopt, ServiceHttp, 0, 0);
    Handle* request = OpenRequest(connection, verb, path, "HTTP/1.1", std::nullopt, flags, 0);
    if (request != nullptr) {
        result.sent = SendRequest(request, headers, body);
        char buffer[1024];
        std::uint32_t read = 0;
        while ((result.readOk = ReadResponse(request, buffer, sizeof buffer, &read)) && read > 0) {
            result.body.append(buffer, read);
        }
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

TEST(InternetTest, GetSendsExactlyTheBlockAndReturnsBodyAndRawHeaders) {
    LoopbackServer server;
    server.Route("/img", Reply(200, std::string("a\0b", 3), {"X-One: 1"}));
    const Result result = Fetch(server.Port(), "GET", "/img",
                                "Accept: */*\r\nReferer: http://x/\r\nAccept-Language: zh-cn");
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.body, std::string("a\0b", 3));
    EXPECT_EQ(result.rawHeaders, "HTTP/1.1 200 OK\r\nX-One: 1\r\nContent-Length: 3\r\n\r\n");
    EXPECT_EQ(server.LastRequest().head,
              "GET /img HTTP/1.1\r\nHost: " + server.HostPort() +
                  "\r\nUser-Agent: Agent/1\r\nAccept: */*\r\nReferer: http://x/\r\n"
                  "Accept-Language: zh-cn\r\n\r\n");
}

TEST(InternetTest, PostSendsBodyWithContentLengthAndNothingElse) {
    LoopbackServer server;
    server.Route("/form", Reply(200, "ok"));
    const Result result =
        Fetch(server.Port(), "POST", "/form", "Content-Type: text/plain", "a=1&b=2");
    EXPECT_EQ(result.body, "ok");
    const auto request = server.LastRequest();
    EXPECT_EQ(request.head, "POST /form HTTP/1.1\r\nHost: " + server.HostPort() +
                                "\r\nUser-Agent: Agent/1\r\nContent-Type: text/plain\r\n"
                                "Content-Length: 7\r\n\r\n");
    EXPECT_EQ(request.body, "a=1&b=2");
}

}  // namespace
}  // namespace tavelloq::platform::internet

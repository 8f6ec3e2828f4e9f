// The test server itself: what the other tests rely on it for.

#include "tests/support/loopback_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/socket_shim.h"

namespace tavelloq::test_support {
namespace {

// A raw client connection to 127.0.0.1:`port`.
class RawClient {
  public:
    // A failed connect leaves NoSocket here and does not throw, so a test checks connected()
    // before it sends.
    explicit RawClient(int port) : socket_(net::ConnectToLoopback(port)) {}
    ~RawClient() { net::Close(socket_); }
    bool connected() const { return socket_ != net::NoSocket; }
    // The count must match in full, so a partial send fails the test. The assertion returns from
    // Send alone: the calling test goes on to its next line.
    void Send(std::string_view bytes) {
        ASSERT_EQ(net::SendSome(socket_, bytes.data(), bytes.size()),
                  static_cast<long>(bytes.size()));
    }
    // Reads until `count` bytes arrived or the peer closed.
    std::string Receive(std::size_t count) {
        // Can return more than `count`, since one read takes up to 4096 bytes. Callers that want a
        // prefix cut it off themselves.
        std::string received;
        char buffer[4096];
        while (received.size() < count) {
            const long n = net::Receive(socket_, buffer, sizeof buffer);
            // Zero is the peer's close and a negative value an error. Both end the loop with what
            // has arrived, so a comparison shows how far the reply got.
            if (n <= 0) {
                break;
            }
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }

  private:
    net::Socket socket_;
};

TEST(LoopbackServerTest, RecordsRequestsByteForByteOverOneKeptAliveConnection) {
    LoopbackServer server;
    server.Route("/a", Reply(200, "one"));
    RawClient client(server.Port());
    ASSERT_TRUE(client.connected());
    // Both requests go out in one write. The server has to use Content-Length: 3 to end the first
    // body after "abc" and take "GET" as the start of the next request.
    client.Send(
        "POST /a?q=1 HTTP/1.1\r\nHost: x\r\nx-lower: v\r\nContent-Length: 3\r\n\r\nabc"
        "GET /missing HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string expected =
        "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none"
        "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
    // Waiting for both replies comes first, so the server has dealt with both requests when its
    // records are read.
    EXPECT_EQ(client.Receive(expected.size()), expected);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].head,
              "POST /a?q=1 HTTP/1.1\r\nHost: x\r\nx-lower: v\r\nContent-Length: 3\r\n\r\n");
    EXPECT_EQ(requests[0].headerLines,
              (std::vector<std::string>{"Host: x", "x-lower: v", "Content-Length: 3"}));
    EXPECT_EQ(requests[0].body, "abc");
    // The query is cut off, "/a?q=1" giving "/a", and the route was found by that path too.
    EXPECT_EQ(requests[0].Path(), "/a");
    // Lookup ignores case, while headerLines keeps the spelling sent.
    EXPECT_EQ(requests[0].Header("X-LOWER"), "v");
    EXPECT_EQ(requests[1].connection, requests[0].connection);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST(LoopbackServerTest, StopsPromptlyWithAStalledHandlerAndAnIdleConnection) {
    // Taken before the server exists and compared after the block, so the time includes the
    // destructors.
    const auto start = std::chrono::steady_clock::now();
    {
        LoopbackServer server;
        server.Route("/stall", StallFor(std::chrono::seconds(30)));
        RawClient idle(server.Port());
        RawClient stalled(server.Port());
        stalled.Send("GET /stall HTTP/1.1\r\nHost: x\r\n\r\n");
        // The handler must have its request before the block ends, or no stall would be under way.
        while (server.RequestCount() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Well before the stall's end, however busy the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(LoopbackServerTest, RefusesOversizedHeadsAndAnswersProxyFormsAndConnect) {
    LoopbackServer server({.maxHeadBytes = 1024});
    server.Route("/p", Reply(200, "proxied"));
    RawClient big(server.Port());
    // The 2000 bytes of value alone pass the limit of 1024.
    big.Send("GET / HTTP/1.1\r\nX: " + std::string(2000, 'x') + "\r\n\r\n");
    EXPECT_EQ(big.Receive(12).substr(0, 12), "HTTP/1.1 431");

    RawClient proxy(server.Port());
    proxy.Send("GET http://example.test:81/p?x HTTP/1.1\r\nHost: example.test:81\r\n\r\n");
    EXPECT_EQ(proxy.Receive(45), "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied");
    proxy.Send("CONNECT example.test:443 HTTP/1.1\r\nHost: example.test:443\r\n\r\n");
    EXPECT_EQ(proxy.Receive(12).substr(0, 12), "HTTP/1.1 403");
    EXPECT_EQ(server.LastRequest().RequestLine(), "CONNECT example.test:443 HTTP/1.1");
}

TEST(LoopbackServerTest, ThePatternCatchesShiftedAndRepeatedBytes) {
    std::string bytes;
    // Long enough to pass three blocks of 65536 bytes.
    for (std::size_t i = 0; i < 200000; ++i) {
        bytes += PatternByte(i);
    }
    EXPECT_TRUE(MatchesPattern(bytes));
    // The second argument is the position in the whole pattern at which the piece starts.
    EXPECT_TRUE(MatchesPattern(std::string_view(bytes).substr(70000), 70000));
    EXPECT_FALSE(MatchesPattern(std::string_view(bytes).substr(1), 0));
    EXPECT_FALSE(MatchesPattern(std::string_view(bytes).substr(65536, 1000), 0));  // next block
}

}  // namespace
}  // namespace tavelloq::test_support

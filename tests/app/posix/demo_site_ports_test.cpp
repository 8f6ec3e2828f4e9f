// The demo site on its ports: free again at once after another server used
// them, never shared with a server that still listens, and telling itself apart
// from other servers by its marker header.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tools/demo-site/demo_site.h"

namespace tavelloq::demo {
namespace {

class Socket {
  public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

int PortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// One GET with "Connection: close"; the whole answer.
std::string Get(int port, const std::string& path) {
    Socket client;
    const sockaddr_in address = Loopback(port);
    if (::connect(client.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(client.fd(), request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char piece[4096];
    for (ssize_t got; (got = ::recv(client.fd(), piece, sizeof piece, 0)) > 0;) {
        answer.append(piece, static_cast<size_t>(got));
    }
    return answer;
}

// A plain server as most servers are (SO_REUSEADDR, no SO_REUSEPORT) that takes
// one connection and closes it first, so that the connection stays in TIME_WAIT
// on its port. Returns the port.
int PortUsedByAnotherServer() {
    Socket listener;
    const int yes = 1;
    ::setsockopt(listener.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = Loopback(0);
    EXPECT_EQ(::bind(listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener.fd(), 1), 0);
    const int port = PortOf(listener.fd());
    Socket client;
    address = Loopback(port);
    EXPECT_EQ(::connect(client.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int accepted = ::accept(listener.fd(), nullptr, nullptr);
    EXPECT_GE(accepted, 0);
    ::close(accepted);  // the server closes first: TIME_WAIT on its side
    char byte;
    EXPECT_EQ(::recv(client.fd(), &byte, 1, 0), 0);
    return port;
}

class DemoSitePortsTest : public ::testing::Test {
  protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the demo site's HTTP library is not instrumented";
#endif
    }
};

TEST_F(DemoSitePortsTest, ListensAtOnceWhereAnotherServerJustWas) {
    const int pagePort = PortUsedByAnotherServer();
    const int imagePort = PortUsedByAnotherServer();
    DemoSite site;
    ASSERT_TRUE(site.Start(pagePort, imagePort));
    EXPECT_NE(Get(pagePort, "/").find("200 OK"), std::string::npos);

    // And again after the site itself served on them and stopped.
    EXPECT_NE(Get(imagePort, DemoSite::ImagePath("42", 1)).find("200 OK"), std::string::npos);
    site.Stop();
    EXPECT_TRUE(site.Start(pagePort, imagePort));
}

TEST_F(DemoSitePortsTest, DoesNotShareAPortWithARunningServer) {
    DemoSite first;
    ASSERT_TRUE(first.Start());
    DemoSite second;
    EXPECT_FALSE(second.Start(first.PagePort(), 0));
    EXPECT_FALSE(second.Start(0, first.ImagePort()));
    EXPECT_EQ(second.PagePort(), 0);
}

TEST_F(DemoSitePortsTest, EveryAnswerCarriesTheMarkerOfItsHost) {
    DemoSite site;
    ASSERT_TRUE(site.Start());
    const std::string marker = std::string(MarkerHeader) + ": ";
    EXPECT_NE(Get(site.PagePort(), "/").find(marker + "pages\r\n"), std::string::npos);
    EXPECT_NE(Get(site.PagePort(), "/missing").find(marker + "pages\r\n"), std::string::npos);
    EXPECT_NE(Get(site.ImagePort(), DemoSite::ImagePath("42", 1)).find(marker + "images\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace tavelloq::demo

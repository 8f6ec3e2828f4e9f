// What a server sends back, byte for byte: a loopback server answers every
// request with the fuzzer's bytes and closes, and both request routines take the
// answer apart (status line, header lines, Set-Cookie lines, announced body
// length, chunked or plain body). Redirects are not followed, so that every run
// is one exchange with this server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz/fuzz_check.h"
#include "web/fetch_winhttp.h"
#include "web/fetch_wininet.h"

using namespace tavelloq;

namespace {

// Accepts one connection at a time, reads the request up to its empty line,
// sends the current answer and closes.
class RawServer {
  public:
    RawServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        FUZZ_CHECK(listener_ >= 0);
        FUZZ_CHECK(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0);
        FUZZ_CHECK(::listen(listener_, 16) == 0);
        FUZZ_CHECK(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        port_ = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach();  // lives as long as the fuzzer
    }

    int Port() const { return port_; }
    void SetAnswer(std::string answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

  private:
    void Serve() {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            std::string request;
            char piece[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(client, piece, sizeof piece, 0);
                if (got <= 0) {
                    break;
                }
                request.append(piece, static_cast<size_t>(got));
            }
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                answer = answer_;
            }
            for (size_t sent = 0; sent < answer.size();) {
                const ssize_t put =
                    ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (put <= 0) {
                    break;
                }
                sent += static_cast<size_t>(put);
            }
            ::shutdown(client, SHUT_WR);
            while (::recv(client, piece, sizeof piece, 0) > 0) {
            }
            ::close(client);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string answer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RawServer server;
    const std::string answer(reinterpret_cast<const char*>(data), size);
    server.SetAnswer(answer);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/item/1.html";

    // The page routine, as the gallery uses it, with every out-parameter.
    Text headers = "Accept: */*";
    Text cookies = "a=1; b=2";
    Text returnedCookies;
    Text responseHeaders;
    int status = -1;
    const Bytes page = FetchViaWinHttp(url, {.cookies = &cookies,
                                             .returnedCookies = &returnedCookies,
                                             .headers = &headers,
                                             .responseHeaders = &responseHeaders,
                                             .status = &status,
                                             .noRedirect = true});
    FUZZ_CHECK(status >= 0 && status <= 999);
    FUZZ_CHECK(page.size() <= size);
    FUZZ_CHECK(status != 0 || page.empty());

    // The image routine, with its own cookies (not the process-wide store).
    Text imageHeaders = "Accept: image/*\r\nUser-Agent: fuzz";
    Text imageCookies = "c=3";
    Text imageReturnedCookies;
    Text imageResponseHeaders;
    const Bytes image = FetchViaWinInet(url, {.cookies = &imageCookies,
                                              .returnedCookies = &imageReturnedCookies,
                                              .headers = &imageHeaders,
                                              .responseHeaders = &imageResponseHeaders,
                                              .noRedirect = true});
    FUZZ_CHECK(image.size() <= size);
    return 0;
}

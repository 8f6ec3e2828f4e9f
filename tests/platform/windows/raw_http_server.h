#pragma once
// A tiny Winsock HTTP server on 127.0.0.1 for the Windows-only tests of the
// HTTP facilities: it records every request's exact bytes and answers each path
// with raw bytes of the test's choosing (which may announce more body than they
// hold, to cut a response off). Keep-alive connections are served until the
// client closes them; a connection is closed after an answer that asks for it.

#include <winsock2.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavelloq::test_support {

class RawHttpServer {
  public:
    struct Answer {
        std::string bytes;  // status line, headers and body exactly as sent
        bool closeAfter = false;
    };

    RawHttpServer();
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int Port() const { return port_; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return "http://" + HostPort() + path; }

    // Answers requests for `path` (the target's path, query included).
    void Route(const std::string& path, Answer answer);
    // The head (request line to blank line) and body of every request, in order.
    struct Recorded {
        std::string head;
        std::string body;
    };
    std::vector<Recorded> Requests() const;
    Recorded LastRequest() const;

  private:
    void AcceptLoop();
    void Serve(SOCKET connection);

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Answer> routes_;
    std::vector<Recorded> requests_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

// "HTTP/1.1 200 OK", the given header lines, Content-Length and the body.
std::string RawResponse(int status, const std::string& reason, const std::string& body,
                        const std::vector<std::string>& headerLines = {});

}  // namespace tavelloq::test_support

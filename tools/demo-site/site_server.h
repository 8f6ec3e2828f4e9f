#pragma once
// One host of the demo site: an HTTP server on a loopback port that answers every
// request through a handler and marks every answer with MarkerHeader. Over
// cpp-httplib on Linux (site_server_httplib.cpp); over Winsock on Windows
// (site_server_winsock.cpp), where Debian has no cpp-httplib to link.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/demo-site/demo_site.h"

namespace tavelloq::demo {

struct SiteRequest {
    std::string method = {};
    std::string target = {};  // as sent, with the query
    std::string path = {};    // without the query
    std::vector<std::pair<std::string, std::string>> headers = {};
};

class SiteServer {
  public:
    using Handler = std::function<DemoResponse(const SiteRequest&)>;

    // `marker` is the value of MarkerHeader in every answer ("pages", "images").
    SiteServer(Handler handler, std::string marker);
    ~SiteServer();
    SiteServer(const SiteServer&) = delete;
    SiteServer& operator=(const SiteServer&) = delete;

    // Listens on `host` and `port` (0: a free port). The port, or -1 when it cannot be had.
    int Bind(const std::string& host, int port);
    // Serves on the calling thread until Stop().
    void Run();
    bool IsRunning() const;
    // Ends Run(); callable from any thread.
    void Stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tavelloq::demo

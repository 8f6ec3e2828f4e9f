#include <httplib.h>

#include "tools/demo-site/site_server.h"

namespace tavelloq::demo {

struct SiteServer::Impl {
    httplib::Server server;
};

SiteServer::SiteServer(Handler handler, std::string marker) : impl_(std::make_unique<Impl>()) {
    httplib::Server& server = impl_->server;
    server.Get(".*", [handler = std::move(handler)](const httplib::Request& request,
                                                    httplib::Response& response) {
        SiteRequest asked{.method = request.method, .target = request.target, .path = request.path};
        for (const auto& [name, value] : request.headers) {
            asked.headers.emplace_back(name, value);
        }
        const DemoResponse answer = handler(asked);
        response.status = answer.status;
        response.set_content(answer.body, answer.contentType.c_str());
    });
    // Short keep-alive, so that stopping does not wait long for idle clients.
    server.set_keep_alive_timeout(1);
    // SO_REUSEADDR: the port can be had again at once after a server that used
    // it has gone (its connections may linger in TIME_WAIT for a minute). And
    // not the library's SO_REUSEPORT, which would let a second site listen on
    // the same port beside a running one and take half of its connections.
    server.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_default_headers({{std::string(MarkerHeader), std::move(marker)}});
}

SiteServer::~SiteServer() = default;

int SiteServer::Bind(const std::string& host, int port) {
    if (port > 0) {
        return impl_->server.bind_to_port(host.c_str(), port) ? port : -1;
    }
    return impl_->server.bind_to_any_port(host.c_str());
}

void SiteServer::Run() {
    impl_->server.listen_after_bind();
}

bool SiteServer::IsRunning() const {
    return impl_->server.is_running();
}

void SiteServer::Stop() {
    impl_->server.stop();
}

}  // namespace tavelloq::demo

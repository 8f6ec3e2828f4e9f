// Stand-in until the request object over WinHTTP's automation object is in
// the tree: no object can be created, so every request routine fails cleanly.
#include "platform/http_request.h"

namespace tavelloq::platform {

struct HttpRequestObject::State {
    std::string body;
    TransferFailure failure;
};

void InitialiseRequestThread() {}
void UninitialiseRequestThread() {}

// The state is allocated although no request succeeds, because LastFailure and ResponseBody return
// references into it and dereference it without a check.
HttpRequestObject::HttpRequestObject() : state_(std::make_unique<State>()) {}
// Defaulted here, after State is defined, since the unique_ptr needs the complete type to delete
// it.
HttpRequestObject::~HttpRequestObject() = default;
void HttpRequestObject::SetTimeouts(int, int, int, int) {}
bool HttpRequestObject::SetProxy(int, std::string_view) {
    return false;
}
bool HttpRequestObject::Open(std::string_view, std::string_view, bool) {
    return false;
}
bool HttpRequestObject::SetOption(int, bool) {
    return false;
}
bool HttpRequestObject::SetRequestHeader(std::string_view, std::string_view) {
    return false;
}
void HttpRequestObject::SetLimits(const RequestLimits&) {}
bool HttpRequestObject::Send(std::string_view) {
    return false;
}
const TransferFailure& HttpRequestObject::LastFailure() const {
    return state_->failure;
}
const std::string& HttpRequestObject::ResponseBody() const {
    return state_->body;
}
// Nothing here writes to the body, so this hands over an empty string.
std::string HttpRequestObject::TakeResponseBody() {
    return std::move(state_->body);
}
std::string HttpRequestObject::GetAllResponseHeaders() const {
    return {};
}
int HttpRequestObject::Status() const {
    return 0;
}

// Null is the one result, so a caller has to test the pointer before using it.
std::unique_ptr<HttpRequestObject> CreateHttpRequestObject() {
    return nullptr;
}

}  // namespace tavelloq::platform

#include "platform/http_transfer.h"

#include <utility>

namespace tavelloq::platform {
namespace {

thread_local ScopedRequestWaitHook* currentHook = nullptr;
thread_local bool insideHook = false;

}  // namespace

const char* FailureReasonName(FailureReason reason) {
    switch (reason) {
        case FailureReason::None:
            return "no failure";
        case FailureReason::TimedOut:
            return "timed out";
        case FailureReason::ConnectionRefused:
            return "connection refused";
        case FailureReason::NameNotResolved:
            return "name not resolved";
        case FailureReason::Tls:
            return "TLS failure";
        case FailureReason::TooManyRedirects:
            return "too many redirects";
        case FailureReason::BadResponse:
            return "bad response";
        case FailureReason::TooLarge:
            return "body too large";
        case FailureReason::CutOff:
            return "cut off";
        case FailureReason::Aborted:
            return "aborted";
        case FailureReason::Other:
            break;
    }
    return "failed";
}

ScopedRequestWaitHook::ScopedRequestWaitHook(std::function<bool()> keepWaiting)
    : keepWaiting_(std::move(keepWaiting)), outer_(currentHook) {
    currentHook = this;
}

ScopedRequestWaitHook::~ScopedRequestWaitHook() {
    currentHook = outer_;
}

bool RequestMayKeepWaiting() {
    ScopedRequestWaitHook* hook = currentHook;
    if (hook == nullptr || insideHook || !hook->keepWaiting_) {
        return true;
    }
    insideHook = true;
    bool keepWaiting = false;
    try {
        keepWaiting = hook->keepWaiting_();
    } catch (...) {
        keepWaiting = false;  // a hook that cannot say is taken as "stop"
    }
    insideHook = false;
    return keepWaiting;
}

}  // namespace tavelloq::platform

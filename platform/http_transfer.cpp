#include "platform/http_transfer.h"

#include <utility>

namespace tavelloq::platform {
namespace {

thread_local ScopedRequestWaitHook* currentHook = nullptr;
thread_local bool insideHook = false;

}  // namespace

const char* FailureReasonName(FailureReason reason) {
    switch (reason) {
        case FailureReason::kNone:
            return "no failure";
        case FailureReason::kTimedOut:
            return "timed out";
        case FailureReason::kConnectionRefused:
            return "connection refused";
        case FailureReason::kNameNotResolved:
            return "name not resolved";
        case FailureReason::kTls:
            return "TLS failure";
        case FailureReason::kTooManyRedirects:
            return "too many redirects";
        case FailureReason::kBadResponse:
            return "bad response";
        case FailureReason::kTooLarge:
            return "body too large";
        case FailureReason::kCutOff:
            return "cut off";
        case FailureReason::kAborted:
            return "aborted";
        case FailureReason::kOther:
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

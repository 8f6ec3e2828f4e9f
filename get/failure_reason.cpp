/*
 * Maps the outcome of a request to a Failure, or to nothing when it went well. PageFailure and
 * ImageFailure first decide whether an HTTP answer came at all: without one the reason comes from
 * OfTransfer, with one from OfStatus. RefusedImage covers the later stage, where the bytes arrived
 * but the image check turned them down.
 */
#include "get/failure_reason.h"

#include <string>

namespace tavelloq::get {
namespace {

Failure OfTransfer(platform::FailureReason reason) {
    using platform::FailureReason;
    // The switch has no default, so that a compiler can warn when a new enumerator is not handled
    // here.
    switch (reason) {
        case FailureReason::TimedOut:
            return {"time-out", true};
        case FailureReason::ConnectionRefused:
            return {"connection refused", true};
        case FailureReason::NameNotResolved:
            return {"host not found", true};
        case FailureReason::Tls:
            return {"TLS failure", false};
        case FailureReason::TooManyRedirects:
            return {"too many redirects", false};
        case FailureReason::BadResponse:
            return {"bad response", true};
        case FailureReason::TooLarge:
            return {"too large", false};
        case FailureReason::CutOff:
            return {"cut off", true};
        case FailureReason::Aborted:
            // The third value sets interrupted, which tells a stop from a failure of the site or
            // the network.
            return {"interrupted", false, true};
        case FailureReason::None:
            return {"no response", true};
        case FailureReason::Other:
            break;
    }
    return {"request failed", true};
}

// Of the 4xx codes only 408 and 429 are worth another try. A code that no branch names, such as
// 302 or 418, ends as "unexpected answer" and is not retried.
Failure OfStatus(int status) {
    const std::string code = " (HTTP " + std::to_string(status) + ")";
    if (status == 404 || status == 410) {
        return {"not found" + code, false};
    }
    if (status == 401 || status == 403) {
        return {"refused" + code, false};
    }
    if (status == 429) {
        return {"too many requests" + code, true};
    }
    if (status == 408) {
        return {"time-out" + code, true};
    }
    if (status >= 500) {
        return {"server error" + code, true};
    }
    return {"unexpected answer" + code, false};
}

}  // namespace

std::optional<Failure> PageFailure(const PageAnswer& answer) {
    if (answer.status == 200) {
        return std::nullopt;
    }
    return answer.status == 0 ? OfTransfer(answer.failure) : OfStatus(answer.status);
}

std::optional<Failure> ImageFailure(const ImageAnswer& answer) {
    // The transfer failure goes first, because an image can be cut off after a good status such as
    // 200 has arrived.
    if (answer.failure != platform::FailureReason::None) {
        return OfTransfer(answer.failure);
    }
    // No failure and no status either: the None case of OfTransfer words this as "no response".
    if (answer.status == 0) {
        return OfTransfer(platform::FailureReason::None);
    }
    if (answer.status < 200 || answer.status > 299) {
        return OfStatus(answer.status);
    }
    return std::nullopt;
}

Failure RefusedImage(const platform::image::ImageCheck& check) {
    if (check.verdict == platform::image::ImageVerdict::TooLarge) {
        // The site's image itself: asking again brings the same.
        return {"image too large (" + std::to_string(check.width) + " x " +
                    std::to_string(check.height) + " pixels, more than " +
                    std::to_string(platform::image::MaxImagePixels) + ")",
                false};
    }
    // An error page served as 200 may be gone on the next request.
    return {"not an image", true};
}

}  // namespace tavelloq::get

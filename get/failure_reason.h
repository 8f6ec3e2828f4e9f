#pragma once
// Why a page or an image could not be had, in words for the user, and whether
// asking again may help.

#include <optional>
#include <string>

#include "gallery/gallery_requests.h"
#include "platform/image/image_check.h"

namespace tavelloq::get {

struct Failure {
    std::string reason = {};  // "not found (HTTP 404)", "time-out", "cut off", ...
    bool retryable = false;   // a later request may succeed
    bool interrupted = false;
};

// Nothing when the page came with status 200.
std::optional<Failure> PageFailure(const PageAnswer& answer);

// Nothing when the image came whole with a 2xx status (whether it is an image
// is the image check's to say).
std::optional<Failure> ImageFailure(const ImageAnswer& answer);

// The image came but the image check refused it: no image, or one of more
// pixels than the check takes (its size in the reason).
Failure RefusedImage(const platform::image::ImageCheck& check);

}  // namespace tavelloq::get

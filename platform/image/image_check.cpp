/*
 * Puts the bytes through gates, each able to settle the verdict: AVIF boxes, claimed size, early
 * end, then the decode of the first frame. The costly decode comes last, so the header gates must
 * stay ahead of it.
 */
#include "platform/image/image_check.h"

#include <optional>

#include "platform/image/avif_header.h"
#include "platform/image/frame_decode.h"
#include "platform/image/image_end.h"
#include "platform/image/image_size.h"

namespace tavelloq::platform::image {
namespace {

ImageCheck TooLarge(PixelSize size) {
    return {.verdict = ImageVerdict::TooLarge, .width = size.width, .height = size.height};
}

}  // namespace

ImageCheck CheckImage(const Bytes& bytes) {
    if (bytes.empty()) {
        return {};
    }
    if (IsAvifHeader(bytes)) {
        return {.verdict = ImageVerdict::Image};
    }
    // The header's claim first: no decoder is handed an image it would make too much room for.
    const std::optional<PixelSize> claimed = ClaimedSize(bytes);
    // Exactly 8192 x 8192 passes, 8193 x 8192 does not; an unknown size goes on.
    if (claimed && claimed->Pixels() > MaxImagePixels) {
        return TooLarge(*claimed);
    }
    if (EndsBeforeItsImage(bytes)) {
        return {};
    }
    // The limit applies again here, since the header may have yielded no size or the decoder may
    // read another.
    const FrameDecode frame = DecodeFirstFrame(bytes, MaxImagePixels);
    switch (frame.outcome) {
        case FrameOutcome::Decoded:
            return {.verdict = ImageVerdict::Image};
        case FrameOutcome::TooLarge:
            return TooLarge(frame.size);
        case FrameOutcome::Failed:
            break;
    }
    return {};
}

bool LooksLikeImage(const Bytes& bytes) {
    return CheckImage(bytes).verdict == ImageVerdict::Image;
}

}  // namespace tavelloq::platform::image

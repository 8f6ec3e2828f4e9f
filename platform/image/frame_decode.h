#pragma once
// The decoding step of the image check, one per image library (qt/, wic/). Only
// the image library's own files and the check include it.

#include <cstdint>

#include "platform/image/image_size.h"
#include "platform/text_types.h"

namespace tavelloq::platform::image {

enum class FrameOutcome { Decoded, Failed, TooLarge };

struct FrameDecode {
    FrameOutcome outcome = FrameOutcome::Failed;
    PixelSize size = {};  // TooLarge: the decoder's size of the frame
};

// Whether a decoder of the image library takes the bytes and decodes every pixel
// of their first frame without needing bytes beyond the last one. A frame of more
// than `maxPixels` pixels, by the decoder's reading of its header, is TooLarge and
// not decoded. Any thread.
FrameDecode DecodeFirstFrame(const Bytes& bytes, std::uint64_t maxPixels);

}  // namespace tavelloq::platform::image

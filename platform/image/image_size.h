#pragma once
// The size an image's own header claims, read from the bytes before any decoder
// sees them: some decoders (Wine's, for one) make room for the whole frame as
// soon as they are handed the bytes, whatever the data behind the header holds.
// Toolkit-free.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavelloq::platform::image {

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t Pixels() const { return std::uint64_t{width} * height; }
};

// The width and height in the header of a JPEG (its frame header), PNG, GIF (the
// logical screen or its first image, whichever is larger), BMP, WebP, TIFF, ICO or CUR (their first
// image) or DDS image; nothing for other bytes, or when the header is cut off before them.
std::optional<PixelSize> ClaimedSize(std::string_view bytes);

}  // namespace tavelloq::platform::image

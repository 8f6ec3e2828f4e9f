#include "platform/image/image_size.h"

#include <cstddef>

using namespace std::string_view_literals;

namespace tavelloq::platform::image {
namespace {

// `count` bytes at `at` as an unsigned number, most significant first or last;
// the caller has checked that they are there.
std::uint32_t Number(std::string_view bytes, std::size_t at, std::size_t count, bool bigEndian) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = bigEndian ? at + i : at + count - 1 - i;
        value = (value << 8) | static_cast<unsigned char>(bytes[from]);
    }
    return value;
}

std::uint32_t Big(std::string_view bytes, std::size_t at, std::size_t count) {
    return Number(bytes, at, count, true);
}

std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t count) {
    return Number(bytes, at, count, false);
}

// The first frame header (SOF0 to SOF15; C4, C8 and CC are other segments) before
// the first scan.
std::optional<PixelSize> JpegSize(std::string_view bytes) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;  // no length
            continue;
        }
        const std::size_t length = Big(bytes, at + 2, 2);
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (length < 7 || at + 9 > bytes.size()) {
                return std::nullopt;
            }
            return PixelSize{Big(bytes, at + 7, 2), Big(bytes, at + 5, 2)};
        }
        if (marker == 0xDA || length < 2) {
            return std::nullopt;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// The first image file directory's ImageWidth (256) and ImageLength (257).
std::optional<PixelSize> TiffSize(std::string_view bytes) {
    const bool big = bytes[0] == 'M';
    const std::size_t directory = Number(bytes, 4, 4, big);
    if (directory > bytes.size() || bytes.size() - directory < 2) {
        return std::nullopt;
    }
    const std::size_t entries = Number(bytes, directory, 2, big);
    std::optional<std::uint32_t> width, height;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (entry + 12 > bytes.size()) {
            break;
        }
        const std::uint32_t tag = Number(bytes, entry, 2, big);
        const std::uint32_t type = Number(bytes, entry + 2, 2, big);
        // SHORT (3) or LONG (4), one value, held in the entry itself.
        const std::uint32_t value =
            type == 3 ? Number(bytes, entry + 8, 2, big) : Number(bytes, entry + 8, 4, big);
        if (tag == 256) {
            width = value;
        } else if (tag == 257) {
            height = value;
        }
    }
    if (!width || !height) {
        return std::nullopt;
    }
    return PixelSize{*width, *height};
}

std::optional<PixelSize> WebpSize(std::string_view bytes) {
    const std::string_view chunk = bytes.substr(12, 4);
    if (chunk == "VP8X" && bytes.size() >= 30) {
        return PixelSize{Little(bytes, 24, 3) + 1, Little(bytes, 27, 3) + 1};
    }
    if (chunk == "VP8 " && bytes.size() >= 30) {
        return PixelSize{Little(bytes, 26, 2) & 0x3FFF, Little(bytes, 28, 2) & 0x3FFF};
    }
    if (chunk == "VP8L" && bytes.size() >= 25) {
        const std::uint32_t bits = Little(bytes, 21, 4);
        return PixelSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    return std::nullopt;
}

std::optional<PixelSize> BmpSize(std::string_view bytes) {
    if (bytes.size() < 26) {
        return std::nullopt;
    }
    if (Little(bytes, 14, 4) == 12) {  // BITMAPCOREHEADER: 16-bit sizes
        return PixelSize{Little(bytes, 18, 2), Little(bytes, 20, 2)};
    }
    const auto height = static_cast<std::int32_t>(Little(bytes, 22, 4));
    return PixelSize{Little(bytes, 18, 4), height < 0 ? 0u - static_cast<std::uint32_t>(height)
                                                      : static_cast<std::uint32_t>(height)};
}

// The logical screen, or the first image when it claims more: a decoder may make
// room for either. Extensions (a length byte, then that many bytes, up to an empty
// one) come before the image's descriptor.
std::optional<PixelSize> GifSize(std::string_view bytes) {
    constexpr std::size_t HeaderBytes = 13, DescriptorBytes = 10;
    if (bytes.size() < HeaderBytes) {
        return std::nullopt;
    }
    const PixelSize screen{Little(bytes, 6, 2), Little(bytes, 8, 2)};
    const auto flags = static_cast<unsigned char>(bytes[10]);
    std::size_t at =
        HeaderBytes + ((flags & 0x80) != 0 ? std::size_t{3} << ((flags & 0x07) + 1) : 0);
    while (at + 2 < bytes.size() && bytes[at] == 0x21) {
        at += 2;
        while (at < bytes.size() && bytes[at] != 0) {
            at += 1 + static_cast<unsigned char>(bytes[at]);
        }
        ++at;
    }
    if (at + DescriptorBytes <= bytes.size() && bytes[at] == 0x2C) {
        const PixelSize image{Little(bytes, at + 5, 2), Little(bytes, at + 7, 2)};
        if (image.Pixels() > screen.Pixels()) {
            return image;
        }
    }
    return screen;
}

// The first image of an icon (the frame decoders take first): a PNG inside it
// claims its own size; a bitmap's width and height are a byte each, 0 for 256.
std::optional<PixelSize> IconSize(std::string_view bytes) {
    constexpr std::size_t FirstEntry = 6, EntryBytes = 16;
    if (bytes.size() < FirstEntry + EntryBytes) {
        return std::nullopt;
    }
    const std::size_t offset = Little(bytes, FirstEntry + 12, 4);
    if (offset < bytes.size() && bytes.substr(offset).starts_with("\x89PNG\r\n\x1A\n")) {
        return ClaimedSize(bytes.substr(offset));
    }
    const auto side = [&](std::size_t at) {
        const std::uint32_t value = Little(bytes, at, 1);
        return value == 0 ? 256u : value;
    };
    return PixelSize{side(FirstEntry), side(FirstEntry + 1)};
}

}  // namespace

std::optional<PixelSize> ClaimedSize(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xD8")) {
        return JpegSize(bytes);
    }
    if (bytes.starts_with("\x89PNG\r\n\x1A\n") && bytes.size() >= 24 &&
        bytes.substr(12, 4) == "IHDR") {
        return PixelSize{Big(bytes, 16, 4), Big(bytes, 20, 4)};
    }
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
        return GifSize(bytes);
    }
    if (bytes.starts_with("BM")) {
        return BmpSize(bytes);
    }
    if (bytes.size() >= 16 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
        return WebpSize(bytes);
    }
    if (bytes.size() >= 8 && (bytes.starts_with("II*\0"sv) || bytes.starts_with("MM\0*"sv))) {
        return TiffSize(bytes);
    }
    if (bytes.starts_with("\0\0\1\0"sv) || bytes.starts_with("\0\0\2\0"sv)) {  // icon, cursor
        return IconSize(bytes);
    }
    if (bytes.size() >= 20 && bytes.starts_with("DDS ")) {
        return PixelSize{Little(bytes, 16, 4), Little(bytes, 12, 4)};
    }
    return std::nullopt;
}

}  // namespace tavelloq::platform::image

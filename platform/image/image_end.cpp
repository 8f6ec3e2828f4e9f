#include "platform/image/image_end.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

namespace tavelloq::platform::image {
namespace {

std::uint8_t Byte(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]);
}

std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        value = (value << 8) | Byte(bytes, at + i);
    }
    return value;
}

// Markers without a length: the restart markers, TEM and SOI.
bool IsStandaloneMarker(std::uint8_t marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0xD8;
}

// The position of the marker that ends the entropy-coded data starting at `at`
// (its FF byte), or npos when the data runs to the end. Inside the data a FF is
// followed by 00 (a stuffed byte) or a restart marker; more FF bytes are fill.
std::size_t EndOfScanData(std::string_view bytes, std::size_t at) {
    while (at < bytes.size()) {
        const void* found = std::memchr(bytes.data() + at, 0xFF, bytes.size() - at);
        if (found == nullptr) {
            return std::string_view::npos;
        }
        const std::size_t ff =
            static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        std::size_t next = ff + 1;
        while (next < bytes.size() && Byte(bytes, next) == 0xFF) {
            ++next;
        }
        if (next >= bytes.size()) {
            return std::string_view::npos;
        }
        const std::uint8_t code = Byte(bytes, next);
        if (code != 0x00 && !(code >= 0xD0 && code <= 0xD7)) {
            return ff;
        }
        at = next + 1;
    }
    return std::string_view::npos;
}

// What a Huffman-coded JPEG's frame header and scans say about the data its
// scans must hold: every 8x8 block of a component is coded in a scan that starts
// at the DC coefficient (in a sequential scan or the first of a progressive image)
// with at least one bit, so a frame of more blocks than its scans have bits claims
// more than its data can hold. Arithmetic-coded and lossless frames have no such bound.
class JpegBlockCount {
  public:
    void Frame(std::uint8_t marker, std::string_view segment) {
        huffman_ = marker == 0xC0 || marker == 0xC1 || marker == 0xC2;
        components_.clear();
        if (segment.size() < 8) {
            huffman_ = false;
            return;
        }
        height_ = (std::uint64_t{Byte(segment, 3)} << 8) | Byte(segment, 4);
        width_ = (std::uint64_t{Byte(segment, 5)} << 8) | Byte(segment, 6);
        const std::size_t count = Byte(segment, 7);
        for (std::size_t i = 0; i < count && 8 + 3 * i + 2 < segment.size(); ++i) {
            const std::uint8_t sampling = Byte(segment, 8 + 3 * i + 1);
            components_.push_back({Byte(segment, 8 + 3 * i), static_cast<unsigned>(sampling >> 4),
                                   static_cast<unsigned>(sampling & 0x0F), false});
        }
    }
    // A scan header (after its length) and the bytes of the data that follow it.
    void Scan(std::string_view segment, std::size_t dataBytes) {
        scanBytes_ += dataBytes;
        const std::size_t count = segment.size() > 2 ? Byte(segment, 2) : 0;
        const std::size_t spectralStart = 3 + 2 * count;
        if (spectralStart >= segment.size() || Byte(segment, spectralStart) != 0) {
            return;  // no DC coefficient in this scan
        }
        for (std::size_t i = 0; i < count; ++i) {
            for (Component& component : components_) {
                component.coded = component.coded || component.id == Byte(segment, 3 + 2 * i);
            }
        }
    }
    bool ClaimsMoreThanItsDataHolds() const {
        if (!huffman_ || width_ == 0 || height_ == 0) {
            return false;
        }
        unsigned widest = 0, tallest = 0;
        for (const Component& component : components_) {
            widest = std::max(widest, component.horizontal);
            tallest = std::max(tallest, component.vertical);
        }
        if (widest == 0 || tallest == 0) {
            return false;
        }
        std::uint64_t blocks = 0;
        for (const Component& component : components_) {
            if (component.coded) {
                const std::uint64_t columns = (width_ * component.horizontal + widest - 1) / widest;
                const std::uint64_t rows = (height_ * component.vertical + tallest - 1) / tallest;
                blocks += ((columns + 7) / 8) * ((rows + 7) / 8);
            }
        }
        return scanBytes_ * 8 < blocks;
    }

  private:
    struct Component {
        std::uint8_t id;
        unsigned horizontal;
        unsigned vertical;
        bool coded;
    };
    bool huffman_ = false;
    std::uint64_t width_ = 0;
    std::uint64_t height_ = 0;
    std::vector<Component> components_;
    std::uint64_t scanBytes_ = 0;
};

bool IsFrameHeader(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments (each scan's data too, so that a thumbnail inside an APP
// segment does not count) up to the end marker.
bool JpegEndsEarly(std::string_view bytes) {
    JpegBlockCount blocks;
    std::size_t at = 2;
    for (;;) {
        if (at >= bytes.size()) {
            return true;
        }
        if (Byte(bytes, at) != 0xFF) {
            return false;  // not a marker where one belongs: for the decoder to judge
        }
        while (at < bytes.size() && Byte(bytes, at) == 0xFF) {
            ++at;
        }
        if (at >= bytes.size()) {
            return true;
        }
        const std::uint8_t marker = Byte(bytes, at++);
        if (marker == 0xD9) {
            return blocks.ClaimsMoreThanItsDataHolds();
        }
        if (IsStandaloneMarker(marker)) {
            continue;
        }
        if (bytes.size() - at < 2) {
            return true;
        }
        const std::size_t length = (std::size_t{Byte(bytes, at)} << 8) | Byte(bytes, at + 1);
        if (length < 2) {
            return false;
        }
        if (bytes.size() - at < length) {
            return true;
        }
        const std::string_view segment = bytes.substr(at, length);
        if (IsFrameHeader(marker)) {
            blocks.Frame(marker, segment);
        }
        at += length;
        if (marker == 0xDA) {  // start of scan: its coded data follows the header
            const std::size_t dataStart = at;
            at = EndOfScanData(bytes, at);
            if (at == std::string_view::npos) {
                return true;
            }
            blocks.Scan(segment, at - dataStart);
        }
    }
}

// BITMAPCOREHEADER (12 bytes, 16-bit sizes) or BITMAPINFOHEADER and its larger
// successors (40 bytes and more); rows padded to four bytes. Compressed pixels
// (RLE, embedded JPEG or PNG) are left to the decoder.
bool BmpEndsEarly(std::string_view bytes) {
    constexpr std::size_t FileHeaderBytes = 14;
    if (bytes.size() < FileHeaderBytes + 4) {
        return true;
    }
    const std::uint32_t pixelOffset = LittleEndian(bytes, 10, 4);
    const std::uint32_t infoBytes = LittleEndian(bytes, 14, 4);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    if (infoBytes == 12) {
        if (bytes.size() < FileHeaderBytes + 12) {
            return true;
        }
        width = LittleEndian(bytes, 18, 2);
        height = LittleEndian(bytes, 20, 2);
        bitsPerPixel = LittleEndian(bytes, 24, 2);
    } else if (infoBytes >= 40) {
        if (bytes.size() < FileHeaderBytes + 40) {
            return true;
        }
        width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
        height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
        bitsPerPixel = LittleEndian(bytes, 28, 2);
        const std::uint32_t compression = LittleEndian(bytes, 30, 4);
        constexpr std::uint32_t Plain = 0, BitFields = 3, AlphaBitFields = 6;
        if (compression != Plain && compression != BitFields && compression != AlphaBitFields) {
            return false;
        }
    } else {
        return false;
    }
    if (width <= 0 || height == 0 || bitsPerPixel == 0 || bitsPerPixel > 64) {
        return false;
    }
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    // The pixels start at the header's offset, never inside the headers themselves.
    const std::uint64_t start = std::max<std::uint64_t>(pixelOffset, FileHeaderBytes + infoBytes);
    if (rowBytes > (UINT64_MAX - start) / rows) {
        return true;  // more rows than any file holds
    }
    return bytes.size() < start + rowBytes * rows;
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | Byte(bytes, at + i);
    }
    return value;
}

// The bytes of a PNG's pixels as its header (IHDR) counts them, filter bytes
// left out (as a floating-point number: it may exceed 64 bits); nothing for a
// header this check does not know.
std::optional<double> PngPixelBytes(std::string_view bytes) {
    if (bytes.size() < 29 || bytes.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    const double width = BigEndian32(bytes, 16);
    const double height = BigEndian32(bytes, 20);
    const std::uint8_t depth = Byte(bytes, 24);
    constexpr std::uint8_t channels[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    const std::uint8_t type = Byte(bytes, 25);
    if (type >= std::size(channels) || channels[type] == 0 || depth == 0 || depth > 16) {
        return std::nullopt;
    }
    return width * height * channels[type] * depth / 8;
}

// Chunk by chunk (length, type, data, CRC) until the chunk after the image data
// (the IDAT chunks) has begun: a decoder needs nothing beyond it. Deflate makes at
// most 1032 bytes of one: image data smaller than that share of the pixels its
// header claims cannot hold them.
bool PngEndsEarly(std::string_view bytes) {
    constexpr std::size_t SignatureBytes = 8, ChunkHeaderBytes = 8, CrcBytes = 4;
    constexpr std::uint64_t MaxDeflateRatio = 1032;
    bool inImageData = false;
    std::uint64_t imageDataBytes = 0;
    std::size_t at = SignatureBytes;
    for (;;) {
        if (bytes.size() - at < ChunkHeaderBytes) {
            return true;
        }
        const std::string_view type = bytes.substr(at + 4, 4);
        if (type == "IDAT") {
            inImageData = true;
            imageDataBytes += BigEndian32(bytes, at);
        } else if (inImageData) {
            const std::optional<double> pixelBytes = PngPixelBytes(bytes);
            return pixelBytes &&
                   *pixelBytes > static_cast<double>(imageDataBytes * MaxDeflateRatio);
        } else if (type == "IEND") {
            return false;  // IEND before any image data: for the decoder to judge
        }
        const std::uint64_t next =
            std::uint64_t{at} + ChunkHeaderBytes + BigEndian32(bytes, at) + CrcBytes;
        if (next > bytes.size()) {
            return true;
        }
        at = static_cast<std::size_t>(next);
    }
}

// Sub-blocks (a length byte, then that many bytes) up to the empty one; the
// position after it, or npos when they run past the end.
std::size_t AfterSubBlocks(std::string_view bytes, std::size_t at) {
    while (at < bytes.size()) {
        const std::size_t length = Byte(bytes, at);
        ++at;
        if (length == 0) {
            return at;
        }
        at += length;
    }
    return std::string_view::npos;
}

// The blocks up to the end of the first image's data: extensions, then the image
// descriptor, its local colour table and its data sub-blocks.
bool GifEndsEarly(std::string_view bytes) {
    constexpr std::size_t HeaderBytes = 13, DescriptorBytes = 10;
    if (bytes.size() < HeaderBytes) {
        return true;
    }
    const auto tableBytes = [](std::uint8_t flags) {
        return (flags & 0x80) != 0 ? std::size_t{3} << ((flags & 0x07) + 1) : 0;
    };
    std::size_t at = HeaderBytes + tableBytes(Byte(bytes, 10));
    for (;;) {
        if (at >= bytes.size()) {
            return true;
        }
        const std::uint8_t introducer = Byte(bytes, at);
        if (introducer == 0x21) {  // an extension: its label, then sub-blocks
            at = at + 2 > bytes.size() ? std::string_view::npos : AfterSubBlocks(bytes, at + 2);
        } else if (introducer == 0x2C) {
            if (bytes.size() - at < DescriptorBytes) {
                return true;
            }
            // The descriptor, its colour table, the code size, then the coded pixels.
            at += DescriptorBytes + tableBytes(Byte(bytes, at + 9)) + 1;
            return at > bytes.size() || AfterSubBlocks(bytes, at) == std::string_view::npos;
        } else {
            return false;  // the trailer or no block at all: for the decoder to judge
        }
        if (at == std::string_view::npos) {
            return true;
        }
    }
}

// A RIFF container names its own size after the first eight bytes.
bool WebpEndsEarly(std::string_view bytes) {
    constexpr std::size_t RiffHeaderBytes = 8;
    return std::uint64_t{LittleEndian(bytes, 4, 4)} + RiffHeaderBytes > bytes.size();
}

}  // namespace

bool EndsBeforeItsImage(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xD8")) {
        return JpegEndsEarly(bytes);
    }
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) {
        return PngEndsEarly(bytes);
    }
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
        return GifEndsEarly(bytes);
    }
    if (bytes.starts_with("BM")) {
        return BmpEndsEarly(bytes);
    }
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
        return WebpEndsEarly(bytes);
    }
    return false;
}

}  // namespace tavelloq::platform::image

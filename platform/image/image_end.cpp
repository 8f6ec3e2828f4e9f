#include "platform/image/image_end.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Walks the segments (each scan's data too, so that a thumbnail inside an APP
// segment does not count) up to the end marker.
bool JpegEndsEarly(std::string_view bytes) {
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
            return false;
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
        at += length;
        if (marker == 0xDA) {  // start of scan: its coded data follows the header
            at = EndOfScanData(bytes, at);
            if (at == std::string_view::npos) {
                return true;
            }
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

// Chunk by chunk (length, type, data, CRC) until the chunk after the image data
// (the IDAT chunks) has begun: a decoder needs nothing beyond it.
bool PngEndsEarly(std::string_view bytes) {
    constexpr std::size_t SignatureBytes = 8, ChunkHeaderBytes = 8, CrcBytes = 4;
    bool inImageData = false;
    std::size_t at = SignatureBytes;
    for (;;) {
        if (bytes.size() - at < ChunkHeaderBytes) {
            return true;
        }
        const std::string_view type = bytes.substr(at + 4, 4);
        if (type == "IDAT") {
            inImageData = true;
        } else if (inImageData || type == "IEND") {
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

// The tests' images that need no image library: written byte by byte.

#include "tests/support/image_samples.h"

#include <cstddef>

namespace tavelloq::test_support {

Bytes BigEndian32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>((value >> 16) & 0xFF),
            static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

namespace {

using namespace std::string_literals;

std::uint32_t Crc32(const Bytes& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

Bytes PngChunk(const Bytes& type, const Bytes& data) {
    return BigEndian32(static_cast<std::uint32_t>(data.size())) + type + data +
           BigEndian32(Crc32(type + data));
}

}  // namespace

Bytes WithClaimedSize(Bytes jpeg, int width, int height) {
    const std::size_t frame = jpeg.find("\xFF\xC0");
    if (frame != Bytes::npos && frame + 9 <= jpeg.size()) {
        jpeg[frame + 5] = static_cast<char>(height >> 8);
        jpeg[frame + 6] = static_cast<char>(height & 0xFF);
        jpeg[frame + 7] = static_cast<char>(width >> 8);
        jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    }
    return jpeg;
}

// Its image data is one deflate block of fixed codes: a zero byte and then
// matches of 258 zero bytes (13 bits each), so that no compression library is needed.
Bytes MakeBlackPng(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t rawBytes = std::uint64_t{height} * (width + 1);  // a filter byte a row
    Bytes deflated = "\x78\x01"s;                                        // zlib, no dictionary
    std::uint32_t bits = 0;
    int count = 0;
    const auto put = [&](std::uint32_t value, int length) {  // least significant bit first
        bits |= value << count;
        count += length;
        while (count >= 8) {
            deflated += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    // A Huffman code goes most significant bit first.
    const auto code = [&](std::uint32_t value, int length) {
        for (int bit = length - 1; bit >= 0; --bit) {
            put((value >> bit) & 1u, 1);
        }
    };
    put(1, 1);      // the last block
    put(1, 2);      // fixed codes
    code(0x30, 8);  // the literal 0
    const std::uint64_t matches = (rawBytes - 1) / 258;
    for (std::uint64_t i = 0; i < matches; ++i) {
        code(0xC5, 8);  // length 258
        code(0, 5);     // distance 1
    }
    for (std::uint64_t i = 1 + matches * 258; i < rawBytes; ++i) {
        code(0x30, 8);
    }
    code(0, 7);  // end of block
    if (count > 0) {
        deflated += static_cast<char>(bits & 0xFF);
    }
    // Adler-32 of zeros: the sum stays 1, the sum of sums grows by 1 a byte.
    deflated += BigEndian32(static_cast<std::uint32_t>((rawBytes % 65521) << 16 | 1));
    const Bytes header = BigEndian32(width) + BigEndian32(height) + "\x08\x00\x00\x00\x00"s;
    return "\x89PNG\r\n\x1A\n"s + PngChunk("IHDR", header) + PngChunk("IDAT", deflated) +
           PngChunk("IEND", "");
}

}  // namespace tavelloq::test_support

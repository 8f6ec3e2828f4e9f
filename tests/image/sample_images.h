#pragma once
// Images and impostors for the image check of either system: what a server
// may send instead of an image, whatever decodes it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_types.h"
#include "tests/support/image_samples.h"

namespace tavelloq::platform::image::test {

using namespace std::string_literals;
using test_support::MakeJpeg;
using test_support::MakeNoiseImage;

// 1x1 GIF89a, transparent.
inline const Bytes SmallGif =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF\x21\xF9\x04\x01\x00\x00\x00\x00"
    "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B"s;

// A width x height GIF89a of a pattern in 128 colours, its codes written 8 bits
// wide with a clear code every 100 pixels (so no compression is needed).
inline Bytes MakeGif(int width, int height) {
    Bytes gif = "GIF89a";
    const auto put16 = [&gif](int value) {
        gif += static_cast<char>(value & 0xFF);
        gif += static_cast<char>((value >> 8) & 0xFF);
    };
    put16(width);
    put16(height);
    gif += "\xF6\x00\x00"s;  // a global table of 128 colours
    for (int i = 0; i < 128; ++i) {
        gif += {static_cast<char>(i * 2), static_cast<char>(255 - i * 2), static_cast<char>(i)};
    }
    gif += ',';
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif += "\x00\x07"s;  // no local table; codes of the 7-bit pixels
    Bytes codes;
    for (int i = 0; i < width * height; ++i) {
        if (i % 100 == 0) {
            codes += '\x80';  // clear
        }
        codes += static_cast<char>(((i % width) * 7 + (i / width) * 13) % 128);
    }
    codes += '\x81';  // end of information
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const Bytes block = codes.substr(at, 255);
        gif += static_cast<char>(block.size());
        gif += block;
    }
    gif += "\x00;"s;
    return gif;
}

// A width x height BMP of 24-bit pixels, rows bottom-up (or top-down: a
// negative height in the header).
inline Bytes MakeBmp(int width, int height, bool topDown = false) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int pixelBytes = rowBytes * height;
    Bytes bmp;
    const auto put = [&bmp](long value, int count) {
        for (int i = 0; i < count; ++i) {
            bmp += static_cast<char>((static_cast<unsigned long>(value) >> (8 * i)) & 0xFF);
        }
    };
    bmp += "BM";
    put(54 + pixelBytes, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(width, 4);
    put(topDown ? -height : height, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixelBytes, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < rowBytes; ++x) {
            bmp += static_cast<char>((x * 31 + y * 17) & 0xFF);
        }
    }
    return bmp;
}

// `jpeg` with the size in its frame header (SOF0) replaced: a header claiming
// more than the data behind it holds.
inline Bytes WithClaimedSize(Bytes jpeg, int width, int height) {
    const std::size_t frame = jpeg.find("\xFF\xC0");
    if (frame != Bytes::npos && frame + 9 <= jpeg.size()) {
        jpeg[frame + 5] = static_cast<char>(height >> 8);
        jpeg[frame + 6] = static_cast<char>(height & 0xFF);
        jpeg[frame + 7] = static_cast<char>(width >> 8);
        jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    }
    return jpeg;
}

inline std::uint32_t Crc32(const Bytes& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

inline Bytes BigEndian32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>((value >> 16) & 0xFF),
            static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

inline Bytes PngChunk(const Bytes& type, const Bytes& data) {
    return BigEndian32(static_cast<std::uint32_t>(data.size())) + type + data +
           BigEndian32(Crc32(type + data));
}

// A valid black width x height PNG (8-bit grey), small for its size: its image
// data is one deflate block of fixed codes, a zero byte and then matches of 258
// zero bytes (13 bits each), so that no compression library is needed.
inline Bytes MakeBlackPng(std::uint32_t width, std::uint32_t height) {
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

struct CheckCase {
    std::string what;
    Bytes bytes;
    bool image;
};

// A whole image, and the same cut off where a transfer may end early: in the
// middle of its data and near its end; JPEG and BMP also without only their
// last byte (the end marker, the last pixel row).
inline std::vector<CheckCase> WholeAndCutOff(const std::string& format, const Bytes& whole) {
    std::vector<CheckCase> cases = {
        {format + " whole", whole, true},
        {format + " cut in half", whole.substr(0, whole.size() / 2), false},
        {format + " cut at nine tenths", whole.substr(0, whole.size() * 9 / 10), false},
    };
    if (format == "jpeg" || format == "bmp") {
        cases.push_back(
            {format + " without its last byte", whole.substr(0, whole.size() - 1), false});
    }
    return cases;
}

struct Impostor {
    const char* what;
    Bytes bytes;
};

// Bytes that start like an image, or are something else altogether; `jpeg` is
// a real JPEG to cut and shift.
inline std::vector<Impostor> ImpostorsOfEveryDecoder(const Bytes& jpeg) {
    return {
        {"empty", ""},
        {"text starting like a BMP", "BMW owners' club: meeting on Friday\n"},
        {"BMP signature only", "BM"},
        {"JPEG start only", "\xFF\xD8"s},
        {"JPEG start, then text", "\xFF\xD8\xFF\xE0 this is no image at all, only words"s},
        {"JPEG cut inside its header", jpeg.substr(0, 20)},
        {"GIF signature only", "GIF8"},
        {"GIF signature and version only", "GIF89a"},
        {"cut-short GIF", "GIF89"},
        {"WebP container without its image", "RIFF\x24\x00\x00\x00WEBPVP8 "s},
        {"RIFF sound", "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00"s},
        {"MP4 video",
         "\x00\x00\x00\x18"
         "ftypmp42\x00\x00\x00\x00mp42isom\x00\x00\x00\x08moov"s},
        {"HTML error page", "<html><body><h1>404 Not Found</h1></body></html>"},
        {"JSON", "{\"error\": \"rate limited\"}"},
        {"an image one byte late", "\x00"s + jpeg},
    };
}

}  // namespace tavelloq::platform::image::test

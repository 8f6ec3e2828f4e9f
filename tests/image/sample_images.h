#pragma once
// Images and impostors for the image check of either system: what a server
// may send instead of an image, whatever decodes it.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_types.h"
#include "tests/support/image_samples.h"

namespace tavelloq::platform::image::test {

using namespace std::string_literals;
using test_support::MakeBlackPng;
using test_support::MakeJpeg;
using test_support::MakeNoiseImage;
using test_support::WithClaimedSize;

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

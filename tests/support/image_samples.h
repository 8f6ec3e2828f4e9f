#pragma once
// Images made by the image library of the system (Qt's image classes on Linux,
// WIC on Windows) or byte by byte, for tests with or without a window. Free of any toolkit
// header; tests/support/qt/ and tests/support/win32/ implement it.

#include <cstdint>

#include "platform/text_types.h"

namespace tavelloq::test_support {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// A small JPEG of one colour.
Bytes MakeJpeg(int width, int height, Rgb colour);

// An image of pseudo-random pixels (the same ones every time) in the system's
// encoder of `format` ("jpeg", "png", "bmp", "tiff"), so that pixel data is most of
// the file. Empty when the system has no such encoder.
Bytes MakeNoiseImage(const char* format, int width, int height);

// Made without the system's image library:
// `jpeg` with the size in its frame header (SOF0) replaced, a header claiming
// more than the data behind it holds.
Bytes WithClaimedSize(Bytes jpeg, int width, int height);
// A valid black width x height PNG (8-bit grey), about a 160th of its pixels' size.
Bytes MakeBlackPng(std::uint32_t width, std::uint32_t height);
// Four bytes, most significant first.
Bytes BigEndian32(std::uint32_t value);

}  // namespace tavelloq::test_support

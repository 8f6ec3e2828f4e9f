#pragma once
// Images made by the image library of the system (Qt's image classes on Linux,
// WIC on Windows), for tests with or without a window. Free of any toolkit
// header; tests/support/qt/ and tests/support/win32/ implement it.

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

}  // namespace tavelloq::test_support

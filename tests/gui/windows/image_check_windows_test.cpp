// The image check over the Windows Imaging Component: images the system's
// decoders take, and what a server may send instead.

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/image_check.h"
#include "tests/support/form_driver.h"

namespace tavelloq::platform::gui {
namespace {

using namespace std::string_literals;

// 1x1 GIF89a, transparent.
const Bytes SmallGif =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF\x21\xF9\x04\x01\x00\x00\x00\x00"
    "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B"s;

TEST(WicImageCheck, ImagesOfTheSystemsDecodersAreImages) {
    const Bytes jpeg = test::MakeJpeg(12, 8, {.red = 200, .green = 40, .blue = 90});
    ASSERT_FALSE(jpeg.empty());
    EXPECT_TRUE(LooksLikeImage(jpeg));
    EXPECT_TRUE(LooksLikeImage(SmallGif));
}

TEST(WicImageCheck, WhatLooksLikeAnImageOnlyAtItsStartIsNone) {
    const Bytes jpeg = test::MakeJpeg(12, 8, {.red = 200, .green = 40, .blue = 90});
    const struct {
        const char* what;
        Bytes bytes;
    } impostors[] = {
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
    for (const auto& impostor : impostors) {
        EXPECT_FALSE(LooksLikeImage(impostor.bytes)) << impostor.what;
    }
}

}  // namespace
}  // namespace tavelloq::platform::gui

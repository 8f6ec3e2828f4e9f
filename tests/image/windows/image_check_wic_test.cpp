// The image check over the Windows Imaging Component: images the system's
// decoders take, and what a server may send instead.

#include <gtest/gtest.h>

#include "platform/image/image_check.h"
#include "tests/image/sample_images.h"

namespace tavelloq::platform::image {
namespace {

TEST(WicImageCheck, ImagesOfTheSystemsDecodersAreImages) {
    const Bytes jpeg = test::MakeJpeg(12, 8, {.red = 200, .green = 40, .blue = 90});
    ASSERT_FALSE(jpeg.empty());
    EXPECT_TRUE(LooksLikeImage(jpeg));
    EXPECT_TRUE(LooksLikeImage(test::SmallGif));
}

TEST(WicImageCheck, WhatLooksLikeAnImageOnlyAtItsStartIsNone) {
    const Bytes jpeg = test::MakeJpeg(12, 8, {.red = 200, .green = 40, .blue = 90});
    for (const test::Impostor& impostor : test::ImpostorsOfEveryDecoder(jpeg)) {
        EXPECT_FALSE(LooksLikeImage(impostor.bytes)) << impostor.what;
    }
}

}  // namespace
}  // namespace tavelloq::platform::image

// The image check of either system on images cut off after their header, which
// the readers of JPEG, GIF and BMP hand back as if they were whole, and on one
// that is whole but does not decode.

#include "platform/image/image_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/image/sample_images.h"

namespace tavelloq::platform::image {
namespace {

TEST(ImageCheck, RefusesAnImageCutOffAfterItsHeader) {
    std::vector<test::CheckCase> cases = test::WholeAndCutOff("gif", test::MakeGif(64, 48));
    // Windows has no WebP encoder (and Wine no WebP decoder); the others every toolkit writes.
    for (const char* format : {"jpeg", "png", "bmp", "tiff", "webp"}) {
        const Bytes whole = test::MakeNoiseImage(format, 64, 48);
        if (whole.empty() && std::string(format) == "webp") {
            continue;
        }
        ASSERT_FALSE(whole.empty()) << "no encoder of " << format;
        for (test::CheckCase& c : test::WholeAndCutOff(format, whole)) {
            cases.push_back(std::move(c));
        }
    }
    // Whole to its last chunk, but its pixels do not decode: only a decoder can tell.
    Bytes damaged = test::MakeNoiseImage("png", 64, 48);
    damaged.replace(damaged.size() / 2, 32, 32, '\xFF');
    cases.push_back({"png with damaged image data", damaged, false});
    for (const test::CheckCase& c : cases) {
        EXPECT_EQ(LooksLikeImage(c.bytes), c.image) << c.what << ", " << c.bytes.size() << " bytes";
    }
}

}  // namespace
}  // namespace tavelloq::platform::image

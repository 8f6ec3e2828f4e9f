// The image check on headers that claim more than their data holds or more
// pixels than the check takes: refused without the memory the claim asks for,
// while a valid large image below the ceiling is still an image.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/image/image_check.h"
#include "platform/image/image_end.h"
#include "platform/image/image_size.h"
#include "tests/image/sample_images.h"
#include "tests/support/memory_probe.h"

namespace tavelloq::platform::image {
namespace {

using namespace std::string_literals;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;  // shadow memory and quarantines make memory figures meaningless
#else
constexpr bool Sanitized = false;
#endif

constexpr std::size_t MiB = 1024 * 1024;

TEST(ImageBounds, ClaimsBeyondTheDataOrTheCeilingAreRefusedInBoundedMemory) {
    const Bytes jpeg = test::MakeJpeg(200, 300, {.red = 120, .green = 30, .blue = 200});
    ASSERT_FALSE(jpeg.empty());
    const struct {
        const char* what;
        Bytes bytes;
        ImageVerdict verdict;
        std::size_t maxGrowth;  // peak memory growth of the check
    } cases[] = {
        {"JPEG of 200 x 300", jpeg, ImageVerdict::Image, 64 * MiB},
        {"JPEG claiming 65000 x 65000 over 200 x 300", test::WithClaimedSize(jpeg, 65000, 65000),
         ImageVerdict::TooLarge, 64 * MiB},
        {"JPEG claiming 8000 x 8000 over 200 x 300", test::WithClaimedSize(jpeg, 8000, 8000),
         ImageVerdict::NoImage, 512 * MiB},
        {"valid PNG of 30000 x 30000", test::MakeBlackPng(30000, 30000), ImageVerdict::TooLarge,
         64 * MiB},
        // Just below the ceiling: decoded, in at most what its pixels take.
        {"valid PNG of 8000 x 8000", test::MakeBlackPng(8000, 8000), ImageVerdict::Image,
         512 * MiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::PeakMemoryProbe probe;
        const ImageCheck check = CheckImage(c.bytes);
        EXPECT_EQ(check.verdict, c.verdict);
        if (c.verdict == ImageVerdict::TooLarge) {
            const std::optional<PixelSize> claimed = ClaimedSize(c.bytes);
            ASSERT_TRUE(claimed);
            EXPECT_EQ(check.width, claimed->width);
            EXPECT_EQ(check.height, claimed->height);
        }
        if (probe.Available() && !Sanitized) {
            EXPECT_LE(probe.GrowthBytes(), c.maxGrowth);
            std::printf("%s (%zu KiB): peak memory growth %zu MiB\n", c.what, c.bytes.size() >> 10,
                        probe.GrowthBytes() / MiB);
        }
    }
}

TEST(ImageBounds, TheEndCheckTellsImageDataTooSmallForItsHeader) {
    const Bytes png = test::MakeBlackPng(600, 400);
    Bytes claimsMore = png;  // IHDR's height (bytes 20 to 23) raised to 40000 rows
    claimsMore.replace(20, 4, test_support::BigEndian32(40000));
    const Bytes jpeg = test::MakeJpeg(200, 300, {.green = 255});
    EXPECT_FALSE(EndsBeforeItsImage(png));
    EXPECT_TRUE(EndsBeforeItsImage(claimsMore));
    EXPECT_FALSE(EndsBeforeItsImage(jpeg));
    EXPECT_TRUE(EndsBeforeItsImage(test::WithClaimedSize(jpeg, 2000, 3000)));
}

TEST(ImageBounds, TheHeadersSizeIsReadForEveryCommonFormat) {
    for (const char* format : {"jpeg", "png", "bmp", "tiff"}) {
        SCOPED_TRACE(format);
        const std::optional<PixelSize> size = ClaimedSize(test::MakeNoiseImage(format, 64, 48));
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, 64u);
        EXPECT_EQ(size->height, 48u);
    }
    // An icon whose first image is a PNG: the PNG's own header counts.
    const Bytes icon =
        "\0\0\1\0\1\0\0\0\0\0\1\0\x20\0\0\0\0\0\x16\0\0\0"s + test::MakeBlackPng(30000, 30000);
    EXPECT_EQ(CheckImage(icon).verdict, ImageVerdict::TooLarge);
    // A GIF whose first image claims 65535 x 65535 on a screen of 20 x 10.
    Bytes wideImage = test::MakeGif(20, 10);
    const std::size_t descriptor = 13 + 3 * 128;
    ASSERT_EQ(wideImage[descriptor], ',');
    wideImage.replace(descriptor + 5, 4, "\xFF\xFF\xFF\xFF");
    EXPECT_EQ(CheckImage(wideImage).verdict, ImageVerdict::TooLarge);
    const std::optional<PixelSize> gif = ClaimedSize(test::MakeGif(20, 10));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->Pixels(), 200u);
    EXPECT_FALSE(ClaimedSize("no image"));
}

}  // namespace
}  // namespace tavelloq::platform::image

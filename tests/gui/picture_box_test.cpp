// The picture box keeps the bytes it was given and shows them when they decode.

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>

#include "tests/gui/sample_form.h"
#include "tests/support/form_driver.h"
#include "tests/support/image_samples.h"
#include "tests/support/memory_probe.h"

namespace tavelloq::platform::gui {
namespace {

using test::MakeJpeg;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;  // shadow memory and quarantines make memory figures meaningless
#else
constexpr bool Sanitized = false;
#endif

class PictureBoxTest : public testing::Test {
  protected:
    test::Size Shown() const { return form.driver().ShownImageSize(name); }

    const Text name = test::Gbk(test::PictureName);
    mutable test::SampleForm form;
};

TEST_F(PictureBoxTest, JpegIsKeptAndShown) {
    const Bytes jpeg = MakeJpeg(120, 80, {.red = 255});
    form.picture().SetPicture(jpeg);
    EXPECT_EQ(form.picture().Picture(), jpeg);
    EXPECT_EQ(Shown(), (test::Size{120, 80}));
}

TEST_F(PictureBoxTest, BytesThatAreNoImageAreKeptAndShowNothing) {
    form.picture().SetPicture(MakeJpeg(10, 10, {.blue = 255}));
    ASSERT_EQ(Shown(), (test::Size{10, 10}));
    const Bytes cases[] = {
        Bytes("<html>error</html>"),
        Bytes("\xFF\xD8\xFF\0\0garbage", 11),  // a JPEG start, then nothing usable
        Bytes(1, '\0'),
    };
    for (const Bytes& bytes : cases) {
        form.picture().SetPicture(bytes);
        EXPECT_EQ(form.picture().Picture(), bytes);
        EXPECT_EQ(Shown(), test::Size{});
    }
    form.picture().SetPicture(Bytes());
    EXPECT_TRUE(form.picture().Picture().empty());
    EXPECT_EQ(Shown(), test::Size{});
}

// More pixels than the image check takes, claimed by a small file's header or
// held by a valid one: nothing is shown, and nothing of that size is made.
TEST_F(PictureBoxTest, PicturesOfTooManyPixelsShowNothing) {
    const Bytes claims =
        test_support::WithClaimedSize(MakeJpeg(200, 300, {.red = 255}), 65000, 65000);
    const Bytes huge = test_support::MakeBlackPng(30000, 30000);
    for (const Bytes& bytes : {claims, huge}) {
        test_support::PeakMemoryProbe probe;
        form.picture().SetPicture(bytes);
        EXPECT_EQ(Shown(), test::Size{});
        if (probe.Available() && !Sanitized) {
            EXPECT_LE(probe.GrowthBytes(), 64u << 20);
        }
    }
}

TEST_F(PictureBoxTest, LargeImagePaintsWithinTheBox) {
    form.picture().SetPicture(MakeJpeg(2000, 1000, {.green = 255}));
    // Scaled to the box's width with its aspect kept.
    const test::Size area = form.driver().ClientSize(name);
    const test::Size shown = Shown();
    EXPECT_LE(shown.width, area.width);
    EXPECT_GE(shown.width, area.width - 4);
    EXPECT_LE(std::abs(shown.height * 2 - shown.width), 2);
    // Green across the middle, not at the top edge.
    const test::Rgb middle = form.driver().PaintedPixel(name, area.width / 2, area.height / 2);
    const test::Rgb top = form.driver().PaintedPixel(name, area.width / 2, 10);
    EXPECT_GT(middle.green, 200);
    EXPECT_LT(middle.red, 60);
    EXPECT_LT(top.green - top.red, 50);
}

TEST_F(PictureBoxTest, BackgroundThreadWritesAndReadsBack) {
    const Bytes jpeg = MakeJpeg(30, 40, {.red = 255, .green = 255});
    auto readBack = std::async(std::launch::async, [&] {
        form.picture().SetPicture(jpeg);
        return form.picture().Picture();
    });
    ASSERT_TRUE(test::RunEventsUntil(
        [&] { return readBack.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        10000));
    EXPECT_EQ(readBack.get(), jpeg);
    EXPECT_EQ(Shown(), (test::Size{30, 40}));
}

}  // namespace
}  // namespace tavelloq::platform::gui

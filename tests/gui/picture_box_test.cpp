// The picture box keeps the bytes it was given and shows them when they decode.

#include <gtest/gtest.h>

#include <QTest>
#include <future>
#include <memory>

#include "platform/gui/qt/picture_box_widget.h"
#include "tests/gui/sample_form.h"
#include "tests/support/gui_test_support.h"

namespace tavelloq::platform::gui {
namespace {

using test::MakeJpeg;

class PictureBoxTest : public testing::Test {
  protected:
    PictureBoxTest() {
        widget = form.findChild<PictureBoxWidget*>(QString::fromUtf8(test::PictureName));
    }

    test::SampleForm form;
    PictureBoxWidget* widget = nullptr;
};

TEST_F(PictureBoxTest, JpegIsKeptAndShown) {
    ASSERT_NE(widget, nullptr);
    const Bytes jpeg = MakeJpeg(120, 80, Qt::red);
    form.picture().SetPicture(jpeg);
    EXPECT_EQ(form.picture().Picture(), jpeg);
    EXPECT_EQ(widget->image().size(), QSize(120, 80));
}

TEST_F(PictureBoxTest, BytesThatAreNoImageAreKeptAndShowNothing) {
    ASSERT_NE(widget, nullptr);
    form.picture().SetPicture(MakeJpeg(10, 10, Qt::blue));
    const Bytes cases[] = {
        Bytes("<html>error</html>"),
        Bytes("\xFF\xD8\xFF\0\0garbage", 11),  // a JPEG start, then nothing usable
        Bytes(1, '\0'),
    };
    for (const Bytes& bytes : cases) {
        form.picture().SetPicture(bytes);
        EXPECT_EQ(form.picture().Picture(), bytes);
        EXPECT_TRUE(widget->image().isNull());
    }
    form.picture().SetPicture(Bytes());
    EXPECT_TRUE(form.picture().Picture().empty());
    EXPECT_TRUE(widget->image().isNull());
}

TEST_F(PictureBoxTest, LargeImagePaintsWithinTheBox) {
    ASSERT_NE(widget, nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.picture().SetPicture(MakeJpeg(2000, 1000, Qt::green));
    const QImage shown = widget->grab().toImage();
    // Scaled to the box's width with its aspect kept: green across the middle,
    // not at the top edge.
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    const QColor top = shown.pixelColor(shown.width() / 2, 10);
    EXPECT_GT(middle.green(), 200);
    EXPECT_LT(middle.red(), 60);
    EXPECT_LT(top.green() - top.red(), 50);
}

TEST_F(PictureBoxTest, BackgroundThreadWritesAndReadsBack) {
    const Bytes jpeg = MakeJpeg(30, 40, Qt::yellow);
    auto readBack = std::async(std::launch::async, [&] {
        form.picture().SetPicture(jpeg);
        return form.picture().Picture();
    });
    ASSERT_TRUE(test::RunEventsUntil(
        [&] { return readBack.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        10000));
    EXPECT_EQ(readBack.get(), jpeg);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->image().size(), QSize(30, 40));
}

}  // namespace
}  // namespace tavelloq::platform::gui

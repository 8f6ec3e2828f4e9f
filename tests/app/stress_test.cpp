// Many previews, list clicks, picture clicks and loads at once: the tasks and
// the window thread share the controls and the gallery title (run it under the
// thread sanitizer).

#include <random>

#include "app/preview.h"
#include "tests/app/window_fixture.h"

namespace tavelloq::test {
namespace {

TEST_F(WindowTest, ManyPreviewsClicksAndLoadsAtOnce) {
    site_.AddGallery("3186", "第一个图集 First", 8);
    site_.AddGallery("42", "Second gallery", 3);
    // Some images come late, so that tasks overlap.
    site_.images.Route(site_.ImagePath("3186", 2), [](test_support::Exchange& exchange) {
        exchange.Sleep(std::chrono::milliseconds(50));
        exchange.Send(test_support::Response(200, JpegImage(1000)));
    });

    std::mt19937 random(42);
    for (int round = 0; round < 40; ++round) {
        switch (random() % 5) {
            case 0:
                SetInput(round % 2 ? "3186" : "42");
                ClickPreview();
                break;
            case 1:
                if (const int rows = RowCount(); rows > 0) {
                    ClickRow(static_cast<int>(random() % rows));
                }
                break;
            case 2:
                PressPicture();
                break;
            default:
                // Previews started directly, several at a time.
                for (int i = 0; i < 3; ++i) {
                    OnPageListClicked(window_->ui());
                }
                break;
        }
        RunEventsFor(static_cast<int>(random() % 15));
    }
    ASSERT_TRUE(WaitIdle(120000));
    const Rows rows = ListRows();
    EXPECT_TRUE(rows.empty() || rows == ExpectedRows("3186", 8) || rows == ExpectedRows("42", 3));
}

}  // namespace
}  // namespace tavelloq::test

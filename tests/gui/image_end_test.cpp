// The end check of JPEG and BMP on its own: the walk through a JPEG's segments
// and scans, and the row count of a BMP.

#include "platform/gui/image_end.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/gui/sample_images.h"
#include "tests/support/form_driver.h"

namespace tavelloq::platform::gui {
namespace {

using namespace std::string_literals;

// `jpeg` with a whole JPEG inside an APP1 segment after its start, as a camera
// puts its thumbnail there: the thumbnail's end marker is not the image's.
Bytes WithThumbnail(const Bytes& jpeg, const Bytes& thumbnail) {
    const Bytes payload = "Exif\0\0"s + thumbnail;
    const size_t length = payload.size() + 2;
    return jpeg.substr(0, 2) + "\xFF\xE1"s + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xFF) + payload + jpeg.substr(2);
}

TEST(ImageEnd, TellsWhereAJpegOrBmpEndsBeforeItsImage) {
    const Bytes jpeg = test::MakeJpeg(64, 64, {.red = 20, .green = 200, .blue = 90});
    ASSERT_FALSE(jpeg.empty());
    const Bytes photo = WithThumbnail(jpeg, test::MakeJpeg(8, 8, {.blue = 255}));
    const Bytes bmp = test::MakeBmp(30, 7);
    const Bytes topDown = test::MakeBmp(30, 7, /*topDown=*/true);
    const struct {
        const char* what;
        Bytes bytes;
        bool endsEarly;
    } cases[] = {
        {"whole JPEG", jpeg, false},
        {"JPEG and bytes after its end", jpeg + "trailing bytes", false},
        {"JPEG cut before its end marker", jpeg.substr(0, jpeg.size() - 2), true},
        {"JPEG cut in a segment's length", jpeg.substr(0, 5), true},
        {"photo with a thumbnail", photo, false},
        {"photo with a thumbnail, cut in its own data", photo.substr(0, photo.size() - 1), true},
        {"whole BMP", bmp, false},
        {"BMP without its last row", bmp.substr(0, bmp.size() - 92), true},
        {"top-down BMP", topDown, false},
        {"top-down BMP without its last byte", topDown.substr(0, topDown.size() - 1), true},
        {"BMP cut in its header", bmp.substr(0, 30), true},
        {"a GIF, whole or not", test::SmallGif.substr(0, 20), false},
        {"text", "no image", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EndsBeforeItsImage(c.bytes), c.endsEarly) << c.what;
    }
}

}  // namespace
}  // namespace tavelloq::platform::gui

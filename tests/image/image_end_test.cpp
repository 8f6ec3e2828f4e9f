// The end check on its own: the walk through a JPEG's segments and scans, a
// PNG's chunks and a GIF's blocks, the row count of a BMP, a WebP's RIFF size.

#include "platform/image/image_end.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/image/sample_images.h"

namespace tavelloq::platform::image {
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

TEST(ImageEnd, TellsAnImageThatEndsBeforeItsStructureDoes) {
    const Bytes jpeg = test::MakeJpeg(64, 64, {.red = 20, .green = 200, .blue = 90});
    ASSERT_FALSE(jpeg.empty());
    const Bytes photo = WithThumbnail(jpeg, test::MakeJpeg(8, 8, {.blue = 255}));
    const Bytes png = test::MakeNoiseImage("png", 20, 10);
    const Bytes gif = test::MakeGif(20, 10);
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
        {"whole PNG", png, false},
        {"PNG without the CRC of its end chunk", png.substr(0, png.size() - 4), false},
        {"PNG cut before the chunk after its image data", png.substr(0, png.size() - 12), true},
        {"PNG cut in its header chunk", png.substr(0, 20), true},
        {"whole GIF", gif, false},
        {"GIF without its trailer", gif.substr(0, gif.size() - 1), false},
        {"GIF cut before the end of its image data", gif.substr(0, gif.size() - 2), true},
        {"GIF cut in its colour table", gif.substr(0, 100), true},
        {"GIF of a comment only, cut",
         "GIF89a\x01\x00\x01\x00\x00\x00\x00\x21\xFE\x05"
         "abc"s,
         true},
        {"WebP container larger than its bytes", "RIFF\x24\x00\x00\x00WEBPVP8 "s, true},
        {"whole BMP", bmp, false},
        {"BMP without its last row", bmp.substr(0, bmp.size() - 92), true},
        {"top-down BMP", topDown, false},
        {"top-down BMP without its last byte", topDown.substr(0, topDown.size() - 1), true},
        {"BMP cut in its header", bmp.substr(0, 30), true},
        {"a TIFF, whole or not", "II*\x00\x08\x00"s, false},
        {"text", "no image", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EndsBeforeItsImage(c.bytes), c.endsEarly) << c.what;
    }
}

}  // namespace
}  // namespace tavelloq::platform::image

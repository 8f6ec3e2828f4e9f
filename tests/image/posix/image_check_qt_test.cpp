/*
 * Checks LooksLikeImage where Qt does the encoding: which bytes must pass as an image and which
 * must not. The accepted formats are asked of Qt's writer at run time, and one small picture is
 * encoded in memory for each; a GIF and an AVIF come as fixed bytes instead. The refusal test
 * encodes the same picture, cuts it down to bare headers and adds these to the shared list of
 * impostors.
 */
#include "platform/image/image_check.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <string>
#include <vector>

#include "tests/image/sample_images.h"

namespace tavelloq::platform::image {
namespace {

using namespace std::string_literals;

// Formats the image library cannot write here, as small real files (the GIF
// is test::SmallGif).
// 2x2 grey AVIF, as avifenc writes it.
const Bytes SmallAvif =
    "\x00\x00\x00\x20\x66\x74\x79\x70\x61\x76\x69\x66\x00\x00\x00\x00\x61\x76\x69\x66\x6D\x69\x66"
    "\x31"
    "\x6D\x69\x61\x66\x4D\x41\x31\x42\x00\x00\x00\xF2\x6D\x65\x74\x61\x00\x00\x00\x00\x00\x00\x00"
    "\x28"
    "\x68\x64\x6C\x72\x00\x00\x00\x00\x00\x00\x00\x00\x70\x69\x63\x74\x00\x00\x00\x00\x00\x00\x00"
    "\x00"
    "\x00\x00\x00\x00\x6C\x69\x62\x61\x76\x69\x66\x00\x00\x00\x00\x0E\x70\x69\x74\x6D\x00\x00\x00"
    "\x00"
    "\x00\x01\x00\x00\x00\x1E\x69\x6C\x6F\x63\x00\x00\x00\x00\x44\x00\x00\x01\x00\x01\x00\x00\x00"
    "\x01"
    "\x00\x00\x01\x1A\x00\x00\x00\x17\x00\x00\x00\x28\x69\x69\x6E\x66\x00\x00\x00\x00\x00\x01\x00"
    "\x00"
    "\x00\x1A\x69\x6E\x66\x65\x02\x00\x00\x00\x00\x01\x00\x00\x61\x76\x30\x31\x43\x6F\x6C\x6F\x72"
    "\x00"
    "\x00\x00\x00\x6A\x69\x70\x72\x70\x00\x00\x00\x4B\x69\x70\x63\x6F\x00\x00\x00\x14\x69\x73\x70"
    "\x65"
    "\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x10\x70\x69\x78\x69\x00\x00\x00"
    "\x00"
    "\x03\x08\x08\x08\x00\x00\x00\x0C\x61\x76\x31\x43\x81\x00\x0C\x00\x00\x00\x00\x13\x63\x6F\x6C"
    "\x72"
    "\x6E\x63\x6C\x78\x00\x01\x00\x0D\x00\x06\x00\x00\x00\x00\x17\x69\x70\x6D\x61\x00\x00\x00\x00"
    "\x00"
    "\x00\x00\x01\x00\x01\x04\x01\x02\x83\x04\x00\x00\x00\x1F\x6D\x64\x61\x74\x12\x00\x0A\x08\x18"
    "\x00"
    "\x36\x08\x08\x68\x30\x20\x32\x09\x16\x40\x06\x18\x61\x84\x00\x05\x48"s;

// The buffer writes straight into `data`, which therefore has to outlive it. An empty result means
// that the writer refused the format or the picture.
Bytes Written(const QImage& image, const QByteArray& format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        return {};
    }
    // The size is passed along because encoded images contain zero bytes, at which a plain C
    // string would end.
    return Bytes(data.constData(), static_cast<size_t>(data.size()));
}

QImage Sample() {
    QImage image(12, 8, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 90));
    return image;
}

TEST(LooksLikeImage, TakesEveryFormatTheLibraryWritesAndGifAndAvif) {
    // The formats users meet on gallery sites must be among them.
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    // The loop further down covers only what Qt lists, so a missing plugin would merely shorten
    // it. These names are therefore demanded one by one.
    for (const char* needed : {"jpeg", "png", "bmp", "webp"}) {
        EXPECT_TRUE(writable.contains(needed)) << needed << " cannot be written: plugin missing";
    }
    for (const QByteArray& format : writable) {
        SCOPED_TRACE(format.toStdString());
        const Bytes image = Written(Sample(), format);
        // A listed format may still turn this picture down; it is then passed over, not counted as
        // a failure.
        if (!image.empty()) {
            EXPECT_TRUE(LooksLikeImage(image));
        }
    }
    EXPECT_TRUE(LooksLikeImage(test::SmallGif));
    EXPECT_TRUE(LooksLikeImage(SmallAvif));
}

TEST(LooksLikeImage, RefusesImpostors) {
    const Bytes jpeg = Written(Sample(), "jpeg");
    const Bytes png = Written(Sample(), "png");
    const Bytes bmp = Written(Sample(), "bmp");
    // Some impostors are built from this JPEG. Were it empty, the one that is "one byte late"
    // would be a lone zero byte and be refused for the wrong reason.
    ASSERT_FALSE(jpeg.empty());
    std::vector<test::Impostor> impostors = test::ImpostorsOfEveryDecoder(jpeg);
    // Each cut falls on the end of a structure: 14 bytes are a BMP's file header, 8 a PNG's
    // signature, and 32 the AVIF's first box, whose length field reads 0x20.
    impostors.push_back({"BMP file header without its info header", bmp.substr(0, 14)});
    impostors.push_back({"PNG signature only", png.substr(0, 8)});
    impostors.push_back({"AVIF brand box without anything after it", SmallAvif.substr(0, 32)});
    for (const auto& impostor : impostors) {
        EXPECT_FALSE(LooksLikeImage(impostor.bytes)) << impostor.what;
    }
}

}  // namespace
}  // namespace tavelloq::platform::image

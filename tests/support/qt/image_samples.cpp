// The tests' images from Qt's image classes (no application object is needed).

#include "tests/support/image_samples.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace tavelloq::test_support {

Bytes MakeJpeg(int width, int height, Rgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(colour.red, colour.green, colour.blue));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return Bytes(data.constData(), static_cast<size_t>(data.size()));
}

Bytes MakeNoiseImage(const char* format, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    unsigned seed = 17;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) {
        return {};
    }
    return Bytes(data.constData(), static_cast<size_t>(data.size()));
}

}  // namespace tavelloq::test_support

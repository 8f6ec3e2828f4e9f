// The demo site's pictures, drawn and encoded with Qt's image classes.

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdint>
#include <string>

#include "tools/demo-site/demo_site.h"

namespace tavelloq::demo {

// Every choice comes from the seed through one generator, so the order of the next() calls decides
// the picture: a call added or moved changes all that follow.
std::string MakeDemoJpeg(int seed, int width, int height) {
    std::uint32_t random = static_cast<std::uint32_t>(seed) * 2654435761u + 12345u;
    const auto next = [&random](int range) {
        random = random * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after few steps, so the lowest eight are
        // dropped. The range is a divisor and must not be 0, hence a height of 3 or more.
        return static_cast<int>((random >> 8) % static_cast<std::uint32_t>(range));
    };
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int hue = next(360);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv(hue, 90, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 160, 160));
    painter.fillRect(image.rect(), sky);
    // A sun and a few hills, different for every seed.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 120, 255));
    const int sun = 30 + next(40);
    painter.drawEllipse(QPoint(next(width), 40 + next(height / 3)), sun, sun);
    for (int hill = 0; hill < 3; ++hill) {
        painter.setBrush(QColor::fromHsv((hue + 90 + hill * 25) % 360, 150, 120 + hill * 30));
        const int top = height / 2 + next(height / 3);
        const int middle = next(width);
        // The base reaches 20 pixels past both sides, so the slopes run off the picture.
        const QPoint points[] = {{-20, height}, {middle, top}, {width + 20, height}};
        painter.drawPolygon(points, 3);
    }
    // The painter has to let go of the image before it is encoded.
    painter.end();

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

}  // namespace tavelloq::demo

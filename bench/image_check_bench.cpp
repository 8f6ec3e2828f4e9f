// What the image check of a download costs per image: the check as the program
// runs it (LooksLikeImage: the whole first frame decoded, with the end checks)
// against two peers doing part of its work in the same run, each round taking
// the sides in turn: the header read alone (what the check did before: the
// reader's format test and the image's size), and a plain decode by Qt
// (QImage::fromData, without the end checks).
//
//   build/default/bench/tavelloq_image_check_bench [--rounds N]
//
// Prints a Markdown table: per image the median time of each side (min–max over
// the rounds), and the check against each peer as a ratio of the medians.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/image/image_check.h"

namespace {

using tavelloq::Bytes;
using Clock = std::chrono::steady_clock;

// A photograph-like picture: smooth gradients with some noise, so that JPEG and
// PNG sizes come out as for real photographs rather than for flat colour.
QImage Picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random.bounded(48));
            line[x] = qRgb((x * 255 / width + noise) & 0xFF, (y * 255 / height + noise) & 0xFF,
                           ((x + y) * 128 / (width + height) + noise) & 0xFF);
        }
    }
    return image;
}

Bytes Encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        return {};
    }
    return Bytes(data.constData(), static_cast<size_t>(data.size()));
}

// The check before: the reader's format test and the size from the header.
bool HeaderOnly(const Bytes& bytes) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        return false;
    }
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty();
}

bool PlainDecode(const Bytes& bytes) {
    return !QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                             static_cast<int>(bytes.size()))
                .isNull();
}

struct Stats {
    double median = 0, min = 0, max = 0;
};

Stats StatsOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return {n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.front(),
            values.back()};
}

// Seconds per call, over enough calls to take about 50 ms.
double SecondsPerCall(const std::function<bool()>& side) {
    int calls = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration spent{};
    do {
        if (!side()) {
            std::fprintf(stderr, "a side refused its image\n");
            std::exit(1);
        }
        ++calls;
        spent = Clock::now() - start;
    } while (spent < std::chrono::milliseconds(50));
    return std::chrono::duration<double>(spent).count() / calls;
}

std::string Milliseconds(const Stats& stats) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f ms (%.3f–%.3f)", stats.median * 1e3, stats.min * 1e3,
                  stats.max * 1e3);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    struct Sample {
        std::string what;
        Bytes bytes;
    };
    const QImage large = Picture(1440, 1080);
    const QImage small = Picture(400, 400);
    const std::vector<Sample> samples = {
        {"JPEG 1440x1080", Encoded(large, "jpeg", 95)},
        {"JPEG 400x400", Encoded(small, "jpeg", 90)},
        {"PNG 400x400", Encoded(small, "png")},
        {"BMP 400x400", Encoded(small, "bmp")},
        {"WebP 400x400", Encoded(small, "webp", 90)},
    };

    std::printf(
        "| image | size | header only | plain decode | the check | check / header | "
        "check / decode |\n|---|---|---|---|---|---|---|\n");
    for (const Sample& sample : samples) {
        if (sample.bytes.empty()) {
            std::fprintf(stderr, "%s: no writer\n", sample.what.c_str());
            continue;
        }
        const std::function<bool()> sides[] = {
            [&] { return HeaderOnly(sample.bytes); },
            [&] { return PlainDecode(sample.bytes); },
            [&] { return tavelloq::platform::image::LooksLikeImage(sample.bytes); },
        };
        std::vector<double> times[3];
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 3; ++turn) {
                const int side = (round + turn) % 3;
                times[side].push_back(SecondsPerCall(sides[side]));
            }
        }
        const Stats header = StatsOf(times[0]), decode = StatsOf(times[1]),
                    check = StatsOf(times[2]);
        std::printf("| %s | %.0f KB | %s | %s | %s | %.1f | %.2f |\n", sample.what.c_str(),
                    static_cast<double>(sample.bytes.size()) / 1024, Milliseconds(header).c_str(),
                    Milliseconds(decode).c_str(), Milliseconds(check).c_str(),
                    check.median / header.median, check.median / decode.median);
    }
    return 0;
}

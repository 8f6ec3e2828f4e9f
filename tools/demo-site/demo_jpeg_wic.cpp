// The demo site's pictures on Windows, where there is no Qt: the same kind of
// picture (a sky, a sun and three hills chosen by the seed) drawn into a plain
// pixel buffer and encoded by the system's own JPEG encoder (WIC).

#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo-site/demo_site.h"

namespace tavelloq::demo {
namespace {

using Microsoft::WRL::ComPtr;

struct Colour {
    std::uint8_t red, green, blue;
};

// Hue 0..359, saturation and value 0..255, as Qt's QColor::fromHsv takes them.
Colour FromHsv(int hue, int saturation, int value) {
    const double s = saturation / 255.0;
    const double v = value / 255.0;
    // c is the spread between the strongest and the weakest channel, and x the middle channel,
    // which rises and falls once over two sectors of 60 degrees. Hue 90 at full saturation and
    // value gives h 1.5, c 1 and x 0.5, and case 1 then gives 128, 255, 0.
    const double c = v * s;
    const double h = hue / 60.0;
    const double x = c * (1 - std::abs(h - 2 * static_cast<int>(h / 2) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h) % 6) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    // Lifts all three channels so that the strongest equals v; the 0.5 rounds to the nearest byte.
    const double m = v - c;
    const auto byte = [m](double part) {
        return static_cast<std::uint8_t>((part + m) * 255 + 0.5);
    };
    return {byte(r), byte(g), byte(b)};
}

// Rows run from the top with no padding, three bytes a pixel in the order blue, green, red.
// EncodeJpeg hands the buffer over in just this layout, so the two must change together.
class Picture {
  public:
    Picture(int width, int height)
        : width_(width), height_(height), bgr_(static_cast<size_t>(width) * height * 3) {}

    // Points outside the picture are ignored, so a sun that hangs over an edge can be drawn
    // without clipping it first.
    void Set(int x, int y, Colour colour) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return;
        }
        std::uint8_t* pixel = &bgr_[(static_cast<size_t>(y) * width_ + x) * 3];
        pixel[0] = colour.blue;
        pixel[1] = colour.green;
        pixel[2] = colour.red;
    }
    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<std::uint8_t>& bgr() { return bgr_; }

  private:
    int width_, height_;
    std::vector<std::uint8_t> bgr_;
};

// COM for the encoding, on whatever thread it runs.
class ComScope {
  public:
    // A call that finds COM already set up in the same mode also succeeds and needs its own
    // CoUninitialize. A thread already set up in another mode makes it fail; then nothing may be
    // undone here.
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComScope() {
        if (initialised_) {
            CoUninitialize();
        }
    }
    // A copy would call CoUninitialize a second time.
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool initialised_;
};

std::string EncodeJpeg(Picture& picture) {
    // Declared first so that it is destroyed last, after the pointers below have released their
    // objects.
    ComScope com;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    const UINT stride = static_cast<UINT>(picture.width()) * 3;
    // The steps build on one another and stop at the first failure, which gives an empty string.
    // SetPixelFormat may write back another format than it was asked for, and the rows would then
    // not fit, so the format is compared again. The frame is committed before the encoder.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory))) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, &options)) ||
        FAILED(frame->Initialize(options.Get())) ||
        FAILED(frame->SetSize(static_cast<UINT>(picture.width()),
                              static_cast<UINT>(picture.height()))) ||
        FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR ||
        FAILED(frame->WritePixels(static_cast<UINT>(picture.height()), stride,
                                  static_cast<UINT>(picture.bgr().size()), picture.bgr().data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
        return {};
    }
    STATSTG stat{};
    HGLOBAL memory = nullptr;
    // The memory block can be larger than what was written, so the length comes from the stream.
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
        FAILED(GetHGlobalFromStream(stream.Get(), &memory))) {
        return {};
    }
    const void* bytes = GlobalLock(memory);
    if (bytes == nullptr) {
        return {};
    }
    // Copied here because the stream frees its memory when it is released.
    std::string jpeg(static_cast<const char*>(bytes), static_cast<size_t>(stat.cbSize.QuadPart));
    GlobalUnlock(memory);
    return jpeg;
}

}  // namespace

std::string MakeDemoJpeg(int seed, int width, int height) {
    std::uint32_t random = static_cast<std::uint32_t>(seed) * 2654435761u + 12345u;
    const auto next = [&random](int range) {
        random = random * 1664525u + 1013904223u;
        return static_cast<int>((random >> 8) % static_cast<std::uint32_t>(range));
    };
    Picture picture(width, height);
    const int hue = next(360);
    const Colour top = FromHsv(hue, 90, 250);
    const Colour bottom = FromHsv((hue + 60) % 360, 160, 160);
    for (int y = 0; y < height; ++y) {
        // Runs from 0 in the top row to 1 in the bottom one; a single row takes the top colour
        // instead of dividing by 0.
        const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0;
        const auto mix = [t](int a, int b) { return static_cast<std::uint8_t>(a + (b - a) * t); };
        const Colour sky{mix(top.red, bottom.red), mix(top.green, bottom.green),
                         mix(top.blue, bottom.blue)};
        for (int x = 0; x < width; ++x) {
            picture.Set(x, y, sky);
        }
    }
    // A sun and a few hills, different for every seed.
    const Colour sunColour = FromHsv((hue + 180) % 360, 120, 255);
    const int sun = 30 + next(40);
    const int sunX = next(width);
    const int sunY = 40 + next(std::max(1, height / 3));
    for (int y = sunY - sun; y <= sunY + sun; ++y) {
        for (int x = sunX - sun; x <= sunX + sun; ++x) {
            if ((x - sunX) * (x - sunX) + (y - sunY) * (y - sunY) <= sun * sun) {
                picture.Set(x, y, sunColour);
            }
        }
    }
    for (int hill = 0; hill < 3; ++hill) {
        const Colour colour = FromHsv((hue + 90 + hill * 25) % 360, 150, 120 + hill * 30);
        const int peakY = height / 2 + next(std::max(1, height / 3));
        const int peakX = next(width);
        // A triangle from (-20, bottom) over the peak to (width + 20, bottom), row by row.
        for (int y = peakY; y < height; ++y) {
            // Share of the way from the peak to the bottom edge. With width 320, height 240 and
            // the peak at (100, 140), row 190 gives 0.5, so the hill spans 40 to 220.
            const double down = static_cast<double>(y - peakY) / std::max(1, height - peakY);
            const int left = peakX + static_cast<int>((-20 - peakX) * down);
            const int right = peakX + static_cast<int>((width + 20 - peakX) * down);
            for (int x = std::max(0, left); x <= std::min(width - 1, right); ++x) {
                picture.Set(x, y, colour);
            }
        }
    }
    return EncodeJpeg(picture);
}

}  // namespace tavelloq::demo

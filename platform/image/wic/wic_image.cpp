#include "platform/image/wic/wic_image.h"

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace tavelloq::platform::image::wic {
namespace {

using Microsoft::WRL::ComPtr;

// Images beyond this many pixels stay blank instead of taking gigabytes (the
// same limit as the 256 MB allocation limit of the window toolkit on Linux).
constexpr std::uint64_t MaxPixels = 64ull * 1024 * 1024;

// COM for the duration of one decode, on whatever thread it runs.
class ComScope {
  public:
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (initialised_) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool initialised_;
};

struct Frame {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
};

// The first frame of the image in `bytes`; no frame when no decoder takes them,
// or when `limitPixels` and the image is larger than is safe to decode.
std::optional<Frame> FirstFrame(const Bytes& bytes, bool limitPixels) {
    if (bytes.empty() || bytes.size() > UINT_MAX) {
        return std::nullopt;
    }
    Frame result;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&result.factory)))) {
        return std::nullopt;
    }
    ComPtr<IStream> stream;
    stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                    static_cast<UINT>(bytes.size())));
    ComPtr<IWICBitmapDecoder> decoder;
    if (!stream ||
        FAILED(result.factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                       WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &result.frame)) ||
        FAILED(result.frame->GetSize(&result.width, &result.height)) || result.width == 0 ||
        result.height == 0 ||
        (limitPixels && static_cast<std::uint64_t>(result.width) * result.height > MaxPixels)) {
        return std::nullopt;
    }
    return result;
}

// `image` scaled down to fit in `area`, aspect kept; at least one pixel each way.
SIZE FittedSize(UINT width, UINT height, SIZE area) {
    const double areaWidth = std::max<LONG>(area.cx, 1);
    const double areaHeight = std::max<LONG>(area.cy, 1);
    if (width <= areaWidth && height <= areaHeight) {
        return {static_cast<LONG>(width), static_cast<LONG>(height)};
    }
    const double scale = std::min(areaWidth / width, areaHeight / height);
    return {std::max<LONG>(1, static_cast<LONG>(width * scale + 0.5)),
            std::max<LONG>(1, static_cast<LONG>(height * scale + 0.5))};
}

// A top-down 32-bit DIB section of `size`; its pixels through `bits`.
HBITMAP NewDib(SIZE size, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// Lays premultiplied BGRA pixels over an opaque background colour.
void OverBackground(std::uint8_t* pixels, size_t count, COLORREF background) {
    const std::uint8_t under[3] = {GetBValue(background), GetGValue(background),
                                   GetRValue(background)};
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned uncovered = 255u - pixels[3];
        for (int c = 0; c < 3; ++c) {
            pixels[c] = static_cast<std::uint8_t>(pixels[c] + (under[c] * uncovered + 127) / 255);
        }
        pixels[3] = 255;
    }
}

}  // namespace

Bitmap::Bitmap(Bitmap&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), size_(other.size_) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) {
            DeleteObject(handle_);
        }
        handle_ = std::exchange(other.handle_, nullptr);
        size_ = other.size_;
    }
    return *this;
}

Bitmap::~Bitmap() {
    if (handle_ != nullptr) {
        DeleteObject(handle_);
    }
}

bool DecodesFirstFrame(const Bytes& bytes, std::uint64_t maxPixels) {
    ComScope com;
    const std::optional<Frame> frame = FirstFrame(bytes, /*limitPixels=*/false);
    if (!frame) {
        return false;
    }
    if (static_cast<std::uint64_t>(frame->width) * frame->height > maxPixels) {
        return true;
    }
    // Some decoders read the pixels only when they are asked for them (the BMP
    // decoder here, for one): a band of rows at a time, so that the check needs
    // little memory whatever the image's size.
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(frame->factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame->frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return false;
    }
    constexpr UINT BandBytes = 1024 * 1024;
    const UINT stride = frame->width * 4;
    const UINT bandRows = std::max<UINT>(1, BandBytes / stride);
    std::vector<BYTE> band(static_cast<size_t>(stride) * bandRows);
    for (UINT top = 0; top < frame->height; top += bandRows) {
        const UINT rows = std::min(bandRows, frame->height - top);
        const WICRect rect{0, static_cast<INT>(top), static_cast<INT>(frame->width),
                           static_cast<INT>(rows)};
        if (FAILED(converter->CopyPixels(&rect, stride, stride * rows, band.data()))) {
            return false;
        }
    }
    return true;
}

Bitmap DecodeToFit(const Bytes& bytes, SIZE area, COLORREF background) {
    if (bytes.empty()) {
        return {};
    }
    ComScope com;
    const std::optional<Frame> frame = FirstFrame(bytes, /*limitPixels=*/true);
    if (!frame) {
        return {};
    }
    const SIZE size = FittedSize(frame->width, frame->height, area);
    ComPtr<IWICBitmapSource> source = frame->frame;
    if (size.cx != static_cast<LONG>(frame->width) || size.cy != static_cast<LONG>(frame->height)) {
        ComPtr<IWICBitmapScaler> scaler;
        if (FAILED(frame->factory->CreateBitmapScaler(&scaler)) ||
            FAILED(scaler->Initialize(source.Get(), static_cast<UINT>(size.cx),
                                      static_cast<UINT>(size.cy),
                                      WICBitmapInterpolationModeFant))) {
            return {};
        }
        source = scaler;
    }
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(frame->factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(source.Get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return {};
    }
    void* bits = nullptr;
    Bitmap bitmap(NewDib(size, &bits), size);
    if (!bitmap || bits == nullptr) {
        return {};
    }
    const UINT stride = static_cast<UINT>(size.cx) * 4;
    const UINT total = stride * static_cast<UINT>(size.cy);
    if (FAILED(converter->CopyPixels(nullptr, stride, total, static_cast<BYTE*>(bits)))) {
        return {};
    }
    OverBackground(static_cast<std::uint8_t*>(bits),
                   static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy), background);
    return bitmap;
}

}  // namespace tavelloq::platform::image::wic

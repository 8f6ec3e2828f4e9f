/*
 * Turns encoded image bytes into a bitmap that fits a given area, and offers the opening step on
 * its own for callers that read the pixels themselves. That step bounds the pixel count, creates
 * the factory and decoder, and leaves the first frame with its size in a struct. The full path
 * then chains scaler and format converter onto that frame; they are pulled through once, by a
 * single copy into the bitmap's memory, where transparency is blended away. COM has to stay
 * initialised on the thread for as long as these interfaces are held.
 */
#include "platform/image/wic/wic_image.h"

#include <objbase.h>
#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/image/image_check.h"
#include "platform/image/image_size.h"

namespace tavelloq::platform::image::wic {
namespace {

using Microsoft::WRL::ComPtr;

// `image` scaled down to fit in `area`, aspect kept; at least one pixel each way.
SIZE FittedSize(UINT width, UINT height, SIZE area) {
    // An area side of zero or less counts as 1, which keeps the scale positive.
    const double areaWidth = std::max<LONG>(area.cx, 1);
    const double areaHeight = std::max<LONG>(area.cy, 1);
    if (width <= areaWidth && height <= areaHeight) {
        return {static_cast<LONG>(width), static_cast<LONG>(height)};
    }
    // The tighter side decides: 4000x3000 in 800x800 gives min(0.2, 0.267) = 0.2, so 800x600. For
    // 10000x10 in 100x100 the height rounds to 0 and is raised to 1.
    const double scale = std::min(areaWidth / width, areaHeight / height);
    return {std::max<LONG>(1, static_cast<LONG>(width * scale + 0.5)),
            std::max<LONG>(1, static_cast<LONG>(height * scale + 0.5))};
}

// A top-down 32-bit DIB section of `size`; its pixels through `bits`.
HBITMAP NewDib(SIZE size, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    // A negative height puts the top row first in memory, the order in which CopyPixels writes
    // rows.
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// Lays premultiplied BGRA pixels over an opaque background colour.
void OverBackground(std::uint8_t* pixels, size_t count, COLORREF background) {
    // Blue, green, red: the byte order of the pixels, so one index serves both.
    const std::uint8_t under[3] = {GetBValue(background), GetGValue(background),
                                   GetRValue(background)};
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned uncovered = 255u - pixels[3];
        for (int c = 0; c < 3; ++c) {
            // The colour already carries its alpha, so only the background is weighted. With
            // colour 100, alpha 128 and background 255, uncovered is 127 and the result 100 + 127
            // = 227. Adding 127 rounds the division to nearest.
            pixels[c] = static_cast<std::uint8_t>(pixels[c] + (under[c] * uncovered + 127) / 255);
        }
        pixels[3] = 255;
    }
}

}  // namespace

// Initialising fails when the thread already runs under another threading model; COM is usable
// then, but that call must not be balanced by CoUninitialize.
ComScope::ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComScope::~ComScope() {
    if (initialised_) {
        CoUninitialize();
    }
}

FrameDecode FirstFrame(const Bytes& bytes, std::uint64_t maxPixels, Frame* frame) {
    if (bytes.empty() || bytes.size() > UINT_MAX) {
        return {};
    }
    // Without a claimed size the bytes go on to the decoder, and the check of its own size below
    // sets the limit.
    const std::optional<PixelSize> claimed = ClaimedSize(bytes);
    if (claimed && claimed->Pixels() > maxPixels) {
        return {.outcome = FrameOutcome::TooLarge, .size = *claimed};
    }
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&frame->factory)))) {
        return {};
    }
    ComPtr<IStream> stream;
    // Attach takes over the reference the call returns, without adding one; a null stream is
    // caught below.
    stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                    static_cast<UINT>(bytes.size())));
    ComPtr<IWICBitmapDecoder> decoder;
    if (!stream ||
        FAILED(frame->factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                       WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame->frame)) ||
        FAILED(frame->frame->GetSize(&frame->width, &frame->height)) || frame->width == 0 ||
        frame->height == 0) {
        return {};
    }
    const PixelSize size{frame->width, frame->height};
    if (size.Pixels() > maxPixels) {
        return {.outcome = FrameOutcome::TooLarge, .size = size};
    }
    return {.outcome = FrameOutcome::Decoded, .size = size};
}

// The source is left with a null handle, so only one of the two deletes the bitmap.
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

Bitmap DecodeToFit(const Bytes& bytes, SIZE area, COLORREF background) {
    if (bytes.empty()) {
        return {};
    }
    // Declared before every COM pointer here, so it is destroyed after them, on early returns too.
    ComScope com;
    Frame frame;
    if (FirstFrame(bytes, MaxImagePixels, &frame).outcome != FrameOutcome::Decoded) {
        return {};
    }
    const SIZE size = FittedSize(frame.width, frame.height, area);
    ComPtr<IWICBitmapSource> source = frame.frame;
    if (size.cx != static_cast<LONG>(frame.width) || size.cy != static_cast<LONG>(frame.height)) {
        ComPtr<IWICBitmapScaler> scaler;
        if (FAILED(frame.factory->CreateBitmapScaler(&scaler)) ||
            FAILED(scaler->Initialize(source.Get(), static_cast<UINT>(size.cx),
                                      static_cast<UINT>(size.cy),
                                      WICBitmapInterpolationModeFant))) {
            return {};
        }
        source = scaler;
    }
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(frame.factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(source.Get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return {};
    }
    void* bits = nullptr;
    // Owned from here on, so a failure below deletes the bitmap.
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

#pragma once
// Image bytes decoded by the Windows Imaging Component: whatever codecs the
// system has (JPEG, PNG, GIF, BMP, ...), first frame only.

#include <windows.h>

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>

#include "platform/image/frame_decode.h"
#include "platform/text_types.h"

namespace tavelloq::platform::image::wic {

// A device-independent bitmap owned by its holder.
class Bitmap {
  public:
    Bitmap() = default;
    Bitmap(HBITMAP handle, SIZE size) : handle_(handle), size_(size) {}
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap();

    explicit operator bool() const { return handle_ != nullptr; }
    HBITMAP handle() const { return handle_; }
    SIZE size() const { return size_; }

  private:
    HBITMAP handle_ = nullptr;
    SIZE size_{0, 0};
};

// COM for the duration of one decode, on whatever thread it runs.
class ComScope {
  public:
    ComScope();
    ~ComScope();
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool initialised_;
};

struct Frame {
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
    Microsoft::WRL::ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
};

// The first frame of the image in `bytes` (in `*frame`, under a ComScope of the
// caller's). TooLarge, without a decoder ever seeing the bytes, when their header
// claims more than `maxPixels` pixels (some decoders, Wine's among them, decode
// the whole frame as soon as they are created); TooLarge as well when the
// decoder's size of the frame is more. Decoded once a decoder has taken the
// bytes and named the frame's size (its pixels are read by the caller).
FrameDecode FirstFrame(const Bytes& bytes, std::uint64_t maxPixels, Frame* frame);

// The image, scaled down to fit in `area` with its aspect kept (never scaled up)
// and laid over `background` where it is transparent. An empty bitmap when the
// bytes do not decode, or the image has more pixels than the image check takes.
Bitmap DecodeToFit(const Bytes& bytes, SIZE area, COLORREF background);

}  // namespace tavelloq::platform::image::wic

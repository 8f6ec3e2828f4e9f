#pragma once
// Image bytes decoded by the Windows Imaging Component: whatever codecs the
// system has (JPEG, PNG, GIF, BMP, ...), first frame only.

#include <windows.h>

#include <cstdint>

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

// Whether a decoder of the system takes the bytes and decodes every pixel of
// their first frame (an image of more than `maxPixels` pixels only has its
// header read). Any thread.
bool DecodesFirstFrame(const Bytes& bytes, std::uint64_t maxPixels);

// The image, scaled down to fit in `area` with its aspect kept (never scaled up)
// and laid over `background` where it is transparent. An empty bitmap when the
// bytes do not decode, or the image is too large to decode safely.
Bitmap DecodeToFit(const Bytes& bytes, SIZE area, COLORREF background);

}  // namespace tavelloq::platform::image::wic

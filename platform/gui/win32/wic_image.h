#pragma once
// Image bytes decoded by the Windows Imaging Component: whatever codecs the
// system has (JPEG, PNG, GIF, BMP, ...), first frame only.

#include <windows.h>

#include <optional>

#include "platform/text_types.h"

namespace tavelloq::platform::gui::win32 {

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

// The pixel size of the image the bytes hold, read from its header (its pixels are
// not decoded); nothing when no decoder of the system takes them. Any thread.
std::optional<SIZE> ImageHeaderSize(const Bytes& bytes);

// The image, scaled down to fit in `area` with its aspect kept (never scaled up)
// and laid over `background` where it is transparent. An empty bitmap when the
// bytes do not decode, or the image is too large to decode safely.
Bitmap DecodeToFit(const Bytes& bytes, SIZE area, COLORREF background);

}  // namespace tavelloq::platform::gui::win32

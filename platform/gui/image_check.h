#pragma once
// Telling an image from anything else a server may send instead (an error page,
// a cut-off transfer, text that happens to begin like an image). Toolkit-free:
// the image library of the platform decides (Qt's image reader here).

#include "platform/text_types.h"

namespace tavelloq::platform::gui {

// True when `bytes` hold the header of an image in a format the platform's image
// library reads (JPEG, PNG, GIF, WebP, BMP, TIFF, ICO, ... as installed), or of
// an AVIF image. Only the header is examined: the image is not decoded.
// Safe to call from any thread, also before the window exists.
bool LooksLikeImage(const Bytes& bytes);

}  // namespace tavelloq::platform::gui

#pragma once
// Telling an image from anything else a server may send instead (an error page,
// a cut-off transfer, text that happens to begin like an image). Toolkit-free:
// the image library of the platform decides (Qt's image reader on Linux, the
// Windows Imaging Component on Windows).

#include <cstdint>

#include "platform/text_types.h"

namespace tavelloq::platform::image {

// Images of more pixels than this are judged by their header alone (plus the
// end check of image_end.h): decoding one would take over 256 MB.
inline constexpr std::uint64_t MaxCheckedPixels = 64ull * 1024 * 1024;

// True when `bytes` hold a whole image in a format the platform's image library
// reads (JPEG, PNG, GIF, WebP, BMP, TIFF, ICO, ... as installed), or an AVIF
// image. The image's first frame is decoded to its last pixel: an image cut off
// anywhere after its header is none. An AVIF image, which the libraries here
// cannot read, is checked by its header's boxes. Safe to call from any thread,
// also before the window exists.
bool LooksLikeImage(const Bytes& bytes);

// Keeps the image library's own messages (such as Qt's "Corrupt JPEG data"
// warnings about an image that still decodes whole) out of the process's
// standard error, for a console program that reports each image's fate itself.
// Called before the first check; the window program does not call it.
void KeepImageLibraryQuiet();

}  // namespace tavelloq::platform::image

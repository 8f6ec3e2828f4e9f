#pragma once
// Telling an image from anything else a server may send instead (an error page,
// a cut-off transfer, text that happens to begin like an image, a header that
// claims more than its data holds). Toolkit-free: the image library of the
// platform decides (Qt's image reader on Linux, the Windows Imaging Component on
// Windows).

#include <cstdint>

#include "platform/text_types.h"

namespace tavelloq::platform::image {

// Images of more pixels than this (8192 x 8192) are refused from their header,
// before any decoder makes room for them: below it a decoded frame takes at most
// 512 MiB (8 bytes a pixel, the widest format the libraries decode to).
inline constexpr std::uint64_t MaxImagePixels = 64ull * 1024 * 1024;

enum class ImageVerdict {
    Image,
    NoImage,   // not an image, cut off, or not decoding to its last pixel
    TooLarge,  // more pixels than MaxImagePixels
};

struct ImageCheck {
    ImageVerdict verdict = ImageVerdict::NoImage;
    std::uint32_t width = 0;  // TooLarge: the size the image claims
    std::uint32_t height = 0;
};

// Whether `bytes` hold a whole image in a format the platform's image library
// reads (JPEG, PNG, GIF, WebP, BMP, TIFF, ICO, ... as installed), or an AVIF
// image, of at most MaxImagePixels. The image's first frame is decoded to its
// last pixel: an image cut off anywhere after its header is none. An AVIF image,
// which the libraries here cannot read, is checked by its header's boxes. Safe to
// call from any thread, also before the window exists.
ImageCheck CheckImage(const Bytes& bytes);

// CheckImage(bytes) found an image.
bool LooksLikeImage(const Bytes& bytes);

// Keeps the image library's own messages (such as Qt's "Corrupt JPEG data"
// warnings about an image that still decodes whole) out of the process's
// standard error, for a console program that reports each image's fate itself.
// Called before the first check; the window program does not call it.
void KeepImageLibraryQuiet();

}  // namespace tavelloq::platform::image

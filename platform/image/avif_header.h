#pragma once
// The header of an AVIF image, checked box by box: the image libraries of the
// platforms here have no AVIF reader, yet a server may send one. Toolkit-free.

#include <string_view>

namespace tavelloq::platform::image {

// True when `bytes` begin with a whole "ftyp" box that names the brand "avif"
// (still image) or "avis" (sequence), followed by the box that holds the image's
// description ("meta", or "moov" for a sequence).
bool IsAvifHeader(std::string_view bytes);

}  // namespace tavelloq::platform::image

#pragma once
// Telling image bytes from anything else a server may send (an error page, say).

#include <string_view>

namespace tavelloq {

// True when `bytes` begin with the signature of a JPEG, PNG, GIF, WebP or BMP file.
bool HasImageSignature(std::string_view bytes);

}  // namespace tavelloq

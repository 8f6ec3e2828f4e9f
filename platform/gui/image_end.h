#pragma once
// Whether a JPEG or a BMP ends before its own structure does. Their readers keep
// what they got of a cut-off file (the JPEG decoders fill the missing blocks with
// grey, BMP readers keep the rows they read) and call it a success, so the image
// check asks the bytes themselves too. Toolkit-free.

#include <string_view>

namespace tavelloq::platform::gui {

// True when `bytes` begin like a JPEG (FF D8) whose segments and scans do not
// reach their end marker (FF D9), or like an uncompressed BMP whose pixel rows,
// as its header counts them, go past the last byte. False for anything else,
// whole or not: other formats are left to their decoders.
bool EndsBeforeItsImage(std::string_view bytes);

}  // namespace tavelloq::platform::gui

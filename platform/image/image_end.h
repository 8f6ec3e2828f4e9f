#pragma once
// Whether an image of the common formats ends before its own structure says it
// does. Their readers differ on a cut-off file: Qt's readers of JPEG, GIF and BMP
// keep what they got (a JPEG's missing blocks in grey, the rows or lines that came)
// and call it a success, Wine's refuse it, Windows documents nothing. So the image
// check asks the bytes themselves too, and both systems refuse the same files.
// Toolkit-free.

#include <string_view>

namespace tavelloq::platform::image {

// True when `bytes` begin like
// - a JPEG (FF D8) whose segments and scans do not reach the end marker (FF D9),
//   or whose Huffman-coded scans have fewer bits than its frame has blocks;
// - a PNG whose chunks end before the chunk after the image data has begun, or
//   whose image data could not inflate to the pixels its header claims;
// - a GIF whose blocks end before the first image's data does;
// - an uncompressed BMP whose pixel rows, as its header counts them, go past the
//   last byte;
// - a WebP whose RIFF container is larger than the bytes.
// False for anything else, whole or not: what is malformed rather than cut, and
// other formats, are left to their decoders.
bool EndsBeforeItsImage(std::string_view bytes);

}  // namespace tavelloq::platform::image

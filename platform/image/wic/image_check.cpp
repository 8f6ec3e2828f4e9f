// The image check on Windows: the Windows Imaging Component decodes the first
// frame's pixels. Under Wine its decoders refuse every cut-off file of the
// formats tested here; Windows does not document what its own decoders make of
// missing data, so the end check (image_end.h) holds here as on Linux.

#include "platform/image/image_check.h"

#include "platform/image/avif_header.h"
#include "platform/image/image_end.h"
#include "platform/image/wic/wic_image.h"

namespace tavelloq::platform::image {

bool LooksLikeImage(const Bytes& bytes) {
    if (bytes.empty()) {
        return false;
    }
    if (IsAvifHeader(bytes)) {
        return true;
    }
    return !EndsBeforeItsImage(bytes) && wic::DecodesFirstFrame(bytes, MaxCheckedPixels);
}

}  // namespace tavelloq::platform::image

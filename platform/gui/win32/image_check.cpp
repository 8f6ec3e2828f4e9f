// The image check on Windows: the Windows Imaging Component decodes the first
// frame's pixels. Under Wine its decoders refuse every cut-off file of the
// formats tested here; Windows does not document what its own decoders make of
// missing data, so the end check (image_end.h) holds here as on Linux.

#include "platform/gui/image_check.h"

#include "platform/gui/avif_header.h"
#include "platform/gui/image_end.h"
#include "platform/gui/win32/wic_image.h"

namespace tavelloq::platform::gui {

bool LooksLikeImage(const Bytes& bytes) {
    if (bytes.empty()) {
        return false;
    }
    if (IsAvifHeader(bytes)) {
        return true;
    }
    return !EndsBeforeItsImage(bytes) && win32::DecodesFirstFrame(bytes, MaxCheckedPixels);
}

}  // namespace tavelloq::platform::gui

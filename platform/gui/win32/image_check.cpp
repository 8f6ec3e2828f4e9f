// The image check on Windows: the Windows Imaging Component decides, from the
// header alone, as it picks a decoder and reads the first frame's size.

#include "platform/gui/image_check.h"

#include "platform/gui/avif_header.h"
#include "platform/gui/win32/wic_image.h"

namespace tavelloq::platform::gui {

bool LooksLikeImage(const Bytes& bytes) {
    if (bytes.empty()) {
        return false;
    }
    return IsAvifHeader(bytes) || win32::ImageHeaderSize(bytes).has_value();
}

}  // namespace tavelloq::platform::gui

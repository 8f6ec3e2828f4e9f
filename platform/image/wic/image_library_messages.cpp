#include "platform/image/image_check.h"

namespace tavelloq::platform::image {

// The Windows Imaging Component writes nothing of its own to the console.
void KeepImageLibraryQuiet() {}

}  // namespace tavelloq::platform::image

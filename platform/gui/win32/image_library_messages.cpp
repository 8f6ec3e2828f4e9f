#include "platform/gui/image_check.h"

namespace tavelloq::platform::gui {

// The Windows Imaging Component writes nothing of its own to the console.
void KeepImageLibraryQuiet() {}

}  // namespace tavelloq::platform::gui

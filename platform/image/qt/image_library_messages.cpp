#include <QtGlobal>
#include <mutex>

#include "platform/image/image_check.h"

namespace tavelloq::platform::image {
namespace {

// Qt's messages have no reader in a program without a window: what they say
// about an image, the image check's answer already tells.
void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

void KeepImageLibraryQuiet() {
    static std::once_flag installed;
    std::call_once(installed, [] { qInstallMessageHandler(DropMessage); });
}

}  // namespace tavelloq::platform::image

#include "platform/gui/qt/toolkit_text.h"

#include "platform/codepage.h"

namespace tavelloq::platform::gui {

QString ToQString(const Text& text) {
    return QString::fromStdU16String(GbkToUtf16(text));
}

Text FromQString(const QString& text) {
    return Utf16ToGbk(text.toStdU16String());
}

}  // namespace tavelloq::platform::gui

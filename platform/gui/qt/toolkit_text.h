#pragma once
// The edge between the program's texts (code page 936) and Qt's (UTF-16).

#include <QString>

#include "platform/text_types.h"

namespace tavelloq::platform::gui {

QString ToQString(const Text& text);
Text FromQString(const QString& text);

}  // namespace tavelloq::platform::gui

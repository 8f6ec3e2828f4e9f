#pragma once
// The toolkit side of the controls: what a control handle of controls.h points
// at, and the text conversion at the edge between the program (code page 936)
// and Qt (UTF-16).

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/text_types.h"

namespace tavelloq::platform::gui {

// One control of the window. Read and written on the window thread only; the
// pointer turns null when the widget is destroyed, and every operation on a
// control that is gone does nothing (reads give empty results).
struct ControlImpl {
    explicit ControlImpl(QWidget* control) : widget(control) {}
    QPointer<QWidget> widget;
};

QString ToQString(const Text& text);
Text FromQString(const QString& text);

}  // namespace tavelloq::platform::gui

#pragma once
// The toolkit side of the controls with Qt: what a control handle of controls.h
// points at.

#include <QPointer>
#include <QWidget>

namespace tavelloq::platform::gui {

// One control of the window. Read and written on the window thread only; the
// pointer turns null when the widget is destroyed, and every operation on a
// control that is gone does nothing (reads give empty results).
struct ControlImpl {
    explicit ControlImpl(QWidget* control) : widget(control) {}
    QPointer<QWidget> widget;
};

}  // namespace tavelloq::platform::gui

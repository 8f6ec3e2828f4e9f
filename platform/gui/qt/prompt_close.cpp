#include "platform/gui/qt/prompt_close.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace tavelloq::platform::gui {
namespace {

class EndOnClose : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            std::fflush(nullptr);
            std::_Exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// Swallows the user's input while it is on: the clicks and keys that reach the
// window while a request blocks the window thread. A window manager's close is
// not among them and goes through.
class InputDuringRequests : public QObject {
  public:
    using QObject::QObject;
    bool on = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return (on && IsUserInput(event->type())) || QObject::eventFilter(watched, event);
    }

  private:
    static bool IsUserInput(QEvent::Type type) {
        switch (type) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::NonClientAreaMouseButtonPress:
            case QEvent::NonClientAreaMouseButtonRelease:
            case QEvent::NonClientAreaMouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::InputMethod:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::TabletMove:
                return true;
            default:
                return false;
        }
    }
};

void EndProgramWhenClosed(QWidget& window) {
    window.installEventFilter(new EndOnClose(&window));  // lives as long as the window
}

// Not QEventLoop::ExcludeUserInputEvents: Qt's X11 backend counts a window
// manager's WM_DELETE_WINDOW as user input and would hold the close back until the
// request ends. So every event is processed and the input is swallowed instead.
WindowEventsDuringRequests::WindowEventsDuringRequests()
    : input_(new InputDuringRequests(QCoreApplication::instance())), hook_([input = input_] {
          input->on = true;
          QCoreApplication::processEvents(QEventLoop::AllEvents);
          input->on = false;
          return true;
      }) {
    QCoreApplication::instance()->installEventFilter(input_);
}

}  // namespace tavelloq::platform::gui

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

void EndProgramWhenClosed(QWidget& window) {
    window.installEventFilter(new EndOnClose(&window));  // lives as long as the window
}

WindowEventsDuringRequests::WindowEventsDuringRequests()
    : hook_([] {
          QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
          return true;
      }) {}

}  // namespace tavelloq::platform::gui

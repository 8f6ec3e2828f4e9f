#include "platform/gui/application.h"

#include <QApplication>
#include <QEvent>
#include <cstdio>
#include <cstdlib>

#include "platform/gui/qt/form_widget.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui {
namespace {

// Ends the event loop when the window closes, also while a message box of a
// background task is still open.
class QuitOnClose : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            QCoreApplication::quit();
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void RunWindowApplication(int argc, char** argv, const std::function<Form&()>& createWindow) {
    QApplication application(argc, argv);
    InstallWindowThread();

    Form& form = createWindow();
    QuitOnClose quitOnClose;
    WidgetOf(form).installEventFilter(&quitOnClose);
    form.Show();
    QApplication::exec();

    // Background tasks may still be running and using the window and whatever else
    // the program gave them: end the process here instead of destroying anything.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace tavelloq::platform::gui

// Start and stop of the program: one window, its event loop, and an immediate
// end with exit code 0 when the window closes.

#include <QApplication>
#include <QEvent>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/gallery_title.h"
#include "app/main_window.h"
#include "app/site_settings.h"
#include "platform/files.h"
#include "platform/gui/display_check.h"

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

int main(int argc, char* argv[]) {
    using namespace tavelloq;

    // Without a display Qt would abort with a message that does not say what to do.
    if (const std::string missing = platform::gui::MissingDisplay(); !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }
    QApplication application(argc, argv);
    GalleryTitle.Set(Text());

    // Never destroyed: background tasks use the window until the process ends.
    auto* window = new MainWindow({
        .GalleryPageBase = Text(settings::GalleryPageBase),
        .GalleryImageBase = Text(settings::GalleryImageBase),
        // A file-system path, as the download joins it (see platform/files.h).
        .programFolder = [] { return platform::ProgramFolder(); },
    });
    QuitOnClose quitOnClose;
    window->installEventFilter(&quitOnClose);
    window->show();
    QApplication::exec();

    // Background tasks may still be running and using the window, the title and the
    // network: end the process here instead of destroying anything they use.
    std::fflush(nullptr);
    std::_Exit(0);
}

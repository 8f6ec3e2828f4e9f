// The program's window with the program's start-up pieces, against the hosts
// given on the command line: types gallery code 1, presses "访问预览" and closes
// the window `CLOSE_AFTER_MS` later, printing "closing" just before. The test that
// runs it checks how soon and how the process ends.
//
// Usage: close_during_load_child PAGE_BASE IMAGE_BASE CLOSE_AFTER_MS

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/gallery_title.h"
#include "app/main_window.h"
#include "platform/gui/prompt_close.h"

int main(int argc, char* argv[]) {
    using namespace tavelloq;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PAGE_BASE IMAGE_BASE CLOSE_AFTER_MS\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", "1");  // as in app_tests: GLib is not built with the thread sanitizer
    QApplication application(argc, argv);
    GalleryTitle.Set(Text());
    auto* window = new MainWindow({
        .GalleryPageBase = Text(argv[1]),
        .GalleryImageBase = Text(argv[2]),
        .programFolder = [] { return std::string("/nonexistent"); },
    });
    platform::gui::EndProgramWhenClosed(*window);
    const platform::gui::WindowEventsDuringRequests windowEventsDuringRequests;
    window->show();

    QTimer::singleShot(std::atoi(argv[3]), [window] {
        std::printf("closing\n");
        std::fflush(stdout);
        window->close();
    });
    QTimer::singleShot(0, [window] {
        window->findChild<QLineEdit*>(QString::fromUtf8("编辑框_访问地址"))->setText("1");
        window->findChild<QPushButton*>(QString::fromUtf8("按钮_访问预览"))->click();
        std::printf("load returned\n");
        std::fflush(stdout);
    });
    QApplication::exec();
    std::fflush(nullptr);
    std::_Exit(3);  // the close did not end the program
}

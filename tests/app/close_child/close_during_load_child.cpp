// The program's start-up (RunWindowApplication) with the program's window, against
// the hosts given on the command line: types gallery code 1, presses "访问预览"
// and closes the window CLOSE_AFTER_MS later, printing "closing" just before. The
// test that runs it checks how soon and how the process ends.
//
// Usage: close_during_load_child PAGE_BASE IMAGE_BASE CLOSE_AFTER_MS

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/gallery_title.h"
#include "app/main_window.h"
#include "platform/gui/application.h"

namespace {

template <typename Widget>
Widget* Find(const char* utf8Name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* widget = window->findChild<Widget*>(QString::fromUtf8(utf8Name))) {
            return widget;
        }
    }
    std::fprintf(stderr, "no widget %s\n", utf8Name);
    std::exit(4);
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace tavelloq;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PAGE_BASE IMAGE_BASE CLOSE_AFTER_MS\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", "1");  // as in app_tests: GLib is not built with the thread sanitizer
    const std::string pageBase = argv[1];
    const std::string imageBase = argv[2];
    const int closeAfterMs = std::atoi(argv[3]);

    platform::gui::RunWindowApplication(argc, argv, [&]() -> platform::gui::Form& {
        GalleryTitle.Set(Text());
        auto* window = new MainWindow({
            .GalleryPageBase = Text(pageBase),
            .GalleryImageBase = Text(imageBase),
            .programFolder = [] { return std::string("/nonexistent"); },
        });
        QTimer::singleShot(closeAfterMs, [] {
            std::printf("closing\n");
            std::fflush(stdout);
            Find<QLineEdit>("编辑框_访问地址")->window()->close();
        });
        QTimer::singleShot(0, [] {
            Find<QLineEdit>("编辑框_访问地址")->setText("1");
            Find<QPushButton>("按钮_访问预览")->click();
            std::printf("load returned\n");
            std::fflush(stdout);
        });
        return window->form();
    });
}

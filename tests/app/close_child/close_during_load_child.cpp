// The program's start-up (RunWindowApplication) with the program's window, against
// the hosts given on the command line: types gallery code 1, presses "访问预览"
// and closes the window CLOSE_AFTER_MS later, printing "closing" just before. The
// test that runs it checks how soon and how the process ends.
//
// Usage: close_during_load_child PAGE_BASE IMAGE_BASE CLOSE_AFTER_MS [wm]
// With "wm" the window is on the X display of DISPLAY and is closed as a window
// manager's close button does it: a WM_DELETE_WINDOW message through the X server.

#include <xcb/xcb.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// What a window manager sends when the user clicks the close button.
void SendDeleteWindow(QWidget& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        std::fprintf(stderr, "not on X11\n");
        std::exit(5);
    }
    xcb_connection_t* connection = x11->connection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = Atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace tavelloq;
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s PAGE_BASE IMAGE_BASE CLOSE_AFTER_MS [wm]\n", argv[0]);
        return 2;
    }
    const bool asWindowManager = argc == 5 && std::strcmp(argv[4], "wm") == 0;
    qputenv("QT_QPA_PLATFORM", asWindowManager ? "xcb" : "offscreen");
    qputenv("QT_NO_GLIB", "1");  // as in app_tests: GLib is not built with the thread sanitizer
    const std::string pageBase = argv[1];
    const std::string imageBase = argv[2];
    const int closeAfterMs = std::atoi(argv[3]);

    platform::gui::RunWindowApplication(argc, argv, [&]() -> platform::gui::Form& {
        GalleryTitle.Set(Text());
        auto* window = new MainWindow({
            .hosts = {.pageBase = Text(pageBase), .imageBase = Text(imageBase)},
            .programFolder = [] { return std::string("/nonexistent"); },
        });
        QTimer::singleShot(closeAfterMs, [asWindowManager] {
            std::printf("closing\n");
            std::fflush(stdout);
            QWidget* mainWindow = Find<QLineEdit>("编辑框_访问地址")->window();
            if (asWindowManager) {
                SendDeleteWindow(*mainWindow);
            } else {
                mainWindow->close();
            }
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

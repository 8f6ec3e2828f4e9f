#include "platform/gui/qt/session_environment.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavelloq::platform::gui {
namespace {

std::string UserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        return found->pw_name;
    }
    return std::to_string(::geteuid());
}

class EndOnDestroy : public QAbstractNativeEventFilter {
  public:
    explicit EndOnDestroy(unsigned long window) : window_(window) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
            reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_) {
            std::fflush(nullptr);
            std::_Exit(0);
        }
        return false;
    }

  private:
    unsigned long window_;
};

}  // namespace

void ProvideRuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return;
    }
    const char* temporary = std::getenv("TMPDIR");
    const std::string folder =
        std::string(temporary != nullptr && *temporary == '/' ? temporary : "/tmp") + "/runtime-" +
        UserName();
    ::mkdir(folder.c_str(), 0700);
    // Only a folder of this user's alone, else the toolkit's own warning says what is wrong.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700) {
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
}

void EndProgramWhenWindowDestroyed(unsigned long nativeWindow) {
    if (QGuiApplication::platformName() != "xcb") {
        return;
    }
    // Lives as long as the process: the program ends without tearing anything down.
    QCoreApplication::instance()->installNativeEventFilter(new EndOnDestroy(nativeWindow));
}

}  // namespace tavelloq::platform::gui

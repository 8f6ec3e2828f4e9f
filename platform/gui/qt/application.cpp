#include "platform/gui/application.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gui/display_check.h"
#include "platform/gui/qt/form.h"
#include "platform/gui/qt/prompt_close.h"
#include "platform/gui/qt/session_environment.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui {

void RunWindowApplication(int argc, char** argv, const std::function<Form&()>& createWindow) {
    // Without a display Qt would abort with a message that does not say what to do.
    if (const std::string missing = MissingDisplay(argc, argv); !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        std::exit(1);
    }
    ProvideRuntimeFolder();
    QApplication application(argc, argv);
    InstallWindowThread();

    Form& form = createWindow();
    // A close ends the program at once, also while a message box is open or a load
    // on this thread waits for its page.
    EndProgramWhenClosed(WidgetOf(form));
    const WindowEventsDuringRequests windowEventsDuringRequests;
    form.Show();
    EndProgramWhenWindowDestroyed(WidgetOf(form).winId());
    QApplication::exec();

    // Background tasks may still be running and using the window and whatever else
    // the program gave them: end the process here instead of destroying anything.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace tavelloq::platform::gui

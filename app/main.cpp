// Start and stop of the program: one window, its event loop, and an immediate
// end with exit code 0 when the window closes.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/gallery_title.h"
#include "app/main_window.h"
#include "app/site_settings.h"
#include "platform/files.h"
#include "platform/gui/display_check.h"
#include "platform/gui/prompt_close.h"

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
    // A close ends the program at once, also while a load waits for its page.
    platform::gui::EndProgramWhenClosed(*window);
    const platform::gui::WindowEventsDuringRequests windowEventsDuringRequests;
    window->show();
    QApplication::exec();

    // Background tasks may still be running and using the window, the title and the
    // network: end the process here instead of destroying anything they use.
    std::fflush(nullptr);
    std::_Exit(0);
}

// Start and stop of the program: one window, its event loop, and an immediate
// end with exit code 0 when the window closes (a crash never ends with 0).

#include "app/gallery_title.h"
#include "app/main_window.h"
#include "app/site_settings.h"
#include "platform/abnormal_end.h"
#include "platform/files.h"
#include "platform/gui/application.h"
#include "platform/save_folder.h"

int main(int argc, char* argv[]) {
    using namespace tavelloq;
    platform::EndAbnormallyWithAFailureCode();

    platform::gui::RunWindowApplication(
        argc, argv,
        []() -> platform::gui::Form& {
            GalleryTitle.Set(Text());
            // Never destroyed: background tasks use the window until the process ends.
            auto* window = new MainWindow({
                .hosts = {.pageBase = Text(settings::GalleryPageBase),
                          .imageBase = Text(settings::GalleryImageBase)},
                // A file-system path, as the download joins it (see platform/files.h): the
                // program's folder, or the user's pictures folder for an installed program and
                // where the program cannot write.
                .programFolder =
                    [] {
                        return platform::SaveFolder(platform::ProgramFolder(), "Murevo",
                                                    platform::PicturesFolder());
                    },
            });
            return window->form();
        },
        {.desktopEntry = "org.tavelloq.Tavelloq", .iconName = "tavelloq"});
}

#pragma once
// What the gallery logic works on: the window's controls, the site's two hosts,
// the program folder and the group of background tasks. The window creates one
// and keeps it alive as long as tasks may use it.

#include <functional>
#include <string>

#include "gallery/gallery_requests.h"
#include "platform/gui/controls.h"
#include "platform/tasks.h"
#include "platform/text_types.h"

namespace tavelloq {

struct GalleryUi {
    platform::gui::Window& mainWindow;  // the window MainWindow itself: its caption
    platform::gui::EditBox& 编辑框_访问地址;
    platform::gui::ListView& 超级列表框_图片列表;
    platform::gui::PictureBox& 图片框_图片预览;
    platform::TaskGroup& tasks;

    // The site's page host and image host (the build settings GALLERY_PAGE_BASE
    // and GALLERY_IMAGE_BASE in the program).
    SiteHosts hosts;

    // The folder of the program file without a trailing separator, read anew each
    // time it is needed (tests point it at a folder of their own). A file-system
    // path (UTF-8), not program text: only the gallery title is converted.
    std::function<std::string()> programFolder;
};

}  // namespace tavelloq

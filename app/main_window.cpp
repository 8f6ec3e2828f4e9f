#include "app/main_window.h"

#include <utility>

#include "app/download.h"
#include "app/gallery_loader.h"
#include "app/main_window_layout.h"
#include "app/preview.h"

namespace tavelloq {
namespace {

std::unique_ptr<platform::gui::Form> NewForm(const MainWindowLayout& layout, const GalleryUi& ui) {
    return platform::gui::CreateForm(
        layout.Form(), {
                           {layout.按钮_访问预览.name, [&ui] { LoadGallery(ui); }},
                           {layout.按钮_爬图下载.name, [&ui] { StartDownload(ui); }},
                           {layout.图片框_图片预览.name, [&ui] { ShowNextImage(ui); }},
                           {layout.超级列表框_图片列表.name, [&ui] { OnPageListClicked(ui); }},
                           {layout.编辑框_访问地址.name, [&ui] { ClearAddress(ui); }},
                       });
}

}  // namespace

void ClearAddress(const GalleryUi& ui) {
    ui.编辑框_访问地址.SetText(Text());
}

// The private constructor takes the settings by reference, so that the layout has
// read the page host before the members take it over.
MainWindow::MainWindow(MainWindowSettings settings)
    : MainWindow(MainWindowLayoutFor(settings.hosts.pageBase), std::move(settings)) {}

MainWindow::MainWindow(const MainWindowLayout& layout, MainWindowSettings&& settings)
    : form_(NewForm(layout, ui_)),
      window_(form_->window()),
      addressBox_(form_->editBox(layout.编辑框_访问地址.name)),
      pageList_(form_->listView(layout.超级列表框_图片列表.name)),
      picture_(form_->pictureBox(layout.图片框_图片预览.name)),
      ui_{
          .mainWindow = window_,
          .编辑框_访问地址 = addressBox_,
          .超级列表框_图片列表 = pageList_,
          .图片框_图片预览 = picture_,
          .tasks = tasks_,
          .hosts = std::move(settings.hosts),
          .programFolder = std::move(settings.programFolder),
      } {}

MainWindow::~MainWindow() {
    // Tasks wait for the window thread to carry out their calls, so keep processing
    // events while they finish.
    while (tasks_.Running() > 0) {
        platform::gui::WaitProcessingMessages(1);
    }
}

}  // namespace tavelloq

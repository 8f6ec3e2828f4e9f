#include "app/main_window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <thread>

#include "app/download.h"
#include "app/gallery_loader.h"
#include "app/preview.h"

namespace tavelloq {

void ClearAddress(const GalleryUi& ui) {
    ui.编辑框_访问地址.SetText(Text());
}

MainWindow::MainWindow(MainWindowSettings settings)
    : MainForm(settings.GalleryPageBase, {
                                             .onPreviewClicked = [this] { LoadGallery(ui_); },
                                             .onDownloadClicked = [this] { StartDownload(ui_); },
                                             .onPicturePressed = [this] { ShowNextImage(ui_); },
                                             .onListClicked = [this] { OnPageListClicked(ui_); },
                                             .onAddressDoubleClick = [this] { ClearAddress(ui_); },
                                         }),
      ui_{
          .MainWindow = window(),
          .编辑框_访问地址 = addressBox(),
          .超级列表框_图片列表 = pageList(),
          .图片框_图片预览 = picture(),
          .tasks = tasks_,
          .GalleryPageBase = std::move(settings.GalleryPageBase),
          .GalleryImageBase = std::move(settings.GalleryImageBase),
          .programFolder = std::move(settings.programFolder),
      } {}

MainWindow::~MainWindow() {
    // Tasks wait for the window thread to carry out their calls, so keep processing
    // events while they finish.
    while (tasks_.Running() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace tavelloq

#include "app/download.h"

#include "app/gallery_loader.h"
#include "app/gallery_title.h"
#include "app/preview.h"
#include "gallery/gallery_files.h"
#include "gallery/gallery_requests.h"
#include "platform/files.h"

namespace tavelloq {
namespace {

// Saves one row's image, when its page and its image arrive. The folder and the
// title are read now: a load during the download redirects the rows after it.
void DownloadRow(const GalleryUi& ui, int number, const Text& pageAddress) {
    const PageAnswer answer = RequestGalleryPage(ui.hosts, pageAddress);
    if (answer.status != 200) {
        return;
    }
    const Text imageUrl = ImageUrlOfPage(ui, answer.page);
    const std::string file = platform::JoinPath(DownloadFolder(ui), PageFileName(number, "jpg"));
    // An empty answer, an error page or text that begins like an image must not replace a good
    // file.
    SaveImageFile(file, RequestGalleryImage(ui.hosts, imageUrl).body);
}

}  // namespace

std::string SiteFolder(const GalleryUi& ui) {
    return SiteFolderIn(ui.programFolder());
}

std::string DownloadFolder(const GalleryUi& ui) {
    return GalleryFolderIn(ui.programFolder(), GalleryTitle.Get());
}

void StartDownload(const GalleryUi& ui) {
    LoadGallery(ui);
    platform::CreateFolder(SiteFolder(ui));
    platform::CreateFolder(DownloadFolder(ui));
    ui.tasks.Start([&ui] { DownloadWorker(ui); });
}

void DownloadWorker(const GalleryUi& ui) {
    const int rows = ui.超级列表框_图片列表.RowCount();
    for (int number = 1; number <= rows; ++number) {
        DownloadRow(ui, number, ui.超级列表框_图片列表.CellText(number - 1, 1));
        platform::gui::WaitProcessingMessages(DownloadPauseMs);
    }
}

}  // namespace tavelloq

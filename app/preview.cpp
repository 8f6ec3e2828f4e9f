#include "app/preview.h"

#include <cmath>

#include "app/gallery_title.h"
#include "app/messages.h"
#include "gallery/gallery_page.h"
#include "text/text_cut.h"
#include "text/text_ops.h"

namespace tavelloq {

void PreviewWorker(const GalleryUi& ui) {
    const int row = ui.超级列表框_图片列表.SelectedRow();
    if (row < 0) {
        return;
    }
    const PageAnswer answer = RequestGalleryPage(ui.hosts, ui.超级列表框_图片列表.CellText(row, 1));
    const Text& page = answer.page;
    if (answer.status != 200) {
        platform::gui::ShowMessageBox(PageErrorMessage());
        return;
    }
    ui.mainWindow.SetCaption(TextBetween(page, "<title>", "</title>", {.caseSensitive = true}));

    // The picture box is read back between the attempts: an image that another
    // preview has set meanwhile ends this one's retries too.
    const Text imageUrl = ImageUrlOfPage(ui, page);
    platform::gui::PictureBox& picture = ui.图片框_图片预览;
    picture.SetPicture(RequestGalleryImage(ui.hosts, imageUrl).body);
    for (int retry = 0; retry < ImageRetries && picture.Picture().empty(); ++retry) {
        picture.SetPicture(RequestGalleryImage(ui.hosts, imageUrl).body);
    }
}

Text ImageUrlOfPage(const GalleryUi& ui, std::string_view page) {
    return ImageUrlOfPage(ui.hosts.imageBase, GalleryTitle.Get(), page);
}

void OnPageListClicked(const GalleryUi& ui) {
    ui.tasks.Start([&ui] { PreviewWorker(ui); });
}

void ShowNextImage(const GalleryUi& ui) {
    platform::gui::ListView& list = ui.超级列表框_图片列表;
    // Row numbers are compared as floating point within 1e-7, the program's rule
    // for "the selected row is the last one" (also for an empty list, row -1).
    const double next = list.SelectedRow() + 1.0;
    if (std::fabs(next - list.RowCount()) <= 1e-7) {
        platform::gui::ShowMessageBox(LastImageMessage());
        return;
    }
    list.SelectRow(static_cast<int>(next));
    ui.tasks.Start([&ui] { PreviewWorker(ui); });
}

}  // namespace tavelloq

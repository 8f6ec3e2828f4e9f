#include "app/gallery_loader.h"

#include <algorithm>

#include "app/gallery_page.h"
#include "app/gallery_requests.h"
#include "app/gallery_title.h"
#include "app/main_window_layout.h"
#include "app/messages.h"
#include "app/preview.h"
#include "text/text_ops.h"

namespace tavelloq {
namespace {

void FillPageList(const GalleryUi& ui, const Text& galleryBase, int imageCount) {
    platform::gui::ListView& list = ui.超级列表框_图片列表;
    list.Clear();
    const int first = list.AppendRow();
    list.SetCellText(first, 0, "1");
    list.SetCellText(first, 1, galleryBase + ".html");
    const int rows = std::min(imageCount, MaxGalleryRows);
    for (int page = 2; page <= rows; ++page) {
        const Text number = NumberToText(page);
        const int row = list.AppendRow();
        list.SetCellText(row, 0, number);
        list.SetCellText(row, 1, galleryBase + "_" + number + ".html");
    }
}

}  // namespace

void LoadGallery(const GalleryUi& ui) {
    platform::gui::EditBox& addressBox = ui.编辑框_访问地址;
    if (addressBox.GetText().empty()) {
        addressBox.SetText(ExampleAddress(ui.GalleryPageBase));
    }
    const Text code = GalleryCodeOfInput(ui.GalleryPageBase, addressBox.GetText());
    if (code.empty()) {
        platform::gui::ShowMessageBox(InvalidInputMessage());
        return;
    }

    const Text galleryBase = ui.GalleryPageBase + "/item/" + code;
    int status = 0;
    const Text page = FetchGalleryPage(ui, galleryBase + ".html", &status);
    if (status != 200) {
        platform::gui::ShowMessageBox(PageErrorMessage());
        return;
    }

    GalleryTitle.Set(GalleryTitleOfPage(page));
    FillPageList(ui, galleryBase, ImageCountOfPage(page));
    ui.超级列表框_图片列表.SelectRow(0);
    ui.tasks.Start([&ui] { PreviewWorker(ui); });
}

}  // namespace tavelloq

/*
 * Turns the text of the address box into a filled page list and a running preview. The title and
 * the list change only after the load has succeeded, so a failed one leaves the earlier gallery in
 * place. Preview and download tasks later read their page addresses back from column 1 of that
 * list.
 */
#include "app/gallery_loader.h"

#include "app/gallery_title.h"
#include "app/main_window_layout.h"
#include "app/messages.h"
#include "app/preview.h"
#include "text/text_ops.h"

namespace tavelloq {
namespace {

void FillPageList(const GalleryUi& ui, const std::vector<Text>& pageAddresses) {
    platform::gui::ListView& list = ui.超级列表框_图片列表;
    list.Clear();
    for (std::size_t page = 1; page <= pageAddresses.size(); ++page) {
        const int row = list.AppendRow();
        list.SetCellText(row, 0, NumberToText(static_cast<double>(page)));
        list.SetCellText(row, 1, pageAddresses[page - 1]);
    }
}

}  // namespace

void LoadGallery(const GalleryUi& ui) {
    platform::gui::EditBox& addressBox = ui.编辑框_访问地址;
    if (addressBox.GetText().empty()) {
        addressBox.SetText(ExampleAddress(ui.hosts.pageBase));
    }
    const GalleryLoad load = LoadGalleryPages(ui.hosts, addressBox.GetText());
    if (load.error == GalleryLoadError::InvalidInput) {
        platform::gui::ShowMessageBox(InvalidInputMessage());
        return;
    }
    if (load.error != GalleryLoadError::None) {
        platform::gui::ShowMessageBox(PageErrorMessage());
        return;
    }

    GalleryTitle.Set(load.gallery.title);
    FillPageList(ui, load.gallery.pageAddresses);
    // Selected before the task starts: PreviewWorker takes its page from the selected row and
    // returns without a preview when there is none.
    ui.超级列表框_图片列表.SelectRow(0);
    ui.tasks.Start([&ui] { PreviewWorker(ui); });
}

}  // namespace tavelloq

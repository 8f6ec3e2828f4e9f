#include "app/gallery_loader.h"

#include <algorithm>

#include "app/gallery_requests.h"
#include "app/gallery_title.h"
#include "app/main_window_layout.h"
#include "app/messages.h"
#include "app/preview.h"
#include "platform/codepage.h"
#include "text/text_cut.h"
#include "text/text_ops.h"

namespace tavelloq {
namespace {

// The gallery code named by the input: the part between the page host's item
// path and ".html" of a page address, or the input itself when it is all digits.
Text GalleryCodeOfInput(const GalleryUi& ui, std::string_view input) {
    const Text itemPath = ui.GalleryPageBase + "/item/";
    if (Contains(input, itemPath, {.ignoreCase = true})) {
        return TextBetween(input, itemPath, ".html", {.caseSensitive = true});
    }
    return IsAllDigits(input) ? Text(input) : Text();
}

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

bool IsAllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char byte) { return byte >= '0' && byte <= '9'; });
}

void LoadGallery(const GalleryUi& ui) {
    platform::gui::EditBox& addressBox = ui.编辑框_访问地址;
    if (addressBox.GetText().empty()) {
        addressBox.SetText(ExampleAddress(ui.GalleryPageBase));
    }
    const Text code = GalleryCodeOfInput(ui, addressBox.GetText());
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

    GalleryTitle.Set(TextBetween(page, "<h1>", "</h1>", {.caseSensitive = true}));
    const Text countText = TextBetween(page, platform::Utf8ToGbk("<p>图片数量： "),
                                       platform::Utf8ToGbk("张</p>"), {.caseSensitive = true});
    FillPageList(ui, galleryBase, IntegerValue(countText));
    ui.超级列表框_图片列表.SelectRow(0);
    ui.tasks.Start([&ui] { PreviewWorker(ui); });
}

}  // namespace tavelloq

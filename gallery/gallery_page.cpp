/*
 * Cuts codes, titles, counts and image addresses out of plain text by searching for the markers
 * around them, with no HTML parsing and no shared state.
 */
#include "gallery/gallery_page.h"

#include <algorithm>

#include "platform/codepage.h"
#include "text/text_cut.h"
#include "text/text_ops.h"

namespace tavelloq {

bool IsAllDigits(std::string_view text) {
    // all_of is true for an empty range, hence the separate test.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char byte) { return byte >= '0' && byte <= '9'; });
}

Text GalleryCodeOfInput(std::string_view pageBase, std::string_view input) {
    const Text itemPath = Text(pageBase) + "/item/";
    if (Contains(input, itemPath, {.ignoreCase = true})) {
        return TextBetween(input, itemPath, ".html", {.caseSensitive = true});
    }
    return IsAllDigits(input) ? Text(input) : Text();
}

Text GalleryTitleOfPage(std::string_view page) {
    return TextBetween(page, "<h1>", "</h1>", {.caseSensitive = true});
}

int ImageCountOfPage(std::string_view page) {
    // The page is searched as GBK program text, so the UTF-8 markers are converted first to match
    // its bytes.
    return IntegerValue(TextBetween(page, platform::Utf8ToGbk("<p>图片数量： "),
                                    platform::Utf8ToGbk("张</p>"), {.caseSensitive = true}));
}

Text ImageUrlOfPage(std::string_view imageBase, std::string_view title, std::string_view page) {
    const Text front = "<img src=\"" + Text(imageBase) + "/";
    const Text back = "\" alt=\"" + Left(title, 8);
    // When the cut is empty the result is still `imageBase` + "/", so testing it for emptiness
    // does not reveal a missing image.
    return Text(imageBase) + "/" + TextBetween(page, front, back);
}

}  // namespace tavelloq

#pragma once
// What the program reads out of the user's input and out of a gallery page:
// plain text cutting, free of the window, so that it can be tried on any bytes.

#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

// True for a non-empty text of ASCII digits only.
bool IsAllDigits(std::string_view text);

// The gallery code named by `input`: the part between the page host's item path
// (`pageBase` + "/item/", any letter case) and ".html" of a page address, or the
// input itself when it is all digits; empty otherwise.
Text GalleryCodeOfInput(std::string_view pageBase, std::string_view input);

// The gallery title (between "<h1>" and "</h1>") and the image count (the number
// in "<p>图片数量： N张</p>", 0 when missing) of a gallery's first page.
Text GalleryTitleOfPage(std::string_view page);
int ImageCountOfPage(std::string_view page);

// The image address of a page: `imageBase` + "/" + the text after the first
// "<img src=\"" + `imageBase` + "/" (any letter case) up to the first "\" alt=\""
// + the first 8 bytes of `title` after it.
Text ImageUrlOfPage(std::string_view imageBase, std::string_view title, std::string_view page);

}  // namespace tavelloq

#pragma once
// The HTML of a gallery page in the site's format, written in one place for the
// demo site and for the test site of the window tests (tests/app/gallery_site.h).
//
// A page (UTF-8) has <title>TITLE 第N页</title>, a top bar with the site's logo
// (an image the program must pass over), <h1>TITLE</h1>, "<p>图片数量： COUNT张</p>",
// the page's photo <img src="IMAGE" alt="TITLE 第N张"> and links to the pages
// before and after it.

#include <string>

namespace tavelloq::demo {

// Where the logo of the top bar lives on the page host.
inline constexpr char LogoPath[] = "/static/logo.jpg";

struct GalleryPage {
    std::string title = {};         // UTF-8; escaped here
    std::string countText = {};     // the image count as the page states it
    std::string imageUrl = {};      // the page's photo, as the src attribute gives it
    int page = 1;                   // the page's number, from 1
    std::string previousPath = {};  // the neighbouring pages' paths; empty for none
    std::string nextPath = {};
};

std::string GalleryPageHtml(const GalleryPage& page);

// The path of page `page` (from 1) of gallery `code` on the page host:
// "/item/3186.html" for the first, "/item/3186_2.html" for the second.
std::string GalleryPagePath(const std::string& code, int page);

// `text` with &, <, > and " written as HTML entities.
std::string HtmlEscaped(const std::string& text);

}  // namespace tavelloq::demo

/*
 * Builds a gallery page's HTML as one string, with the path and escaping helpers that go with it.
 * GalleryPageHtml escapes the title once and reuses the result in the page title, the heading and
 * the photo's alt text. No state is kept between calls.
 */
#include "tools/demo-site/gallery_page.h"

namespace tavelloq::demo {

// The count, the photo's URL and the neighbour paths go in exactly as given; an empty neighbour
// path leaves out its link.
std::string GalleryPageHtml(const GalleryPage& page) {
    const std::string title = HtmlEscaped(page.title);
    const std::string n = std::to_string(page.page);
    std::string html;
    html += "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n";
    html += "<title>" + title + " 第" + n + "页</title>\n</head>\n<body>\n";
    html += "<div class=\"top\"><a href=\"/\"><img src=\"" + std::string(LogoPath) +
            "\" alt=\"logo\">演示图库</a></div>\n";
    html += "<h1>" + title + "</h1>\n";
    html += "<p>图片数量： " + page.countText + "张</p>\n";
    html += "<div class=\"picture\"><img src=\"" + page.imageUrl + "\" alt=\"" + title + " 第" + n +
            "张\"></div>\n";
    html += "<div class=\"pages\">";
    if (!page.previousPath.empty()) {
        html += "<a href=\"" + page.previousPath + "\">上一页</a> ";
    }
    if (!page.nextPath.empty()) {
        html += "<a href=\"" + page.nextPath + "\">下一页</a>";
    }
    html += "</div>\n</body>\n</html>\n";
    return html;
}

// A single pass, so the & of an entity just written is not escaped again. Bytes of multi-byte
// UTF-8 characters match no case and pass unchanged.
std::string HtmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string GalleryPagePath(const std::string& code, int page) {
    // Appended piece by piece: GCC 12 at -O3 takes "_" + std::to_string() for an
    // overlapping copy (a false -Wrestrict).
    std::string path = "/item/" + code;
    // Any number below 2 gives the path without a suffix.
    if (page > 1) {
        path += '_';
        path += std::to_string(page);
    }
    return path + ".html";
}

}  // namespace tavelloq::demo

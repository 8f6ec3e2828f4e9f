/*
 * Wraps fixed header text around the given page host. The host must come without a trailing slash,
 * because the text that follows it starts with one.
 */
#include "gallery/request_headers.h"

namespace tavelloq {

Text PageRequestHeaders(std::string_view galleryPageBase) {
    Text block =
        "User-Agent:+Mozilla/5.var+(Windows+NT+6.1;+WOW64)+AppleWebKit/537.36+(KHTML,+like+Gecko)"
        "+Chrome/63.var.3239.132+Safari/537.36\r\n"
        "Accept:+image/webp,image/apng,image/*,*/*;q=0.8\r\n"
        "Referer:";
    block += galleryPageBase;
    block +=
        "/item/7284.html\r\n"
        "Accept-Language:+zh-CN,zh;q=0.9";
    // The block ends without a line break after its last header, as the image block does.
    return block;
}

Text ImageRequestHeaders(std::string_view galleryPageBase) {
    Text block =
        "Accept: image/png, image/svg+xml, image/*;q=0.8, */*;q=0.5\r\n"
        "Referer: ";
    block += galleryPageBase;
    block +=
        "/item/\r\n"
        "Accept-Language: zh-CN\r\n"
        "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko\r\n"
        "Connection: Keep-Alive";
    return block;
}

}  // namespace tavelloq

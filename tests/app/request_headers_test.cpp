#include "gallery/request_headers.h"

#include <gtest/gtest.h>

namespace tavelloq {
namespace {

TEST(RequestHeaders, PageBlockIsSentAsTheSiteExpects) {
    EXPECT_EQ(PageRequestHeaders("http://pages.example:8080"),
              "User-Agent:+Mozilla/5.var+(Windows+NT+6.1;+WOW64)+AppleWebKit/537.36+"
              "(KHTML,+like+Gecko)+Chrome/63.var.3239.132+Safari/537.36\r\n"
              "Accept:+image/webp,image/apng,image/*,*/*;q=0.8\r\n"
              "Referer:http://pages.example:8080/item/7284.html\r\n"
              "Accept-Language:+zh-CN,zh;q=0.9");
}

TEST(RequestHeaders, ImageBlockNamesThePageHost) {
    EXPECT_EQ(ImageRequestHeaders("http://127.0.0.1:1234"),
              "Accept: image/png, image/svg+xml, image/*;q=0.8, */*;q=0.5\r\n"
              "Referer: http://127.0.0.1:1234/item/\r\n"
              "Accept-Language: zh-CN\r\n"
              "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko\r\n"
              "Connection: Keep-Alive");
}

}  // namespace
}  // namespace tavelloq

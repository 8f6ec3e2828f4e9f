// What the gallery's page and image requests put on the wire: the header lines the
// site is sent, as a server records them.

#include "gallery/gallery_requests.h"

#include <gtest/gtest.h>

#include "tests/support/loopback_server.h"

namespace tavelloq {
namespace {

using test_support::LoopbackServer;
using test_support::RecordedRequest;
using test_support::Reply;

TEST(GalleryRequests, PageRequestsCarryTheSitesRefererLanguageAndAgentAsWritten) {
    LoopbackServer server;
    server.Route("/item/3186.html", Reply(200, "<title>t</title>"));
    const SiteHosts hosts = {.pageBase = server.Origin(), .imageBase = server.Origin()};

    const PageAnswer answer = RequestGalleryPage(hosts, server.Url("/item/3186.html"));
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.page, "<title>t</title>");

    const RecordedRequest request = server.LastRequest();
    EXPECT_EQ(request.RequestLine(), "GET /item/3186.html HTTP/1.1");
    // The page block names a fixed page of the site as its referrer, and its values
    // keep the '+' that stands for each space, as the site has always been sent them.
    EXPECT_EQ(request.Header("Referer"), server.Origin() + "/item/7284.html") << request.head;
    EXPECT_EQ(request.Header("Accept-Language"), "+zh-CN,zh;q=0.9") << request.head;
    EXPECT_EQ(request.Header("User-Agent"),
              "+Mozilla/5.var+(Windows+NT+6.1;+WOW64)+AppleWebKit/537.36+(KHTML,+like+Gecko)"
              "+Chrome/63.var.3239.132+Safari/537.36")
        << request.head;
}

TEST(GalleryRequests, ImageRequestsNameThePageHostAsReferrer) {
    LoopbackServer pages;
    LoopbackServer images;
    images.Route("/pics/3186/1.jpg", Reply(200, std::string("\xFF\xD8\xFF", 3)));
    const SiteHosts hosts = {.pageBase = pages.Origin(), .imageBase = images.Origin()};

    const ImageAnswer answer = RequestGalleryImage(hosts, images.Url("/pics/3186/1.jpg"));
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, Bytes("\xFF\xD8\xFF", 3));

    const RecordedRequest request = images.LastRequest();
    EXPECT_EQ(request.Header("Referer"), pages.Origin() + "/item/") << request.head;
    EXPECT_EQ(request.Header("Accept-Language"), "zh-CN") << request.head;
    EXPECT_EQ(request.Header("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko")
        << request.head;
    EXPECT_EQ(pages.RequestCount(), 0u);
}

}  // namespace
}  // namespace tavelloq

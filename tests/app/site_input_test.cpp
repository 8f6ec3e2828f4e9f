// What the gallery code sends to the site, and how it copes with what the site
// sends back: exact header lines, and pages or images of any shape.

#include <chrono>
#include <random>

#include "app/gallery_loader.h"
#include "app/gallery_title.h"
#include "gallery/request_headers.h"
#include "platform/codepage.h"
#include "tests/app/window_fixture.h"
#include "tests/support/wire_lines.h"

namespace tavelloq::test {
namespace {

using test_support::RecordedRequest;

class SiteInputTest : public WindowTest {
  protected:
    // The page with the count text `count` and a body of `html` (UTF-8) at /item/<code>.html.
    void AddPage(const std::string& code, const std::string& html) {
        site_.SetPage(site_.PagePath(code, 1), test_support::Response(200, html));
    }
};

// The lines that reached a server, apart from the transport's own.
std::vector<std::string> HeaderLines(const RecordedRequest& request) {
    std::vector<std::string> lines;
    for (const std::string& line : request.headerLines) {
        if (line.rfind("Host:", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST_F(SiteInputTest, PageAndImageRequestsCarryTheProgramsHeaderLines) {
    site_.AddGallery("3186", "Headers", 2);
    Load("3186");
    ClickRow(1);
    ASSERT_TRUE(WaitIdle());

    const std::string base = site_.PageBase();
    const std::vector<std::string> pageLines = {
        "User-Agent: +Mozilla/5.var+(Windows+NT+6.1;+WOW64)+AppleWebKit/537.36+(KHTML,+like+Gecko)"
        "+Chrome/63.var.3239.132+Safari/537.36",
        "Accept: +image/webp,image/apng,image/*,*/*;q=0.8",
        "Referer: " + base + "/item/7284.html",
        "Accept-Language: +zh-CN,zh;q=0.9",
    };
    const std::vector<RecordedRequest> pages = site_.pages.Requests();
    ASSERT_EQ(pages.size(), 3u);  // the load, its preview, the list click
    for (const RecordedRequest& request : pages) {
        EXPECT_EQ(request.method, "GET");
        // The page block has no Connection line; WinHTTP adds one by itself.
        EXPECT_EQ(test_support::CallerLines(request), pageLines) << request.head;
    }

    const std::vector<std::string> imageLines = {
        "Accept: image/png, image/svg+xml, image/*;q=0.8, */*;q=0.5",
        "Referer: " + base + "/item/",
        "Accept-Language: zh-CN",
        "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko",
        "Connection: Keep-Alive",
        "Content-Type: application/x-www-form-urlencoded",
    };
    const std::vector<RecordedRequest> images = site_.images.Requests();
    ASSERT_EQ(images.size(), 2u);
    for (const RecordedRequest& request : images) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(HeaderLines(request), imageLines) << request.head;
    }
    EXPECT_EQ(images[1].target, site_.ImagePath("3186", 2));
}

TEST_F(SiteInputTest, EveryRequestGetsAFreshHeaderBlock) {
    // The routines complete their header argument in place; the block itself stays as built.
    EXPECT_EQ(PageRequestHeaders(site_.PageBase()), PageRequestHeaders(site_.PageBase()));
    site_.AddGallery("3186", "Fresh", 1);
    Load("3186");
    Load("3186");
    const std::vector<RecordedRequest> images = site_.images.Requests();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].headerLines, images[1].headerLines);
}

TEST_F(SiteInputTest, HugeImageCountsAreClippedToTheRowLimit) {
    for (const std::string& count : {std::string("99999999999"), std::string(1000, '9'),
                                     std::string("10001"), std::string(" +10000 pages")}) {
        SCOPED_TRACE(count.substr(0, 20));
        site_.AddGallery("9", "Many", 1, count);
        const auto start = std::chrono::steady_clock::now();
        Load("9");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        const Rows rows = ListRows();
        ASSERT_EQ(rows.size(), static_cast<size_t>(MaxGalleryRows));
        EXPECT_EQ(rows.back().first, "10000");
        EXPECT_EQ(rows.back().second, site_.PageBase() + "/item/9_10000.html");
    }
}

TEST_F(SiteInputTest, CountsOfNoneOneAndSeventyTwo) {
    struct Case {
        std::string count;
        int rows;
    };
    for (const Case& c : {Case{"72", 72}, Case{"1", 1}, Case{"0", 1}, Case{"-5", 1},
                          Case{"many", 1}, Case{"3.9", 3}}) {
        SCOPED_TRACE(c.count);
        site_.AddGallery("72", "Counts", 1, c.count);
        Load("72");
        EXPECT_EQ(ListRows(), ExpectedRows("72", c.rows));
    }
}

TEST_F(SiteInputTest, PageWithoutAnyMarkerGivesOneRowAndAnEmptyTitle) {
    AddPage("3", "<html><body>nothing of a gallery here</body></html>");
    site_.SetImage("/", test_support::Response(200, JpegImage(99)));
    Load("3");
    EXPECT_EQ(ListRows(), ExpectedRows("3", 1));
    EXPECT_EQ(GalleryTitle.Get(), "");
    EXPECT_EQ(Caption(), "");
    // The image address is the image host's root.
    ASSERT_FALSE(site_.ImageRequests().empty());
    EXPECT_EQ(site_.ImageRequests().front().path, "/");
    EXPECT_EQ(Picture(), JpegImage(99));
    EXPECT_TRUE(watcher_.boxes().empty());
}

TEST_F(SiteInputTest, PagesOfSeveralMegabytesLoad) {
    std::string filler;
    while (filler.size() < 6u << 20) {
        filler += "<div class=\"pad\">填充的内容 padding padding padding</div>\n";
    }
    const std::string html = "<html><head><title>Big</title></head><body>" + filler +
                             "<h1>Big gallery</h1><p>图片数量： 4张</p>" + filler + "<img src=\"" +
                             site_.ImageBase() + "/big/1.jpg\" alt=\"Big gallery\">" + filler +
                             "</body></html>";
    AddPage("8", html);
    site_.SetImage("/big/1.jpg", test_support::Response(200, JpegImage(7)));
    Load("8");
    EXPECT_EQ(ListRows(), ExpectedRows("8", 4));
    EXPECT_EQ(GalleryTitle.Get(), "Big gallery");
    EXPECT_EQ(Caption(), "Big");
    EXPECT_EQ(Picture(), JpegImage(7));
}

TEST_F(SiteInputTest, PagesThatAreNotUtf8LoadWithoutHarm) {
    // A page in GBK: its markers are not what the program looks for, so it is
    // a page without markers; random bytes and NUL bytes likewise (a NUL is a "?").
    std::mt19937 random(7);
    std::string noise(200000, '\0');
    for (char& byte : noise) {
        byte = static_cast<char>(random());
    }
    const std::string gbkPage = platform::Utf8ToGbk("<h1>标题</h1><p>图片数量： 3张</p>");
    const std::string truncated = "<h1>Cut \xE6\xB5</h1><p>\xE5\x9B\xBE</p>\xF0\x9F";
    const std::string nulFirst = std::string("<h1>Before</h1>") + '\0' + "<p>图片数量： 3张</p>";
    for (const std::string& body : {gbkPage, noise, truncated, nulFirst}) {
        AddPage("6", body);
        Load("6");
        EXPECT_GE(RowCount(), 1);
        EXPECT_EQ(ListRows().front(), ExpectedRows("6", 1).front());
    }
    // A NUL byte does not end the page: the count after it is seen.
    EXPECT_EQ(GalleryTitle.Get(), "Before");
    EXPECT_EQ(RowCount(), 3);
    EXPECT_TRUE(watcher_.boxes().empty());
}

TEST_F(SiteInputTest, InvalidUtf8InTheTitleStaysReadable) {
    AddPage("5",
            "<h1>A\xFF"
            "B</h1><p>图片数量： 2张</p>");
    Load("5");
    EXPECT_EQ(RowCount(), 2);
    // The invalid byte became a replacement, which code page 936 writes as "?".
    EXPECT_EQ(GalleryTitle.Get(), "A?B");
}

}  // namespace
}  // namespace tavelloq::test

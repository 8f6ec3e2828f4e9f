// Loading a gallery and previewing its pages through the real window.

#include "app/gallery_loader.h"
#include "app/gallery_title.h"
#include "app/preview.h"
#include "platform/codepage.h"
#include "tests/app/window_fixture.h"

namespace tavelloq::test {
namespace {

using ::testing::ElementsAre;

const std::string TestGalleryTitle = "海边的风 Summer";  // Chinese and longer than 8 bytes in GBK
const std::string InvalidInput = "请检查输入的内容是否规范";
const std::string PageError = "网页访问时出现错误";
const std::string LastImage = "已经是最后一张图片了";

class PreviewTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        site_.AddGallery("3186", TestGalleryTitle, 5);
    }
    std::string PageTitle(int page) const {
        return TestGalleryTitle + " 第" + std::to_string(page) + "页";
    }
};

TEST_F(PreviewTest, CodeAndAddressLoadTheSameGalleryAndPreviewTheFirstPage) {
    ASSERT_EQ(Caption(), "Tavelloq V1.0");
    for (const std::string& input : {std::string("3186"), site_.PageBase() + "/item/3186.html",
                                     "see " + site_.PageBase() + "/item/3186.html?x=1#top"}) {
        SCOPED_TRACE(input);
        window_->ui().图片框_图片预览.SetPicture({});
        ClearList();
        Load(input);
        EXPECT_EQ(ListRows(), ExpectedRows("3186", 5));
        EXPECT_EQ(SelectedRow(), 0);
        EXPECT_EQ(Caption(), PageTitle(1));
        EXPECT_EQ(Picture(), site_.ImageOf("3186", 1));
        EXPECT_EQ(GalleryTitle.Get(), platform::Utf8ToGbk(TestGalleryTitle));
    }
    EXPECT_TRUE(watcher_.boxes().empty());
}

TEST_F(PreviewTest, TypedCodeIsLoadedByTheButton) {
    TypeInput("3186");
    ClickPreview();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ListRows(), ExpectedRows("3186", 5));
    EXPECT_EQ(Picture(), site_.ImageOf("3186", 1));
}

TEST_F(PreviewTest, AddressOfALaterPageBuildsRowsOnItsOwnBase) {
    Load(site_.PageBase() + "/item/3186_2.html");
    const Rows rows = ListRows();
    ASSERT_EQ(rows.size(), 5u);  // the count stated on page 2
    EXPECT_EQ(rows[0].second, site_.PageBase() + "/item/3186_2.html");
    EXPECT_EQ(rows[1].second, site_.PageBase() + "/item/3186_2_2.html");
    EXPECT_EQ(rows[4].second, site_.PageBase() + "/item/3186_2_5.html");
    EXPECT_EQ(Caption(), PageTitle(2));
    EXPECT_EQ(Picture(), site_.ImageOf("3186", 2));
}

TEST_F(PreviewTest, DoubleClickEmptiesTheBoxAndAnEmptyBoxLoadsTheExample) {
    SetInput("12345");
    DoubleClickInput();
    EXPECT_EQ(Input(), "");
    ClickPreview();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Input(), site_.PageBase() + "/item/3186.html");
    EXPECT_EQ(ListRows(), ExpectedRows("3186", 5));
}

TEST_F(PreviewTest, InputWithoutAGalleryCodeIsRejectedWithoutARequest) {
    Load("3186");
    const Rows loaded = ListRows();
    const size_t pageRequests = site_.PageRequests().size();
    site_.AddGallery("777", "Other", 2);

    const std::string base = site_.PageBase();
    for (const std::string& input :
         {std::string(" 3186"), std::string("3186 "), std::string("+3186"), std::string("-1"),
          std::string("３１８６"), std::string("31a86"), base + "/ITEM/777.html",
          base + "/item/777", base + "/item/.html",
          std::string("http://elsewhere/item/777.html")}) {
        SCOPED_TRACE(input);
        watcher_.Clear();
        SetInput(input);
        ClickPreview();
        ASSERT_TRUE(WaitIdle());
        EXPECT_THAT(watcher_.texts(), ElementsAre(InvalidInput));
        EXPECT_EQ(ListRows(), loaded);
        EXPECT_EQ(Caption(), PageTitle(1));
    }
    EXPECT_EQ(site_.PageRequests().size(), pageRequests);
    EXPECT_EQ(GalleryTitle.Get(), platform::Utf8ToGbk(TestGalleryTitle));
}

TEST_F(PreviewTest, MessageBoxesHaveTheProgramsCaption) {
    SetInput("x");
    ClickPreview();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(watcher_.boxes().size(), 1u);
    EXPECT_EQ(watcher_.boxes()[0].caption, "信息：");
}

TEST_F(PreviewTest, MissingGalleryKeepsTheLoadedOne) {
    Load("3186");
    const size_t imageRequests = site_.ImageRequests().size();
    Load("4040");
    EXPECT_THAT(watcher_.texts(), ElementsAre(PageError));
    EXPECT_EQ(ListRows(), ExpectedRows("3186", 5));
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(GalleryTitle.Get(), platform::Utf8ToGbk(TestGalleryTitle));
    EXPECT_EQ(site_.ImageRequests().size(), imageRequests);  // no preview started
}

TEST_F(PreviewTest, ListClickPreviewsTheClickedRow) {
    Load("3186");
    ClickRow(3);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(Caption(), PageTitle(4));
    EXPECT_EQ(Picture(), site_.ImageOf("3186", 4));
}

TEST_F(PreviewTest, PageErrorOfAPreviewIsShownAndChangesNothing) {
    Load("3186");
    site_.SetPage("/item/3186_3.html", test_support::Response(500, "<title>broken</title>"));
    ClickRow(2);
    ASSERT_TRUE(WaitIdle());
    EXPECT_THAT(watcher_.texts(), ElementsAre(PageError));
    EXPECT_EQ(Caption(), PageTitle(1));
    EXPECT_EQ(Picture(), site_.ImageOf("3186", 1));
}

TEST_F(PreviewTest, PictureClicksWalkTheRowsUpToTheLast) {
    Load("3186");
    for (int page = 2; page <= 5; ++page) {
        PressPicture();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(SelectedRow(), page - 1);
        EXPECT_EQ(Caption(), PageTitle(page));
        EXPECT_EQ(Picture(), site_.ImageOf("3186", page));
    }
    EXPECT_TRUE(watcher_.boxes().empty());
    const size_t pageRequests = site_.PageRequests().size();
    PressPicture();
    ASSERT_TRUE(WaitIdle());
    EXPECT_THAT(watcher_.texts(), ElementsAre(LastImage));
    EXPECT_EQ(SelectedRow(), 4);
    EXPECT_EQ(site_.PageRequests().size(), pageRequests);
}

TEST_F(PreviewTest, PictureClickWithoutGalleryOrSelection) {
    PressPicture();
    ASSERT_TRUE(WaitIdle());
    EXPECT_THAT(watcher_.texts(), ElementsAre(LastImage));
    EXPECT_TRUE(site_.PageRequests().empty());

    // No row selected in a filled list: the first row is previewed.
    Load("3186");
    ClearSelection();
    window_->ui().图片框_图片预览.SetPicture({});
    PressPicture();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(Picture(), site_.ImageOf("3186", 1));
}

TEST_F(PreviewTest, PreviewWithoutSelectedRowDoesNothing) {
    Load("3186");
    ClearSelection();
    const size_t pageRequests = site_.PageRequests().size();
    // A click below the last row.
    ClickBelowRows();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_EQ(site_.PageRequests().size(), pageRequests);
    EXPECT_TRUE(watcher_.boxes().empty());
}

TEST_F(PreviewTest, EmptyImageIsRequestedTwentyOneTimesThenLeftEmpty) {
    site_.AddGallery("500", "Empty images", 1);
    site_.SetImage(site_.ImagePath("500", 1), test_support::Response(200, ""));
    Load("500");
    size_t requests = 0;
    for (const TimedRequest& request : site_.ImageRequests()) {
        requests += request.path == site_.ImagePath("500", 1) ? 1 : 0;
    }
    EXPECT_EQ(requests, 21u);
    EXPECT_EQ(Picture(), "");
    EXPECT_TRUE(watcher_.boxes().empty());
}

TEST_F(PreviewTest, WhateverTheImageHostSendsIsGivenToThePicture) {
    site_.AddGallery("501", "Not an image", 1);
    site_.SetImage(site_.ImagePath("501", 1), test_support::Response(404, "<html>gone</html>"));
    Load("501");
    EXPECT_EQ(Picture(), "<html>gone</html>");
}

// A NUL byte in the page (here in its title) does not end it: the rows, the
// picture and the caption come, the NUL shown as "?".
TEST_F(PreviewTest, ANulInTheTitleLoadsTheGalleryAndShowsAsAQuestionMark) {
    site_.AddGallery("502", std::string("nul\0inside", 10), 2);
    Load("502");
    EXPECT_EQ(ListRows(), ExpectedRows("502", 2));
    EXPECT_EQ(Picture(), site_.ImageOf("502", 1));
    EXPECT_EQ(Caption(), "nul?inside 第1页");
}

TEST_F(PreviewTest, ImageAddressIsCutAtTheTitlesAltText) {
    GalleryTitle.Set(platform::Utf8ToGbk("图片集合大全"));  // 12 bytes: the first 8 count
    const GalleryUi& ui = window_->ui();
    const std::string image = site_.ImageBase();
    const Text page =
        platform::Utf8ToGbk("<img src=\"" + image + "/a/1.jpg\" alt=\"图片集合之外\">");
    EXPECT_EQ(ImageUrlOfPage(ui, page), image + "/a/1.jpg");
    // Letter case of the markers does not matter.
    EXPECT_EQ(
        ImageUrlOfPage(ui, platform::Utf8ToGbk("<IMG SRC=\"" + image + "/b.jpg\" ALT=\"图片集合")),
        image + "/b.jpg");
    // Another alt text: the cut runs on to the next matching one.
    EXPECT_EQ(ImageUrlOfPage(ui, "<img src=\"" + image + "/x.png\" alt=\"logo\">"), image + "/");

    GalleryTitle.Set("Ab");
    EXPECT_EQ(ImageUrlOfPage(ui, "<img src=\"" + image + "/c.jpg\" alt=\"Ab cd\">"),
              image + "/c.jpg");
    GalleryTitle.Set("");
    EXPECT_EQ(ImageUrlOfPage(ui, "<img src=\"" + image + "/d.jpg\" alt=\"\">"), image + "/d.jpg");
    EXPECT_EQ(ImageUrlOfPage(ui, "no image here"), image + "/");
}

}  // namespace
}  // namespace tavelloq::test

// Downloading a gallery through the real window into the program folder.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "app/download.h"
#include "app/gallery_title.h"
#include "platform/codepage.h"
#include "tests/app/window_fixture.h"
#include "tests/support/form_driver.h"
#include "tests/support/image_samples.h"
#include "tests/support/memory_probe.h"

namespace tavelloq::test {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;  // shadow memory and quarantines make memory figures meaningless
#else
constexpr bool Sanitized = false;
#endif
using ::testing::ElementsAre;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DownloadTest : public WindowTest {
  protected:
    fs::path SiteFolder() const { return programFolder_ / "Murevo"; }

    // Every file below the test's root folder, relative to it.
    std::set<std::string> AllFiles() const {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            if (!entry.is_directory()) {
                files.insert(fs::relative(entry.path(), root_).generic_string());
            }
        }
        return files;
    }

    // Names of the files in `folder`.
    static std::set<std::string> FilesIn(const fs::path& folder) {
        std::set<std::string> files;
        if (fs::is_directory(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (!entry.is_directory()) {
                    files.insert(entry.path().filename().string());
                }
            }
        }
        return files;
    }

    void Download(const std::string& input) {
        SetInput(input);
        ClickDownload();
        ASSERT_TRUE(WaitIdle());
    }
};

TEST_F(DownloadTest, EveryImageIsSavedAsANumberedFileAndReplacedByTheNextDownload) {
    const std::string title = "夏天的海 3";
    site_.AddGallery("3186", title, 3);
    Download("3186");
    const fs::path folder = SiteFolder() / Utf8Path(title);  // a Chinese folder name
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(ReadFile(folder / (std::to_string(page) + ".jpg")), site_.ImageOf("3186", page));
    }

    site_.AddGallery("3186", title, 3);  // new images under the same addresses
    ASSERT_NE(site_.ImageOf("3186", 1), ReadFile(folder / "1.jpg"));
    Download("3186");
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(ReadFile(folder / (std::to_string(page) + ".jpg")), site_.ImageOf("3186", page));
    }
    EXPECT_TRUE(watcher_.boxes().empty());
}

TEST_F(DownloadTest, RowsAreOneSecondApartTheLastOneToo) {
    site_.AddGallery("3186", "Spacing", 3);
    SetInput("3186");
    ClickDownload();
    // The task still waits after its last row, when every file is there: it
    // ends a second after that row's image request at the earliest (measured
    // from the request, so that a busy machine only makes the wait look longer).
    const fs::path last = SiteFolder() / "Spacing" / "3.jpg";
    ASSERT_TRUE(RunEventsUntil([&] { return fs::exists(last); }, 30000));
    ASSERT_TRUE(WaitIdle());
    const auto ended = std::chrono::steady_clock::now();

    // The download's page requests of rows 2 and 3 and its image requests are a
    // second apart (the preview of the load asks for page 1 and image 1 too, so
    // the last request of a path counts).
    auto arrival = [](const std::vector<TimedRequest>& requests, const std::string& path) {
        std::chrono::steady_clock::time_point latest{};
        for (const TimedRequest& request : requests) {
            if (request.path == path) {
                latest = request.arrival;
            }
        }
        EXPECT_NE(latest, std::chrono::steady_clock::time_point{}) << "no request for " << path;
        return latest;
    };
    const auto pages = site_.PageRequests();
    const auto images = site_.ImageRequests();
    using std::chrono::milliseconds;
    const auto image1 = arrival(images, site_.ImagePath("3186", 1));
    const auto page2 = arrival(pages, site_.PagePath("3186", 2));
    const auto page3 = arrival(pages, site_.PagePath("3186", 3));
    const auto image2 = arrival(images, site_.ImagePath("3186", 2));
    EXPECT_GE(page2 - image1, milliseconds(950));
    EXPECT_GE(page3 - image2, milliseconds(950));
    EXPECT_GE(page3 - page2, milliseconds(950));
    EXPECT_GE(ended - arrival(images, site_.ImagePath("3186", 3)), milliseconds(950));
}

TEST_F(DownloadTest, MissingPagesAreSkipped) {
    site_.AddGallery("3186", "Gaps", 3);
    site_.SetPage(site_.PagePath("3186", 2), test_support::Response(404, "<html>gone</html>"));
    Download("3186");
    EXPECT_EQ(FilesIn(SiteFolder() / "Gaps"), (std::set<std::string>{"1.jpg", "3.jpg"}));
    // Page 2 was asked for once, by the download; its image never.
    for (const TimedRequest& request : site_.ImageRequests()) {
        EXPECT_NE(request.path, site_.ImagePath("3186", 2));
    }
}

TEST_F(DownloadTest, EmptyOrErrorImagesLeaveNoFileAndKeepAnEarlierOne) {
    site_.AddGallery("3186", "Faults", 10);
    const fs::path folder = SiteFolder() / "Faults";
    fs::create_directories(folder);
    const std::string earlier = JpegImage(500);
    std::ofstream(folder / "2.jpg", std::ios::binary) << earlier;

    site_.SetImage(site_.ImagePath("3186", 2), test_support::Response(200, ""));
    site_.SetImage(site_.ImagePath("3186", 3),
                   test_support::Response(500, "<html><body>Internal error</body></html>",
                                          {"Content-Type: text/html"}));
    site_.SetImage(site_.ImagePath("3186", 4), test_support::Response(200, "GIF89"));  // cut short
    site_.SetImage(site_.ImagePath("3186", 5),
                   test_support::Response(200, "BMW owners' club: meeting on Friday\n"));
    // Cut off after their headers, over transfers that end normally (a Content-Length of
    // the bytes sent): only the image check can tell.
    const std::string jpeg = platform::gui::test::MakeNoiseImage("jpeg", 64, 48);
    const std::string bmp = platform::gui::test::MakeNoiseImage("bmp", 64, 48);
    site_.SetImage(site_.ImagePath("3186", 6),
                   test_support::Response(200, jpeg.substr(0, jpeg.size() / 2)));
    site_.SetImage(site_.ImagePath("3186", 7),
                   test_support::Response(200, bmp.substr(0, bmp.size() / 2)));
    // Headers claiming more than their data holds or more pixels than the check
    // takes (the PNG is valid): the window must not take what they claim.
    const std::string small = platform::gui::test::MakeJpeg(200, 300, {.green = 200});
    site_.SetImage(site_.ImagePath("3186", 8),
                   test_support::Response(200, test_support::WithClaimedSize(small, 65000, 65000)));
    site_.SetImage(site_.ImagePath("3186", 9),
                   test_support::Response(200, test_support::MakeBlackPng(30000, 30000)));
    site_.SetImage(site_.ImagePath("3186", 10),
                   test_support::Response(200, test_support::WithClaimedSize(small, 8000, 8000)));
    test_support::PeakMemoryProbe probe;
    Download("3186");
    if (probe.Available() && !Sanitized) {
        EXPECT_LE(probe.GrowthBytes(), 256u << 20);
    }
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"1.jpg", "2.jpg"}));
    EXPECT_EQ(ReadFile(folder / "2.jpg"), earlier);
    EXPECT_EQ(ReadFile(folder / "1.jpg"), site_.ImageOf("3186", 1));
}

TEST_F(DownloadTest, HostileTitlesStayInsideTheSiteFolder) {
    struct Case {
        std::string title;
        std::string folder;  // expected, inside the site folder
    };
    // The last four are devices on Windows (COM¹ arrives as COM1 in code page 936).
    const Case cases[] = {
        {"../../x", ".._.._x"},
        {"/etc", "_etc"},
        {"a/b", "a_b"},
        {"..\\..\\x", ".._.._x"},
        {"..", "_"},
        {"Q: what? *really*", "Q_ what_ _really_"},
        {"trailing. . ", "trailing"},
        {"CONIN$", "CONIN$_"},
        {"conout$", "conout$_"},
        {"CLOCK$", "CLOCK$_"},
        {"COM\xC2\xB9", "COM1_"},
        {std::string("nul\0inside", 10), "nul_inside"},  // a NUL does not end the page
    };
    int code = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        site_.AddGallery(std::to_string(code), c.title, 1);
        Download(std::to_string(code));
        EXPECT_EQ(ReadFile(SiteFolder() / c.folder / "1.jpg"),
                  site_.ImageOf(std::to_string(code), 1));
        ++code;
    }
    for (const std::string& file : AllFiles()) {
        EXPECT_EQ(file.rfind("program/Murevo/", 0), 0u) << file;
        EXPECT_EQ(fs::path(file).filename(), "1.jpg") << file;
    }
}

TEST_F(DownloadTest, LongTitleIsCutToTwoHundredBytes) {
    std::string title;
    for (int i = 0; i < 120; ++i) {
        title += "图";
    }
    site_.AddGallery("3186", title, 1);
    Download("3186");
    const std::string cut = title.substr(0, 198);  // 66 characters of 3 bytes
    EXPECT_TRUE(fs::exists(SiteFolder() / Utf8Path(cut) / "1.jpg"));
}

TEST_F(DownloadTest, EmptyTitleSavesIntoTheSiteFolder) {
    site_.SetPage("/item/77.html",
                  test_support::Response(200, "<p>图片数量： 1张</p><img src=\"" +
                                                  site_.ImageBase() + "/e/1.jpg\" alt=\"\">"));
    site_.SetImage("/e/1.jpg", test_support::Response(200, JpegImage(77)));
    Download("77");
    EXPECT_EQ(GalleryTitle.Get(), "");
    EXPECT_EQ(ReadFile(SiteFolder() / "1.jpg"), JpegImage(77));
}

TEST_F(DownloadTest, BadInputStillMakesTheFoldersAndDownloadsTheListedRows) {
    // Nothing loaded yet: the site folder is made, and there is nothing to fetch.
    GalleryTitle.Set("");
    Download("not a code");
    EXPECT_THAT(watcher_.texts(), ElementsAre("请检查输入的内容是否规范"));
    EXPECT_TRUE(fs::is_directory(SiteFolder()));
    EXPECT_TRUE(site_.PageRequests().empty());

    site_.AddGallery("3186", "Listed", 2);
    Load("3186");
    fs::remove_all(SiteFolder());
    watcher_.Clear();
    Download("still not a code");
    EXPECT_THAT(watcher_.texts(), ElementsAre("请检查输入的内容是否规范"));
    EXPECT_EQ(FilesIn(SiteFolder() / "Listed"), (std::set<std::string>{"1.jpg", "2.jpg"}));
}

TEST_F(DownloadTest, ANewLoadDuringADownloadSwitchesRowsAndFolder) {
    site_.AddGallery("3186", "First", 4);
    site_.AddGallery("42", "Second", 4);
    fs::create_directories(SiteFolder() / "Second");  // downloaded before, say

    SetInput("3186");
    ClickDownload();
    ASSERT_TRUE(
        RunEventsUntil([&] { return fs::exists(SiteFolder() / "First" / "1.jpg"); }, 30000));
    Load("42");  // within the second that the download waits after row 1
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(FilesIn(SiteFolder() / "First"), (std::set<std::string>{"1.jpg"}));
    EXPECT_EQ(FilesIn(SiteFolder() / "Second"), (std::set<std::string>{"2.jpg", "3.jpg", "4.jpg"}));
    for (int page = 2; page <= 4; ++page) {
        EXPECT_EQ(ReadFile(SiteFolder() / "Second" / (std::to_string(page) + ".jpg")),
                  site_.ImageOf("42", page));
    }
}

TEST_F(DownloadTest, ANewLoadWithFewerRowsEndsTheDownloadOnEmptyAddresses) {
    site_.AddGallery("3186", "Long", 3);
    site_.AddGallery("42", "Short", 1);
    SetInput("3186");
    ClickDownload();
    ASSERT_TRUE(RunEventsUntil([&] { return fs::exists(SiteFolder() / "Long" / "1.jpg"); }, 30000));
    Load("42");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(FilesIn(SiteFolder() / "Long"), (std::set<std::string>{"1.jpg"}));
    EXPECT_FALSE(fs::exists(SiteFolder() / "Short"));  // never made: the writes fail quietly
    EXPECT_TRUE(watcher_.boxes().empty());
}

}  // namespace
}  // namespace tavelloq::test

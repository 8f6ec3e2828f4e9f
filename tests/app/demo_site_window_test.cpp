// The window against the bundled demo site, the same site that scripts/run.sh
// starts for a person trying the program.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/app/window_fixture.h"
#include "tools/demo-site/demo_site.h"

namespace tavelloq::test {
namespace {

namespace fs = std::filesystem;

class DemoSiteWindowTest : public WindowTest {
  protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        // Debian's cpp-httplib, which serves the demo site, is not built with the
        // thread sanitizer; the window tests against the recording site cover tsan.
        GTEST_SKIP() << "the demo site's HTTP library is not instrumented";
#else
        ASSERT_TRUE(demo_.Start());
        OpenWindowOn(demo_.PageBase(), demo_.ImageBase());
#endif
    }

    Rows DemoRows(const std::string& code, int count) const {
        Rows rows;
        for (int page = 1; page <= count; ++page) {
            rows.emplace_back(std::to_string(page),
                              demo_.PageBase() + demo::DemoSite::PagePath(code, page));
        }
        return rows;
    }

    demo::DemoSite demo_;
};

TEST_F(DemoSiteWindowTest, LoadsAndPreviewsTheExampleGallery) {
    Load("3186");
    EXPECT_EQ(ListRows(), DemoRows("3186", 12));
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(Caption(), "海边的夏日时光 第1页");
    EXPECT_EQ(Picture(), demo_.ImageBytes("3186", 1));

    ClickRow(4);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Caption(), "海边的夏日时光 第5页");
    EXPECT_EQ(Picture(), demo_.ImageBytes("3186", 5));
    EXPECT_TRUE(watcher_.texts().empty());
}

TEST_F(DemoSiteWindowTest, DownloadsEveryImageOfASmallGallery) {
    SetInput("42");
    ClickDownload();
    const fs::path siteFolder = programFolder_ / "Murevo";
    auto thirdFile = [&] {
        if (!fs::is_directory(siteFolder)) {
            return fs::path();
        }
        for (const auto& entry : fs::recursive_directory_iterator(siteFolder)) {
            if (entry.path().filename() == "3.jpg") {
                return entry.path();
            }
        }
        return fs::path();
    };
    ASSERT_TRUE(RunEventsUntil([&] { return !thirdFile().empty(); }, 20000));
    ASSERT_TRUE(WaitIdle());
    const fs::path folder = thirdFile().parent_path();
    EXPECT_EQ(folder.parent_path(), siteFolder);
    for (int page = 1; page <= 3; ++page) {
        std::ifstream in(folder / (std::to_string(page) + ".jpg"), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(bytes, demo_.ImageBytes("42", page)) << "page " << page;
    }
}

}  // namespace
}  // namespace tavelloq::test

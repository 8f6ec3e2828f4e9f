#pragma once
// The real window against a test gallery site, with the program folder in a
// temporary folder, and a watcher that reads and dismisses every message box.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "platform/codepage.h"
#include "tests/app/gallery_site.h"
#include "tests/support/form_driver.h"
#include "tests/support/temporary_folder.h"

namespace tavelloq::test {

// Reads and dismisses the program's message boxes as soon as they show, in
// whatever event loop the window thread is (also inside a modal box's own).
class MessageBoxWatcher {
  public:
    MessageBoxWatcher() { Poll(alive_); }
    ~MessageBoxWatcher() { *alive_ = false; }
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    struct Seen {
        std::string caption;  // UTF-8
        std::string text;
    };
    std::vector<Seen> boxes() const { return *boxes_; }
    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const Seen& box : *boxes_) {
            result.push_back(box.text);
        }
        return result;
    }
    void Clear() { boxes_->clear(); }
    bool AnyOpen() const { return !platform::gui::test::OpenMessageBoxes().empty(); }

  private:
    void Poll(const std::shared_ptr<bool>& alive) {
        if (!*alive) {
            return;
        }
        for (const platform::gui::test::MessageBoxSight& box :
             platform::gui::test::DismissMessageBoxes()) {
            boxes_->push_back({platform::GbkToUtf8(box.caption), platform::GbkToUtf8(box.text)});
        }
        platform::gui::test::RunLater(5, [this, alive] { Poll(alive); });
    }

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<std::vector<Seen>> boxes_ = std::make_shared<std::vector<Seen>>();
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { OpenWindowOn(site_.PageBase(), site_.ImageBase()); }

    // The window with the given page and image hosts, its program folder in a new
    // temporary folder.
    void OpenWindowOn(const std::string& pageBase, const std::string& imageBase) {
        ASSERT_FALSE(root_.empty());
        programFolder_ = root_ / "program";
        std::filesystem::create_directory(programFolder_);

        window_ = std::make_unique<MainWindow>(MainWindowSettings{
            .hosts = {.pageBase = pageBase, .imageBase = imageBase},
            .programFolder = [folder = programFolder_.string()] { return folder; },
        });
        window_->form().Show();
        driver_ = std::make_unique<platform::gui::test::FormDriver>(window_->form());
        ASSERT_TRUE(driver_->WaitUntilShown());
        for (const char* name : {Edit, PreviewButton, DownloadButton, PictureBox, List}) {
            ASSERT_TRUE(driver_->Control(Gbk(name)).found) << name;
        }
    }

    void TearDown() override {
        if (!window_) {
            return;  // skipped before the window was made
        }
        if (!WaitIdle()) {
            ADD_FAILURE() << "background tasks did not end";
            // The tasks still use the window: leave it to them rather than crash.
            (void)driver_.release();
            (void)window_.release();
            return;
        }
        driver_.reset();
        window_.reset();
    }

    // A path from UTF-8 text, on every system (a plain std::string is taken in the
    // ANSI code page on Windows).
    static std::filesystem::path Utf8Path(const std::string& utf8) {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    }

    // The window's controls by their names (UTF-8).
    static constexpr char Edit[] = "编辑框_访问地址";
    static constexpr char PreviewButton[] = "按钮_访问预览";
    static constexpr char DownloadButton[] = "按钮_爬图下载";
    static constexpr char PictureBox[] = "图片框_图片预览";
    static constexpr char List[] = "超级列表框_图片列表";
    static Text Gbk(const char* utf8) { return platform::gui::test::Gbk(utf8); }

    platform::gui::test::FormDriver& Driver() const { return *driver_; }

    // Until no task runs and no message box is open, processing events meanwhile.
    bool WaitIdle(int timeoutMs = 60000) {
        return RunEventsUntil(
            [&] { return window_->tasks().Running() == 0 && !watcher_.AnyOpen(); }, timeoutMs);
    }
    static bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs) {
        return platform::gui::test::RunEventsUntil(done, timeoutMs);
    }
    // Processes events for `milliseconds`.
    static void RunEventsFor(int milliseconds) {
        platform::gui::test::RunEventsUntil([] { return false; }, milliseconds);
    }

    void SetInput(const std::string& utf8) {
        window_->ui().编辑框_访问地址.SetText(platform::Utf8ToGbk(utf8));
    }
    std::string Input() const { return platform::GbkToUtf8(Driver().Control(Gbk(Edit)).text); }
    void TypeInput(const std::string& ascii) { Driver().Type(Gbk(Edit), ascii); }
    void DoubleClickInput() { Driver().DoubleClick(Gbk(Edit)); }

    void ClickPreview() { Driver().Click(Gbk(PreviewButton)); }
    void ClickDownload() { Driver().Click(Gbk(DownloadButton)); }
    void PressPicture() {
        Driver().Press(Gbk(PictureBox));
        Driver().Release(Gbk(PictureBox));
    }
    void ClickRow(int row) { Driver().ClickRow(Gbk(List), row); }
    void ClickBelowRows() { Driver().ClickBelowRows(Gbk(List)); }
    // The selection and rows set up by program, as a test's starting point.
    void ClearSelection() { window_->ui().超级列表框_图片列表.SelectRow(-1); }
    void ClearList() { window_->ui().超级列表框_图片列表.Clear(); }

    // Types a gallery code or address and loads it, waiting for the preview:
    // first for the load to be under way (its task running, its page request at
    // the site, or a message box), since on a busy machine the tasks can be idle
    // for a while after the click, then for the tasks to end.
    void Load(const std::string& input) {
        const std::size_t pageRequests = site_.pages.RequestCount();
        const std::size_t boxes = watcher_.boxes().size();
        SetInput(input);
        ClickPreview();
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                return window_->tasks().Running() > 0 ||
                       site_.pages.RequestCount() > pageRequests || watcher_.boxes().size() > boxes;
            },
            60000))
            << "the click on the preview button started no load";
        ASSERT_TRUE(WaitIdle());
    }

    using Rows = std::vector<std::pair<std::string, std::string>>;
    Rows ListRows() const {
        Rows rows;
        for (const std::vector<Text>& cells : Driver().Rows(Gbk(List))) {
            rows.emplace_back(cells.size() > 0 ? platform::GbkToUtf8(cells[0]) : "",
                              cells.size() > 1 ? platform::GbkToUtf8(cells[1]) : "");
        }
        return rows;
    }
    int RowCount() const { return static_cast<int>(Driver().Rows(Gbk(List)).size()); }
    int SelectedRow() const { return Driver().SelectedRow(Gbk(List)); }
    std::string Caption() const { return platform::GbkToUtf8(Driver().Caption()); }
    Bytes Picture() const { return window_->ui().图片框_图片预览.Picture(); }

    // The rows the site's gallery `code` should give, with `count` pages.
    Rows ExpectedRows(const std::string& code, int count) const {
        Rows rows;
        for (int page = 1; page <= count; ++page) {
            rows.emplace_back(std::to_string(page), site_.PageBase() + site_.PagePath(code, page));
        }
        return rows;
    }

    GallerySite site_;
    test_support::TemporaryFolder temporary_{"tavelloq-app-"};
    std::filesystem::path root_ = temporary_.path();
    std::filesystem::path programFolder_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<platform::gui::test::FormDriver> driver_;
    MessageBoxWatcher watcher_;
};

}  // namespace tavelloq::test

#pragma once
// The real window against a test gallery site, with the program folder in a
// temporary folder, and a watcher that reads and dismisses every message box.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "platform/gui/qt/form_widget.h"
#include "tests/app/gallery_site.h"
#include "tests/support/gui_test_support.h"

namespace tavelloq::test {

// Reads and dismisses the program's message boxes as soon as they show, in
// whatever event loop the window thread is (also inside a modal box's own).
class MessageBoxWatcher : public QObject {
  public:
    MessageBoxWatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }

    struct Seen {
        std::string caption;
        std::string text;
    };
    std::vector<Seen> boxes() const { return boxes_; }
    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const Seen& box : boxes_) {
            result.push_back(box.text);
        }
        return result;
    }
    void Clear() { boxes_.clear(); }
    bool AnyOpen() const { return !platform::gui::test::OpenMessageBoxes().isEmpty(); }

  private:
    void Poll() {
        for (QMessageBox* box : platform::gui::test::OpenMessageBoxes()) {
            boxes_.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->accept();
            }
        }
    }

    QTimer timer_;
    std::vector<Seen> boxes_;
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { OpenWindowOn(site_.PageBase(), site_.ImageBase()); }

    // The window with the given page and image hosts, its program folder in a new
    // temporary folder.
    void OpenWindowOn(const std::string& pageBase, const std::string& imageBase) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavelloq-app-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        programFolder_ = root_ / "program";
        std::filesystem::create_directory(programFolder_);

        window_ = std::make_unique<MainWindow>(MainWindowSettings{
            .GalleryPageBase = pageBase,
            .GalleryImageBase = imageBase,
            .programFolder = [folder = programFolder_.string()] { return folder; },
        });
        window_->form().Show();
        edit_ = Find<QLineEdit>("编辑框_访问地址");
        previewButton_ = Find<QPushButton>("按钮_访问预览");
        downloadButton_ = Find<QPushButton>("按钮_爬图下载");
        picture_ = Find<QWidget>("图片框_图片预览");
        list_ = Find<QTreeWidget>("超级列表框_图片列表");
        ASSERT_TRUE(edit_ && previewButton_ && downloadButton_ && picture_ && list_);
    }

    void TearDown() override {
        if (!window_) {
            return;  // skipped before the window was made
        }
        if (!WaitIdle()) {
            ADD_FAILURE() << "background tasks did not end";
            // The tasks still use the window: leave it to them rather than crash.
            (void)window_.release();
            return;
        }
        window_.reset();
        std::filesystem::remove_all(root_);
    }

    template <typename Widget>
    Widget* Find(const char* utf8Name) {
        return WindowWidget().findChild<Widget*>(QString::fromUtf8(utf8Name));
    }

    // Until no task runs and no message box is open, processing events meanwhile.
    bool WaitIdle(int timeoutMs = 60000) {
        return QTest::qWaitFor(
            [&] { return window_->tasks().Running() == 0 && !watcher_.AnyOpen(); }, timeoutMs);
    }

    void SetInput(const std::string& utf8) { edit_->setText(QString::fromUtf8(utf8)); }
    std::string Input() const { return edit_->text().toStdString(); }

    void ClickPreview() { QTest::mouseClick(previewButton_, Qt::LeftButton); }
    void ClickDownload() { QTest::mouseClick(downloadButton_, Qt::LeftButton); }
    void PressPicture() {
        QTest::mousePress(picture_, Qt::LeftButton);
        QTest::mouseRelease(picture_, Qt::LeftButton);
    }
    void ClickRow(int row) {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        list_->scrollToItem(item);
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {},
                          list_->visualItemRect(item).center());
    }

    // Types a gallery code or address and loads it, waiting for the preview.
    void Load(const std::string& input) {
        SetInput(input);
        ClickPreview();
        ASSERT_TRUE(WaitIdle());
    }

    using Rows = std::vector<std::pair<std::string, std::string>>;
    Rows ListRows() const {
        Rows rows;
        for (int row = 0; row < list_->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list_->topLevelItem(row);
            rows.emplace_back(item->text(0).toStdString(), item->text(1).toStdString());
        }
        return rows;
    }
    int SelectedRow() const {
        const QModelIndexList rows = list_->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    // The toolkit's widget of the window.
    QWidget& WindowWidget() const { return platform::gui::WidgetOf(window_->form()); }
    std::string Caption() const { return WindowWidget().windowTitle().toStdString(); }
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
    std::filesystem::path root_;
    std::filesystem::path programFolder_;
    std::unique_ptr<MainWindow> window_;
    MessageBoxWatcher watcher_;
    QLineEdit* edit_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QWidget* picture_ = nullptr;
    QTreeWidget* list_ = nullptr;
};

}  // namespace tavelloq::test

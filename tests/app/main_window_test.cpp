// The program's window as the user sees it: caption, outer rectangle, the six
// controls with their names, kinds, places, texts, tooltip and list columns, as
// the toolkit builds them from the window's layout.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/main_window.h"
#include "app/main_window_layout.h"
#include "platform/codepage.h"
#include "platform/gui/qt/form_widget.h"
#include "tests/support/gui_test_support.h"

namespace tavelloq {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest()
        : window({.GalleryPageBase = "http://127.0.0.1:18186",
                  .GalleryImageBase = "http://127.0.0.1:18187",
                  .programFolder = [] { return std::string("/nonexistent"); }}),
          widget(platform::gui::WidgetOf(window.form())) {
        window.form().Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }

    template <typename Widget>
    Widget* Child(const char* name) {
        auto* child = widget.findChild<Widget*>(Utf8(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    MainWindow window;
    QWidget& widget;
};

TEST_F(MainWindowTest, WindowHasItsCaptionAndOuterRectangle) {
    EXPECT_EQ(widget.windowTitle(), Utf8("Tavelloq V1.0"));
    EXPECT_EQ(window.ui().mainWindow.Caption(), "Tavelloq V1.0");
    // The frame is known a moment after the window shows; then the window fits it.
    EXPECT_TRUE(platform::gui::test::RunEventsUntil(
        [&] { return widget.frameGeometry() == QRect(50, 50, 746, 467); }, 3000))
        << widget.frameGeometry().x() << "," << widget.frameGeometry().y() << " "
        << widget.frameGeometry().width() << "x" << widget.frameGeometry().height();
}

TEST_F(MainWindowTest, ControlsHaveTheirNamesKindsAndPlaces) {
    struct Expected {
        const char* name;
        const char* kind;
        QRect geometry;
    };
    const Expected controls[] = {
        {"编辑框_访问地址", "QLineEdit", {8, 13, 480, 20}},
        {"标签_提示", "QLabel", {12, 36, 492, 24}},
        {"按钮_访问预览", "QPushButton", {525, 23, 80, 32}},
        {"按钮_爬图下载", "QPushButton", {637, 23, 80, 32}},
        {"图片框_图片预览", "tavelloq::platform::gui::PictureBoxWidget", {496, 72, 243, 365}},
        {"超级列表框_图片列表", "QTreeWidget", {0, 74, 496, 368}},
    };
    for (const Expected& expected : controls) {
        auto* control = Child<QWidget>(expected.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), &widget) << expected.name;
        EXPECT_TRUE(control->inherits(expected.kind)) << expected.name;
        EXPECT_EQ(control->geometry(), expected.geometry) << expected.name;
        EXPECT_TRUE(control->isVisible()) << expected.name;
    }
    // And no other control.
    EXPECT_EQ(widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 6);
}

TEST_F(MainWindowTest, ControlsShowTheProgramsTextsAndTooltip) {
    EXPECT_EQ(Child<QLineEdit>("编辑框_访问地址")->text(), QString());
    EXPECT_EQ(Child<QLabel>("标签_提示")->text(),
              Utf8("* 请输入：网页链接“http://127.0.0.1:18186/item/3186.html” 或 访问代码“3186”"));
    EXPECT_EQ(Child<QPushButton>("按钮_访问预览")->text(), Utf8("访问预览"));
    EXPECT_EQ(Child<QPushButton>("按钮_爬图下载")->text(), Utf8("爬图下载"));
    EXPECT_EQ(Child<QWidget>("图片框_图片预览")->toolTip(), Utf8("下一张"));
    for (const char* other : {"编辑框_访问地址", "标签_提示", "按钮_访问预览", "按钮_爬图下载",
                              "超级列表框_图片列表"}) {
        EXPECT_EQ(Child<QWidget>(other)->toolTip(), QString()) << other;
    }
    EXPECT_TRUE(window.ui().图片框_图片预览.Picture().empty());

    // The label's quotation marks are the full-width ones (GBK A1 B0 and A1 B1), and
    // its example address is the one an empty box is filled with.
    const Text hint = platform::Utf8ToGbk(Child<QLabel>("标签_提示")->text().toStdString());
    const Text example = ExampleAddress("http://127.0.0.1:18186");
    EXPECT_EQ(example, "http://127.0.0.1:18186/item/3186.html");
    EXPECT_NE(hint.find("\xA1\xB0" + example + "\xA1\xB1"), Text::npos);
    EXPECT_NE(hint.find("\xA1\xB0"
                        "3186\xA1\xB1"),
              Text::npos);
}

TEST_F(MainWindowTest, ListIsAReportWithTwoColumnsAndNoRows) {
    auto* list = Child<QTreeWidget>("超级列表框_图片列表");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), Utf8("序号"));
    EXPECT_EQ(list->headerItem()->text(1), Utf8("访问链接"));
    EXPECT_EQ(list->header()->sectionSize(0), 50);
    EXPECT_EQ(list->header()->sectionSize(1), 423);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(window.ui().超级列表框_图片列表.RowCount(), 0);
    EXPECT_EQ(window.ui().超级列表框_图片列表.SelectedRow(), -1);
}

}  // namespace
}  // namespace tavelloq

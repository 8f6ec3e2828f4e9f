// The program's window as MainWindow builds it: the caption, the outer rectangle,
// the six controls with their kinds, places, texts and tooltip, and the list's
// two columns, seen through the toolkit.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/main_window_layout.h"
#include "platform/codepage.h"
#include "tests/support/form_driver.h"

namespace tavelloq {
namespace {

using platform::gui::ControlKind;
using platform::gui::ListColumn;
using platform::gui::Rectangle;
using platform::gui::test::Gbk;

class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest()
        : window({.hosts = {.pageBase = "http://127.0.0.1:18186",
                            .imageBase = "http://127.0.0.1:18187"},
                  .programFolder = [] { return std::string("/nonexistent"); }}),
          driver(window.form()) {
        window.form().Show();
        EXPECT_TRUE(driver.WaitUntilShown());
    }

    platform::gui::test::ControlSight Control(const char* utf8Name) {
        const platform::gui::test::ControlSight sight = driver.Control(Gbk(utf8Name));
        EXPECT_TRUE(sight.found) << utf8Name;
        return sight;
    }

    MainWindow window;
    platform::gui::test::FormDriver driver;
};

TEST_F(MainWindowTest, WindowHasItsCaptionAndOuterRectangle) {
    EXPECT_EQ(driver.Caption(), "Tavelloq V1.0");
    EXPECT_EQ(window.ui().mainWindow.Caption(), "Tavelloq V1.0");
    // Where a window manager adds the frame, it is known a moment after the window
    // shows; then the window fits it.
    const Rectangle expected{50, 50, 746, 467};
    EXPECT_TRUE(platform::gui::test::RunEventsUntil(
        [&] { return driver.OuterRectangle() == expected; }, 20000))
        << driver.OuterRectangle().left << "," << driver.OuterRectangle().top << " "
        << driver.OuterRectangle().width << "x" << driver.OuterRectangle().height;
}

TEST_F(MainWindowTest, ControlsHaveTheirNamesKindsAndPlaces) {
    struct Expected {
        const char* name;
        ControlKind kind;
        Rectangle place;
    };
    const Expected controls[] = {
        {"编辑框_访问地址", ControlKind::EditBox, {8, 13, 480, 20}},
        {"标签_提示", ControlKind::Label, {12, 36, 492, 24}},
        {"按钮_访问预览", ControlKind::PushButton, {525, 23, 80, 32}},
        {"按钮_爬图下载", ControlKind::PushButton, {637, 23, 80, 32}},
        {"图片框_图片预览", ControlKind::PictureBox, {496, 72, 243, 365}},
        {"超级列表框_图片列表", ControlKind::ReportList, {0, 74, 496, 368}},
    };
    for (const Expected& expected : controls) {
        SCOPED_TRACE(expected.name);
        const platform::gui::test::ControlSight control = Control(expected.name);
        EXPECT_TRUE(control.childOfWindow);
        EXPECT_EQ(control.kind, expected.kind);
        EXPECT_EQ(control.place, expected.place);
        EXPECT_TRUE(control.visible);
    }
    // And no other control.
    EXPECT_EQ(driver.ControlCount(), 6);
}

TEST_F(MainWindowTest, ControlsShowTheProgramsTextsAndTooltip) {
    EXPECT_EQ(Control("编辑框_访问地址").text, "");
    EXPECT_EQ(Control("标签_提示").text,
              Gbk("* 请输入：网页链接“http://127.0.0.1:18186/item/3186.html” 或 访问代码“3186”"));
    EXPECT_TRUE(Control("标签_提示").plainOneLine);
    EXPECT_EQ(Control("按钮_访问预览").text, Gbk("访问预览"));
    EXPECT_EQ(Control("按钮_爬图下载").text, Gbk("爬图下载"));
    EXPECT_EQ(Control("图片框_图片预览").tooltip, Gbk("下一张"));
    for (const char* other : {"编辑框_访问地址", "标签_提示", "按钮_访问预览", "按钮_爬图下载",
                              "超级列表框_图片列表"}) {
        EXPECT_EQ(Control(other).tooltip, "") << other;
    }
    EXPECT_TRUE(window.ui().图片框_图片预览.Picture().empty());

    // The label's quotation marks are the full-width ones (GBK A1 B0 and A1 B1), and
    // its example address is the one an empty box is filled with.
    const Text hint = Control("标签_提示").text;
    const Text example = ExampleAddress("http://127.0.0.1:18186");
    EXPECT_EQ(example, "http://127.0.0.1:18186/item/3186.html");
    EXPECT_NE(hint.find("\xA1\xB0" + example + "\xA1\xB1"), Text::npos);
    EXPECT_NE(hint.find("\xA1\xB0"
                        "3186\xA1\xB1"),
              Text::npos);
}

TEST_F(MainWindowTest, ListIsAReportWithTwoColumnsAndNoRows) {
    const platform::gui::test::ControlSight list = Control("超级列表框_图片列表");
    const std::vector<ListColumn> expected = {{Gbk("序号"), 50}, {Gbk("访问链接"), 423}};
    EXPECT_EQ(list.columns, expected);
    EXPECT_TRUE(list.singleRowSelection);
    EXPECT_EQ(window.ui().超级列表框_图片列表.RowCount(), 0);
    EXPECT_EQ(window.ui().超级列表框_图片列表.SelectedRow(), -1);
}

}  // namespace
}  // namespace tavelloq

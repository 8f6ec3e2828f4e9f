// The window's form: geometry, names, texts, columns, tooltip and which user
// actions reach which handler.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "platform/gui/main_form.h"
#include "platform/gui/picture_box_widget.h"
#include "platform/gui/qt_controls.h"
#include "tests/support/gui_test_support.h"

namespace tavelloq::platform::gui {
namespace {

using test::Gbk;

// Literals here are UTF-8, while the form's own handles take and return `Text` in GBK. What a Qt
// widget reports is compared through this, what a handle reports through `Gbk`.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// One tally for each handler, so a test can also show that the others stayed silent.
// `selectedAtListClick` starts at -2 because -1 is already a real answer, "no row selected"; -2
// means the list handler never ran.
struct Counts {
    int preview = 0;
    int download = 0;
    int picture = 0;
    int list = 0;
    int doubleClick = 0;
    int selectedAtListClick = -2;
};

// Shows a real form whose handlers only record that they ran. Google Test builds a new fixture for
// each test, so the counts start at zero and the list starts empty every time.
class MainFormTest : public testing::Test {
  protected:
    // The handlers capture `this` and touch `form` only when a user action calls them, by which
    // time the form is built. The wait for exposure matters because the mouse events and places
    // below need a window that is really shown.
    MainFormTest()
        : form("http://127.0.0.1:18186",
               {
                   .onPreviewClicked = [this] { ++counts.preview; },
                   .onDownloadClicked = [this] { ++counts.download; },
                   .onPicturePressed = [this] { ++counts.picture; },
                   .onListClicked =
                       [this] {
                           // The selection is read inside the handler, not after the click, so the
                           // test learns what the program's own handler would see at that moment.
                           ++counts.list;
                           counts.selectedAtListClick = form.pageList().SelectedRow();
                       },
                   .onAddressDoubleClick = [this] { ++counts.doubleClick; },
               }) {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Finds a control by its Qt object name and type. A miss is recorded as a failure but still
    // returns null, so a test that goes on to use the pointer in several steps stops itself with
    // `ASSERT_NE`.
    template <typename Widget>
    Widget* Child(const char* name) {
        auto* widget = form.findChild<Widget*>(Utf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Cells count from 1 while rows count from 0: row 2 holds "3" and "page 3".
    void FillList(int rows) {
        for (int i = 0; i < rows; ++i) {
            const int row = form.pageList().AppendRow();
            form.pageList().SetCellText(row, 0, std::to_string(row + 1));
            form.pageList().SetCellText(row, 1, "page " + std::to_string(row + 1));
        }
    }

    // Declared before `form`, so the counters exist before the handlers are handed over and
    // outlive the form that calls them.
    Counts counts;
    MainForm form;
};

// `frameGeometry` includes the title bar and borders, so 746x467 is the outer size, not that of
// the area holding the controls.
TEST_F(MainFormTest, WindowHasItsCaptionAndOuterRectangle) {
    EXPECT_EQ(form.windowTitle(), Utf8("Tavelloq V1.0"));
    EXPECT_EQ(form.window().Caption(), "Tavelloq V1.0");
    // The frame is known a moment after the window shows; then the window fits it.
    EXPECT_TRUE(
        test::RunEventsUntil([&] { return form.frameGeometry() == QRect(50, 50, 746, 467); }, 3000))
        << form.frameGeometry().x() << "," << form.frameGeometry().y() << " "
        << form.frameGeometry().width() << "x" << form.frameGeometry().height();
}

TEST_F(MainFormTest, ControlsHaveTheirNamesKindsAndPlaces) {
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
        auto* widget = Child<QWidget>(expected.name);
        ASSERT_NE(widget, nullptr);
        // `geometry()` is relative to the parent, so the places in the table hold only for direct
        // children of the form.
        EXPECT_EQ(widget->parentWidget(), &form) << expected.name;
        // `inherits` compares meta-object class names, which is why the picture box is spelled
        // with its namespaces. A subclass of the named class passes too.
        EXPECT_TRUE(widget->inherits(expected.kind)) << expected.name;
        EXPECT_EQ(widget->geometry(), expected.geometry) << expected.name;
        EXPECT_TRUE(widget->isVisible()) << expected.name;
    }
}

TEST_F(MainFormTest, ControlsShowTheProgramsTextsAndTooltip) {
    EXPECT_EQ(Child<QLineEdit>("编辑框_访问地址")->text(), QString());
    EXPECT_EQ(Child<QLabel>("标签_提示")->text(),
              Utf8("* 请输入：网页链接“http://127.0.0.1:18186/item/3186.html” 或 访问代码“3186”"));
    EXPECT_EQ(Child<QPushButton>("按钮_访问预览")->text(), Utf8("访问预览"));
    EXPECT_EQ(Child<QPushButton>("按钮_爬图下载")->text(), Utf8("爬图下载"));
    EXPECT_EQ(Child<QWidget>("图片框_图片预览")->toolTip(), Utf8("下一张"));
    EXPECT_TRUE(form.picture().Picture().empty());

    // The label's quotation marks are the full-width ones (GBK A1 B0 and A1 B1).
    const Text hint = FromQString(Child<QLabel>("标签_提示")->text());
    EXPECT_NE(hint.find("\xA1\xB0http://127.0.0.1:18186/item/3186.html\xA1\xB1"), Text::npos);
    // The literal is split because a hex escape swallows every hex digit after it: "\xB0" followed
    // directly by "3186" would be read as one oversized escape. In the check above, the "h" of
    // "http" ends the escape by itself.
    EXPECT_NE(hint.find("\xA1\xB0"
                        "3186\xA1\xB1"),
              Text::npos);
}

TEST_F(MainFormTest, ListIsAReportWithTwoColumnsAndSingleRowSelection) {
    auto* list = Child<QTreeWidget>("超级列表框_图片列表");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), Utf8("序号"));
    EXPECT_EQ(list->headerItem()->text(1), Utf8("访问链接"));
    EXPECT_EQ(list->header()->sectionSize(0), 50);
    EXPECT_EQ(list->header()->sectionSize(1), 423);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(form.pageList().RowCount(), 0);
    EXPECT_EQ(form.pageList().SelectedRow(), -1);
}

// Each action must raise its own counter by exactly one, and the zero sum at the end shows that
// neither the picture's nor the list's handler ran along with them.
TEST_F(MainFormTest, ButtonsAndDoubleClickReachTheirHandlers) {
    QTest::mouseClick(Child<QPushButton>("按钮_访问预览"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("按钮_爬图下载"), Qt::LeftButton);
    QTest::mouseDClick(Child<QLineEdit>("编辑框_访问地址"), Qt::LeftButton);
    EXPECT_EQ(counts.preview, 1);
    EXPECT_EQ(counts.download, 1);
    EXPECT_EQ(counts.doubleClick, 1);
    EXPECT_EQ(counts.picture + counts.list, 0);
}

TEST_F(MainFormTest, LeftPressOnThePictureReachesItsHandler) {
    auto* picture = Child<QWidget>("图片框_图片预览");
    QTest::mousePress(picture, Qt::LeftButton);
    // Checked between press and release, so the press alone must have called the handler. The
    // release and the right click after it must leave the count at 1.
    EXPECT_EQ(counts.picture, 1);
    QTest::mouseRelease(picture, Qt::LeftButton);
    QTest::mouseClick(picture, Qt::RightButton);
    EXPECT_EQ(counts.picture, 1);
}

TEST_F(MainFormTest, ListClickIsReportedOnReleaseWithTheClickedRowSelected) {
    FillList(5);
    auto* list = Child<QTreeWidget>("超级列表框_图片列表");
    // `visualItemRect` answers in viewport coordinates, so the mouse events go to the viewport and
    // not to the list widget, whose origin differs by the header and frame.
    const QPoint row2 = list->visualItemRect(list->topLevelItem(2)).center();

    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row2);
    EXPECT_EQ(counts.list, 0);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row2);
    EXPECT_EQ(counts.list, 1);
    // Row 2 is the third row. Nothing was selected before the press, so a 2 here means the
    // selection had moved before the handler ran.
    EXPECT_EQ(counts.selectedAtListClick, 2);

    // Below the last row: reported too, with no row selected any more.
    const QPoint empty(list->viewport()->width() / 2, list->viewport()->height() - 5);
    // Makes sure the point really lies below the five rows; on a row, the next click would select
    // it and the -1 expected below would make no sense.
    ASSERT_EQ(list->itemAt(empty), nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(counts.list, 2);
    EXPECT_EQ(counts.selectedAtListClick, -1);

    // Selecting by program reports nothing.
    form.pageList().SelectRow(4);
    EXPECT_EQ(form.pageList().SelectedRow(), 4);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, row2);
    // Still 2 from the two left clicks: neither `SelectRow` nor the right click added to it.
    EXPECT_EQ(counts.list, 2);
}

// Rows or columns out of range are tolerated: reading one gives an empty text and writing one
// changes nothing, so callers need no range check of their own.
TEST_F(MainFormTest, ListOperationsKeepRowsAndCells) {
    FillList(3);
    ListView& list = form.pageList();
    EXPECT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.CellText(1, 0), "2");
    EXPECT_EQ(list.CellText(2, 1), "page 3");
    EXPECT_EQ(list.CellText(3, 0), "");  // no such row
    EXPECT_EQ(list.CellText(0, 2), "");  // no such column
    EXPECT_EQ(list.CellText(-1, 0), "");
    list.SetCellText(7, 0, "x");  // ignored
    list.SetCellText(0, 1, Gbk("第一页"));
    EXPECT_EQ(list.CellText(0, 1), Gbk("第一页"));

    list.SelectRow(1);
    EXPECT_EQ(list.SelectedRow(), 1);
    // Selecting a row that does not exist drops the selection instead of leaving row 1 selected.
    list.SelectRow(9);
    EXPECT_EQ(list.SelectedRow(), -1);
    // Gives `Clear` a selection to remove, as the list has none after the step above.
    list.SelectRow(2);
    list.Clear();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.SelectedRow(), -1);
    // Numbering starts again at 0 after `Clear`.
    EXPECT_EQ(list.AppendRow(), 0);
}

// Each text is checked on both sides: the widget must show the right Unicode characters, and the
// handle must give back the same GBK bytes it was given.
TEST_F(MainFormTest, EditBoxAndCaptionCarryChineseTexts) {
    form.addressBox().SetText(Gbk("图库 3186"));
    EXPECT_EQ(Child<QLineEdit>("编辑框_访问地址")->text(), Utf8("图库 3186"));
    EXPECT_EQ(form.addressBox().GetText(), Gbk("图库 3186"));
    form.window().SetCaption(Gbk("标题：第1页"));
    EXPECT_EQ(form.windowTitle(), Utf8("标题：第1页"));
    EXPECT_EQ(form.window().Caption(), Gbk("标题：第1页"));
}

}  // namespace
}  // namespace tavelloq::platform::gui

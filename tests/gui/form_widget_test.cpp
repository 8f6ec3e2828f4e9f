// The toolkit adapter's form: it builds the window a description gives (caption,
// outer rectangle, each control's kind, name, place, texts, tooltip and columns)
// and reports each control's user action to the action of its name.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "platform/gui/qt/form_widget.h"
#include "platform/gui/qt/picture_box_widget.h"
#include "platform/gui/qt/qt_controls.h"
#include "tests/gui/sample_form.h"
#include "tests/support/gui_test_support.h"

namespace tavelloq::platform::gui {
namespace {

using test::Gbk;

// One counter for each action the fixture registers; a test reads them after sending mouse events.
struct Counts {
    int firstButton = 0;
    int picture = 0;
    int list = 0;
    int doubleClick = 0;
    // SelectedRow gives -1 for no selection, so -2 marks that the list's action has not run yet.
    int selectedAtListClick = -2;
};

// Shows a sample form with counting actions and reaches its Qt widgets directly, beside the
// toolkit-neutral handles. counts is declared before form so that it outlives the actions, which
// hold a pointer to this fixture.
class FormWidgetTest : public testing::Test {
  protected:
    // Every control but the second button has an action.
    FormWidgetTest()
        : form({
              {Gbk(test::FirstButtonName), [this] { ++counts.firstButton; }},
              {Gbk(test::PictureName), [this] { ++counts.picture; }},
              {Gbk(test::ListName),
               [this] {
                   ++counts.list;
                   // Taken while the action runs, since the point is which row is selected at the
                   // moment of the report.
                   counts.selectedAtListClick = form.pageList().SelectedRow();
               }},
              {Gbk(test::EditName), [this] { ++counts.doubleClick; }},
          }) {
        form.show();
        // Waits until the window is on screen before a test sends mouse events or reads geometry.
        // A timeout is recorded with EXPECT, as the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Looks a widget up by object name and type together, so a widget of the right name but
    // another class gives null too. That records a failure but does not stop the test: a caller
    // that must not go on with null asserts it itself.
    template <typename Widget>
    Widget* Child(const char* name) {
        auto* widget = form.findChild<Widget*>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Each row's texts follow from the index AppendRow returned: row 0 gets "1" and "page 1".
    // Filling a list that already has rows goes on from its last number.
    void FillList(int rows) {
        for (int i = 0; i < rows; ++i) {
            const int row = form.pageList().AppendRow();
            form.pageList().SetCellText(row, 0, std::to_string(row + 1));
            form.pageList().SetCellText(row, 1, "page " + std::to_string(row + 1));
        }
    }

    const FormDescription description = test::SampleDescription();
    Counts counts;
    test::SampleForm form;
};

TEST_F(FormWidgetTest, WindowHasItsCaptionAndOuterRectangle) {
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("示例窗口 Sample"));
    // The same caption seen from both sides: Unicode in the Qt title, GBK through the handle.
    EXPECT_EQ(form.window().Caption(), Gbk("示例窗口 Sample"));
    // The frame is known a moment after the window shows; then the window fits it.
    EXPECT_TRUE(
        test::RunEventsUntil([&] { return form.frameGeometry() == QRect(40, 30, 640, 420); }, 3000))
        << form.frameGeometry().x() << "," << form.frameGeometry().y() << " "
        << form.frameGeometry().width() << "x" << form.frameGeometry().height();
}

// The Qt class that stands for each kind of control.
const char* ClassOf(ControlKind kind) {
    // Without a default branch, a compiler can warn when a new kind of control is not handled
    // here.
    switch (kind) {
        case ControlKind::EditBox:
            return "QLineEdit";
        case ControlKind::Label:
            return "QLabel";
        case ControlKind::PushButton:
            return "QPushButton";
        case ControlKind::PictureBox:
            // Qt's meta-object knows a class by its full name, so the namespaces are needed for
            // inherits to match.
            return "tavelloq::platform::gui::PictureBoxWidget";
        case ControlKind::ReportList:
            return "QTreeWidget";
    }
    // No class has an empty name, so a kind not listed above fails the inherits check.
    return "";
}

TEST_F(FormWidgetTest, ControlsHaveTheirNamesKindsPlacesTextsAndTooltips) {
    ASSERT_EQ(description.controls.size(), 6u);
    for (const ControlDescription& control : description.controls) {
        const std::string name = GbkToUtf8(control.name);
        SCOPED_TRACE(name);
        // Asked for as a plain QWidget, so that a wrong class shows up in the check of the kind
        // below and not as a missing widget.
        auto* widget = Child<QWidget>(name.c_str());
        ASSERT_NE(widget, nullptr);
        // geometry is relative to the parent, so the places below compare correctly only for
        // direct children of the form.
        EXPECT_EQ(widget->parentWidget(), &form);
        // inherits also accepts a subclass of the expected class.
        EXPECT_TRUE(widget->inherits(ClassOf(control.kind)));
        const Rectangle& place = control.place;
        EXPECT_EQ(widget->geometry(), QRect(place.left, place.top, place.width, place.height));
        EXPECT_TRUE(widget->isVisible());
        // Converted back to GBK, the encoding the description holds.
        EXPECT_EQ(FromQString(widget->toolTip()), control.tooltip);
    }
    EXPECT_EQ(Child<QLineEdit>(test::EditName)->text(), QString::fromUtf8("起始文字"));
    EXPECT_EQ(Child<QPushButton>(test::FirstButtonName)->text(), QString::fromUtf8("第一"));
    EXPECT_EQ(Child<QPushButton>(test::SecondButtonName)->text(), QString::fromUtf8("第二"));
    EXPECT_TRUE(form.picture().Picture().empty());

    // A label shows its text as it is: one line, no markup, full-width quotation marks
    // (GBK A1 B0 and A1 B1) kept.
    auto* label = Child<QLabel>(test::LabelName);
    EXPECT_EQ(label->text(), QString::fromUtf8("* 说明：“引号” <b>not bold</b>"));
    // A QLabel's default format guesses whether a text is rich; with it the <b> would be taken as
    // markup and vanish from view.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(label->wordWrap());
    // Checks the bytes after the conversion back to GBK, where the quotation marks could be lost
    // even though the Unicode text is right.
    EXPECT_NE(FromQString(label->text()).find("\xA1\xB0"), Text::npos);
    EXPECT_NE(FromQString(label->text()).find("\xA1\xB1"), Text::npos);
}

TEST_F(FormWidgetTest, ListIsAReportWithItsColumnsAndSingleRowSelection) {
    auto* list = Child<QTreeWidget>(test::ListName);
    ASSERT_NE(list, nullptr);
    // Asserted first, because the checks below read columns 0 to 2.
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), QString::fromUtf8("号"));
    EXPECT_EQ(list->headerItem()->text(1), QString::fromUtf8("名称"));
    EXPECT_EQ(list->headerItem()->text(2), QString::fromUtf8("备注"));
    // Widths come from the header's sections; 40, 200 and 90 are those the sample description
    // gives.
    EXPECT_EQ(list->header()->sectionSize(0), 40);
    EXPECT_EQ(list->header()->sectionSize(1), 200);
    EXPECT_EQ(list->header()->sectionSize(2), 90);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(form.pageList().RowCount(), 0);
    EXPECT_EQ(form.pageList().SelectedRow(), -1);
}

TEST_F(FormWidgetTest, ButtonsAndDoubleClickReachTheActionsOfTheirNames) {
    // mouseClick sends a press and a release straight to the widget, so the real pointer plays no
    // part.
    QTest::mouseClick(Child<QPushButton>(test::FirstButtonName), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(test::SecondButtonName), Qt::LeftButton);  // no action
    QTest::mouseDClick(Child<QLineEdit>(test::EditName), Qt::LeftButton);
    EXPECT_EQ(counts.firstButton, 1);
    EXPECT_EQ(counts.doubleClick, 1);
    // Neither the clicks nor the double click may leak into the other two actions.
    EXPECT_EQ(counts.picture + counts.list, 0);
}

TEST_F(FormWidgetTest, LeftPressOnThePictureReachesItsAction) {
    auto* picture = Child<QWidget>(test::PictureName);
    // Press and release are sent apart to show which of them runs the action.
    QTest::mousePress(picture, Qt::LeftButton);
    EXPECT_EQ(counts.picture, 1);
    QTest::mouseRelease(picture, Qt::LeftButton);
    QTest::mouseClick(picture, Qt::RightButton);
    // The release and the right click leave the count at 1.
    EXPECT_EQ(counts.picture, 1);
}

TEST_F(FormWidgetTest, ListClickIsReportedOnReleaseWithTheClickedRowSelected) {
    FillList(5);
    auto* list = Child<QTreeWidget>(test::ListName);
    // visualItemRect is in the viewport's coordinates, so the mouse events below go to the
    // viewport and not to the list itself.
    const QPoint row2 = list->visualItemRect(list->topLevelItem(2)).center();

    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row2);
    // The press may select the row, but the action has to wait for the release.
    EXPECT_EQ(counts.list, 0);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row2);
    EXPECT_EQ(counts.list, 1);
    EXPECT_EQ(counts.selectedAtListClick, 2);

    // Below the last row: reported too, with no row selected any more.
    const QPoint empty(list->viewport()->width() / 2, list->viewport()->height() - 5);
    // Guards the premise of the next click: if the point lay on a row, the checks after it would
    // test something else.
    ASSERT_EQ(list->itemAt(empty), nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(counts.list, 2);
    // The action ran again and found the earlier selection of row 2 gone.
    EXPECT_EQ(counts.selectedAtListClick, -1);

    // Selecting by program reports nothing.
    form.pageList().SelectRow(4);
    // The selection did change, so the unchanged count below is not for want of a change.
    EXPECT_EQ(form.pageList().SelectedRow(), 4);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, row2);
    EXPECT_EQ(counts.list, 2);
}

TEST_F(FormWidgetTest, ListOperationsKeepRowsAndCells) {
    FillList(3);
    ListView list = form.pageList();
    EXPECT_EQ(list.RowCount(), 3);
    // Texts count from 1 and rows from 0: row 1 holds "2", and row 2 "page 3".
    EXPECT_EQ(list.CellText(1, 0), "2");
    EXPECT_EQ(list.CellText(2, 1), "page 3");
    EXPECT_EQ(list.CellText(3, 0), "");  // no such row
    EXPECT_EQ(list.CellText(0, 3), "");  // no such column
    EXPECT_EQ(list.CellText(-1, 0), "");
    // With three rows, row 7 does not exist; the write must not add any.
    list.SetCellText(7, 0, "x");  // ignored
    list.SetCellText(0, 1, Gbk("第一页"));
    EXPECT_EQ(list.CellText(0, 1), Gbk("第一页"));

    list.SelectRow(1);
    EXPECT_EQ(list.SelectedRow(), 1);
    list.SelectRow(9);
    // Asking for row 9 of 3 drops the selection of row 1 instead of leaving it.
    EXPECT_EQ(list.SelectedRow(), -1);
    // Gives Clear a selection to remove, otherwise the -1 after it would prove nothing.
    list.SelectRow(2);
    list.Clear();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.SelectedRow(), -1);
    EXPECT_EQ(list.AppendRow(), 0);
}

TEST_F(FormWidgetTest, EditBoxAndCaptionCarryChineseTexts) {
    form.addressBox().SetText(Gbk("图库 3186"));
    // Read from the widget itself: the GBK text must arrive there as the same Unicode characters,
    // digits and space included.
    EXPECT_EQ(Child<QLineEdit>(test::EditName)->text(), QString::fromUtf8("图库 3186"));
    EXPECT_EQ(form.addressBox().GetText(), Gbk("图库 3186"));
    form.window().SetCaption(Gbk("标题：第1页"));
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("标题：第1页"));
    EXPECT_EQ(form.window().Caption(), Gbk("标题：第1页"));
}

TEST_F(FormWidgetTest, HandlesOfAnUnknownNameOrAnotherKindDoNothing) {
    // Gives the real list and edit box known contents, which the end of the test finds unchanged.
    FillList(2);
    EditBox unknown = form.editBox("no such control");
    unknown.SetText("x");
    EXPECT_EQ(unknown.GetText(), "");
    // The name is the edit box's, so this handle reads as an empty list and appends nothing.
    ListView notAList = form.listView(Gbk(test::EditName));
    EXPECT_EQ(notAList.RowCount(), 0);
    EXPECT_EQ(notAList.AppendRow(), -1);
    PictureBox notAPicture = form.pictureBox(Gbk(test::ListName));
    notAPicture.SetPicture("bytes");
    EXPECT_TRUE(notAPicture.Picture().empty());
    EXPECT_EQ(form.pageList().RowCount(), 2);
    EXPECT_EQ(form.addressBox().GetText(), Gbk("起始文字"));
}

TEST(CreateFormTest, MakesAHiddenFormOfTheDescription) {
    // Calls CreateForm directly with no actions, where the other tests go through SampleForm.
    std::unique_ptr<Form> form = CreateForm(test::SampleDescription(), {});
    QWidget& widget = WidgetOf(*form);
    EXPECT_FALSE(widget.isVisible());
    EXPECT_EQ(widget.windowTitle(), QString::fromUtf8("示例窗口 Sample"));
    // Found by class without names, which also shows that no third button was made.
    EXPECT_EQ(widget.findChildren<QPushButton*>().size(), 2);
    form->Show();
    // isVisible turns true as soon as the widget is shown, so no events need to be processed
    // first.
    EXPECT_TRUE(widget.isVisible());
}

}  // namespace
}  // namespace tavelloq::platform::gui

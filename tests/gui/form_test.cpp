// The toolkit adapter's form: it builds the window a description gives (caption,
// outer rectangle, each control's kind, name, place, texts, tooltip and columns)
// and reports each control's user action to the action of its name.

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "tests/gui/sample_form.h"
#include "tests/support/form_driver.h"

namespace tavelloq::platform::gui {
namespace {

using test::Gbk;

// Tallies how often each action ran, so a test can check that an event reached its own action and
// no other.
struct Counts {
    int firstButton = 0;
    int picture = 0;
    int list = 0;
    int doubleClick = 0;
    // Starts at -2 because -1 already means that no row is selected; the two tell a click that
    // never arrived from one that found nothing selected.
    int selectedAtListClick = -2;
};

// Builds the sample form with counting actions and lets the driver play the user. The order of the
// members matters: counts exists before the actions that change it, and sample before driver,
// whose initialiser asks it for the reference.
class FormTest : public testing::Test {
  protected:
    // Every control but the second button has an action.
    FormTest()
        : sample({
              {Gbk(test::FirstButtonName), [this] { ++counts.firstButton; }},
              {Gbk(test::PictureName), [this] { ++counts.picture; }},
              {Gbk(test::ListName),
               [this] {
                   ++counts.list;
                   // Read inside the action, not after the click, so it shows the selection as it
                   // stood when the click was reported.
                   counts.selectedAtListClick = sample.pageList().SelectedRow();
               }},
              {Gbk(test::EditName), [this] { ++counts.doubleClick; }},
          }),
          driver(sample.driver()) {}

    // Uses the index AppendRow returns, so it also adds to rows already there. On an empty list
    // FillList(3) writes "1" to "3" in column 0 and "page 1" to "page 3" in column 1; column 2
    // stays empty.
    void FillList(int rows) {
        for (int i = 0; i < rows; ++i) {
            const int row = sample.pageList().AppendRow();
            sample.pageList().SetCellText(row, 0, std::to_string(row + 1));
            sample.pageList().SetCellText(row, 1, "page " + std::to_string(row + 1));
        }
    }

    const FormDescription description = test::SampleDescription();
    Counts counts;
    test::SampleForm sample;
    test::FormDriver& driver;
};

TEST_F(FormTest, WindowHasItsCaptionAndOuterRectangle) {
    EXPECT_EQ(driver.Caption(), Gbk("示例窗口 Sample"));
    EXPECT_EQ(sample.window().Caption(), Gbk("示例窗口 Sample"));
    // Where a window manager adds the frame, it is known a moment after the window
    // shows; then the window fits it.
    const Rectangle expected{40, 30, 640, 420};
    // Polls while events are processed, since the place may settle late; on failure the last
    // rectangle is printed as left,top widthxheight.
    EXPECT_TRUE(test::RunEventsUntil([&] { return driver.OuterRectangle() == expected; }, 20000))
        << driver.OuterRectangle().left << "," << driver.OuterRectangle().top << " "
        << driver.OuterRectangle().width << "x" << driver.OuterRectangle().height;
}

TEST_F(FormTest, ControlsHaveTheirNamesKindsPlacesTextsAndTooltips) {
    ASSERT_EQ(description.controls.size(), 6u);
    // The loop below visits the described controls only, so this count is what catches an extra
    // one in the window.
    EXPECT_EQ(driver.ControlCount(), 6);
    for (const ControlDescription& control : description.controls) {
        // Names are held in GBK; failure messages get them as UTF-8.
        SCOPED_TRACE(GbkToUtf8(control.name));
        const test::ControlSight sight = driver.Control(control.name);
        // Without the control the other fields of the sight mean nothing, so the test stops here.
        ASSERT_TRUE(sight.found);
        EXPECT_TRUE(sight.childOfWindow);
        EXPECT_EQ(sight.kind, control.kind);
        EXPECT_EQ(sight.place, control.place);
        EXPECT_TRUE(sight.visible);
        EXPECT_EQ(sight.tooltip, control.tooltip);
    }
    EXPECT_EQ(driver.Control(Gbk(test::EditName)).text, Gbk("起始文字"));
    EXPECT_EQ(driver.Control(Gbk(test::FirstButtonName)).text, Gbk("第一"));
    EXPECT_EQ(driver.Control(Gbk(test::SecondButtonName)).text, Gbk("第二"));
    EXPECT_TRUE(sample.picture().Picture().empty());

    // A label shows its text as it is: one line, no markup, full-width quotation marks
    // (GBK A1 B0 and A1 B1) kept.
    const test::ControlSight label = driver.Control(Gbk(test::LabelName));
    EXPECT_EQ(label.text, Gbk("* 说明：“引号” <b>not bold</b>"));
    EXPECT_TRUE(label.plainOneLine);
    // The expected text above is itself made by Gbk, so the raw bytes are looked for separately.
    EXPECT_NE(label.text.find("\xA1\xB0"), Text::npos);
    EXPECT_NE(label.text.find("\xA1\xB1"), Text::npos);
}

TEST_F(FormTest, ListIsAReportWithItsColumnsAndSingleRowSelection) {
    const test::ControlSight list = driver.Control(Gbk(test::ListName));
    const std::vector<ListColumn> expected = {
        {Gbk("号"), 40}, {Gbk("名称"), 200}, {Gbk("备注"), 90}};
    // Compares titles, widths and order in one go.
    EXPECT_EQ(list.columns, expected);
    EXPECT_TRUE(list.singleRowSelection);
    EXPECT_EQ(sample.pageList().RowCount(), 0);
    EXPECT_EQ(sample.pageList().SelectedRow(), -1);
}

TEST_F(FormTest, ButtonsAndDoubleClickReachTheActionsOfTheirNames) {
    driver.Click(Gbk(test::FirstButtonName));
    // Must leave all the counts below unchanged, though it sits between two clicks that do count.
    driver.Click(Gbk(test::SecondButtonName));  // no action
    driver.DoubleClick(Gbk(test::EditName));
    EXPECT_EQ(counts.firstButton, 1);
    EXPECT_EQ(counts.doubleClick, 1);
    // The counts only go up, so a sum of 0 proves that neither action ran.
    EXPECT_EQ(counts.picture + counts.list, 0);
}

TEST_F(FormTest, LeftPressOnThePictureReachesItsAction) {
    driver.Press(Gbk(test::PictureName));
    // Checked before the release, which shows that the press alone triggers the action.
    EXPECT_EQ(counts.picture, 1);
    driver.Release(Gbk(test::PictureName));
    driver.RightClick(Gbk(test::PictureName));
    // Still 1: neither the release nor a full right click adds to it.
    EXPECT_EQ(counts.picture, 1);
}

TEST_F(FormTest, ListClickIsReportedOnReleaseWithTheClickedRowSelected) {
    FillList(5);
    const Text list = Gbk(test::ListName);

    // Rows count from 0, so this is the third of the five.
    driver.PressRow(list, 2);
    EXPECT_EQ(counts.list, 0);
    driver.ReleaseRow(list, 2);
    EXPECT_EQ(counts.list, 1);
    EXPECT_EQ(counts.selectedAtListClick, 2);

    // Below the last row: reported too, with no row selected any more.
    driver.ClickBelowRows(list);
    EXPECT_EQ(counts.list, 2);
    // Row 2 was selected until now, so -1 shows that the click cleared the selection before its
    // action ran.
    EXPECT_EQ(counts.selectedAtListClick, -1);

    // Selecting by program reports nothing.
    sample.pageList().SelectRow(4);
    EXPECT_EQ(sample.pageList().SelectedRow(), 4);
    driver.RightClickRow(list, 2);
    // Still 2 after both the selection by program and the right click on row 2.
    EXPECT_EQ(counts.list, 2);
}

TEST_F(FormTest, ListOperationsKeepRowsAndCells) {
    FillList(3);
    ListView list = sample.pageList();
    EXPECT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.CellText(1, 0), "2");
    EXPECT_EQ(list.CellText(2, 1), "page 3");
    EXPECT_EQ(list.CellText(3, 0), "");  // no such row
    EXPECT_EQ(list.CellText(0, 3), "");  // no such column
    EXPECT_EQ(list.CellText(-1, 0), "");
    // Row 7 of 3 must neither fail nor create rows.
    list.SetCellText(7, 0, "x");  // ignored
    list.SetCellText(0, 1, Gbk("第一页"));
    EXPECT_EQ(list.CellText(0, 1), Gbk("第一页"));
    const Text longText(2000, 'a');  // longer than any first guess of a buffer
    list.SetCellText(1, 2, longText);
    EXPECT_EQ(list.CellText(1, 2), longText);

    list.SelectRow(1);
    EXPECT_EQ(list.SelectedRow(), 1);
    // A row that does not exist clears the selection; row 1 does not stay selected.
    list.SelectRow(9);
    EXPECT_EQ(list.SelectedRow(), -1);
    // Selects again, so that Clear has a selection to drop.
    list.SelectRow(2);
    list.Clear();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.SelectedRow(), -1);
    // Row numbers start from 0 again after Clear.
    EXPECT_EQ(list.AppendRow(), 0);
}

TEST_F(FormTest, EditBoxAndCaptionCarryChineseTexts) {
    sample.addressBox().SetText(Gbk("图库 3186"));
    // Looks at the control through the driver as well as through the handle, so a handle that
    // merely remembered its text would not pass.
    EXPECT_EQ(driver.Control(Gbk(test::EditName)).text, Gbk("图库 3186"));
    EXPECT_EQ(sample.addressBox().GetText(), Gbk("图库 3186"));
    sample.window().SetCaption(Gbk("标题：第1页"));
    EXPECT_EQ(driver.Caption(), Gbk("标题：第1页"));
    EXPECT_EQ(sample.window().Caption(), Gbk("标题：第1页"));
}

TEST_F(FormTest, HandlesOfAnUnknownNameOrAnotherKindDoNothing) {
    // These two rows and the edit box's first text are the state that the last two checks expect
    // to find untouched.
    FillList(2);
    EditBox unknown = sample.form().editBox("no such control");
    unknown.SetText("x");
    EXPECT_EQ(unknown.GetText(), "");
    ListView notAList = sample.form().listView(Gbk(test::EditName));
    EXPECT_EQ(notAList.RowCount(), 0);
    // -1 stands for no row added; 0 would be a valid row.
    EXPECT_EQ(notAList.AppendRow(), -1);
    // The name exists but belongs to the list, so the handle must not act on it.
    PictureBox notAPicture = sample.form().pictureBox(Gbk(test::ListName));
    notAPicture.SetPicture("bytes");
    EXPECT_TRUE(notAPicture.Picture().empty());
    EXPECT_EQ(sample.pageList().RowCount(), 2);
    EXPECT_EQ(sample.addressBox().GetText(), Gbk("起始文字"));
}

TEST(CreateFormTest, MakesAHiddenFormOfTheDescription) {
    // No actions are given, and the form stays hidden until Show; caption and controls must be
    // there before that.
    test::SampleForm sample({}, /*show=*/false);
    test::FormDriver& driver = sample.driver();
    EXPECT_FALSE(driver.Visible());
    EXPECT_EQ(driver.Caption(), Gbk("示例窗口 Sample"));
    EXPECT_EQ(driver.Control(Gbk(test::FirstButtonName)).kind, ControlKind::PushButton);
    EXPECT_EQ(driver.Control(Gbk(test::SecondButtonName)).kind, ControlKind::PushButton);
    sample.form().Show();
    // Showing may take a moment, so visibility is checked only after this wait.
    EXPECT_TRUE(driver.WaitUntilShown());
    EXPECT_TRUE(driver.Visible());
}

}  // namespace
}  // namespace tavelloq::platform::gui

#pragma once
// A form of every control kind, for the toolkit adapter's tests: a window with
// its own caption, places, texts and columns (not the program's), so that what
// the tests find can only have come from the description.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/gui/form.h"
#include "tests/support/form_driver.h"

namespace tavelloq::platform::gui::test {

// Names of the sample's controls (UTF-8; the description holds them in code page 936).
inline constexpr char EditName[] = "编辑框_输入";
inline constexpr char LabelName[] = "标签_说明";
inline constexpr char FirstButtonName[] = "按钮_第一";
inline constexpr char SecondButtonName[] = "按钮_第二";
inline constexpr char PictureName[] = "图片框_预览";
inline constexpr char ListName[] = "超级列表框_行";

inline FormDescription SampleDescription() {
    return {
        .caption = Gbk("示例窗口 Sample"),
        .outer = {.left = 40, .top = 30, .width = 640, .height = 420},
        .controls =
            {
                {.name = Gbk(EditName),
                 .kind = ControlKind::EditBox,
                 .place = {.left = 5, .top = 6, .width = 300, .height = 22},
                 .text = Gbk("起始文字")},
                {.name = Gbk(LabelName),
                 .kind = ControlKind::Label,
                 .place = {.left = 7, .top = 31, .width = 310, .height = 20},
                 .text = Gbk("* 说明：“引号” <b>not bold</b>")},
                {.name = Gbk(FirstButtonName),
                 .kind = ControlKind::PushButton,
                 .place = {.left = 400, .top = 10, .width = 90, .height = 30},
                 .text = Gbk("第一"),
                 .tooltip = Gbk("按钮提示")},
                {.name = Gbk(SecondButtonName),
                 .kind = ControlKind::PushButton,
                 .place = {.left = 500, .top = 10, .width = 70, .height = 28},
                 .text = Gbk("第二")},
                {.name = Gbk(PictureName),
                 .kind = ControlKind::PictureBox,
                 .place = {.left = 380, .top = 60, .width = 250, .height = 320},
                 .tooltip = Gbk("下一个")},
                {.name = Gbk(ListName),
                 .kind = ControlKind::ReportList,
                 .place = {.left = 2, .top = 60, .width = 370, .height = 330},
                 .columns = {{.title = Gbk("号"), .width = 40},
                             {.title = Gbk("名称"), .width = 200},
                             {.title = Gbk("备注"), .width = 90}}},
            },
    };
}

// The sample form as CreateForm builds it, shown, with handles of its controls
// and a driver to see and work it as its user does.
class SampleForm {
  public:
    explicit SampleForm(ControlActions actions = {}, bool show = true)
        : form_(CreateForm(SampleDescription(), std::move(actions))) {
        if (show) {
            form_->Show();
        }
        driver_ = std::make_unique<FormDriver>(*form_);
        if (show) {
            EXPECT_TRUE(driver_->WaitUntilShown());
        }
    }

    Form& form() { return *form_; }
    FormDriver& driver() { return *driver_; }
    Window window() { return form_->window(); }
    EditBox addressBox() { return form_->editBox(Gbk(EditName)); }
    ListView pageList() { return form_->listView(Gbk(ListName)); }
    PictureBox picture() { return form_->pictureBox(Gbk(PictureName)); }

  private:
    std::unique_ptr<Form> form_;
    std::unique_ptr<FormDriver> driver_;
};

}  // namespace tavelloq::platform::gui::test

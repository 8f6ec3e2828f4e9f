#pragma once
// What the program's window shows: its caption, its outer rectangle and its six
// controls with their places and texts. The toolkit adapter builds the window
// from it (platform/gui/form.h); what the controls do is wired in main_window.h.

#include "platform/gui/form_description.h"
#include "platform/text_types.h"

namespace tavelloq {

// The example in the hint under the address box, which also fills an empty box:
// the first page of gallery 3186 on the page host `galleryPageBase`.
Text ExampleAddress(const Text& galleryPageBase);

struct MainWindowLayout {
    Text caption;  // "Tavelloq V1.0"
    platform::gui::Rectangle outer;
    platform::gui::ControlDescription 编辑框_访问地址;
    platform::gui::ControlDescription 标签_提示;
    platform::gui::ControlDescription 按钮_访问预览;
    platform::gui::ControlDescription 按钮_爬图下载;
    platform::gui::ControlDescription 图片框_图片预览;
    platform::gui::ControlDescription 超级列表框_图片列表;

    // The whole window as the toolkit adapter takes it, the controls in the order above.
    platform::gui::FormDescription Form() const;
};

// The window for the page host `galleryPageBase`, which the hint names.
MainWindowLayout MainWindowLayoutFor(const Text& galleryPageBase);

}  // namespace tavelloq

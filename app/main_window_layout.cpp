/*
 * Builds the description of the window as plain data, without touching the toolkit.
 * MainWindowLayoutFor fills in places, names and texts, and Form hands them on in the shape that
 * CreateForm takes. The control names also serve as keys: the window binds its actions and looks
 * up its controls by them, so both must use names from the same layout.
 */
#include "app/main_window_layout.h"

#include "platform/codepage.h"

namespace tavelloq {
namespace {

using platform::Utf8ToGbk;
using platform::gui::ControlDescription;
using platform::gui::ControlKind;

// Shared by the hint and the example address, so the two cannot differ. ASCII has the same bytes
// in GBK and needs no conversion.
constexpr std::string_view ExampleCode = "3186";

Text HintText(const Text& galleryPageBase) {
    // One line; the quotation marks are the full-width ones (GBK A1 B0 and A1 B1).
    return Utf8ToGbk("* 请输入：网页链接“") + ExampleAddress(galleryPageBase) +
           Utf8ToGbk("” 或 访问代码“") + Text(ExampleCode) + Utf8ToGbk("”");
}

}  // namespace

// The base must come without a trailing slash, since the path adds its own: base +
// "/item/3186.html".
Text ExampleAddress(const Text& galleryPageBase) {
    return galleryPageBase + "/item/" + Text(ExampleCode) + ".html";
}

// The list spans x = 0 to 496 and the picture starts at 496, so widening one means moving the
// other. The initializers must stay in the order in which the struct declares its members.
MainWindowLayout MainWindowLayoutFor(const Text& galleryPageBase) {
    return {
        .caption = "Tavelloq V1.0",
        .outer = {.left = 50, .top = 50, .width = 746, .height = 467},
        .编辑框_访问地址 =
            {
                .name = Utf8ToGbk("编辑框_访问地址"),
                .kind = ControlKind::EditBox,
                .place = {.left = 8, .top = 13, .width = 480, .height = 20},
            },
        .标签_提示 =
            {
                .name = Utf8ToGbk("标签_提示"),
                .kind = ControlKind::Label,
                .place = {.left = 12, .top = 36, .width = 492, .height = 24},
                .text = HintText(galleryPageBase),
            },
        .按钮_访问预览 =
            {
                .name = Utf8ToGbk("按钮_访问预览"),
                .kind = ControlKind::PushButton,
                .place = {.left = 525, .top = 23, .width = 80, .height = 32},
                .text = Utf8ToGbk("访问预览"),
            },
        .按钮_爬图下载 =
            {
                .name = Utf8ToGbk("按钮_爬图下载"),
                .kind = ControlKind::PushButton,
                .place = {.left = 637, .top = 23, .width = 80, .height = 32},
                .text = Utf8ToGbk("爬图下载"),
            },
        .图片框_图片预览 =
            {
                .name = Utf8ToGbk("图片框_图片预览"),
                .kind = ControlKind::PictureBox,
                .place = {.left = 496, .top = 72, .width = 243, .height = 365},
                .tooltip = Utf8ToGbk("下一张"),
            },
        .超级列表框_图片列表 =
            {
                .name = Utf8ToGbk("超级列表框_图片列表"),
                .kind = ControlKind::ReportList,
                .place = {.left = 0, .top = 74, .width = 496, .height = 368},
                .columns = {{.title = Utf8ToGbk("序号"), .width = 50},
                            {.title = Utf8ToGbk("访问链接"), .width = 423}},
            },
    };
}

// A control added to the struct must be listed here too, or it never reaches the form.
platform::gui::FormDescription MainWindowLayout::Form() const {
    return {
        .caption = caption,
        .outer = outer,
        .controls = {编辑框_访问地址, 标签_提示, 按钮_访问预览, 按钮_爬图下载, 图片框_图片预览,
                     超级列表框_图片列表},
    };
}

}  // namespace tavelloq

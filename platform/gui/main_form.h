#pragma once
// The program's window: its caption, geometry and six controls, and the user
// actions it reports. What each action does is up to the owner (the handlers);
// the form itself handles nothing else.

#include <QWidget>
#include <functional>

#include "platform/gui/controls.h"
#include "platform/text_types.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tavelloq::platform::gui {

class PictureBoxWidget;

struct MainFormHandlers {
    std::function<void()> onPreviewClicked;      // 按钮_访问预览 clicked
    std::function<void()> onDownloadClicked;     // 按钮_爬图下载 clicked
    std::function<void()> onPicturePressed;      // left button pressed on 图片框_图片预览
    std::function<void()> onListClicked;         // left click (on release) anywhere in the list
    std::function<void()> onAddressDoubleClick;  // left double click on 编辑框_访问地址
};

class MainForm : public QWidget {
  public:
    // `galleryPageBase` goes into the hint under the address box.
    MainForm(const Text& galleryPageBase, MainFormHandlers handlers);

    // The controls as the program's logic uses them (valid as long as the form lives).
    Window& window() { return window_; }
    EditBox& addressBox() { return addressBox_; }
    ListView& pageList() { return pageList_; }
    PictureBox& picture() { return picture_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    MainFormHandlers handlers_;
    QLineEdit* addressEdit_;
    QLabel* hintLabel_;
    QPushButton* previewButton_;
    QPushButton* downloadButton_;
    PictureBoxWidget* pictureWidget_;
    QTreeWidget* listWidget_;
    bool frameFitted_ = false;

    Window window_;
    EditBox addressBox_;
    ListView pageList_;
    PictureBox picture_;
};

// The outer rectangle of the window (frame included) when it first shows.
inline constexpr int kWindowLeft = 50;
inline constexpr int kWindowTop = 50;
inline constexpr int kWindowWidth = 746;
inline constexpr int kWindowHeight = 467;

}  // namespace tavelloq::platform::gui

/*
 * Builds a fixed window of six controls and turns their mouse actions into calls of the owner's
 * MainFormHandlers. The handlers move into handlers_ first; the address box and the list's event
 * filter keep references into that member, while the buttons and the picture reach it through the
 * form. The ControlImpl objects made in the constructor wrap the widgets, and the handles that the
 * accessors give out act through them. Once shown, the form watches for a window manager's frame
 * and shrinks its client area once to make room for it.
 */
#include "platform/gui/main_form.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "platform/codepage.h"
#include "platform/gui/picture_box_widget.h"
#include "platform/gui/qt_controls.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The address box: a left double click goes to the handler instead of selecting a word.
class AddressEdit : public QLineEdit {
  public:
    // Keeps a reference, not a copy, so the std::function must live as long as this widget gets
    // events; MainForm passes a member of its own handlers_.
    AddressEdit(QWidget* parent, const std::function<void()>& onDoubleClick)
        : QLineEdit(parent), onDoubleClick_(onDoubleClick) {}

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // With an empty handler the left double click falls through to QLineEdit and selects a
        // word as usual.
        if (event->button() == Qt::LeftButton && onDoubleClick_) {
            onDoubleClick_();
            return;
        }
        QLineEdit::mouseDoubleClickEvent(event);
    }

  private:
    const std::function<void()>& onDoubleClick_;
};

// Makes the list behave like a report-view list: a left press on empty space drops
// the selection, and a left click anywhere is reported when the button is released
// (a press on a row has selected it by then).
class ListClickFilter : public QObject {
  public:
    // The list is also the QObject parent, so it deletes the filter along with itself.
    ListClickFilter(QTreeWidget* list, const std::function<void()>& onClick)
        : QObject(list), list_(list), onClick_(onClick) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The filter sits on the viewport and itemAt takes viewport coordinates, so the
            // position needs no mapping.
            if (mouse->button() == Qt::LeftButton &&
                list_->itemAt(mouse->position().toPoint()) == nullptr) {
                list_->clearSelection();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && onClick_) {
                onClick_();
            }
        }
        // The base returns false, which lets the list go on to handle the event; returning true
        // would swallow the click and with it the selecting of rows.
        return QObject::eventFilter(watched, event);
    }

  private:
    QTreeWidget* list_;
    const std::function<void()>& onClick_;
};

// Hint under the address box, with the example address and the example code.
QString HintText(const Text& galleryPageBase) {
    // The pieces are joined in the encoding galleryPageBase already has and converted once at the
    // end. The base comes without a trailing slash: a base B gives B/item/3186.html.
    const Text hint = Utf8ToGbk("* 请输入：网页链接“") + galleryPageBase +
                      Utf8ToGbk("/item/3186.html” 或 访问代码“3186”");
    return ToQString(hint);
}

}  // namespace

// Members are initialised in their order of declaration, so handlers_ must stay declared before
// the widgets that take references into it.
MainForm::MainForm(const Text& galleryPageBase, MainFormHandlers handlers)
    : handlers_(std::move(handlers)),
      addressEdit_(new AddressEdit(this, handlers_.onAddressDoubleClick)),
      hintLabel_(new QLabel(HintText(galleryPageBase), this)),
      previewButton_(new QPushButton(Utf8("访问预览"), this)),
      downloadButton_(new QPushButton(Utf8("爬图下载"), this)),
      pictureWidget_(new PictureBoxWidget(this)),
      listWidget_(new QTreeWidget(this)),
      window_(std::make_shared<ControlImpl>(this)),
      addressBox_(std::make_shared<ControlImpl>(addressEdit_)),
      pageList_(std::make_shared<ControlImpl>(listWidget_)),
      picture_(std::make_shared<ControlImpl>(pictureWidget_)) {
    InstallWindowThread();

    setWindowTitle(Utf8("Tavelloq V1.0"));
    move(kWindowLeft, kWindowTop);
    // For a top-level window, move places the frame's corner but resize sets the client area, so
    // the client starts at the full 746 x 467 and showEvent takes the frame's share off later.
    resize(kWindowWidth, kWindowHeight);

    addressEdit_->setObjectName(Utf8("编辑框_访问地址"));
    addressEdit_->setGeometry(8, 13, 480, 20);

    hintLabel_->setObjectName(Utf8("标签_提示"));
    hintLabel_->setGeometry(12, 36, 492, 24);
    hintLabel_->setTextFormat(Qt::PlainText);
    hintLabel_->setWordWrap(false);

    previewButton_->setObjectName(Utf8("按钮_访问预览"));
    previewButton_->setGeometry(525, 23, 80, 32);
    connect(previewButton_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a handler the owner left out has to be tested
        // for.
        if (handlers_.onPreviewClicked) {
            handlers_.onPreviewClicked();
        }
    });

    downloadButton_->setObjectName(Utf8("按钮_爬图下载"));
    downloadButton_->setGeometry(637, 23, 80, 32);
    connect(downloadButton_, &QPushButton::clicked, this, [this] {
        if (handlers_.onDownloadClicked) {
            handlers_.onDownloadClicked();
        }
    });

    pictureWidget_->setObjectName(Utf8("图片框_图片预览"));
    pictureWidget_->setGeometry(496, 72, 243, 365);
    pictureWidget_->setToolTip(Utf8("下一张"));
    pictureWidget_->SetLeftPressHandler([this] {
        if (handlers_.onPicturePressed) {
            handlers_.onPicturePressed();
        }
    });

    listWidget_->setObjectName(Utf8("超级列表框_图片列表"));
    listWidget_->setGeometry(0, 74, 496, 368);
    listWidget_->setColumnCount(2);
    listWidget_->setHeaderLabels({Utf8("序号"), Utf8("访问链接")});
    listWidget_->header()->setStretchLastSection(false);
    listWidget_->header()->setSectionsMovable(false);
    listWidget_->setColumnWidth(0, 50);
    listWidget_->setColumnWidth(1, 423);
    listWidget_->setRootIsDecorated(false);
    listWidget_->setItemsExpandable(false);
    // The view takes the height of one row for all of them, so no cell may need a taller row than
    // the others.
    listWidget_->setUniformRowHeights(true);
    listWidget_->setAllColumnsShowFocus(true);
    listWidget_->setSelectionMode(QAbstractItemView::SingleSelection);
    listWidget_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listWidget_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listWidget_->viewport()->installEventFilter(
        new ListClickFilter(listWidget_, handlers_.onListClicked));
}

void MainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (frameFitted_) {
        return;
    }
    frameFitted_ = true;
    // Where a window manager adds a frame, shrink the client area once so that the
    // outer rectangle keeps its size. The frame becomes known a little after the
    // window shows, so look for it for a while.
    auto* watch = new QTimer(this);
    auto tries = std::make_shared<int>(0);
    connect(watch, &QTimer::timeout, this, [this, watch, tries] {
        const QSize frame = frameGeometry().size();
        const QSize client = size();
        if (frame != client) {
            if (frame != QSize(kWindowWidth, kWindowHeight)) {
                // With a frame that adds 2 pixels of width and 30 of height, the outer size is 748
                // x 497 at first; the client becomes 744 x 437, which brings the outer size back
                // to 746 x 467.
                resize(kWindowWidth - (frame.width() - client.width()),
                       kWindowHeight - (frame.height() - client.height()));
                move(kWindowLeft, kWindowTop);
            }
            watch->deleteLater();
        } else if (++*tries >= 100) {
            watch->deleteLater();  // no frame: nothing to fit
        }
    });
    watch->start(20);
}

}  // namespace tavelloq::platform::gui

/*
 * Turns a FormDescription into a Qt window and hands out control handles by name. The constructor
 * walks the described controls: NewControl makes each widget and ties it to the action registered
 * under its name, then the constructor places it and files a ControlImpl for it. The accessors
 * wrap those shared ControlImpl objects in handles, which can outlive the form because they find
 * the widget gone instead of dangling. After the first show, a timer looks for the window
 * manager's frame and corrects the size once.
 */
#include "platform/gui/qt/form.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <utility>

#include "platform/gui/qt/controls.h"
#include "platform/gui/qt/picture_box.h"
#include "platform/gui/qt/toolkit_text.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui {
namespace {

// An edit box whose left double click goes to the action instead of selecting a word.
class EditBoxWidget : public QLineEdit {
  public:
    // The widget owns its copy of the action. The class adds no Q_OBJECT, and a qobject_cast to
    // QLineEdit still finds it, which is what the EditBox handle relies on.
    EditBoxWidget(QWidget* parent, std::function<void()> onDoubleClick)
        : QLineEdit(parent), onDoubleClick_(std::move(onDoubleClick)) {}

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onDoubleClick_) {
            onDoubleClick_();
            return;
        }
        QLineEdit::mouseDoubleClickEvent(event);
    }

  private:
    const std::function<void()> onDoubleClick_;
};

// Makes the list behave like a report-view list: a left press on empty space drops
// the selection, and a left click anywhere is reported when the button is released
// (a press on a row has selected it by then).
class ListClickFilter : public QObject {
  public:
    // Parenting the filter to the list ties their lifetimes together, so list_ needs no check of
    // its own.
    ListClickFilter(QTreeWidget* list, std::function<void()> onClick)
        : QObject(list), list_(list), onClick_(std::move(onClick)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                list_->itemAt(mouse->position().toPoint()) == nullptr) {
                list_->clearSelection();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A filter sees the event before the viewport does, so the action runs before the list
            // has handled the release itself.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && onClick_) {
                onClick_();
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QTreeWidget* list_;
    const std::function<void()> onClick_;
};

// Leaves the list to its Qt parent and returns it without a place or a name, which the constructor
// sets for every kind of control alike.
QTreeWidget* NewReportList(QWidget* parent, const ControlDescription& control,
                           std::function<void()> onClick) {
    auto* list = new QTreeWidget(parent);
    QStringList titles;
    for (const ListColumn& column : control.columns) {
        titles.append(ToQString(column.title));
    }
    list->setColumnCount(static_cast<int>(control.columns.size()));
    list->setHeaderLabels(titles);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    // Widths can only be set once the columns exist, so this has to follow setColumnCount.
    for (int i = 0; i < static_cast<int>(control.columns.size()); ++i) {
        list->setColumnWidth(i, control.columns[i].width);
    }
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->viewport()->installEventFilter(new ListClickFilter(list, std::move(onClick)));
    return list;
}

}  // namespace

// actions_ has to be filled before the loop, since NewControl looks the actions up in it. Actions
// and handles are both found by name, so a description should use each name once.
FormWidget::FormWidget(const FormDescription& description, ControlActions actions)
    : outer_(description.outer),
      actions_(std::move(actions)),
      window_(std::make_shared<ControlImpl>(this)) {
    InstallWindowThread();

    setWindowTitle(ToQString(description.caption));
    move(outer_.left, outer_.top);
    resize(outer_.width, outer_.height);
    // Qt's default tab order is the order in which the widgets are created, so this loop must keep
    // the order of the description.
    for (const ControlDescription& control : description.controls) {
        QWidget* widget = NewControl(control);
        widget->setObjectName(ToQString(control.name));
        widget->setGeometry(control.place.left, control.place.top, control.place.width,
                            control.place.height);
        if (!control.tooltip.empty()) {
            widget->setToolTip(ToQString(control.tooltip));
        }
        controls_.emplace(control.name, std::make_shared<ControlImpl>(widget));
    }
}

QWidget* FormWidget::NewControl(const ControlDescription& control) {
    // Action returns a copy, so moving it into a widget below leaves actions_ intact. It is empty
    // when nothing is registered for the name.
    std::function<void()> action = Action(control.name);
    switch (control.kind) {
        case ControlKind::EditBox: {
            auto* edit = new EditBoxWidget(this, std::move(action));
            edit->setText(ToQString(control.text));
            return edit;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(ToQString(control.text), this);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(false);
            return label;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(ToQString(control.text), this);
            // Without an action no connection is made, which also spares the lambda a test for an
            // empty function.
            if (action) {
                connect(button, &QPushButton::clicked, this, [action] { action(); });
            }
            return button;
        }
        case ControlKind::PictureBox: {
            auto* picture = new PictureBoxWidget(this);
            picture->SetLeftPressHandler(std::move(action));
            return picture;
        }
        case ControlKind::ReportList:
            return NewReportList(this, control, std::move(action));
    }
    return new QWidget(this);  // not reached: every kind is handled above
}

std::function<void()> FormWidget::Action(const Text& name) const {
    const auto found = actions_.find(name);
    return found == actions_.end() ? std::function<void()>() : found->second;
}

// An unknown name gets a ControlImpl without a widget rather than a null pointer, because the
// handles dereference it unchecked; their cast then yields null and the operation does nothing.
std::shared_ptr<ControlImpl> FormWidget::Control(const Text& name) const {
    const auto found = controls_.find(name);
    return found == controls_.end() ? std::make_shared<ControlImpl>(nullptr) : found->second;
}

Window FormWidget::window() {
    return Window(window_);
}

EditBox FormWidget::editBox(const Text& name) {
    return EditBox(Control(name));
}

ListView FormWidget::listView(const Text& name) {
    return ListView(Control(name));
}

PictureBox FormWidget::pictureBox(const Text& name) {
    return PictureBox(Control(name));
}

void FormWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (frameFitted_) {
        return;
    }
    // Set before the timer starts, so that hiding and showing the window again neither starts a
    // second watch nor undoes a size the user has chosen since.
    frameFitted_ = true;
    // Where a window manager adds a frame, shrink the client area once so that the
    // outer rectangle keeps its size. The frame becomes known a little after the
    // window shows, so look for it for a while.
    auto* watch = new QTimer(this);
    // The lambda's captures are const, so the count lives on the heap, shared by any copies of the
    // lambda.
    auto tries = std::make_shared<int>(0);
    connect(watch, &QTimer::timeout, this, [this, watch, tries] {
        const QSize frame = frameGeometry().size();
        const QSize client = size();
        if (frame != client) {
            if (frame != QSize(outer_.width, outer_.height)) {
                // Example: for an outer size of 800 x 600 and a frame adding 8 and 32 pixels, the
                // frame measures 808 x 632 at first; the client shrinks to 792 x 568 and the outer
                // size is 800 x 600 again.
                resize(outer_.width - (frame.width() - client.width()),
                       outer_.height - (frame.height() - client.height()));
                move(outer_.left, outer_.top);
            }
            // The timer is still emitting its signal here, so it is deleted from the event loop
            // and not on the spot.
            watch->deleteLater();
        } else if (++*tries >= 100) {
            watch->deleteLater();  // no frame: nothing to fit
        }
    });
    // At 20 ms a try, 100 tries give the frame about two seconds to appear.
    watch->start(20);
}

std::unique_ptr<Form> CreateForm(const FormDescription& description, ControlActions actions) {
    return std::make_unique<FormWidget>(description, std::move(actions));
}

// Works only for forms made by CreateForm: the cast to a reference throws std::bad_cast for
// another implementation of Form.
QWidget& WidgetOf(Form& form) {
    return dynamic_cast<FormWidget&>(form);
}

}  // namespace tavelloq::platform::gui

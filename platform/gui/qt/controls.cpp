/*
 * Carries each operation on a control handle over to the window thread and runs it there on the Qt
 * widget behind the handle. Most reads and writes differ only in the helper they use: WithControl
 * brings a result back, OnControl does not. Both look the widget up through the shared ControlImpl
 * and cast it to the kind the operation needs, so a destroyed widget and one of another kind end
 * the same way. Handles hold no state of their own beyond that shared pointer.
 */
#include "platform/gui/controls.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <utility>

#include "platform/gui/qt/controls.h"
#include "platform/gui/qt/picture_box.h"
#include "platform/gui/qt/toolkit_text.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui {

namespace {

// Runs `job` with the control as a `Widget*` on the window thread; a control that is
// gone (or of another kind) gives `fallback`.
template <typename Widget, typename Job, typename Result = std::invoke_result_t<Job&, Widget*>>
Result WithControl(const std::shared_ptr<ControlImpl>& impl, Job job, Result fallback = {}) {
    // The lookup belongs inside the job: a pointer fetched on the calling thread could be
    // destroyed before the window thread gets to use it. impl itself must not be null; only the
    // widget in it may be.
    return CallOnWindowThread([&]() -> Result {
        auto* widget = qobject_cast<Widget*>(impl->widget.data());
        if (widget == nullptr) {
            return fallback;
        }
        return job(widget);
    });
}

// The same for a job without result.
template <typename Widget, typename Job>
void OnControl(const std::shared_ptr<ControlImpl>& impl, Job job) {
    // The jobs capture the caller's arguments by reference, so this relies on RunOnWindowThread
    // returning only after the job has run.
    RunOnWindowThread([&] {
        if (auto* widget = qobject_cast<Widget*>(impl->widget.data())) {
            job(widget);
        }
    });
}

}  // namespace

// The caption belongs to the top-level window that holds the control.
Window::Window(std::shared_ptr<ControlImpl> impl) : impl_(std::move(impl)) {}

void Window::SetCaption(const Text& caption) {
    OnControl<QWidget>(impl_, [&](QWidget* w) { w->window()->setWindowTitle(ToQString(caption)); });
}

Text Window::Caption() const {
    return WithControl<QWidget>(impl_,
                                [](QWidget* w) { return FromQString(w->window()->windowTitle()); });
}

EditBox::EditBox(std::shared_ptr<ControlImpl> impl) : impl_(std::move(impl)) {}

Text EditBox::GetText() const {
    return WithControl<QLineEdit>(impl_, [](QLineEdit* e) { return FromQString(e->text()); });
}

void EditBox::SetText(const Text& text) {
    OnControl<QLineEdit>(impl_, [&](QLineEdit* e) { e->setText(ToQString(text)); });
}

ListView::ListView(std::shared_ptr<ControlImpl> impl) : impl_(std::move(impl)) {}

void ListView::Clear() {
    OnControl<QTreeWidget>(impl_, [](QTreeWidget* list) { list->clear(); });
}

int ListView::AppendRow() {
    return WithControl<QTreeWidget>(
        impl_,
        [](QTreeWidget* list) {
            // The list takes ownership of the item. The new row is the last one, so its index is
            // the count less one: 0 for the first row of an empty list.
            list->addTopLevelItem(new QTreeWidgetItem());
            return list->topLevelItemCount() - 1;
        },
        -1);
}

void ListView::SetCellText(int row, int column, const Text& text) {
    OnControl<QTreeWidget>(impl_, [&](QTreeWidget* list) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        // topLevelItem gives null for a row out of range, but the item would accept a column past
        // the last one and store a text that the list does not show.
        if (item != nullptr && column >= 0 && column < list->columnCount()) {
            item->setText(column, ToQString(text));
        }
    });
}

Text ListView::CellText(int row, int column) const {
    return WithControl<QTreeWidget>(impl_, [&](QTreeWidget* list) -> Text {
        QTreeWidgetItem* item = list->topLevelItem(row);
        if (item == nullptr || column < 0 || column >= list->columnCount()) {
            return {};
        }
        return FromQString(item->text(column));
    });
}

void ListView::SelectRow(int row) {
    OnControl<QTreeWidget>(impl_, [&](QTreeWidget* list) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        // A row that does not exist, such as -1, drops the selection, so a result of SelectedRow
        // can be passed back here even when nothing was selected.
        if (item == nullptr) {
            list->clearSelection();
            return;
        }
        list->setCurrentItem(item, 0,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list->scrollToItem(item);
    });
}

int ListView::SelectedRow() const {
    return WithControl<QTreeWidget>(
        impl_,
        [](QTreeWidget* list) {
            // Asks for the selection and not for the current item, because clearSelection leaves
            // the current item in place. AppendRow adds top-level items only, so the model row
            // equals the list's row number.
            const QModelIndexList selected = list->selectionModel()->selectedRows();
            return selected.isEmpty() ? -1 : selected.first().row();
        },
        -1);
}

int ListView::RowCount() const {
    return WithControl<QTreeWidget>(impl_,
                                    [](QTreeWidget* list) { return list->topLevelItemCount(); });
}

PictureBox::PictureBox(std::shared_ptr<ControlImpl> impl) : impl_(std::move(impl)) {}

void PictureBox::SetPicture(const Bytes& bytes) {
    OnControl<PictureBoxWidget>(impl_, [&](PictureBoxWidget* p) { p->SetBytes(bytes); });
}

Bytes PictureBox::Picture() const {
    return WithControl<PictureBoxWidget>(impl_, [](PictureBoxWidget* p) { return p->bytes(); });
}

}  // namespace tavelloq::platform::gui

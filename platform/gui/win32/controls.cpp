// The controls' operations on Windows: each is carried out on the window thread
// with the control's own messages.

#include "platform/gui/controls.h"

#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <string>
#include <utility>

#include "platform/gui/win32/controls.h"
#include "platform/gui/win32/picture_box.h"
#include "platform/gui/win32/redraw_batch.h"
#include "platform/gui/win32/toolkit_text.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui {
namespace {

using win32::Narrow;
using win32::Wide;
using Kind = ControlImpl::Kind;

// Runs `job` with the control's window on the window thread; a control that is
// gone, or of another kind, gives `fallback`.
template <typename Job, typename Result = std::invoke_result_t<Job&, HWND>>
Result WithControl(const std::shared_ptr<ControlImpl>& impl, Kind kind, Job job,
                   Result fallback = {}) {
    return CallOnWindowThread([&]() -> Result {
        if (impl == nullptr || impl->window == nullptr || impl->kind != kind) {
            return fallback;
        }
        return job(impl->window);
    });
}

// The same for a job without result.
template <typename Job>
void OnControl(const std::shared_ptr<ControlImpl>& impl, Kind kind, Job job) {
    RunOnWindowThread([&] {
        if (impl != nullptr && impl->window != nullptr && impl->kind == kind) {
            job(impl->window);
        }
    });
}

int ColumnCount(HWND list) {
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int ItemCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

bool IsCell(HWND list, int row, int column) {
    return row >= 0 && row < ItemCount(list) && column >= 0 && column < ColumnCount(list);
}

void SetItemState(HWND list, int row, UINT state, UINT mask) {
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// The caption belongs to the top-level window that holds the control.
Window::Window(std::shared_ptr<ControlImpl> impl) : impl_(std::move(impl)) {}

void Window::SetCaption(const Text& caption) {
    const std::wstring wide = Wide(caption);
    OnControl(impl_, Kind::Window, [&](HWND w) { SetWindowTextW(w, wide.c_str()); });
}

Text Window::Caption() const {
    return WithControl(impl_, Kind::Window, [](HWND w) { return win32::WindowText(w); });
}

EditBox::EditBox(std::shared_ptr<ControlImpl> impl) : impl_(std::move(impl)) {}

Text EditBox::GetText() const {
    return WithControl(impl_, Kind::EditBox, [](HWND e) { return win32::WindowText(e); });
}

void EditBox::SetText(const Text& text) {
    const std::wstring wide = Wide(text);
    OnControl(impl_, Kind::EditBox, [&](HWND e) { SetWindowTextW(e, wide.c_str()); });
}

ListView::ListView(std::shared_ptr<ControlImpl> impl) : impl_(std::move(impl)) {}

void ListView::Clear() {
    OnControl(impl_, Kind::ReportList,
              [](HWND list) { SendMessageW(list, LVM_DELETEALLITEMS, 0, 0); });
}

int ListView::AppendRow() {
    return WithControl(
        impl_, Kind::ReportList,
        [](HWND list) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = ItemCount(list);
            item.pszText = const_cast<wchar_t*>(L"");
            win32::PauseRedrawForABatch(list);
            return static_cast<int>(
                SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        },
        -1);
}

void ListView::SetCellText(int row, int column, const Text& text) {
    const std::wstring wide = Wide(text);
    OnControl(impl_, Kind::ReportList, [&](HWND list) {
        if (!IsCell(list, row, column)) {
            return;
        }
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = const_cast<wchar_t*>(wide.c_str());
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
    });
}

Text ListView::CellText(int row, int column) const {
    return WithControl(impl_, Kind::ReportList, [&](HWND list) -> Text {
        if (!IsCell(list, row, column)) {
            return {};
        }
        // The list gives no length: grow the buffer until the text fits with room to spare.
        std::wstring buffer(256, L'\0');
        for (;;) {
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = buffer.data();
            item.cchTextMax = static_cast<int>(buffer.size());
            const auto copied = static_cast<size_t>(SendMessageW(
                list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
            if (copied + 1 < buffer.size()) {
                buffer.resize(copied);
                return Narrow(buffer);
            }
            buffer.resize(buffer.size() * 2);
        }
    });
}

void ListView::SelectRow(int row) {
    OnControl(impl_, Kind::ReportList, [&](HWND list) {
        SetItemState(list, -1, 0, LVIS_SELECTED);  // -1: every row
        if (row < 0 || row >= ItemCount(list)) {
            return;
        }
        SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    });
}

int ListView::SelectedRow() const {
    return WithControl(
        impl_, Kind::ReportList,
        [](HWND list) {
            return static_cast<int>(
                SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        },
        -1);
}

int ListView::RowCount() const {
    return WithControl(impl_, Kind::ReportList, [](HWND list) { return ItemCount(list); });
}

PictureBox::PictureBox(std::shared_ptr<ControlImpl> impl) : impl_(std::move(impl)) {}

void PictureBox::SetPicture(const Bytes& bytes) {
    OnControl(impl_, Kind::PictureBox, [&](HWND box) { win32::SetPictureBytes(box, bytes); });
}

Bytes PictureBox::Picture() const {
    return WithControl(impl_, Kind::PictureBox, [](HWND box) { return win32::PictureBytes(box); });
}

}  // namespace tavelloq::platform::gui

#pragma once
// The window's controls as the program's logic sees them, free of any GUI
// toolkit header. Every member may be called from the window thread and from
// background threads: a call from another thread is carried out on the window
// thread and returns its result there, so "write, then read back" keeps its
// meaning. The widgets themselves belong to the window (see the window code);
// once a control's widget is gone its operations do nothing and reads give
// empty results (an empty text, 0 rows, row -1).
//
// A call from another thread waits until the window thread processes events
// (its main loop, a modal box, WaitProcessingMessages): code on the window thread
// must never block waiting for a background task.

#include <memory>

#include "platform/text_types.h"

namespace tavelloq::platform::gui {

struct ControlImpl;  // defined by the toolkit side

class Window {
  public:
    explicit Window(std::shared_ptr<ControlImpl> impl);
    void SetCaption(const Text& caption);
    Text Caption() const;

  private:
    std::shared_ptr<ControlImpl> impl_;
};

class EditBox {
  public:
    explicit EditBox(std::shared_ptr<ControlImpl> impl);
    Text GetText() const;
    void SetText(const Text& text);

  private:
    std::shared_ptr<ControlImpl> impl_;
};

// A list in report view; rows and columns count from 0.
class ListView {
  public:
    explicit ListView(std::shared_ptr<ControlImpl> impl);
    void Clear();
    int AppendRow();  // the new row's index
    // Does nothing for a row or column that does not exist.
    void SetCellText(int row, int column, const Text& text);
    Text CellText(int row, int column) const;  // empty for a row or column that does not exist
    // Selects the row (and scrolls to it) without raising the list's click; a row
    // that does not exist (-1 included) leaves no row selected.
    void SelectRow(int row);
    int SelectedRow() const;  // -1 when no row is selected
    int RowCount() const;

  private:
    std::shared_ptr<ControlImpl> impl_;
};

// Shows image bytes when they decode, blank otherwise; keeps the bytes it was given.
class PictureBox {
  public:
    explicit PictureBox(std::shared_ptr<ControlImpl> impl);
    void SetPicture(const Bytes& bytes);
    Bytes Picture() const;  // the bytes last given; empty when none

  private:
    std::shared_ptr<ControlImpl> impl_;
};

// The program's message box: caption "信息：", one OK button, the error icon, no
// owner window, task-modal (with Qt: object name "tavelloqMessageBox", see
// platform/gui/qt/message_box.h).
// Blocks the calling thread until dismissed. From the window thread it is modal
// for the whole program; from a background thread it is shown without blocking
// the window, which stays usable meanwhile.
void ShowMessageBox(const Text& message);

// Waits `milliseconds`; on the window thread pending events are processed meanwhile
// (a local event loop), elsewhere it is a plain sleep.
void WaitProcessingMessages(int milliseconds);

}  // namespace tavelloq::platform::gui

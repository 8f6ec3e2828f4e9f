#pragma once
// The program's window on Windows, built from a FormDescription: a top-level
// window with the system's own controls (EDIT, STATIC, BUTTON, SysListView32,
// a tooltip) and the picture box of picture_box.h.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/form.h"
#include "platform/gui/win32/controls.h"

namespace tavelloq::platform::gui::win32 {

class Win32Form : public Form {
  public:
    Win32Form(const FormDescription& description, ControlActions actions);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    void Show() override;
    gui::Window window() override;
    EditBox editBox(const Text& name) override;
    ListView listView(const Text& name) override;
    PictureBox pictureBox(const Text& name) override;

    // The top-level window; null once it is gone.
    HWND handle() const { return window_->window; }
    // A control's window by name; null when there is none.
    HWND control(const Text& name) const;
    HWND tooltip() const { return tooltip_; }

    // Ends the process at once (exit code 0, output flushed) when the user closes
    // the window, whatever loop the window thread is in then: the main loop, a
    // background task's box being open, or a request of the window thread that
    // keeps the window's events flowing. Before the window goes, since hiding it
    // can wait for the window system.
    void EndProgramWhenClosed() { endProgramWhenClosed_ = true; }

  private:
    struct Control {
        Text name;
        std::shared_ptr<ControlImpl> impl;
    };

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);

    void CreateControls(const FormDescription& description);
    void AttachTooltip(HWND control, const Text& text);
    void RunAction(size_t index) const;
    const Control* Find(const Text& name, ControlImpl::Kind kind) const;
    void Forget();  // the window is being destroyed: every handle turns inert

    ControlActions actions_;
    std::shared_ptr<ControlImpl> window_;
    std::vector<Control> controls_;
    HWND tooltip_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;  // the screen's, which the layout is scaled to
    bool endProgramWhenClosed_ = false;
};

}  // namespace tavelloq::platform::gui::win32

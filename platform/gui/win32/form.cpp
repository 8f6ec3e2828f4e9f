/*
 * Builds a window and its controls from a description and runs the caller's actions when the user
 * clicks them. The constructor registers the window classes, creates the top-level window, then
 * the font and last the controls, which need both a parent and the font. A control's position in
 * the description ties the parts together: it gives the control id, Procedure turns the id of a
 * notification back into that index, and RunAction looks up the action by the name stored there.
 * Handles given out share their ControlImpl with the form, so Forget can null their windows when
 * the real window is destroyed.
 */
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/gui/win32/form.h"
#include "platform/gui/win32/picture_box.h"
#include "platform/gui/win32/redraw_batch.h"
#include "platform/gui/win32/screen_scale.h"
#include "platform/gui/win32/toolkit_text.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui::win32 {
namespace {

using Kind = ControlImpl::Kind;

constexpr wchar_t FormClass[] = L"TavelloqForm";
// Control ids are the control's index in the description plus this.
constexpr int FirstControlId = 100;
// WM_COMMAND notification of the edit box for a left double click.
constexpr WORD EditDoubleClicked = 0x7001;

Kind KindOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::EditBox:
            return Kind::EditBox;
        case ControlKind::Label:
            return Kind::Label;
        case ControlKind::PushButton:
            return Kind::PushButton;
        case ControlKind::PictureBox:
            return Kind::PictureBox;
        case ControlKind::ReportList:
            return Kind::ReportList;
    }
    // Reached only for a value that is none of the enumerators above. NativeControlOf then makes a
    // static control of it, and no typed lookup finds it, since those ask for a definite kind.
    return Kind::None;
}

struct NativeControl {
    const wchar_t* windowClass;
    DWORD style;
    DWORD extendedStyle;
};

// Styles that matter for behaviour: LVS_SHOWSELALWAYS keeps the selected row marked when the list
// loses the focus, LVS_NOSORTHEADER makes the column headers plain titles instead of buttons, and
// SS_NOPREFIX shows an ampersand in a label as it is instead of underlining the next letter.
NativeControl NativeControlOf(Kind kind) {
    constexpr DWORD Child = WS_CHILD | WS_VISIBLE;
    switch (kind) {
        case Kind::EditBox:
            return {L"EDIT", Child | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case Kind::PushButton:
            return {L"BUTTON", Child | WS_TABSTOP | BS_PUSHBUTTON, 0};
        case Kind::PictureBox:
            return {PictureBoxClass, Child, WS_EX_CLIENTEDGE};
        case Kind::ReportList:
            return {WC_LISTVIEWW,
                    Child | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                        LVS_NOSORTHEADER,
                    WS_EX_CLIENTEDGE};
        case Kind::Label:
        default:
            return {L"STATIC", Child | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    }
}

// Background tasks may still be running and using the window, the title and the
// network: end the process here, without running anything of theirs or of the
// libraries they are inside (no DLL detach that could wait for a lock they hold).
[[noreturn]] void EndProgram() {
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), 0);
    // Only reached if TerminateProcess fails; it also keeps the promise of [[noreturn]].
    ExitProcess(0);
}

// The static's initialiser runs once per process, so later forms reuse the class and the procedure
// of the first call. The common controls and the picture box class are set up here too, because
// CreateControls needs them by name.
void RegisterClasses(WNDPROC formProcedure) {
    static const bool registered = [formProcedure] {
        INITCOMMONCONTROLSEX common{};
        common.dwSize = sizeof common;
        common.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES;
        InitCommonControlsEx(&common);
        RegisterPictureBoxClass();
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = formProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A class brush may be a system colour index plus one, so that index 0 is not mistaken for
        // a null brush.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = FormClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered) {
        std::fputs("the window class cannot be registered\n", stderr);
        std::abort();
    }
}

void AddColumns(HWND list, const std::vector<ListColumn>& columns, int dpi) {
    // The first value is the mask of bits to change, the second their new state: other extended
    // styles stay as they are.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (size_t i = 0; i < columns.size(); ++i) {
        // The column structure takes a pointer to writable text, so the converted title must live
        // until the message has been handled.
        std::wstring title = Wide(columns[i].title);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = Scaled(columns[i].width, dpi);
        column.pszText = title.data();
        column.iSubItem = static_cast<int>(i);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

}  // namespace

Win32Form::Win32Form(const FormDescription& description, ControlActions actions)
    : actions_(std::move(actions)), window_(std::make_shared<ControlImpl>(nullptr, Kind::Window)) {
    InstallWindowThread();
    RegisterClasses(&Win32Form::Procedure);
    const std::wstring caption = Wide(description.caption);
    const Rectangle& outer = description.outer;
    // Fixed size: the layout is in pixels at 96 dpi, scaled to the screen's.
    dpi_ = ScreenDpi();
    constexpr DWORD Style =
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    // The rectangle is the window's outer one, caption and borders included, so the client area is
    // smaller. At 120 dpi a width of 800 becomes 1000. Passing this lets Procedure store the form
    // in the window at WM_NCCREATE, while this call is still running.
    HWND window = CreateWindowExW(0, FormClass, caption.c_str(), Style, Scaled(outer.left, dpi_),
                                  Scaled(outer.top, dpi_), Scaled(outer.width, dpi_),
                                  Scaled(outer.height, dpi_), nullptr, nullptr,
                                  GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
        std::fputs("the window cannot be created\n", stderr);
        std::abort();
    }
    // Until here handle() is null, also for messages handled during the creation above.
    // CreateControls reads it as the parent, so it must be set first.
    window_->window = window;
    font_ = NewFontForChinese();
    CreateControls(description);
}

// DestroyWindow runs Procedure synchronously, which still uses the members, so it has to happen in
// the body, before they are destroyed. If the user has closed the window already, handle() is null
// and only the font is left. The font goes last because the controls draw with it.
Win32Form::~Win32Form() {
    if (HWND window = handle()) {
        DestroyWindow(window);
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}

void Win32Form::CreateControls(const FormDescription& description) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (size_t i = 0; i < description.controls.size(); ++i) {
        const ControlDescription& wanted = description.controls[i];
        const Kind kind = KindOf(wanted.kind);
        const NativeControl native = NativeControlOf(kind);
        const std::wstring text = kind == Kind::PictureBox || kind == Kind::ReportList
                                      ? std::wstring()
                                      : Wide(wanted.text);
        // The id carries the index: the third control has i = 2 and id 102, and a notification
        // from 102 leads back to controls_[2].
        HWND control = CreateWindowExW(
            native.extendedStyle, native.windowClass, text.c_str(), native.style,
            Scaled(wanted.place.left, dpi_), Scaled(wanted.place.top, dpi_),
            Scaled(wanted.place.width, dpi_), Scaled(wanted.place.height, dpi_), handle(),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + i)), instance, nullptr);
        // Going on without the control would shift the later entries of controls_ against their
        // ids.
        if (control == nullptr) {
            std::fputs("a control of the window cannot be created\n", stderr);
            std::abort();
        }
        if (font_ != nullptr) {
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        }
        if (kind == Kind::ReportList) {
            AddColumns(control, wanted.columns, dpi_);
        } else if (kind == Kind::EditBox) {
            SetWindowSubclass(control, &Win32Form::EditProcedure, 1,
                              reinterpret_cast<DWORD_PTR>(this));
        }
        if (!wanted.tooltip.empty()) {
            AttachTooltip(control, wanted.tooltip);
        }
        // Added only now, so a notification sent while the control is being created finds no entry
        // and is dropped by the index check in Procedure.
        controls_.push_back({wanted.name, std::make_shared<ControlImpl>(control, kind)});
    }
}

// A plain tooltip (not a balloon, not centred on the control) that shows while
// the mouse rests on the control.
void Win32Form::AttachTooltip(HWND control, const Text& text) {
    // One tooltip window serves all controls and is made for the first one that has a text. It is
    // owned by the form's window, so the system destroys it along with that window.
    if (tooltip_ == nullptr) {
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle(), nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        // The controls' font, which shows Chinese: the tooltip's own is the
        // system's status font, which has no Chinese glyphs on an English system.
        if (tooltip_ != nullptr && font_ != nullptr) {
            SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        }
    }
    std::wstring wide = Wide(text);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
    // TTF_IDISHWND says that uId is a window handle, not a number; TTF_SUBCLASS lets the tooltip
    // watch the control's mouse messages itself, so no message loop has to relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = handle();
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = wide.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32Form::Show() {
    if (HWND window = handle()) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
}

gui::Window Win32Form::window() {
    return gui::Window(window_);
}

// Both name and kind must match, and the first match wins if a name is repeated. The pointer stays
// valid because controls_ grows only in CreateControls, during construction.
const Win32Form::Control* Win32Form::Find(const Text& name, Kind kind) const {
    for (const Control& control : controls_) {
        if (control.name == name && control.impl->kind == kind) {
            return &control;
        }
    }
    return nullptr;
}

namespace {
// A name that is not found, or has another kind, gives a handle to a fresh ControlImpl with a null
// window, so the handle's shared pointer itself is not null. The auto parameter accepts
// Win32Form's private Control type without naming it here.
template <typename Handle>
Handle HandleOf(const auto* control) {
    return Handle(control != nullptr ? control->impl
                                     : std::make_shared<ControlImpl>(nullptr, Kind::None));
}
}  // namespace

EditBox Win32Form::editBox(const Text& name) {
    return HandleOf<EditBox>(Find(name, Kind::EditBox));
}

ListView Win32Form::listView(const Text& name) {
    return HandleOf<ListView>(Find(name, Kind::ReportList));
}

PictureBox Win32Form::pictureBox(const Text& name) {
    return HandleOf<PictureBox>(Find(name, Kind::PictureBox));
}

// Looks at the name alone, whatever the kind, unlike Find.
HWND Win32Form::control(const Text& name) const {
    for (const Control& control : controls_) {
        if (control.name == name) {
            return control.impl->window;
        }
    }
    return nullptr;
}

// Runs the action on the thread that is handling the message, and the message is not finished
// until the action returns. A control without an action, or with an empty one, is ignored.
// Controls with the same name share one action.
void Win32Form::RunAction(size_t index) const {
    if (index >= controls_.size()) {
        return;
    }
    const auto action = actions_.find(controls_[index].name);
    if (action != actions_.end() && action->second) {
        action->second();
    }
}

// Called from WM_DESTROY, which reaches the parent while its children still exist, so the redraw
// property can still be removed from them. That has to come before the handle is nulled. The
// ControlImpl objects live on for as long as someone holds them.
void Win32Form::Forget() {
    window_->window = nullptr;
    for (Control& control : controls_) {
        ForgetRedrawPause(control.impl->window);
        control.impl->window = nullptr;
    }
}

LRESULT CALLBACK Win32Form::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    // Null for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, and again after
    // WM_NCDESTROY.
    auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
        case WM_COMMAND: {
            // An id below 100 gives a negative number, which becomes a huge size_t and fails the
            // range check: id 2 gives -98, far beyond any index.
            const size_t index = static_cast<size_t>(LOWORD(wParam) - FirstControlId);
            if (index < self->controls_.size()) {
                const Kind kind = self->controls_[index].impl->kind;
                const WORD code = HIWORD(wParam);
                // The kind has to be tested with the code, because BN_CLICKED and STN_CLICKED are
                // both 0.
                if ((kind == Kind::PushButton && code == BN_CLICKED) ||
                    (kind == Kind::PictureBox && code == STN_CLICKED) ||
                    (kind == Kind::EditBox && code == EditDoubleClicked)) {
                    self->RunAction(index);
                }
            }
            return 0;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            const size_t index = static_cast<size_t>(header->idFrom - FirstControlId);
            if (header->code == NM_CLICK && index < self->controls_.size() &&
                self->controls_[index].impl->kind == Kind::ReportList) {
                self->RunAction(index);
            }
            return 0;
        }
        // Posted by PauseRedrawForABatch. The control may be gone by the time it arrives, which
        // ResumeRedraw checks.
        case ResumeRedrawMessage:
            ResumeRedraw(reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_CLOSE:
            if (self->endProgramWhenClosed_) {
                EndProgram();
            }
            // Falls through to DefWindowProcW, which destroys the window and so leads to
            // WM_DESTROY and Forget.
            break;
        case WM_DESTROY:
            self->Forget();
            return 0;
        case WM_NCDESTROY:
            // Cuts the link to the form, so that a later message cannot reach it through this
            // window.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The edit box's left double click goes to the handler instead of selecting a word.
LRESULT CALLBACK Win32Form::EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR /*self*/) {
    if (message == WM_LBUTTONDBLCLK) {
        // Sent, not posted: the action has finished when this returns. The control id and code are
        // packed as in the edit box's own notifications, so Procedure handles it in the same
        // branch.
        SendMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), EditDoubleClicked),
                     reinterpret_cast<LPARAM>(edit));
        return 0;
    }
    if (message == WM_NCDESTROY) {
        // A subclass procedure must be removed before its window is gone, and this is the last
        // message the window gets.
        RemoveWindowSubclass(edit, &Win32Form::EditProcedure, id);
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace tavelloq::platform::gui::win32

namespace tavelloq::platform::gui {

// The window belongs to the thread that calls this, and only that thread receives its messages.
std::unique_ptr<Form> CreateForm(const FormDescription& description, ControlActions actions) {
    return std::make_unique<win32::Win32Form>(description, std::move(actions));
}

}  // namespace tavelloq::platform::gui

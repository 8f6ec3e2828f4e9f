// The window tests' view of a form on Windows: its native controls, read with
// their own messages, and mouse and key messages posted to them as the system
// posts a user's input.

#include "tests/support/form_driver.h"

#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>

#include "platform/gui/win32/form.h"
#include "platform/gui/win32/picture_box.h"
#include "platform/gui/win32/toolkit_text.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui::test {
namespace {

using win32::Narrow;
using win32::WindowText;

std::wstring ClassOf(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

bool IsClass(HWND window, const wchar_t* name) {
    return lstrcmpiW(ClassOf(window).c_str(), name) == 0;
}

bool KindOf(HWND window, ControlKind* kind) {
    if (IsClass(window, L"Edit")) {
        *kind = ControlKind::EditBox;
    } else if (IsClass(window, L"Static")) {
        *kind = ControlKind::Label;
    } else if (IsClass(window, L"Button")) {
        *kind = ControlKind::PushButton;
    } else if (IsClass(window, win32::PictureBoxClass)) {
        *kind = ControlKind::PictureBox;
    } else if (IsClass(window, WC_LISTVIEWW)) {
        *kind = ControlKind::ReportList;
    } else {
        return false;
    }
    return true;
}

LONG_PTR StyleOf(HWND window) {
    return GetWindowLongPtrW(window, GWL_STYLE);
}

// Runs the messages that are waiting, those that they post included (a bounded
// number: other threads may keep posting calls for the window thread).
void ProcessPending() {
    for (int round = 0; round < 3; ++round) {
        MSG message;
        for (int count = 0; count < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
             ++count) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void PostMouse(HWND target, UINT message, WPARAM keys, POINT at) {
    PostMessageW(target, message, keys, MAKELPARAM(at.x, at.y));
}

POINT CentreOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right / 2, client.bottom / 2};
}

// The program's message boxes: the system's dialogs of this process.
std::vector<HWND> Boxes() {
    std::vector<HWND> boxes;
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
                IsClass(window, L"#32770")) {
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

std::map<UINT_PTR, std::function<void()>>& LaterJobs() {
    static auto* jobs = new std::map<UINT_PTR, std::function<void()>>;
    return *jobs;
}

void CALLBACK RunLaterJob(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    auto found = LaterJobs().find(timer);
    if (found == LaterJobs().end()) {
        return;
    }
    std::function<void()> job = std::move(found->second);
    LaterJobs().erase(found);
    job();
}

}  // namespace

Text Gbk(const char* utf8) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(units > 0 ? units : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), units);
    wide.resize(wide.size() - 1);
    return Narrow(wide);
}

struct FormDriver::Impl {
    win32::Win32Form& form;

    HWND Find(const Text& name) const {
        HWND control = form.control(name);
        EXPECT_NE(control, nullptr) << "no control " << name;
        return control;
    }
    POINT RowCentre(HWND list, int row) const {
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        RECT bounds{};
        bounds.left = LVIR_BOUNDS;
        const bool found = SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                                        reinterpret_cast<LPARAM>(&bounds)) != 0;
        EXPECT_TRUE(found) << "no row " << row;
        // Within the first column, where a click hits the row in every list style.
        return {std::min<LONG>(bounds.left + 20, (bounds.left + bounds.right) / 2),
                (bounds.top + bounds.bottom) / 2};
    }
    void Mouse(HWND target, std::initializer_list<std::pair<UINT, WPARAM>> messages,
               POINT at) const {
        if (target == nullptr) {
            return;
        }
        for (const auto& [message, keys] : messages) {
            PostMouse(target, message, keys, at);
        }
        ProcessPending();
    }
};

FormDriver::FormDriver(Form& form) : impl_(new Impl{dynamic_cast<win32::Win32Form&>(form)}) {}
FormDriver::~FormDriver() = default;

bool FormDriver::WaitUntilShown() {
    // Showing goes on after ShowWindow returns: under Wine the window is
    // activated and painted as the X server's events come in, which on a busy
    // machine can be after a test's first click. Waits for that, as the Qt
    // driver waits for the window's exposure.
    const HWND window = impl_->form.handle();
    RunEventsUntil(
        [window] {
            return IsWindowVisible(window) && GetActiveWindow() == window &&
                   !GetUpdateRect(window, nullptr, FALSE);
        },
        20000);
    return IsWindowVisible(window) != FALSE;
}

Text FormDriver::Caption() const {
    return WindowText(impl_->form.handle());
}

bool FormDriver::Visible() const {
    return IsWindowVisible(impl_->form.handle()) != FALSE;
}

Rectangle FormDriver::OuterRectangle() const {
    RECT outer{};
    GetWindowRect(impl_->form.handle(), &outer);
    return {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
}

bool FormDriver::TakesInput() const {
    return IsWindowEnabled(impl_->form.handle()) != FALSE;
}

int FormDriver::ControlCount() const {
    int count = 0;
    for (HWND child = GetWindow(impl_->form.handle(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        ControlKind kind;
        count += KindOf(child, &kind) ? 1 : 0;
    }
    return count;
}

ControlSight FormDriver::Control(const Text& name) const {
    ControlSight sight;
    HWND control = impl_->form.control(name);
    if (control == nullptr || !KindOf(control, &sight.kind)) {
        return sight;
    }
    sight.found = true;
    HWND window = impl_->form.handle();
    sight.childOfWindow = GetParent(control) == window;
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    sight.place = {place.left, place.top, place.right - place.left, place.bottom - place.top};
    sight.visible = IsWindowVisible(control) != FALSE;
    if (HWND tooltip = impl_->form.tooltip()) {
        wchar_t text[256] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = window;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = text;
        SendMessageW(tooltip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
        sight.tooltip = Narrow(text);
    }
    switch (sight.kind) {
        case ControlKind::EditBox:
        case ControlKind::PushButton:
            sight.text = WindowText(control);
            break;
        case ControlKind::Label:
            sight.text = WindowText(control);
            sight.plainOneLine = (StyleOf(control) & SS_TYPEMASK) == SS_LEFTNOWORDWRAP &&
                                 (StyleOf(control) & SS_NOPREFIX) != 0;
            break;
        case ControlKind::ReportList:
            for (int i = 0;; ++i) {
                wchar_t title[256] = {};
                LVCOLUMNW column{};
                column.mask = LVCF_TEXT | LVCF_WIDTH;
                column.pszText = title;
                column.cchTextMax = 256;
                if (!SendMessageW(control, LVM_GETCOLUMNW, static_cast<WPARAM>(i),
                                  reinterpret_cast<LPARAM>(&column))) {
                    break;
                }
                sight.columns.push_back({Narrow(title), column.cx});
            }
            sight.singleRowSelection = (StyleOf(control) & LVS_TYPEMASK) == LVS_REPORT &&
                                       (StyleOf(control) & LVS_SINGLESEL) != 0 &&
                                       (SendMessageW(control, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) &
                                        LVS_EX_FULLROWSELECT) != 0;
            break;
        case ControlKind::PictureBox:
            break;
    }
    return sight;
}

void FormDriver::Click(const Text& name) {
    HWND control = impl_->Find(name);
    ControlKind kind;
    if (control != nullptr && KindOf(control, &kind) && kind == ControlKind::PushButton) {
        // A button's press and release as one message (the button sends itself both at
        // once). Posted apart, the press was once taken back before the release, which
        // then was no click (in a run of the whole suite under Wine; most likely a focus
        // or capture change between them, as Wine handles the X server's events for a
        // window just shown).
        SendMessageW(control, BM_CLICK, 0, 0);
        ProcessPending();
        return;
    }
    impl_->Mouse(control, {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}, CentreOf(control));
}

void FormDriver::RightClick(const Text& name) {
    HWND control = impl_->Find(name);
    impl_->Mouse(control, {{WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0}}, CentreOf(control));
}

void FormDriver::DoubleClick(const Text& name) {
    HWND control = impl_->Find(name);
    impl_->Mouse(control,
                 {{WM_LBUTTONDOWN, MK_LBUTTON},
                  {WM_LBUTTONUP, 0},
                  {WM_LBUTTONDBLCLK, MK_LBUTTON},
                  {WM_LBUTTONUP, 0}},
                 CentreOf(control));
}

void FormDriver::Press(const Text& name) {
    HWND control = impl_->Find(name);
    impl_->Mouse(control, {{WM_LBUTTONDOWN, MK_LBUTTON}}, CentreOf(control));
}

void FormDriver::Release(const Text& name) {
    HWND control = impl_->Find(name);
    impl_->Mouse(control, {{WM_LBUTTONUP, 0}}, CentreOf(control));
}

void FormDriver::PressRow(const Text& name, int row) {
    HWND list = impl_->Find(name);
    impl_->Mouse(list, {{WM_LBUTTONDOWN, MK_LBUTTON}}, impl_->RowCentre(list, row));
}

void FormDriver::ReleaseRow(const Text& name, int row) {
    HWND list = impl_->Find(name);
    impl_->Mouse(list, {{WM_LBUTTONUP, 0}}, impl_->RowCentre(list, row));
}

void FormDriver::ClickRow(const Text& name, int row) {
    HWND list = impl_->Find(name);
    impl_->Mouse(list, {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}},
                 impl_->RowCentre(list, row));
}

void FormDriver::RightClickRow(const Text& name, int row) {
    HWND list = impl_->Find(name);
    impl_->Mouse(list, {{WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0}},
                 impl_->RowCentre(list, row));
}

void FormDriver::ClickBelowRows(const Text& name) {
    HWND list = impl_->Find(name);
    ASSERT_NE(list, nullptr);
    RECT client{};
    GetClientRect(list, &client);
    LVHITTESTINFO hit{};
    hit.pt = {client.right / 2, client.bottom - 5};
    ASSERT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1)
        << "rows reach the bottom of the list";
    impl_->Mouse(list, {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}, hit.pt);
}

void FormDriver::Type(const Text& name, const std::string& ascii) {
    HWND edit = impl_->Find(name);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    for (const char c : ascii) {
        PostMessageW(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    }
    ProcessPending();
}

std::vector<std::vector<Text>> FormDriver::Rows(const Text& name) const {
    std::vector<std::vector<Text>> rows;
    HWND list = impl_->Find(name);
    if (list == nullptr) {
        return rows;
    }
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::vector<Text> cells;
        for (int column = 0; column < columns; ++column) {
            wchar_t text[1024] = {};
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = 1024;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&item));
            cells.push_back(Narrow(text));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

int FormDriver::SelectedRow(const Text& name) const {
    HWND list = impl_->Find(name);
    return list == nullptr ? -1
                           : static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM,
                                                           static_cast<WPARAM>(-1), LVNI_SELECTED));
}

Size FormDriver::ShownImageSize(const Text& name) const {
    HWND box = impl_->Find(name);
    const SIZE size = box != nullptr ? win32::ShownImageSize(box) : SIZE{0, 0};
    return {size.cx, size.cy};
}

Rgb FormDriver::PaintedPixel(const Text& name, int x, int y) const {
    HWND box = impl_->Find(name);
    if (box == nullptr) {
        return {};
    }
    const Size size = ClientSize(name);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.width, size.height);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    SendMessageW(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

Size FormDriver::ClientSize(const Text& name) const {
    HWND control = impl_->form.control(name);
    RECT client{};
    if (control != nullptr) {
        GetClientRect(control, &client);
    }
    return {client.right, client.bottom};
}

namespace {

MessageBoxSight SightOf(HWND box) {
    const HICON errorIcon = LoadIconW(nullptr, IDI_ERROR);
    MessageBoxSight sight;
    sight.caption = WindowText(box);
    sight.owned = GetWindow(box, GW_OWNER) != nullptr;
    sight.okButton = GetDlgItem(box, IDOK) != nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) {
            continue;
        }
        if (IsClass(child, L"Button")) {
            ++sight.buttons;
        } else if (IsClass(child, L"Static")) {
            if ((StyleOf(child) & SS_TYPEMASK) == SS_ICON) {
                sight.errorIcon =
                    reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == errorIcon;
            } else if (sight.text.empty()) {
                sight.text = WindowText(child);
            }
        }
    }
    return sight;
}

// Sent, not posted: the box has gone (hidden, its loop ending) when this returns,
// also when it belongs to another thread, which answers from the box's own loop.
void PressOk(HWND box) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)), SMTO_NORMAL, 10000,
                        &result);
}

}  // namespace

std::vector<MessageBoxSight> OpenMessageBoxes() {
    std::vector<MessageBoxSight> sights;
    for (HWND box : Boxes()) {
        sights.push_back(SightOf(box));
    }
    return sights;
}

void PressOkInMessageBoxes() {
    for (HWND box : Boxes()) {
        PressOk(box);
    }
}

std::vector<MessageBoxSight> DismissMessageBoxes() {
    std::vector<MessageBoxSight> sights;
    for (HWND box : Boxes()) {
        sights.push_back(SightOf(box));
        PressOk(box);
    }
    return sights;
}

void CloseMessageBoxes() {
    for (HWND box : Boxes()) {
        PostMessageW(box, WM_CLOSE, 0, 0);
    }
}

bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ProcessPending();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void RunLater(int milliseconds, std::function<void()> job) {
    const UINT_PTR timer =
        SetTimer(nullptr, 0, static_cast<UINT>(std::max(milliseconds, 1)), &RunLaterJob);
    ASSERT_NE(timer, 0u);
    LaterJobs()[timer] = std::move(job);
}

int RunWindowTests(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The window thread is a single-threaded COM apartment, as in the program.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    InstallWindowThread();
    return RUN_ALL_TESTS();
}

}  // namespace tavelloq::platform::gui::test

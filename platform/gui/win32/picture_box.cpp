/*
 * Implements a window class that keeps image bytes and paints them scaled and centred. Each box
 * owns a PictureState, held in its user data from WM_NCCREATE to WM_NCDESTROY. New bytes and a new
 * size both go through Decode, which rebuilds the bitmap and invalidates the box; painting only
 * copies that bitmap.
 */
#include "platform/gui/win32/picture_box.h"

#include <utility>

#include "platform/image/wic/wic_image.h"

namespace tavelloq::platform::gui::win32 {
using image::wic::Bitmap;
using image::wic::DecodeToFit;

namespace {

// The original bytes are kept beside the bitmap because the bitmap is already scaled to the box: a
// new size needs a fresh decode, and PictureBytes returns the bytes unchanged.
struct PictureState {
    Bytes bytes;
    Bitmap shown;
};

// Null before WM_NCCREATE and after WM_NCDESTROY, so callers test it.
PictureState* StateOf(HWND box) {
    return reinterpret_cast<PictureState*>(GetWindowLongPtrW(box, GWLP_USERDATA));
}

COLORREF Background() {
    return GetSysColor(COLOR_BTNFACE);
}

SIZE ClientSize(HWND box) {
    RECT client{};
    GetClientRect(box, &client);
    return {client.right - client.left, client.bottom - client.top};
}

void Decode(HWND box, PictureState& state) {
    state.shown = DecodeToFit(state.bytes, ClientSize(box), Background());
    InvalidateRect(box, nullptr, TRUE);
}

// Paints the whole client area: the background, and the image centred on it.
void Paint(HWND box, HDC dc, const PictureState* state) {
    RECT client{};
    GetClientRect(box, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    if (state == nullptr || !state->shown) {
        return;
    }
    const SIZE size = state->shown.size();
    // The client area starts at 0, so right and bottom are its width and height. An image of 100
    // by 150 in a box of 200 by 150 lands at left 50, top 0.
    const int left = (client.right - size.cx) / 2;
    const int top = (client.bottom - size.cy) / 2;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, state->shown.handle());
    BitBlt(dc, left, top, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the memory DC before the DC goes, since a bitmap still selected
    // cannot be deleted.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

LRESULT CALLBACK PictureBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PictureState));
            // Goes on to DefWindowProcW, whose result lets the creation continue.
            break;
        case WM_NCDESTROY:
            delete StateOf(box);
            SetWindowLongPtrW(box, GWLP_USERDATA, 0);
            break;
        case WM_ERASEBKGND:
            return 1;  // painted whole in WM_PAINT
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(box, &paint);
            Paint(box, dc, StateOf(box));
            EndPaint(box, &paint);
            return 0;
        }
        case WM_PRINTCLIENT:
            // Here the caller supplies the DC in wParam, so there is no BeginPaint.
            Paint(box, reinterpret_cast<HDC>(wParam), StateOf(box));
            return 0;
        case WM_SIZE:
            if (PictureState* state = StateOf(box)) {
                Decode(box, *state);
            }
            break;
        case WM_LBUTTONDOWN:
            // The class lacks CS_DBLCLKS, so a double click arrives as two presses and is reported
            // twice.
            SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), STN_CLICKED),
                         reinterpret_cast<LPARAM>(box));
            return 0;
        default:
            break;
    }
    return DefWindowProcW(box, message, wParam, lParam);
}

}  // namespace

void RegisterPictureBoxClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = PictureBoxProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = PictureBoxClass;
    RegisterClassExW(&windowClass);  // fails harmlessly when it is registered already
}

void SetPictureBytes(HWND box, Bytes bytes) {
    if (PictureState* state = StateOf(box)) {
        // Bytes that do not decode are kept all the same; only the picture stays blank.
        state->bytes = std::move(bytes);
        Decode(box, *state);
    }
}

Bytes PictureBytes(HWND box) {
    const PictureState* state = StateOf(box);
    return state != nullptr ? state->bytes : Bytes();
}

SIZE ShownImageSize(HWND box) {
    const PictureState* state = StateOf(box);
    return state != nullptr && state->shown ? state->shown.size() : SIZE{0, 0};
}

}  // namespace tavelloq::platform::gui::win32

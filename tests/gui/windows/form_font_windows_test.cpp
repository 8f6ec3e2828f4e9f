// The native window's texts in a font that shows them: the tooltip draws with the
// controls' font (chosen for its Chinese glyphs), not with the system's status font,
// which has none on an English system.

#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/win32/form.h"
#include "tests/gui/sample_form.h"
#include "tests/support/form_driver.h"

namespace tavelloq::platform::gui {
namespace {

HFONT FontOf(HWND window) {
    return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

// The face and size of a window's font (the tooltip keeps a copy of the font it is
// given, so the handles differ).
std::wstring FaceAndHeightOf(HWND window) {
    LOGFONTW font{};
    if (GetObjectW(FontOf(window), sizeof font, &font) == 0) {
        return L"";
    }
    return std::wstring(font.lfFaceName) + L" " + std::to_wstring(font.lfHeight);
}

// Whether `font` has a glyph of its own for every character of `text`.
bool ShowsAll(HFONT font, const std::wstring& text) {
    HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    std::wstring glyphs(text.size(), L'\0');
    const DWORD found =
        GetGlyphIndicesW(screen, text.c_str(), static_cast<int>(text.size()),
                         reinterpret_cast<WORD*>(glyphs.data()), GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return found == text.size() && glyphs.find(static_cast<wchar_t>(0xFFFF)) == std::wstring::npos;
}

TEST(FormFontTest, TheTooltipDrawsWithTheControlsFont) {
    test::SampleForm sample;
    auto& form = dynamic_cast<win32::Win32Form&>(sample.form());
    ASSERT_NE(form.tooltip(), nullptr);
    const std::wstring controls = FaceAndHeightOf(form.control(test::Gbk(test::FirstButtonName)));
    ASSERT_NE(controls, L"");
    EXPECT_EQ(FaceAndHeightOf(form.tooltip()), controls);
    // The picture box draws no text.
    for (const char* name :
         {test::EditName, test::LabelName, test::SecondButtonName, test::ListName}) {
        EXPECT_EQ(FaceAndHeightOf(form.control(test::Gbk(name))), controls) << name;
    }
    EXPECT_TRUE(ShowsAll(FontOf(form.tooltip()), L"按钮提示下一个"));
}

}  // namespace
}  // namespace tavelloq::platform::gui

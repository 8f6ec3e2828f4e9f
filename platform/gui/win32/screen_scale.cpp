/*
 * Measures the screen's dpi, scales layout lengths to it and picks a font that can show the
 * window's Chinese texts. The font search starts from the system's message font and tests real
 * glyph coverage, going through the list of faces only when that font falls short.
 */
#include "platform/gui/win32/screen_scale.h"

#include <array>
#include <cwchar>
#include <string_view>

namespace tavelloq::platform::gui::win32 {
namespace {

// Texts of the window that a font must be able to show.
constexpr std::wstring_view ChineseSample = L"访问预览爬图下载请输入网页链接序号一张";

// Fonts with Chinese glyphs, in the order they are wanted: Windows' own UI fonts
// for Simplified Chinese, then fonts other systems (and Wine, through fontconfig) have.
constexpr std::array<const wchar_t*, 8> ChineseFonts = {L"Microsoft YaHei UI",
                                                        L"Microsoft YaHei",
                                                        L"SimSun",
                                                        L"NSimSun",
                                                        L"SimHei",
                                                        L"WenQuanYi Micro Hei",
                                                        L"Noto Sans CJK SC",
                                                        L"Source Han Sans SC"};

// Holds the DC of the whole screen and gives it back on every way out of a function. It cannot be
// copied, so the DC is released once.
class ScreenDc {
  public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_ != nullptr) {
            ReleaseDC(nullptr, dc_);
        }
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

// Whether `font` itself has a glyph for every character of the sample.
bool ShowsChinese(HFONT font) {
    ScreenDc screen;
    if (screen.get() == nullptr || font == nullptr) {
        return false;
    }
    const HGDIOBJ old = SelectObject(screen.get(), font);
    std::array<WORD, ChineseSample.size()> glyphs{};
    // Characters the font lacks are marked 0xFFFF; a single one is enough to reject the font.
    const DWORD found =
        GetGlyphIndicesW(screen.get(), ChineseSample.data(), static_cast<int>(ChineseSample.size()),
                         glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(screen.get(), old);
    if (found == GDI_ERROR) {
        return false;
    }
    for (WORD glyph : glyphs) {
        if (glyph == 0xFFFF) {
            return false;
        }
    }
    return true;
}

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Zero stops the enumeration: one match answers the question.
    return 0;
}

// Asked before creating a font, because CreateFontIndirectW does not fail for an unknown face but
// quietly yields a substitute.
bool SystemHasFont(const wchar_t* face) {
    ScreenDc screen;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(screen.get(), &wanted, &NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

}  // namespace

int ScreenDpi() {
    ScreenDc screen;
    const int dpi = screen.get() != nullptr ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    // Without a usable value the layout keeps its size, as 96 dpi scales by one.
    return dpi > 0 ? dpi : 96;
}

int Scaled(int pixels, int dpi) {
    // MulDiv multiplies in 64 bits and rounds to the nearest: 101 pixels at 144 dpi are 151.5 and
    // become 152.
    return MulDiv(pixels, dpi, 96);
}

// The caller owns the result and deletes it; it can be null.
HFONT NewFontForChinese() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return nullptr;
    }
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (ShowsChinese(font)) {
        return font;
    }
    for (const wchar_t* face : ChineseFonts) {
        if (!SystemHasFont(face)) {
            continue;
        }
        // Copying the message font keeps its height and weight; only the face and character set
        // change.
        LOGFONTW chinese = metrics.lfMessageFont;
        wcsncpy(chinese.lfFaceName, face, LF_FACESIZE - 1);
        // wcsncpy adds no terminator when the name fills the whole count.
        chinese.lfFaceName[LF_FACESIZE - 1] = L'\0';
        chinese.lfCharSet = DEFAULT_CHARSET;
        HFONT candidate = CreateFontIndirectW(&chinese);
        if (ShowsChinese(candidate)) {
            if (font != nullptr) {
                // The message font is given up only once a replacement has passed the test, so it
                // remains as the fallback.
                DeleteObject(font);
            }
            return candidate;
        }
        if (candidate != nullptr) {
            DeleteObject(candidate);
        }
    }
    return font;  // none better: the system's own, whose font linking may still help
}

}  // namespace tavelloq::platform::gui::win32

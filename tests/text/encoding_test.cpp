#include "text/encoding.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace tavelloq {
namespace {

using namespace std::string_view_literals;

Bytes Wide(std::u16string_view units) {
    Bytes wide;
    for (char16_t u : units) {
        wide += static_cast<char>(u & 0xFF);
        wide += static_cast<char>(u >> 8);
    }
    return wide + Bytes(2, '\0');
}

TEST(Utf8ToAnsiTest, Examples) {
    EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD\xE6\x96\x87"), "\xD6\xD0\xCE\xC4");  // 中文
    EXPECT_EQ(Utf8ToAnsi("plain ASCII <h1>"), "plain ASCII <h1>");
    EXPECT_EQ(Utf8ToAnsi(""), "");
    EXPECT_EQ(Utf8ToAnsi("\xFF"), "?");
    EXPECT_EQ(Utf8ToAnsi("a\xC0\x80z"), "a??z");  // one U+FFFD per invalid part
    EXPECT_EQ(Utf8ToAnsi("\xE0 \xC0"), "? ?");
    EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80!"), "?\x3F!");           // an emoji: two units, two "?"
    EXPECT_EQ(Utf8ToAnsi("ab\0cd"sv), "ab");                        // the input ends at a NUL
    EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC\xC2\xA5"), "\x80\xA3\xA4");  // € and ¥ (best fit)
}

// The page form gives Utf8ToAnsi of the whole page, a NUL byte as "?", also where a
// NUL, an invalid sequence or a character cut in two meets the end.
TEST(Utf8PageToAnsiTest, SameAsUtf8ToAnsiOfThePageWithItsNulsAsQuestionMarks) {
    const struct {
        std::string_view page;
        std::string_view same;  // the page without NUL bytes
    } pages[] = {
        {"", ""},
        {"<h1>\xE5\x9B\xBE\xE7\x89\x87</h1>", "<h1>\xE5\x9B\xBE\xE7\x89\x87</h1>"},  // 图片
        {"ab\0\xE4\xB8\xAD"
         "cd"sv,
         "ab?\xE4\xB8\xAD"
         "cd"},
        {"\0tail"sv, "?tail"},
        {"cut \xE4\xB8", "cut \xE4\xB8"},
        {"\xFF\xC0\x80 \xF0\x9F\x98\x80", "\xFF\xC0\x80 \xF0\x9F\x98\x80"},
    };
    for (const auto& [page, same] : pages) {
        EXPECT_EQ(Utf8PageToAnsi(Bytes(page)), Utf8ToAnsi(same)) << page;
    }
    Bytes large;
    for (int i = 0; i < 100000; ++i) {
        large += "\xE4\xB8\xAD<p>";
    }
    EXPECT_EQ(Utf8PageToAnsi(large), Utf8ToAnsi(large));
}

TEST(CodePageToUtf16Test, UnitsWithTerminator) {
    EXPECT_EQ(CodePageToUtf16("ab"), "a\0b\0\0\0"sv);
    EXPECT_EQ(CodePageToUtf16(""), "\0\0"sv);
    EXPECT_EQ(CodePageToUtf16("\xE4\xB8\xAD"), "\x2D\x4E\0\0"sv);
    EXPECT_EQ(CodePageToUtf16("\xD6\xD0", CodePageGbk), "\x2D\x4E\0\0"sv);
    EXPECT_EQ(CodePageToUtf16("\xD6\xD0", CodePageAnsi), "\x2D\x4E\0\0"sv);
    EXPECT_EQ(CodePageToUtf16("\x80\xFF", CodePageGbk), "\xAC\x20\xF5\xF8\0\0"sv);
    EXPECT_EQ(CodePageToUtf16("ab", 12345), "");  // an unknown code page
}

TEST(Utf16ToCodePageTest, WindowsTableAndReplacements) {
    struct Case {
        std::u16string_view units;
        std::string_view expected;
    };
    const Case cases[] = {
        {u"\u20AC", "\x80"},
        {u"\u00B7", "\xA1\xA4"},
        {u"\u2014", "\xA1\xAA"},
        {u"\u00A5", "\xA3\xA4"},
        {u"\uF8F5", "\xFF"},
        {u"\uE000", "\xAA\xA1"},  // user-defined area <-> Private Use Area
        {u"\u30FB", "?"},
        {u"\U0001F600", "??"},
        {u"a\xD800z", "a?z"},  // an unpaired surrogate
        {u"\xDC00\xD800", "??"},
        {u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
        {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16ToCodePage(Wide(c.units)), c.expected);
    EXPECT_EQ(Utf16ToCodePage(Wide(u"\u4E2D"), CodePageGbk), "\xD6\xD0");
    EXPECT_EQ(Utf16ToCodePage(Wide(u"\u4E2D\U0001F600"), CodePageUtf8),
              "\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToCodePage(Wide(u"ab"), 12345), "");
    EXPECT_EQ(Utf16ToCodePage(""), "");
    EXPECT_EQ(Utf16ToCodePage("a\0\0\0b\0"sv), "a");  // only up to the first NUL unit
    EXPECT_EQ(Utf16ToCodePage("a\0b"sv), "a");        // no terminator, odd last byte
}

TEST(EdgeConversionTest, GbkToAndFromUtf8AndUtf16) {
    EXPECT_EQ(platform::GbkToUtf8("\xD6\xD0\xCE\xC4 1"), "\xE4\xB8\xAD\xE6\x96\x87 1");
    EXPECT_EQ(platform::Utf8ToGbk("\xE4\xB8\xAD\xE6\x96\x87 1"), "\xD6\xD0\xCE\xC4 1");
    EXPECT_EQ(platform::GbkToUtf16("\xD6\xD0x"), u"\u4E2Dx");
    EXPECT_EQ(platform::Utf16ToGbk(u"\u4E2Dx\U0001F600"), "\xD6\xD0x??");
    EXPECT_EQ(platform::GbkToUtf8(""), "");
    // What a lone lead byte becomes is each system's own: see text/posix, text/windows.
}

}  // namespace
}  // namespace tavelloq

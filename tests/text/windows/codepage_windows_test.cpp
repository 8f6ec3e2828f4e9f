#include <gtest/gtest.h>
#include <windows.h>

#include "platform/codepage.h"
#include "text/encoding.h"

namespace tavelloq {
namespace {

// The code page 936 bytes that the design leaves to the system:
// MultiByteToWideChar turns a lone lead byte at the end into "?", and takes a
// lead byte and the byte after it as one character even when that byte is no
// trail byte (a pair without a character is one "?"), as the program's own
// text operations step over a lead byte and the next byte together.
TEST(WindowsCodePage, LoneLeadByteBecomesAQuestionMark) {
    EXPECT_EQ(platform::GbkToUtf8("\x81"), "?");
    EXPECT_EQ(platform::GbkToUtf8("a\x81"), "a?");
    EXPECT_EQ(platform::GbkToUtf8("\x81 a"), "?a");
}

// Code page 0 is the system's ANSI code page; the test run sets it to 936 (the
// Chinese locale), as it is on the program's users' systems.
TEST(WindowsCodePage, AnsiCodePageIs936) {
    EXPECT_EQ(GetACP(), 936u);
    EXPECT_EQ(Utf16ToCodePage(CodePageToUtf16("\xE4\xB8\xAD")), "\xD6\xD0");
}

}  // namespace
}  // namespace tavelloq

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/codepage.h"
#include "text/encoding.h"

namespace tavelloq {
namespace {

// The code page 936 bytes that the design leaves to the system:
// MultiByteToWideChar turns a lone lead byte at the end into "?".
TEST(WindowsCodePage, LoneLeadByteBecomesAQuestionMark) {
    EXPECT_EQ(platform::GbkToUtf8("\x81"), "?");
    EXPECT_EQ(platform::GbkToUtf8("a\x81"), "a?");
}

// Code page 0 is the system's ANSI code page; the test run sets it to 936 (the
// Chinese locale), as it is on the program's users' systems.
TEST(WindowsCodePage, AnsiCodePageIs936) {
    EXPECT_EQ(GetACP(), 936u);
    EXPECT_EQ(Utf16ToCodePage(CodePageToUtf16("\xE4\xB8\xAD")), "\xD6\xD0");
}

}  // namespace
}  // namespace tavelloq

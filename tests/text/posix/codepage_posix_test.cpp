#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace tavelloq {
namespace {

// The code page 936 bytes that the design leaves to the system: ICU's converter
// turns a lone lead byte into U+FFFD and keeps a following byte that is no
// trail byte as a character of its own.
TEST(PosixCodePage, LoneLeadByteBecomesTheReplacementCharacter) {
    EXPECT_EQ(platform::GbkToUtf8("\x81"), "\xEF\xBF\xBD");
    EXPECT_EQ(platform::GbkToUtf8("a\x81"), "a\xEF\xBF\xBD");
    EXPECT_EQ(platform::GbkToUtf8("\x81 a"), "\xEF\xBF\xBD a");
}

}  // namespace
}  // namespace tavelloq

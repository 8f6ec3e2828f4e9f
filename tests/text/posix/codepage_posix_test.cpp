#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace tavelloq {
namespace {

// The code page 936 bytes that the design leaves to the system: ICU's converter
// turns a lone lead byte into U+FFFD.
TEST(PosixCodePage, LoneLeadByteBecomesTheReplacementCharacter) {
    EXPECT_EQ(platform::GbkToUtf8("\x81"), "\xEF\xBF\xBD");
    EXPECT_EQ(platform::GbkToUtf8("a\x81"), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tavelloq

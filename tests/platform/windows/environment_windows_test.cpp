#include <windows.h>

#include <gtest/gtest.h>

#include "platform/environment.h"

namespace tavelloq::platform {
namespace {

// Variables come from the wide environment, so that a value outside the ANSI
// code page reaches the program whole, in UTF-8.
TEST(WindowsEnvironment, VariablesAreReadWideAsUtf8) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"TAVELLOQ_TEST_VALUE", L"\u00e9t\u00e9 \u590f\u5929"));
    EXPECT_EQ(EnvironmentVariable("TAVELLOQ_TEST_VALUE"),
              "\xC3\xA9t\xC3\xA9 \xE5\xA4\x8F\xE5\xA4\xA9");
    ASSERT_TRUE(SetEnvironmentVariableW(L"TAVELLOQ_TEST_VALUE", L""));
    EXPECT_EQ(EnvironmentVariable("TAVELLOQ_TEST_VALUE"), "");
    ASSERT_TRUE(SetEnvironmentVariableW(L"TAVELLOQ_TEST_VALUE", nullptr));
    EXPECT_EQ(EnvironmentVariable("TAVELLOQ_TEST_VALUE"), std::nullopt);
    EXPECT_NE(UserConfigFolder(), "");
}

}  // namespace
}  // namespace tavelloq::platform

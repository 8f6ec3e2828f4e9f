/*
 * Checks Base64Encode on the padding cases, on NUL and high bytes, and on output long enough to
 * show a line break.
 */
#include "text/base64.h"

#include <gtest/gtest.h>

namespace tavelloq {
namespace {

TEST(Base64Test, Rfc4648Vectors) {
    const std::pair<std::string_view, std::string_view> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [data, encoded] : vectors)
        EXPECT_EQ(Base64Encode(data), encoded) << data;
}

TEST(Base64Test, NulAndHighBytesAndOneLine) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the NUL bytes, at which a plain literal would be cut.
    EXPECT_EQ(Base64Encode("\0"sv), "AA==");
    EXPECT_EQ(Base64Encode("\0\0\0"sv), "AAAA");
    EXPECT_EQ(Base64Encode("a\0b"sv), "YQBi");
    EXPECT_EQ(Base64Encode("\xFF\xFE\xFD"), "//79");
    EXPECT_EQ(Base64Encode("user:pass"), "dXNlcjpwYXNz");
    // 300 bytes are 100 groups of three, so exactly 400 characters without padding.
    const Text long_output = Base64Encode(std::string(300, 'x'));
    EXPECT_EQ(long_output.size(), 400u);
    EXPECT_EQ(long_output.find_first_of("\r\n="), Text::npos);
}

}  // namespace
}  // namespace tavelloq

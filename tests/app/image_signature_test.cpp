#include "app/image_signature.h"

#include <gtest/gtest.h>

#include <string>

namespace tavelloq {
namespace {

TEST(HasImageSignature, KnowsTheImageFormats) {
    using namespace std::string_literals;
    EXPECT_TRUE(HasImageSignature("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00"s));
    EXPECT_TRUE(HasImageSignature("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"s));
    EXPECT_TRUE(HasImageSignature("GIF87a..."));
    EXPECT_TRUE(HasImageSignature("GIF89a..."));
    EXPECT_TRUE(HasImageSignature("RIFF\x24\x00\x00\x00WEBPVP8 "s));
    EXPECT_TRUE(HasImageSignature("BM\x36\x00\x00\x00"s));
}

TEST(HasImageSignature, RefusesEverythingElse) {
    using namespace std::string_literals;
    EXPECT_FALSE(HasImageSignature(""));
    EXPECT_FALSE(HasImageSignature("<html><body>404 Not Found</body></html>"));
    EXPECT_FALSE(HasImageSignature("\xFF\xD8"s));  // cut before the marker byte
    EXPECT_FALSE(HasImageSignature("RIFF\x24\x00\x00\x00WAVEfmt "s));
    EXPECT_FALSE(HasImageSignature("RIFF"));
    EXPECT_FALSE(HasImageSignature("GIF88a"));
    EXPECT_FALSE(HasImageSignature("\x00\xFF\xD8\xFF"s));
}

}  // namespace
}  // namespace tavelloq

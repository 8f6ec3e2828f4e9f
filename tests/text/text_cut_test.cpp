#include "text/text_cut.h"

#include <gtest/gtest.h>

namespace tavelloq {
namespace {

TEST(TextBetweenTest, Markers) {
    struct Case {
        std::string_view source, front, back;
        TextBetweenOptions options;
        std::string_view expected;
    };
    const Case cases[] = {
        {"x<h1>Title</h1>y", "<h1>", "</h1>", {}, "Title"},
        {"x<h1>Title</h1>y", "<H1>", "</H1>", {}, "Title"},
        {"x<h1>Title</h1>y", "<H1>", "</H1>", {.caseSensitive = true}, ""},
        {"x<h1>Title</h1>y", "<h1>", "</h1>", {.caseSensitive = true}, "Title"},
        {"<h1>Title", "<h1>", "</h1>", {}, ""},   // no back after front
        {"Title</h1>", "<h1>", "</h1>", {}, ""},  // no front
        {"<h1></h1>", "<h1>", "</h1>", {}, ""},   // back follows front directly
        {"abc<h1>", "<h1>", "", {}, ""},          // front ends at the last byte
        {"abc", "b", "", {}, ""},                 // empty back
        {"ab,cd", "", ",", {}, "ab"},             // empty front matches at 1
        {"ab,cd", "", ",", {.start = 4}, "ab"},   // ... wherever start lies
        {"ab,cd", "", ",", {.start = 6}, ""},     // ... but not past the end
        {"<a>1</a><a>2</a>", "<a>", "</a>", {}, "1"},
        {"<a>1</a><a>2</a>", "<a>", "</a>", {.start = 2}, "2"},
        {"<a>1</a><a>2</a>", "<a>", "</a>", {.start = 0}, "1"},
        {"<a>1</a><a>2</a>", "<a>", "</a>", {.start = -5}, "1"},
        {"<a>1</a>", "<a>", "</a>", {.start = 99}, ""},
        {"<a>1<a>2</a>", "<a>", "</a>", {}, "1<a>2"},  // only the first front counts
        {"<b>1<a>2</a>", "<a>", "</b>", {}, ""},       // its back is missing, a later one too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextBetween(c.source, c.front, c.back, c.options), c.expected)
            << "'" << c.source << "' '" << c.front << "' '" << c.back << "'";
    }
}

TEST(TextBetweenTest, QuoteTokenStandsForADoubleQuote) {
    const Text front = Text("src=") + Text(QuoteToken);
    EXPECT_EQ(TextBetween("<img src=\"/p/1.jpg\">", front, QuoteToken), "/p/1.jpg");
    // "#引号" followed by a letter finds a quote followed by that letter ...
    EXPECT_EQ(TextBetween("a\"bc;", Text(QuoteToken) + "b", ";"), "c");
    // ... and the five bytes of "#引号" themselves are not matched by it.
    EXPECT_EQ(TextBetween(Text(QuoteToken) + "bc;", Text(QuoteToken) + "b", ";"), "");
    // The token is replaced case-sensitively, the search then ignores case.
    EXPECT_EQ(TextBetween("A\"X\"", Text("a") + Text(QuoteToken), QuoteToken), "X");
}

TEST(TextBetweenTest, StepsOverDoubleByteCharacters) {
    // "<" is 3C and never a second byte, but "A" (41) is: 81 41 holds a false "A".
    EXPECT_EQ(TextBetween("\x81\x41"
                          "B;A1;",
                          "AB", ";"),
              "");
    EXPECT_EQ(TextBetween("\x81\x41"
                          "B;AB1;",
                          "AB", ";"),
              "1");
    EXPECT_EQ(TextBetween("\xD6\xD0x\xCE\xC4y\xD6\xD0", "\xCE\xC4", "\xD6\xD0"), "y");
}

TEST(TextBeforeTest, DelimiterRules) {
    struct Case {
        std::string_view source, delimiter;
        TextBeforeOptions options;
        std::string_view expected;
    };
    const Case cases[] = {
        {"Set-Cookie: a=1", ": ", {}, "Set-Cookie"},
        {": x", ": ", {}, ""},
        {"abc", "", {}, ""},
        {"Key=Value", "v", {}, ""},
        {"Key=Value", "v", {.ignoreCase = true}, "Key="},
        {"a;b;c", ";", {.start = 3}, "a;b"},  // always from the first byte
        {"a;b;c", ";", {.start = 0}, "a"},
        {"a;b;c", ";", {.start = -3}, "a"},
        {"a;b;c", ";", {.start = 5}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextBefore(c.source, c.delimiter, c.options), c.expected)
            << "'" << c.source << "' '" << c.delimiter << "'";
    }
}

}  // namespace
}  // namespace tavelloq

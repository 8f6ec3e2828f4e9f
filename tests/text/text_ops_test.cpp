#include "text/text_ops.h"

#include <gtest/gtest.h>

#include <climits>

namespace tavelloq {
namespace {

// Code page 936 samples. "中" is D6 D0, "文" is CE C4; 81 41 is a double-byte
// character whose second byte is the ASCII "A", B0 A1 one whose second byte is
// the first half of a full-width space.
constexpr std::string_view Zhong = "\xD6\xD0";
constexpr std::string_view Wen = "\xCE\xC4";
constexpr std::string_view LeadA = "\x81\x41";
constexpr std::string_view FullWidthSpace = "\xA1\xA1";

Text Cat(std::initializer_list<std::string_view> parts) {
    Text out;
    for (auto p : parts)
        out += p;
    return out;
}

TEST(FindTest, PositionsStartRulesAndEmptyPart) {
    struct Case {
        std::string_view text, part;
        SearchOptions options;
        int expected;
    };
    const Case cases[] = {
        {"abcabc", "bc", {}, 2},
        {"abcabc", "bc", {.start = 3}, 5},
        {"abcabc", "bc", {.start = 0}, 2},
        {"abcabc", "bc", {.start = -7}, 2},
        {"abcabc", "bc", {.start = 6}, -1},
        {"abcabc", "c", {.start = 6}, 6},
        {"abcabc", "c", {.start = 7}, -1},
        {"abcabc", "x", {}, -1},
        {"abcabc", "", {}, 1},
        {"abcabc", "", {.start = 4}, 1},
        {"abcabc", "", {.start = 7}, -1},
        {"", "", {}, -1},
        {"", "a", {}, -1},
        {"ab", "abc", {}, -1},
        {"xABCx", "abc", {}, -1},
        {"xABCx", "abc", {.ignoreCase = true}, 2},
        {"x[y", "[", {.ignoreCase = true}, 2},  // only letters fold: "[" is not "{"
        {"x{y", "[", {.ignoreCase = true}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Find(c.text, c.part, c.options), c.expected)
            << "'" << c.text << "' / '" << c.part << "' from " << c.options.start;
    }
}

TEST(FindTest, SkipsSecondByteOfDoubleByteCharacters) {
    // "A" appears as the second byte of 81 41 and only later as a character of its own.
    const Text text = Cat({"x", LeadA, "A"});
    EXPECT_EQ(Find(text, "A"), 4);
    EXPECT_EQ(Find(text, "a", {.ignoreCase = true}), 4);
    // D6 D0 CE C4: the pair D0 CE in the middle is not a character.
    const Text zhongwen = Cat({Zhong, Wen, "ab", Wen});
    EXPECT_EQ(Find(zhongwen, "\xD0\xCE"), -1);
    EXPECT_EQ(Find(zhongwen, Wen), 3);
    EXPECT_EQ(Find(zhongwen, Wen, {.start = 4}), 7);
    EXPECT_EQ(Find(zhongwen, "AB", {.ignoreCase = true}), 5);
    EXPECT_EQ(Find(zhongwen, "AB"), -1);
}

TEST(FindTest, CaseFoldingLeavesDoubleByteCharactersExact) {
    // 81 61 differs from 81 41 only in what would be the case of its second byte.
    EXPECT_EQ(Find(LeadA, "\x81\x61", {.ignoreCase = true}), -1);
    EXPECT_EQ(Find(Cat({"Q", LeadA}), Cat({"q", LeadA}), {.ignoreCase = true}), 1);
}

TEST(FindBackwardTest, LastMatchWhollyBeforeStart) {
    struct Case {
        std::string_view text, part;
        BackwardSearchOptions options;
        int expected;
    };
    const Case cases[] = {
        {"a.b.c.d", ".", {}, 6},
        {"a.b.c.d", ".", {.start = 7}, 6},
        {"a.b.c.d", ".", {.start = 6}, 4},
        {"a.b.c.d", ".", {.start = 2}, -1},
        {"a.b.c.d", ".", {.start = 1}, -1},
        {"a.b.c.d", ".", {.start = -1}, -1},
        {"a.b.c.d", ".", {.start = 99}, 6},
        {"abcabc", "bc", {.start = 6}, 2},  // the match at 5 ends at 6, not before it
        {"abcabc", "bc", {.start = 7}, 5},
        {"abcABC", "bc", {.ignoreCase = true}, 5},
        {"abc", "", {}, 1},
        {"abc", "", {.start = 1}, -1},
        {"", "a", {}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindBackward(c.text, c.part, c.options), c.expected)
            << "'" << c.text << "' / '" << c.part << "'";
    }
    EXPECT_EQ(FindBackward(Cat({"A", LeadA}), "A"), 1);
}

TEST(CutTest, LeftRightMiddleCountBytes) {
    EXPECT_EQ(Left("abcdef", 2), "ab");
    EXPECT_EQ(Left("abcdef", 99), "abcdef");
    EXPECT_EQ(Left("abcdef", 0), "");
    EXPECT_EQ(Left("abcdef", -1), "");
    EXPECT_EQ(Right("abcdef", 2), "ef");
    EXPECT_EQ(Right("abcdef", 99), "abcdef");
    EXPECT_EQ(Right("abcdef", -3), "");
    EXPECT_EQ(Middle("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Middle("abcdef", 5, 99), "ef");
    EXPECT_EQ(Middle("abcdef", 0, 2), "");
    EXPECT_EQ(Middle("abcdef", 7, 1), "");
    EXPECT_EQ(Middle("abcdef", 2, 0), "");
    EXPECT_EQ(Left(Zhong, 1), "\xD6");  // bytes, not characters
}

TEST(SplitTest, PiecesAndLimits) {
    struct Case {
        std::string_view text, delimiter;
        SplitOptions options;
        TextArray expected;
    };
    const Case cases[] = {
        {"a,b,c", ",", {}, {"a", "b", "c"}},
        {"a,b,c,", ",", {}, {"a", "b", "c"}},
        {",a,,b", ",", {}, {"", "a", "", "b"}},
        {",", ",", {}, {""}},
        {",,", ",", {}, {"", ""}},
        {"", ",", {}, {}},
        {"abc", "", {}, {"abc"}},
        {"a; b; c", "; ", {}, {"a", "b", "c"}},
        {"a,b,c", ",", {.maxCount = 2}, {"a", "b"}},
        {"a,b,c", ",", {.maxCount = 5}, {"a", "b", "c"}},
        {"a,b,c", ",", {.maxCount = 0}, {}},
        {"a,b,c", ",", {.maxCount = -1}, {}},
        {"aXbxc", "x", {}, {"aXb", "c"}},  // delimiters compare exactly
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.text, c.delimiter, c.options), c.expected)
            << "'" << c.text << "' at '" << c.delimiter << "'";
    }
    EXPECT_EQ(Split("a,b"), (TextArray{"a", "b"}));  // "," is the default delimiter
    // The "A" inside 81 41 is no delimiter.
    EXPECT_EQ(Split(Cat({"x", LeadA, "yAz"}), "A"), (TextArray{Cat({"x", LeadA, "y"}), "z"}));
}

TEST(ReplaceTest, OptionsAndCharacterStarts) {
    struct Case {
        std::string_view text, part, replacement;
        ReplaceOptions options;
        std::string_view expected;
    };
    const Case cases[] = {
        {"aXbxc", "x", "-", {}, "a-b-c"},
        {"aXbxc", "x", "-", {.caseSensitive = true}, "aXb-c"},
        {"xxxx", "xx", "y", {}, "yy"},
        {"aaa", "a", "aa", {}, "aaaaaa"},
        {"x.x.x", "x", "", {.start = 2}, "x.."},
        {"x.x.x", "x", "y", {.count = 2}, "y.y.x"},
        {"x.x.x", "x", "y", {.start = 2, .count = 1}, "x.y.x"},
        {"x.x.x", "x", "y", {.count = 0}, "x.x.x"},
        {"x.x.x", "x", "y", {.start = 6}, "x.x.x"},
        {"x.x.x", "x", "y", {.start = 0}, "y.y.y"},
        {"x.x.x", "", "y", {}, "x.x.x"},
        {"", "x", "y", {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Replace(c.text, c.part, c.replacement, c.options), c.expected)
            << "'" << c.text << "' '" << c.part << "' -> '" << c.replacement << "'";
    }
    // The "A" inside 81 41 stays; a lone lead byte at the very end goes.
    EXPECT_EQ(Replace(Cat({LeadA, "A"}), "A", "b"), Cat({LeadA, "b"}));
    EXPECT_EQ(Replace(Cat({"ab", "\xD6"}), "a", "c"), "cb");
    EXPECT_EQ(Replace(Cat({"ab", "\xD6"}), "a", "c", {.count = 1}), "cb");
}

TEST(SpacesTest, TrimAndRemoveOnlyAsciiAndFullWidthSpaces) {
    const Text padded = Cat({FullWidthSpace, " a b", FullWidthSpace, " "});
    EXPECT_EQ(Trim(padded), "a b");
    EXPECT_EQ(RemoveSpaces(padded), "ab");
    EXPECT_EQ(Trim("\ta\r\n"), "\ta\r\n");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // B0 A1 is a character whose second byte looks like half a full-width space.
    const Text tricky = Cat({"\xB0\xA1", "\xA1\xA1"});
    EXPECT_EQ(Trim(tricky), "\xB0\xA1");
    EXPECT_EQ(RemoveSpaces(Cat({"\xB0\xA1", FullWidthSpace, " x"})), "\xB0\xA1x");
    EXPECT_EQ(RemoveSpaces(Cat({"x\xB0", FullWidthSpace})),
              "x\xB0\xA1\xA1");  // B0 A1 is a character
    EXPECT_EQ(Trim(Cat({" ", Zhong, " ", Wen, " "})), Cat({Zhong, " ", Wen}));
}

TEST(CaseTest, OnlyAsciiLettersChange) {
    EXPECT_EQ(ToUpper("abZ1[`{"), "ABZ1[`{");
    EXPECT_EQ(ToLower("ABz1@[`"), "abz1@[`");
    EXPECT_EQ(ToLower(Cat({"A", LeadA, "B"})), Cat({"a", LeadA, "b"}));
    EXPECT_EQ(ToUpper("\x81\x61z"), "\x81\x61Z");
}

TEST(IntegerValueTest, AtoiLikeAndSaturating) {
    struct Case {
        std::string_view text;
        int expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"  -17x", -17},
        {"+8", 8},
        {"\xA1\xA1 12", 12},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"3.9", 3},
        {"\t5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999999999", INT_MIN},
        {"000000000000000000000000000007", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntegerValue(c.text), c.expected) << "'" << c.text << "'";
}

TEST(NumberToTextTest, ShortestFormUpToThirteenDigits) {
    struct Case {
        double value;
        std::string_view expected;
    };
    const Case cases[] = {
        {2, "2"},
        {10, "10"},
        {72, "72"},
        {0.5, "0.5"},
        {-3.25, "-3.25"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.3333333333333"},
        {123456789012345, "123456789012345"},
        {-999999999999999, "-999999999999999"},
        {2147483648.0, "2147483648"},
        {99999999999999.99, "100000000000000"},
        {1e20, "1e+20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberToText(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace tavelloq

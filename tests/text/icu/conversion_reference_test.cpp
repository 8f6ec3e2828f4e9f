// The program's code-page conversions against ICU's own converter used the plain way,
// by way of UTF-16 (tests/text/icu/reference_conversion.cpp): the same bytes for every
// input. The backend converts between UTF-8 and 936 straight, with its own handling of
// characters past U+FFFF, and must give what the two steps give.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "platform/codepage.h"
#include "tests/text/icu/reference_conversion.h"
#include "text/encoding.h"

namespace tavelloq {
namespace {

namespace differential {

struct Random {
    std::uint64_t state;
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 16);
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }
};

void AppendUtf8(std::uint32_t cp, std::string* out) {
    // Also encodes surrogates and values past U+10FFFF the way a careless writer would.
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | cp >> 6);
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | cp >> 12);
        *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (cp >> 18 & 0x07));
        *out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-8 as pages bring it, and every way it can be broken: overlong forms, encoded
// surrogates, values past U+10FFFF, cut sequences, stray continuation and lead bytes, NUL.
std::string HostileUtf8(Random& random, std::size_t size) {
    std::string out;
    while (out.size() < size) {
        switch (random.Below(10)) {
            case 0:
            case 1:
                for (std::uint32_t n = random.Below(40); n > 0; --n)
                    out += static_cast<char>(0x20 + random.Below(0x5F));
                break;
            case 2:  // Chinese, the euro and yen signs, the PUA, noncharacters
                AppendUtf8(0x4E00 + random.Below(0x5200), &out);
                if (random.OneIn(4))
                    AppendUtf8(std::uint32_t{0x20AC}, &out);
                if (random.OneIn(4))
                    AppendUtf8(std::uint32_t{0xA5}, &out);
                if (random.OneIn(4))
                    AppendUtf8(0xE000 + random.Below(0x1900), &out);
                if (random.OneIn(8))
                    AppendUtf8(0xFFFE + random.Below(2), &out);
                break;
            case 3:  // any scalar value or surrogate
                AppendUtf8(random.Below(0x110000), &out);
                break;
            case 4:  // past U+10FFFF (F4 90.. and F5..F7 leads)
                AppendUtf8(0x110000 + random.Below(0xF0000), &out);
                break;
            case 5: {  // a sequence cut short
                std::string whole;
                AppendUtf8(0x80 + random.Below(0x10FF80), &whole);
                out += whole.substr(0, 1 + random.Below(static_cast<std::uint32_t>(whole.size())));
                break;
            }
            case 6:  // overlong forms
                switch (random.Below(3)) {
                    case 0:
                        out += static_cast<char>(0xC0 + random.Below(2));
                        out += static_cast<char>(0x80 + random.Below(0x40));
                        break;
                    case 1:
                        out += '\xE0';
                        out += static_cast<char>(0x80 + random.Below(0x20));
                        out += static_cast<char>(0x80 + random.Below(0x40));
                        break;
                    default:
                        out += '\xF0';
                        out += static_cast<char>(0x80 + random.Below(0x10));
                        out += static_cast<char>(0x80 + random.Below(0x40));
                        out += static_cast<char>(0x80 + random.Below(0x40));
                }
                break;
            case 7:  // stray bytes
                out += static_cast<char>(0x80 + random.Below(0x80));
                break;
            case 8:
                out += static_cast<char>(random.Below(256));
                if (random.OneIn(64))
                    out += '\0';
                break;
            default:
                AppendUtf8(0x80 + random.Below(0x780), &out);
        }
    }
    return out;
}

// Code page 936 bytes: double-byte characters, lead bytes with every kind of trail byte
// (valid, ASCII, invalid, another lead), the single bytes 80 and FF, the user-defined areas.
std::string HostileGbk(Random& random, std::size_t size) {
    std::string out;
    while (out.size() < size) {
        switch (random.Below(6)) {
            case 0:
                for (std::uint32_t n = random.Below(30); n > 0; --n)
                    out += static_cast<char>(0x20 + random.Below(0x5F));
                break;
            case 1:
            case 2:
                out += static_cast<char>(0xB0 + random.Below(0x28));
                out += static_cast<char>(0xA1 + random.Below(0x5E));
                break;
            case 3:
                out += static_cast<char>(0x81 + random.Below(0x7E));
                out += static_cast<char>(random.Below(256));
                break;
            case 4:
                out += static_cast<char>(0x80 + random.Below(0x80));
                break;
            default:
                out += static_cast<char>(random.Below(256));
        }
    }
    return out;
}

// UTF-16 units: ASCII, CJK, the PUA, paired and lone surrogates, NUL, anything.
std::u16string HostileUnits(Random& random, std::size_t count) {
    std::u16string out;
    while (out.size() < count) {
        switch (random.Below(7)) {
            case 0:
                out += static_cast<char16_t>(0x20 + random.Below(0x5F));
                break;
            case 1:
                out += static_cast<char16_t>(0x4E00 + random.Below(0x5200));
                break;
            case 2:
                out += static_cast<char16_t>(0xD800 + random.Below(0x400));
                out += static_cast<char16_t>(0xDC00 + random.Below(0x400));
                break;
            case 3:
                out += static_cast<char16_t>(0xD800 + random.Below(0x800));
                break;
            case 4:
                out += static_cast<char16_t>(0xE000 + random.Below(0x1900));
                break;
            case 5:
                if (random.OneIn(32))
                    out += u'\0';
                out += static_cast<char16_t>(0x80 + random.Below(0x3000));
                break;
            default:
                out += static_cast<char16_t>(random.Next());
        }
    }
    return out;
}

Bytes LittleEndian(std::u16string_view units) {
    Bytes wide;
    for (const char16_t u : units) {
        wide += static_cast<char>(u & 0xFF);
        wide += static_cast<char>(u >> 8);
    }
    return wide;
}

constexpr int CodePages[] = {CodePageUtf8, CodePageGbk, CodePageAnsi, 1252, 12345};

// Equal byte or unit strings; a failure shows where they part, not megabytes of them.
template <typename String>
testing::AssertionResult Same(const String& actual, const String& expected) {
    if (actual == expected)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const auto around = [at](const String& text) {
        std::string hex;
        char digits[8];
        for (std::size_t i = at < 4 ? 0 : at - 4; i < text.size() && i < at + 8; ++i) {
            std::snprintf(
                digits, sizeof digits, " %0*X", static_cast<int>(2 * sizeof text[i]),
                static_cast<unsigned>(
                    static_cast<std::make_unsigned_t<typename String::value_type>>(text[i])));
            hex += digits;
        }
        return hex;
    };
    return testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size() << ", first difference at "
           << at << ":\n  actual  " << around(actual) << "\n  expected" << around(expected);
}

// Every conversion of the program on `bytes` (taken as UTF-8, as 936 and as UTF-16LE
// units) against the reference; `what` names the input in a failure.
void ExpectSameAsReference(std::string_view bytes, const std::string& what) {
    SCOPED_TRACE(what + ", " + std::to_string(bytes.size()) + " bytes");
    EXPECT_TRUE(Same(Utf8ToAnsi(bytes), reference::Utf8ToAnsi(bytes)));
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    for (const int codePage : CodePages) {
        SCOPED_TRACE("code page " + std::to_string(codePage));
        EXPECT_TRUE(
            Same(CodePageToUtf16(bytes, codePage), reference::CodePageToUtf16(bytes, codePage)));
        EXPECT_TRUE(
            Same(Utf16ToCodePage(bytes, codePage), reference::Utf16ToCodePage(bytes, codePage)));
        std::u16string wide;
        std::u16string expectedWide;
        EXPECT_EQ(platform::MultiByteToUtf16(codePage, bytes, &wide),
                  reference::MultiByteToUtf16(codePage, bytes, &expectedWide));
        EXPECT_TRUE(Same(wide, expectedWide));
        std::string narrow;
        std::string expectedNarrow;
        EXPECT_EQ(platform::Utf16ToMultiByte(codePage, units, &narrow),
                  reference::Utf16ToMultiByte(codePage, units, &expectedNarrow));
        EXPECT_TRUE(Same(narrow, expectedNarrow));
    }
    std::u16string fromGbk;
    reference::MultiByteToUtf16(CodePageGbk, bytes, &fromGbk);
    EXPECT_TRUE(Same(platform::GbkToUtf16(bytes), fromGbk));
    std::string expected;
    reference::Utf16ToMultiByte(CodePageUtf8, fromGbk, &expected);
    EXPECT_TRUE(Same(platform::GbkToUtf8(bytes), expected));
    std::u16string fromUtf8;
    reference::MultiByteToUtf16(CodePageUtf8, bytes, &fromUtf8);
    reference::Utf16ToMultiByte(CodePageGbk, fromUtf8, &expected);
    EXPECT_TRUE(Same(platform::Utf8ToGbk(bytes), expected));
    reference::Utf16ToMultiByte(CodePageGbk, units, &expected);
    EXPECT_TRUE(Same(platform::Utf16ToGbk(units), expected));
}

}  // namespace differential

TEST(ConversionMatchesReferenceTest, LargeRandomAndHostileInputs) {
    using namespace differential;
    Random random{0x2545F4914F6CDD1Dull};
    // Large inputs run across the converters' internal blocks; many short ones end in
    // every kind of cut sequence.
    for (const std::size_t size : {std::size_t{1} << 20, std::size_t{300'001}}) {
        ExpectSameAsReference(HostileUtf8(random, size), "hostile UTF-8");
        ExpectSameAsReference(HostileGbk(random, size), "hostile 936");
        ExpectSameAsReference(LittleEndian(HostileUnits(random, size / 2)), "hostile UTF-16");
        std::string noise(size, '\0');
        for (char& byte : noise)
            byte = static_cast<char>(random.Next());
        ExpectSameAsReference(noise, "random bytes");
    }
    std::string shortInputs[3];
    for (int i = 0; i < 2000; ++i) {
        const std::size_t size = random.Below(24);
        shortInputs[0] = HostileUtf8(random, size).substr(0, size);
        shortInputs[1] = HostileGbk(random, size).substr(0, size);
        shortInputs[2] = LittleEndian(HostileUnits(random, size / 2 + 1)).substr(0, size);
        for (const std::string& input : shortInputs)
            ExpectSameAsReference(input, "short input " + std::to_string(i));
        if (HasFailure())
            break;
    }
}

TEST(ConversionMatchesReferenceTest, EveryUnitAndEveryBytePair) {
    using namespace differential;
    // Every UTF-16 unit, in order and next to each other.
    std::u16string allUnits;
    for (std::uint32_t unit = 1; unit < 0x10000; ++unit)
        allUnits += static_cast<char16_t>(unit);
    ExpectSameAsReference(LittleEndian(allUnits), "every unit");
    // Every pair of bytes, alone, followed by an ASCII letter, and all in a row.
    std::string inRow;
    std::string withLetter;
    for (int lead = 0; lead < 256; ++lead) {
        std::string pairs;
        for (int trail = 0; trail < 256; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            pairs += pair;
            withLetter += pair + "a";
        }
        inRow += pairs;
        ExpectSameAsReference(std::string(1, static_cast<char>(lead)), "one byte");
    }
    ExpectSameAsReference(inRow, "every byte pair in a row");
    ExpectSameAsReference(withLetter, "every byte pair and a letter");
    // Every three-byte UTF-8 sequence, and each cut after two bytes.
    std::string threes;
    std::string cut;
    for (int lead = 0xE0; lead <= 0xEF; ++lead) {
        for (int second = 0x80; second <= 0xBF; ++second) {
            for (int third = 0x80; third <= 0xBF; ++third)
                threes +=
                    {static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)};
            cut += {static_cast<char>(lead), static_cast<char>(second), ' '};
        }
    }
    ExpectSameAsReference(threes, "every three-byte sequence");
    ExpectSameAsReference(cut, "three-byte sequences cut short");
}

}  // namespace
}  // namespace tavelloq

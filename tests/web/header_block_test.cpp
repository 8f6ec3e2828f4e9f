#include "web/header_block.h"

#include <gtest/gtest.h>

namespace tavelloq {
namespace {

struct LineCase {
    const char* line;
    const char* name;
    const char* value;
};

TEST(HeaderLine, NameAndValueAreTrimmedAroundTheFirstColon) {
    const LineCase cases[] = {
        {"  Accept  :  */*  ", "Accept", "*/*"},
        {"Referer: http://host:8080/a", "Referer", "http://host:8080/a"},
        {"no colon here", "", ""},
        {"", "", ""},
        {":", "", ""},
        {"Name:", "Name", ""},
        {": value", "", "value"},
        {"Tab:\tx\t", "Tab", "\tx\t"},            // only spaces are trimmed
        {"Wide:\xA1\xA1v\xA1\xA1", "Wide", "v"},  // the full-width space is a space
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(HeaderLineName(c.line), c.name);
        EXPECT_EQ(HeaderLineValue(c.line), c.value);
    }
}

TEST(CapitaliseFirst, OnlyAnAsciiFirstLetterChanges) {
    EXPECT_EQ(CapitaliseFirst(""), "");
    EXPECT_EQ(CapitaliseFirst("accept"), "Accept");
    EXPECT_EQ(CapitaliseFirst("Accept"), "Accept");
    EXPECT_EQ(CapitaliseFirst("aCCEPT"), "ACCEPT");
    EXPECT_EQ(CapitaliseFirst("1abc"), "1abc");
    EXPECT_EQ(CapitaliseFirst("\xD6\xD0x"), "\xD6\xD0x");
}

struct BlockCase {
    const char* block;
    const char* normalised;
};

TEST(NormaliseHeaderCase, CapitalisesEveryNamePieceAndDropsLinesWithoutColon) {
    const BlockCase cases[] = {
        {"accept: a\r\nno colon\r\n\r\nx-y-z:1", "Accept: a\r\nX-Y-Z:1"},
        {"content-type: text/plain", "Content-Type: text/plain"},
        {"user-agent: mozilla/5.0", "User-Agent: mozilla/5.0"},  // values are never touched
        {"x-REQUESTED-with: x", "X-REQUESTED-With: x"},
        {"\r\naccept: */*\r\nreferer: http://h/", "Accept: */*\r\nReferer: http://h/"},
        {"accept: a\r\n", "Accept: a"},    // no CR LF after the last line
        {"  accept : a", "  accept : a"},  // the name is not trimmed: its first byte is a space
        {"x-: a", "X-: a"},                // a trailing dash survives through the rest of the line
        {"-x: a", "-X: a"},                // a leading empty piece is kept
        {"a--b: c", "A--B: c"},
        {"-: a", "-: a"},
        {": a", ": a"},
        {"Accept:+image/webp", "Accept:+image/webp"},
        {"", ""},
        {"no colon\r\n\r\n", ""},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(NormaliseHeaderCase(c.block), c.normalised);
    }
}

}  // namespace
}  // namespace tavelloq

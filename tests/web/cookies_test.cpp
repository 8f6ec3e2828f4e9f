#include "web/cookies.h"

#include <gtest/gtest.h>

namespace tavelloq {
namespace {

TEST(MergeCookiesTest, Table) {
    struct Case {
        std::string_view cookies, received, merged, receivedAfter;
    };
    const Case cases[] = {
        {"a=1; b=2", "b=3", "b=3; a=1", "b=3"},
        {"a=1; b=2", "b=deleted", "a=1", "b=deleted"},
        {"a=1", "a=deleted; c=3", "c=3", "a=deleted;c=3"},
        {"a=1; a=2", "", "a=1", ""},
        {"", "x=1; x=2", "x=1; x=2", "x=1;x=2"},
        {"", "x=1; x=1", "x=1", "x=1;x=1"},
        {"flag; a=1", "flag=on", "flag=on; a=1", "flag=on"},
        {"Sid=1", "sid=2", "sid=2; Sid=1", "sid=2"},
        {"a= hello world", "", "a=helloworld", ""},
        {"a=1;;b=2", "", "a=1; ; b=2", ""},
        {"", "", "", ""},
        {"tok=ab==", "", "tok=ab==", ""},
        {"", "b = 3", "b=3", "b=3"},
        {"a=1",
         "\xA1\xA1"
         "b=2 ;",
         "b=2; a=1", "b=2;"},  // full-width space, trailing ";"
        {"a=deleted", "", "", ""},
    };
    for (const auto& c : cases) {
        Text cookies(c.cookies), received(c.received);
        const Text result = MergeCookies(&cookies, &received);
        EXPECT_EQ(result, c.merged) << "'" << c.cookies << "' + '" << c.received << "'";
        EXPECT_EQ(cookies, c.merged) << "'" << c.cookies << "' + '" << c.received << "'";
        EXPECT_EQ(received, c.receivedAfter) << "'" << c.cookies << "' + '" << c.received << "'";
    }
}

TEST(CookieItemsTest, NamesLookupAndDuplicates) {
    EXPECT_EQ(CookieName("a=1"), "a");
    EXPECT_EQ(CookieName(" a =1=2"), "a");
    EXPECT_EQ(CookieName("flag"), "flag");
    EXPECT_EQ(CookieName("=x"), "");
    EXPECT_EQ(CookieName(""), "");

    const TextArray items = {"a=1", "", "flag", "b=2"};
    EXPECT_TRUE(FindCookie(items, "flag"));
    EXPECT_TRUE(FindCookie(items, "b"));
    EXPECT_TRUE(FindCookie(items, ""));
    EXPECT_FALSE(FindCookie(items, "B"));
    EXPECT_FALSE(FindCookie({}, ""));

    EXPECT_EQ(IndexOfText(items, "a=1"), 1);
    EXPECT_EQ(IndexOfText(items, ""), 2);
    EXPECT_EQ(IndexOfText(items, "b=2"), 4);
    EXPECT_EQ(IndexOfText(items, "a"), -1);

    EXPECT_EQ(RemoveDuplicateItems("a; b; a; ; c; ; b", "; "), "a; b; ; c");
    EXPECT_EQ(RemoveDuplicateItems("", "; "), "");
    EXPECT_EQ(RemoveDuplicateItems("x,x,y", ","), "x,y");
    EXPECT_EQ(RemoveDuplicateItems("x,x", ""), "x,x");
}

}  // namespace
}  // namespace tavelloq

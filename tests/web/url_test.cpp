#include "web/url.h"

#include <gtest/gtest.h>

namespace tavelloq {
namespace {

struct UrlCase {
    std::string_view url, host;
    int port;
    std::string_view path;
};

const UrlCase UrlCases[] = {
    {"http://Pics.Example.com:8080/a/b?c=1", "pics.example.com", 8080, "/a/b?c=1"},
    {"https://Img.Example.com", "img.example.com", 443, "/"},
    {"HTTPS://Example.com/", "example.com", 443, "/"},
    {"pics.example.com/p", "pics.example.com", 80, "/p"},
    {"http://10.0.0.1:81/x", "10.0.0.1", 81, "/x"},
    // The one-letter host also occurs in the scheme, so the path starts at its "//".
    {"http://h:/x", "h", 0, "//h:/x"},
    {"", "", 80, "/"},
    {"http://Example.com/A/B#Frag", "example.com", 80, "/A/B#Frag"},  // path keeps its case
    {"ftp://x.org/f", "ftp", 0, "//x.org/f"},  // no "http://": it goes in front
    {"https://a.b:8443", "a.b", 8443, "/"},
};

TEST(UrlTest, HostPortAndPath) {
    for (const auto& c : UrlCases) {
        EXPECT_EQ(UrlHost(c.url), c.host) << c.url;
        EXPECT_EQ(UrlPort(c.url), c.port) << c.url;
        EXPECT_EQ(UrlPath(c.url), c.path) << c.url;
    }
}

TEST(UrlTest, HostOptions) {
    struct Case {
        std::string_view url;
        UrlHostOptions options;
        std::string_view expected;
    };
    const Case cases[] = {
        {"http://Pics.Example.com:8080/a/b?c=1", {.keepPort = true}, "pics.example.com:8080"},
        {"http://Pics.Example.com:8080/a/b?c=1", {.domainOnly = true}, "example.com"},
        {"http://Pics.Example.com:8080/a",
         {.domainOnly = true, .keepPort = true},
         "example.com:8080"},
        {"http://10.0.0.1:81/x", {.domainOnly = true}, "0.1"},
        {"http://localhost/x", {.domainOnly = true}, "localhost"},
        // The label-counting procedure.
        {"a.b.c.d", {.domainOnly = true, .labelCount = 0}, "d"},
        {"a.b.c.d", {.domainOnly = true, .labelCount = 1}, "c.d"},
        {"a.b.c.d", {.labelCount = 1}, "b.c.d"},
        {"http://a.b.c.d/p", {.labelCount = 0}, "c.d"},
        {"https://A.b.c.d:81/p", {.domainOnly = true, .labelCount = 1}, "c.d"},
        {"https://a.b.c.d:81/p", {.keepPort = true, .labelCount = 1}, "b.c.d:81"},
        {"b.c", {.labelCount = 5}, "b.c"},  // fewer labels than asked for: all of them
        {"b.c", {.domainOnly = true, .labelCount = 5}, "b.c"},
        {"a.b.c.d", {.domainOnly = true, .labelCount = -2}, "d"},
        {"", {.labelCount = 1}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlHost(c.url, c.options), c.expected)
            << c.url << " labelCount " << c.options.labelCount.value_or(-99);
    }
}

TEST(UrlTest, PortDigits) {
    struct Case {
        std::string_view url;
        int expected;
    };
    const Case cases[] = {
        {"http://h:81x/", 81},
        {"http://h:x81/", 0},
        {"http://a:1:82/", 82},              // the text after the last ":"
        {"http://h:\xA3\xB8\xA3\xB1/", 81},  // full-width digits ８１
        {"http://h:8\xA3\xB1"
         "2/",
         812},  // mixed with ASCII digits
        {"http://h:99999999999/", 2147483647},
        {"http://h:-5/", -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlPort(c.url), c.expected) << c.url;
}

}  // namespace
}  // namespace tavelloq

// Where the Windows backend's own resolution takes a redirect: the reference
// examples of RFC 3986 (section 5.4) and the addresses it refuses to follow.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/windows/response_text.h"

namespace tavelloq::platform::windows {
namespace {

// "host:port path", or "" when the redirect is not followed.
std::string Resolved(const char* base, const char* location) {
    const std::optional<RedirectTarget> target = ResolveRedirect(base, location);
    if (!target) {
        return "";
    }
    return (target->secure ? "s " : "") + target->host + ":" + std::to_string(target->port) + " " +
           target->path;
}

TEST(ResolveRedirect, TakesTheReferenceExamplesAndRefusesWhatNamesNoUsableAddress) {
    const char* const Base = "http://a/b/c/d;p?q";
    const struct {
        const char* base;
        const char* location;
        const char* expected;
    } cases[] = {
        {Base, "g", "a:80 /b/c/g"},
        {Base, "./g", "a:80 /b/c/g"},
        {Base, "g/", "a:80 /b/c/g/"},
        {Base, "/g", "a:80 /g"},
        {Base, "//g", "g:80 /"},
        {Base, "?y", "a:80 /b/c/d;p?y"},
        {Base, "g?y", "a:80 /b/c/g?y"},
        {Base, "#s", "a:80 /b/c/d;p?q"},
        {Base, "g#s", "a:80 /b/c/g"},
        {Base, ";x", "a:80 /b/c/;x"},
        {Base, ".", "a:80 /b/c/"},
        {Base, "..", "a:80 /b/"},
        {Base, "../g", "a:80 /b/g"},
        {Base, "../..", "a:80 /"},
        {Base, "../../../g", "a:80 /g"},
        {Base, "/./g", "a:80 /g"},
        {Base, "g..", "a:80 /b/c/g.."},
        {Base, "./../g", "a:80 /b/g"},
        {Base, "g/../h", "a:80 /b/c/h"},
        {Base, "http:g", ""},  // no host: RFC 3986 reads it strictly
        // Another port, scheme or host; the user part is dropped; unsafe bytes escaped.
        {"http://127.0.0.1:18186/item/1.html", "http://127.0.0.1:18187/x y",
         "127.0.0.1:18187 /x%20y"},
        {Base, "HTTPS://u:p@b:8443/z", "s b:8443 /z"},
        {Base, "http://[::1]:81/", "::1:81 /"},
        // Nothing to follow.
        {Base, "", ""},
        {Base, "ftp://a/g", ""},
        {Base, "mailto:x@y", ""},
        {Base, "http://a:0/", ""},
        {Base, "http://a:65536/", ""},
        {Base, "http://a:8x/", ""},
        {Base, "http:///g", ""},
        {Base, "http://a b/", ""},
        {Base, "http://[zz]/", ""},
        {Base, "http://a:b:80/", ""},
        {Base, "/g\r\nX-Injected: 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(Resolved(c.base, c.location), c.expected);
    }
}

}  // namespace
}  // namespace tavelloq::platform::windows

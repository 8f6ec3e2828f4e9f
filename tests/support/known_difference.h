#pragma once
// Marks an assertion that holds on Windows, as Windows documents it, but that
// Wine is known to break. The assertion keeps the program's expectation; under
// Wine its outcome is recorded (the test's "known_wine_difference" property and
// one line on the output) instead of failing the test, so that a Wine that
// behaves as Windows does shows at once. Every test that uses it is named in the
// list of docs/windows.md, which scripts/check-wine-differences.sh checks.
//
// `reason` is a string literal.
//
//   KNOWN_WINE_DIFFERENCE("Wine sends the cookie twice after a redirect",
//                         EXPECT_EQ(request.HeaderValues("Cookie").size(), 1u));

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/wine.h"

#define KNOWN_WINE_DIFFERENCE(reason, assertion)                                                  \
    do {                                                                                          \
        if (!::tavelloq::test_support::RunningUnderWine()) {                                      \
            assertion;                                                                            \
            break;                                                                                \
        }                                                                                         \
        ::testing::TestPartResultArray wineResults;                                               \
        {                                                                                         \
            ::testing::ScopedFakeTestPartResultReporter wineReporter(                             \
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,       \
                &wineResults);                                                                    \
            assertion;                                                                            \
        }                                                                                         \
        const bool wineDiffers = wineResults.size() > 0;                                          \
        ::testing::Test::RecordProperty("known_wine_difference",                                  \
                                        wineDiffers ? (reason) : "gone: " reason);                \
        std::printf("[ WINE     ] %s: %s (%s:%d)\n",                                              \
                    wineDiffers ? "known difference" : "now agrees", reason, __FILE__, __LINE__); \
    } while (0)

namespace tavelloq::test_support {

// For a case that cannot even run under Wine (it would hang, or Wine's own
// fault would crash the test): true under Wine, where it records the reason as
// a known difference instead. Every test that uses it is named in docs/windows.md,
// as above.
//
//   if (!LeftOutUnderWine("Wine's object cannot end an endless body")) { ... }
inline bool LeftOutUnderWine(const char* reason) {
    if (!RunningUnderWine()) {
        return false;
    }
    ::testing::Test::RecordProperty("known_wine_difference", reason);
    std::printf("[ WINE     ] left out, a known difference: %s\n", reason);
    return true;
}

}  // namespace tavelloq::test_support

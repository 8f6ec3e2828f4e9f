// What arrives in place of the caller's skipped "Connection: keep-alive" line.
// The request object adds its own "Connection: Keep-Alive" in the skipped line's place.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/loopback_server.h"
#include "web/fetch_winhttp.h"

namespace tavelloq {
namespace {

using testing::ElementsAre;

TEST(WinHttpFetchConnectionLine, TheObjectsOwnKeepAliveTakesTheSkippedLinesPlace) {
    test_support::LoopbackServer server;
    server.Route("/c", test_support::Reply(200));
    Text headers = "Connection: keep-alive\r\nX-A: 1";
    FetchViaWinHttp(server.Url("/c"),
                    {.headers = &headers, .completeHeaders = false, .normaliseCase = false});
    EXPECT_THAT(server.LastRequest().HeaderValues("Connection"), ElementsAre("Keep-Alive"));
}

}  // namespace
}  // namespace tavelloq

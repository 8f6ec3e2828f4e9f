// What arrives in place of the caller's skipped "Connection: keep-alive" line.
// libcurl adds no Connection line of its own: the skipped line leaves none.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/loopback_server.h"
#include "web/fetch_winhttp.h"

namespace tavelloq {
namespace {

using testing::IsEmpty;

TEST(WinHttpFetchConnectionLine, NoConnectionLineTakesTheSkippedOnesPlace) {
    test_support::LoopbackServer server;
    server.Route("/c", test_support::Reply(200));
    Text headers = "Connection: keep-alive\r\nX-A: 1";
    FetchViaWinHttp(server.Url("/c"),
                    {.headers = &headers, .completeHeaders = false, .normaliseCase = false});
    EXPECT_THAT(server.LastRequest().HeaderValues("Connection"), IsEmpty());
}

}  // namespace
}  // namespace tavelloq

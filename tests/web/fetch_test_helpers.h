#pragma once
// Small helpers shared by the request-routine tests.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_server.h"
#include "tests/support/wire_lines.h"
#include "text/text_ops.h"
#include "web/header_block.h"

namespace tavelloq::fetch_test {

// The header lines of a recorded request that its caller decides (see
// tests/support/wire_lines.h).
using test_support::CallerLines;

// Answers with the request target as body and sets a cookie named after it.
inline test_support::Handler EchoTarget() {
    return [](test_support::Exchange& exchange) {
        test_support::Response response;
        response.headerLines = {"Set-Cookie: t=" + exchange.request.target + "; path=/echo"};
        response.body = exchange.request.target;
        exchange.Send(response);
    };
}

}  // namespace tavelloq::fetch_test

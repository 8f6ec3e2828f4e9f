#pragma once
// Small helpers shared by the request-routine tests.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_server.h"
#include "text/text_ops.h"
#include "web/header_block.h"

namespace tavelloq::fetch_test {

// The header lines of a recorded request, without those that HTTP itself adds
// (Host, Content-Length) and any others named.
inline std::vector<std::string> CallerLines(const test_support::RecordedRequest& request,
                                            std::initializer_list<std::string_view> alsoSkip = {}) {
    std::vector<std::string> lines;
    for (const std::string& line : request.headerLines) {
        const Text name = ToLower(HeaderLineName(line));
        bool skip = name == "host" || name == "content-length";
        for (std::string_view other : alsoSkip) {
            skip = skip || name == ToLower(other);
        }
        if (!skip) {
            lines.push_back(line);
        }
    }
    return lines;
}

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

#pragma once
// What a recorded request says that its caller and the program's rules decide,
// apart from what each system's HTTP facility adds by itself where it likes.
// The same wire tests then hold on every system; each backend's own tests (under
// tests/platform/posix and tests/platform/windows) pin the rest down: where
// Host stands, whether Connection is sent, the defaults' order.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_server.h"

namespace tavelloq::test_support {

// The header lines of `request` in the order they arrived, without those that
// the facility adds by itself (Host, Content-Length, Connection) and without
// the lines named in `alsoSkip` (ASCII case ignored), each as received but for
// trailing blanks (an empty value is "Name:" whether or not a space follows).
std::vector<std::string> CallerLines(const RecordedRequest& request,
                                     std::initializer_list<std::string_view> alsoSkip = {});

}  // namespace tavelloq::test_support

#pragma once
// JSON values for the event stream of tavelloq-get.

#include <chrono>
#include <string>
#include <string_view>

namespace tavelloq::get {

// `text` (UTF-8; invalid sequences become U+FFFD) as a quoted JSON string.
std::string JsonString(std::string_view text);

// `time` in ISO 8601, UTC, to the millisecond: "2027-01-05T05:15:18.123Z".
std::string UtcTimeText(std::chrono::system_clock::time_point time);

}  // namespace tavelloq::get

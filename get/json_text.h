#pragma once
// JSON values for the event stream of tavelloq-get.

#include <string>
#include <string_view>

namespace tavelloq::get {

// `text` (UTF-8; invalid sequences become U+FFFD) as a quoted JSON string.
std::string JsonString(std::string_view text);

}  // namespace tavelloq::get

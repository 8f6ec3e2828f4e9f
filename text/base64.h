#pragma once

#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

// Standard Base64 (RFC 4648) with "=" padding, on one line; empty for empty data.
Text Base64Encode(std::string_view data);

}  // namespace tavelloq

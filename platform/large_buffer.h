#pragma once

#include <cstddef>
#include <string>

namespace tavelloq::platform {

// Reserves room for `bytes` more bytes in `buffer`. A large buffer is backed by
// huge pages where the system offers them: filling 50 MB of fresh 4 KB pages
// costs more page faults than the transfer itself takes on loopback.
void ReserveBytes(std::string& buffer, std::size_t bytes);

}  // namespace tavelloq::platform

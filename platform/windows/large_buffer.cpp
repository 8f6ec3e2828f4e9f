#include "platform/large_buffer.h"

namespace tavelloq::platform {

// Windows gives large pages only to processes holding the lock-pages privilege,
// which the program does not ask for: a plain reservation, growing once.
void ReserveBytes(std::string& buffer, std::size_t bytes) {
    const std::size_t wanted = buffer.size() + bytes;
    if (wanted > buffer.capacity()) {
        buffer.reserve(wanted);
    }
}

}  // namespace tavelloq::platform

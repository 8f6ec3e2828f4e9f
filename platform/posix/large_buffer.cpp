#include "platform/large_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tavelloq::platform {
namespace {

constexpr std::size_t HugePageWorthBytes = std::size_t{4} << 20;

}  // namespace

void ReserveBytes(std::string& buffer, std::size_t bytes) {
    const std::size_t wanted = buffer.size() + bytes;
    if (wanted <= buffer.capacity()) {
        return;
    }
    buffer.reserve(wanted);
    if (buffer.capacity() < HugePageWorthBytes) {
        return;
    }
    // Only a hint: the whole pages inside the new buffer, and a failure changes nothing.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + buffer.capacity()) / page * page;
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

}  // namespace tavelloq::platform

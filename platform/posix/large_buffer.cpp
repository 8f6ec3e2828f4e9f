#include "platform/large_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tavelloq::platform {
namespace {

constexpr std::size_t kHugePageWorthBytes = std::size_t{4} << 20;

}  // namespace

char* AllocatePages(std::size_t bytes) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
}

void ReleasePages(char* pages, std::size_t bytes) {
    if (pages != nullptr) {
        munmap(pages, bytes);
    }
}

void AdviseLargeBuffer(char* begin, std::size_t bytes) {
    if (bytes < kHugePageWorthBytes) {
        return;
    }
    // Only a hint, over the whole pages inside the buffer: where the system has
    // huge pages, filling 50 MB of them costs far fewer page faults. A failure
    // changes nothing.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = (start + bytes) / page * page;
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

}  // namespace tavelloq::platform

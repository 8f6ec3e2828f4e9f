#include "platform/large_buffer.h"

#include <windows.h>

namespace tavelloq::platform {

// Pages straight from the system: VirtualAlloc reserves and commits them
// zero-filled, the system hands out the physical pages as they are first
// touched, and VirtualFree returns them at once.
char* AllocatePages(std::size_t bytes) {
    return static_cast<char*>(
        VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void ReleasePages(char* pages, std::size_t) {
    if (pages != nullptr) {
        VirtualFree(pages, 0, MEM_RELEASE);
    }
}

// No warming ahead on Windows: the pages come as the bytes do.
struct PageWarmer::State {};

PageWarmer::PageWarmer(char*, std::size_t, const std::atomic<std::size_t>*) {}

PageWarmer::~PageWarmer() = default;

}  // namespace tavelloq::platform

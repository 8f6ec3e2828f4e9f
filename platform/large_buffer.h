#pragma once
// Room for a response body of any size that grows without copying what it
// already holds, so that the memory of a body is the body plus a small
// constant at every size, with or without an announced length.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavelloq::platform {

// The most of an announced length that is reserved at once: a Content-Length
// is what a server promises, not what it sends.
inline constexpr std::size_t LargestReservedLength = std::size_t{1} << 30;

class BodyBuffer {
  public:
    // `announcedLength`: what the response announces (0: nothing); that much is
    // reserved at once, up to LargestReservedLength. Without an announcement a
    // body past a few KB gets room for `ceiling` bytes (0: none, then up to
    // LargestReservedLength) in one reservation: address space only, the pages
    // come as the bytes do, so the body is never moved while it grows.
    explicit BodyBuffer(std::uint64_t announcedLength = 0, std::uint64_t ceiling = 0);
    ~BodyBuffer();
    BodyBuffer(const BodyBuffer&) = delete;
    BodyBuffer& operator=(const BodyBuffer&) = delete;

    // Throws std::bad_alloc when memory runs out; what it held stays.
    void Append(std::string_view bytes);
    std::size_t Size() const { return size_.load(std::memory_order_relaxed); }
    // All bytes in one string; the buffer is empty afterwards. Bytes beyond the
    // reserved room (where it could not be had, or was too small) went into
    // blocks that are joined here, once, each released as soon as it is
    // copied: no moment holds more than the body and one block.
    // Throws std::bad_alloc when memory runs out; the buffer then keeps its bytes.
    std::string Take();

  private:
    struct Block {
        char* data;
        std::size_t capacity;
        std::size_t size;
    };
    void Release();
    void Reserve(std::size_t bytes);
    bool FitsFirst(std::size_t bytes) const;

    std::string first_;          // the reserved room, or a small body's bytes
    std::vector<Block> blocks_;  // what did not fit, in order; never moved
    std::uint64_t ceiling_;
    bool hasRoom_ = false;  // a room was reserved (or could not be had)
    std::atomic<std::size_t> size_{0};
    std::unique_ptr<class PageWarmer> warmer_;  // for a large reserved room
};

// Faults in the pages of a large buffer before the bytes get there, so that the
// thread writing there finds them ready instead of stopping at each fresh page:
// a buffer of up to a megabyte at once, in one call (far cheaper than a fault per
// page), a larger one on threads of its own, a little ahead of the bytes written
// so far. Provided by each backend (it may do nothing); it ends, at the latest,
// when it is destroyed.
class PageWarmer {
  public:
    PageWarmer(char* begin, std::size_t bytes, const std::atomic<std::size_t>* written);
    ~PageWarmer();
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Provided by each backend for BodyBuffer: memory straight from the system, so
// that releasing a block hands its pages back at once. AllocatePages returns
// nullptr when memory runs out.
char* AllocatePages(std::size_t bytes);
void ReleasePages(char* pages, std::size_t bytes);

}  // namespace tavelloq::platform

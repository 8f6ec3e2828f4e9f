#pragma once
// Room for a response body of any size that grows without copying what it
// already holds, so that the memory of a body is the body plus a small
// constant at every size, with or without an announced length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavelloq::platform {

// The most of an announced length that is reserved at once: a Content-Length
// is what a server promises, not what it sends.
inline constexpr std::size_t kLargestReservedLength = std::size_t{1} << 30;

class BodyBuffer {
  public:
    // `announcedLength`: what the response announces (0: nothing); that much is
    // reserved at once, up to kLargestReservedLength.
    explicit BodyBuffer(std::uint64_t announcedLength = 0);
    ~BodyBuffer();
    BodyBuffer(const BodyBuffer&) = delete;
    BodyBuffer& operator=(const BodyBuffer&) = delete;

    // Throws std::bad_alloc when memory runs out; what it held stays.
    void Append(std::string_view bytes);
    std::size_t Size() const { return size_; }
    // All bytes in one string; the buffer is empty afterwards. Bytes beyond the
    // reserved room went into blocks that are joined here, once, each released
    // as soon as it is copied: no moment holds more than the body and one block.
    // Throws std::bad_alloc when memory runs out; the buffer then keeps its bytes.
    std::string Take();

  private:
    struct Block {
        char* data;
        std::size_t capacity;
        std::size_t size;
    };
    void Release();

    std::string first_;          // the reserved room, or a small body's bytes
    std::vector<Block> blocks_;  // what did not fit, in order; never moved
    std::size_t size_ = 0;
};

// Provided by each backend for BodyBuffer: memory straight from the system, so
// that releasing a block hands its pages back at once, and a hint for a large
// reserved buffer. AllocatePages returns nullptr when memory runs out.
char* AllocatePages(std::size_t bytes);
void ReleasePages(char* pages, std::size_t bytes);
void AdviseLargeBuffer(char* begin, std::size_t bytes);

}  // namespace tavelloq::platform

#include "platform/large_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tavelloq::platform {
namespace {

// Without an announced length a body starts in an ordinary string (a small
// one is then returned without a copy); past this it goes on in blocks.
constexpr std::size_t kSmallBodyBytes = 64 * 1024;
constexpr std::size_t kFirstBlockBytes = 256 * 1024;
constexpr std::size_t kLargestBlockBytes = 4u << 20;  // the most a join holds beyond the body

}  // namespace

BodyBuffer::BodyBuffer(std::uint64_t announcedLength) {
    if (announcedLength > 0) {
        const auto reserved = static_cast<std::size_t>(
            std::min<std::uint64_t>(announcedLength, kLargestReservedLength));
        first_.reserve(reserved);
        AdviseLargeBuffer(first_.data(), first_.capacity());
    }
}

BodyBuffer::~BodyBuffer() {
    Release();
}

void BodyBuffer::Release() {
    for (const Block& block : blocks_) {
        ReleasePages(block.data, block.capacity);
    }
    blocks_.clear();
}

void BodyBuffer::Append(std::string_view bytes) {
    if (blocks_.empty() &&
        first_.size() + bytes.size() <= std::max(first_.capacity(), kSmallBodyBytes)) {
        first_.append(bytes);
        size_ += bytes.size();
        return;
    }
    while (!bytes.empty()) {
        if (blocks_.empty() || blocks_.back().size == blocks_.back().capacity) {
            const std::size_t capacity =
                blocks_.empty() ? kFirstBlockBytes
                                : std::min(blocks_.back().capacity * 2, kLargestBlockBytes);
            blocks_.reserve(blocks_.size() + 1);
            char* data = AllocatePages(capacity);
            if (data == nullptr) {
                throw std::bad_alloc();
            }
            blocks_.push_back({data, capacity, 0});
        }
        Block& block = blocks_.back();
        const std::size_t count = std::min(bytes.size(), block.capacity - block.size);
        std::memcpy(block.data + block.size, bytes.data(), count);
        block.size += count;
        size_ += count;
        bytes.remove_prefix(count);
    }
}

std::string BodyBuffer::Take() {
    std::string whole;
    if (blocks_.empty()) {
        whole = std::move(first_);
    } else {
        whole.reserve(size_);
        whole.append(first_);
        std::string().swap(first_);
        for (Block& block : blocks_) {
            whole.append(block.data, block.size);
            ReleasePages(block.data, block.capacity);
            block.data = nullptr;
            block.capacity = 0;
        }
        blocks_.clear();
    }
    first_.clear();
    size_ = 0;
    return whole;
}

}  // namespace tavelloq::platform

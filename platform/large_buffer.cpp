#include "platform/large_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tavelloq::platform {
namespace {

// Without an announced length a body starts in an ordinary string (a small
// one is then returned as it is); past this it moves, once, into its room.
constexpr std::size_t SmallBodyBytes = 64 * 1024;
constexpr std::size_t FirstBlockBytes = 256 * 1024;
constexpr std::size_t LargestBlockBytes = 4u << 20;  // the most a join holds beyond the body
// A reserved room this large is faulted in before the writer gets there (the
// backend decides how: a small room at once, a large one on a thread); below it
// the faults cost less than asking for them.
constexpr std::size_t WarmedBytes = 256u << 10;

}  // namespace

BodyBuffer::BodyBuffer(std::uint64_t announcedLength, std::uint64_t ceiling) : ceiling_(ceiling) {
    if (announcedLength > 0) {
        Reserve(static_cast<std::size_t>(
            std::min<std::uint64_t>(announcedLength, LargestReservedLength)));
    }
}

BodyBuffer::~BodyBuffer() {
    warmer_.reset();
    Release();
}

// Room for `bytes` in the first string, the bytes it holds kept; a room that
// cannot be had leaves the string as it was (further bytes then go into blocks).
void BodyBuffer::Reserve(std::size_t bytes) {
    hasRoom_ = true;
    warmer_.reset();
    try {
        first_.reserve(bytes);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (first_.capacity() >= WarmedBytes) {
        warmer_ = std::make_unique<PageWarmer>(first_.data(), first_.capacity(), &size_);
    }
}

bool BodyBuffer::FitsFirst(std::size_t bytes) const {
    return blocks_.empty() && first_.size() + bytes <= std::max(first_.capacity(), SmallBodyBytes);
}

void BodyBuffer::Release() {
    for (const Block& block : blocks_) {
        ReleasePages(block.data, block.capacity);
    }
    blocks_.clear();
}

void BodyBuffer::Append(std::string_view bytes) {
    if (!hasRoom_ && !FitsFirst(bytes.size())) {
        // Past a small body without an announced length: one room for all of it.
        const std::uint64_t room = ceiling_ > 0 ? ceiling_ : LargestReservedLength;
        Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(room, LargestReservedLength)));
    }
    if (FitsFirst(bytes.size())) {
        first_.append(bytes);
        size_.store(size_.load(std::memory_order_relaxed) + bytes.size(),
                    std::memory_order_relaxed);
        return;
    }
    while (!bytes.empty()) {
        if (blocks_.empty() || blocks_.back().size == blocks_.back().capacity) {
            const std::size_t capacity =
                blocks_.empty() ? FirstBlockBytes
                                : std::min(blocks_.back().capacity * 2, LargestBlockBytes);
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
        size_.store(size_.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
        bytes.remove_prefix(count);
    }
}

std::string BodyBuffer::Take() {
    warmer_.reset();  // before the room moves to the caller
    std::string whole;
    if (blocks_.empty()) {
        whole = std::move(first_);
    } else {
        whole.reserve(Size());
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
    size_.store(0, std::memory_order_relaxed);
    return whole;
}

}  // namespace tavelloq::platform

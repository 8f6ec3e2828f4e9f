// The page warmers: threads that fault a large body's pages in ahead of the
// transfer's writer, so that the writer finds them ready. They keep a body of 100 MB
// and more within 1.5x curl's time (the bench's web table, sizes 100000000 and up).

#include "platform/large_buffer.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tavelloq::platform {
namespace {

// Faulted in by one call; small, because a buffer taken while a step is under way
// waits for it (a room without announced length is always warmed past its end).
constexpr std::size_t WarmStepBytes = std::size_t{128} << 10;
constexpr std::size_t WarmAheadBytes = std::size_t{8} << 20;  // the most ahead of the writer
// The least ahead: the distance is a quarter of the bytes written, between the
// least and the most. A room without announced length is warmed past the body's
// end by that distance, pages faulted in for nothing on cores the transfer
// shares, so the distance stays a share of what is written. A small body in a large
// room (a page in the room of its ceiling) costs little more than itself.
constexpr std::size_t LeastWarmAheadBytes = std::size_t{1} << 20;
constexpr std::size_t WarmAheadShare = 4;  // the distance: the bytes written / this
// A room up to this size is faulted in at once by the thread that made it, before
// its first byte: a warmer thread costs more to start than that takes. A larger
// one is faulted in on threads, which hold the transfer up less than faulting it
// all in first.
constexpr std::size_t WarmAtOnceBytes = std::size_t{1} << 20;
constexpr auto WarmPause = std::chrono::microseconds(200);  // when far enough ahead
// Threads that fault in alternate page-table spans: one alone faults in fresh 4 KB
// pages hardly faster than a fast connection fills them.
constexpr std::size_t WarmLanes = 2;
// The memory one page table maps (with 4 KB pages on x86-64 and arm64).
constexpr std::uintptr_t PageTableSpanBytes = std::uintptr_t{2} << 20;

std::uintptr_t PageSize() {
    static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

struct PageWarmer::State {
    char* begin;  // page-aligned
    std::size_t bytes;
    std::size_t offset;  // of `begin` in the buffer, to compare with the writer's count
    const std::atomic<std::size_t>* written;
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    // Plain POSIX threads, not std::thread: a std::thread frees its start-up state
    // on its own thread as it ends, and that first free makes glibc give the thread
    // an arena of its own (a 128 MB mapping, trimmed at once) whose mapping calls
    // hold up every fault of the process, the writer's included, just when a body
    // is taken.
    struct Lane {
        State* state;
        std::size_t index;
    };
    std::array<Lane, WarmLanes> laneOfThread{};
    std::array<pthread_t, WarmLanes> threads{};
    std::size_t started = 0;

    static void* RunLane(void* lane) {
        const Lane* own = static_cast<const Lane*>(lane);
        own->state->Run(own->index, WarmLanes);
        return nullptr;
    }

    // Lane `lane` of `lanes` faults in the page-table spans lane, lane + lanes, ...
    // of the buffer's addresses, each in steps: two lanes never fill the same page
    // table, whose lock each fault takes (lanes taking turns inside one span were
    // seen spinning on it).
    void Run(std::size_t lane, std::size_t lanes) {
        const auto base = reinterpret_cast<std::uintptr_t>(begin);
        std::uintptr_t span =
            base / PageTableSpanBytes * PageTableSpanBytes + lane * PageTableSpanBytes;
        std::unique_lock lock(mutex);
        for (; !stopping && span < base + bytes; span += lanes * PageTableSpanBytes) {
            std::size_t from = std::max(span, base) - base;
            const std::size_t to = std::min(span + PageTableSpanBytes, base + bytes) - base;
            while (!stopping && from < to) {
                const std::size_t writer = written->load(std::memory_order_relaxed);
                const std::size_t ahead =
                    std::clamp(writer / WarmAheadShare, LeastWarmAheadBytes, WarmAheadBytes);
                const std::size_t target = std::min(bytes, writer + ahead);
                if (from + offset >= target) {
                    stopped.wait_for(lock, WarmPause);
                    continue;
                }
                const std::size_t step = std::min(WarmStepBytes, to - from);
                lock.unlock();
                // Fills the page tables without changing a byte, so the writer may be
                // writing in the same range at the time. Where the system cannot, it
                // is left to the faults.
                if (madvise(begin + from, step, MADV_POPULATE_WRITE) != 0) {
                    return;
                }
                from += step;
                lock.lock();
            }
        }
    }
};

PageWarmer::PageWarmer(char* begin, std::size_t bytes, const std::atomic<std::size_t>* written) {
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + PageSize() - 1) / PageSize() * PageSize();
    const std::uintptr_t last = (start + bytes) / PageSize() * PageSize();
    if (last <= first) {
        return;
    }
    if (last - first <= WarmAtOnceBytes) {
        // Where the system cannot, it is left to the faults.
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
        return;
    }
    auto state = std::make_unique<State>();
    state->begin = reinterpret_cast<char*>(first);
    state->bytes = last - first;
    state->offset = first - start;
    state->written = written;
    // Without a thread the writer takes the faults itself; with fewer than
    // WarmLanes the steps of the missing ones are left to it.
    for (std::size_t lane = 0; lane < WarmLanes; ++lane) {
        state->laneOfThread[lane] = {state.get(), lane};
        if (pthread_create(&state->threads[lane], nullptr, &State::RunLane,
                           &state->laneOfThread[lane]) != 0) {
            break;
        }
        ++state->started;
    }
    if (state->started > 0) {
        state_ = std::move(state);
    }
}

PageWarmer::~PageWarmer() {
    if (state_) {
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
        }
        state_->stopped.notify_all();
        for (std::size_t lane = 0; lane < state_->started; ++lane) {
            pthread_join(state_->threads[lane], nullptr);
        }
    }
}

char* AllocatePages(std::size_t bytes) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
}

void ReleasePages(char* pages, std::size_t bytes) {
    if (pages != nullptr) {
        munmap(pages, bytes);
    }
}

}  // namespace tavelloq::platform

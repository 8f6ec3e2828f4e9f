// Wine: the object and WinINet read endless header lines unseen; growth in memory bounds them.

#include "platform/windows/wine/memory_growth.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>

namespace tavelloq::platform::windows::wine {
namespace {

// What all requests of the process took in and expect to take, summed.
std::atomic<std::uint64_t> allTook{0};
std::atomic<std::uint64_t> allExpected{0};

// What another request took in costs the process up to twice as much for a
// while: the request object's buffer and the copy read out of it, or a body
// and the larger room it is moved into as it grows.
constexpr std::uint64_t HeldPerByteTaken = 2;

}  // namespace

std::size_t ResidentBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return 0;
    }
    return counters.WorkingSetSize;
}

RequestIntake::~RequestIntake() {
    allExpected -= expected_.load();
}

void RequestIntake::Took(std::uint64_t bytes) {
    allTook += bytes;
}

void RequestIntake::Expect(std::uint64_t bytes) {
    const std::uint64_t before = expected_.exchange(bytes);
    allExpected += bytes;
    allExpected -= before;
}

std::uint64_t MemoryGrowthWatch::OthersExpect() const {
    const std::uint64_t all = allExpected.load();
    const std::uint64_t own = own_ != nullptr ? own_->expected_.load() : 0;
    return all > own ? all - own : 0;
}

void MemoryGrowthWatch::Start(const RequestIntake* own) {
    own_ = own;
    least_ = ResidentBytes();
    tookAtStart_ = allTook.load();
    othersExpectedMost_ = OthersExpect();
    earlier_.fill(least_);
    next_ = 0;
    risingLooks_ = 0;
}

std::size_t MemoryGrowthWatch::SustainedGrowth() {
    if (least_ == 0) {
        return 0;
    }
    const std::size_t resident = ResidentBytes();
    if (resident == 0) {
        return 0;
    }
    least_ = std::min(least_, resident);
    othersExpectedMost_ = std::max(othersExpectedMost_, OthersExpect());
    risingLooks_ = resident > earlier_[next_] ? risingLooks_ + 1 : 0;
    earlier_[next_] = resident;
    next_ = (next_ + 1) % earlier_.size();
    if (risingLooks_ < SustainedGrowthLooks) {
        return 0;
    }
    const std::uint64_t others =
        HeldPerByteTaken * (allTook.load() - tookAtStart_ + othersExpectedMost_);
    const std::uint64_t grown = resident - least_;
    return grown > others ? static_cast<std::size_t>(grown - others) : 0;
}

}  // namespace tavelloq::platform::windows::wine

#include "tests/support/memory_probe.h"

#include <windows.h>

#include <psapi.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tavelloq::test_support {
namespace {

std::size_t WorkingSetBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
               ? counters.WorkingSetSize
               : 0;
}

}  // namespace

// The system's own peak mark cannot be reset: the highest of the samples.
struct PeakMemoryProbe::Sampler {
    std::atomic<std::size_t> peak{0};
    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};
    std::thread thread;

    void Sample() {
        const std::size_t now = WorkingSetBytes();
        std::size_t seen = peak;
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
};

PeakMemoryProbe::PeakMemoryProbe() : sampler_(std::make_unique<Sampler>()) {
    sampler_->thread = std::thread([sampler = sampler_.get()] {
        sampler->started = true;
        while (!sampler->stopping) {
            sampler->Sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The start is taken once the sampling thread runs, so that its own memory
    // does not count.
    while (!sampler_->started) {
        std::this_thread::yield();
    }
    startBytes_ = WorkingSetBytes();
    available_ = startBytes_ > 0;
    sampler_->peak = startBytes_;
}

PeakMemoryProbe::~PeakMemoryProbe() {
    sampler_->stopping = true;
    sampler_->thread.join();
}

std::size_t PeakMemoryProbe::GrowthBytes() const {
    sampler_->Sample();
    const std::size_t peak = sampler_->peak;
    return peak > startBytes_ ? peak - startBytes_ : 0;
}

}  // namespace tavelloq::test_support

#pragma once
// Measures how far the resident memory of this process rose above what it was
// when the probe was made. Linux: the kernel's peak mark (which the probe
// resets); Available() is false where the mark cannot be reset. Windows: the
// working set, sampled every millisecond on a thread of the probe's own (under
// Wine it is the process's resident set).

#include <cstddef>
#include <memory>

namespace tavelloq::test_support {

class PeakMemoryProbe {
  public:
    PeakMemoryProbe();
    ~PeakMemoryProbe();
    PeakMemoryProbe(const PeakMemoryProbe&) = delete;
    PeakMemoryProbe& operator=(const PeakMemoryProbe&) = delete;
    bool Available() const { return available_; }
    // Peak resident bytes since construction minus resident bytes at construction.
    std::size_t GrowthBytes() const;

  private:
    bool available_ = false;
    std::size_t startBytes_ = 0;
    struct Sampler;
    std::unique_ptr<Sampler> sampler_;  // Windows only
};

}  // namespace tavelloq::test_support

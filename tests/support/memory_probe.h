#pragma once
// Measures how far the resident memory of this process rose above what it was
// when the probe was made, using the kernel's peak mark (which the probe
// resets). Linux only; Available() is false where the mark cannot be reset.

#include <cstddef>

namespace tavelloq::test_support {

class PeakMemoryProbe {
  public:
    PeakMemoryProbe();
    bool Available() const { return available_; }
    // Peak resident bytes since construction minus resident bytes at construction.
    std::size_t GrowthBytes() const;

  private:
    bool available_ = false;
    std::size_t startBytes_ = 0;
};

}  // namespace tavelloq::test_support

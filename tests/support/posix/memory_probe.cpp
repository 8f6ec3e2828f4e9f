#include "tests/support/memory_probe.h"

#include <fstream>
#include <string>

namespace tavelloq::test_support {
namespace {

// A "Name:   123 kB" line of /proc/self/status in bytes, or 0.
std::size_t StatusBytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stoull(line.substr(name.size() + 1)) * 1024;
        }
    }
    return 0;
}

}  // namespace

struct PeakMemoryProbe::Sampler {};

PeakMemoryProbe::~PeakMemoryProbe() = default;

PeakMemoryProbe::PeakMemoryProbe() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";  // resets the peak mark to the present resident size
    clear.close();
    startBytes_ = StatusBytes("VmRSS");
    available_ =
        clear.good() && startBytes_ > 0 && StatusBytes("VmHWM") <= startBytes_ + (1u << 20);
}

std::size_t PeakMemoryProbe::GrowthBytes() const {
    const std::size_t peak = StatusBytes("VmHWM");
    return peak > startBytes_ ? peak - startBytes_ : 0;
}

}  // namespace tavelloq::test_support

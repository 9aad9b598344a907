#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace kite {
namespace testing {

// The process's resident-memory high-water mark, which can be brought down to what is
// resident now, so a test measures the peak of one step alone.
class PeakResidentMemory {
public:
    // False where the kernel does not allow it; the test then has nothing to measure.
    static bool reset() {
        std::ofstream clearRefs("/proc/self/clear_refs");
        clearRefs << "5";
        clearRefs.flush();
        return static_cast<bool>(clearRefs);
    }

    static uint64_t peakBytes() { return statusKilobytes("VmHWM:") * 1024; }
    static uint64_t currentBytes() { return statusKilobytes("VmRSS:") * 1024; }
    // How far the peak since the last reset rose above a size read before; the kernel's
    // counters lag a little, so a peak read below it counts as no growth.
    static uint64_t growthAbove(uint64_t bytes) {
        const uint64_t peak = peakBytes();
        return peak > bytes ? peak - bytes : 0;
    }

private:
    static uint64_t statusKilobytes(const std::string& field) {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind(field, 0) == 0) return std::stoull(line.substr(field.size()));
        }
        return 0;
    }
};

}  // namespace testing
}  // namespace kite

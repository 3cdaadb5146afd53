#pragma once
// Shared by the interface benchmarks: the median, 95th percentile and maximum of a run's frame
// times (nearest rank).

#include <algorithm>
#include <vector>

namespace fwbench {

struct FrameStats {
    double median = 0.0;
    double p95 = 0.0;
    double max = 0.0;
};

inline FrameStats Summarise(std::vector<double> ms) {
    if (ms.empty()) {
        return {};
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&ms](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size() - 1) + 0.5))];
    };
    return {at(0.5), at(0.95), ms.back()};
}

}  // namespace fwbench

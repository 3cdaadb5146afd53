#include "base/UsableProcessors.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return count;
        }
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

bool ForRowSlices(int rows, int parts, int minRows, const std::function<bool(int, int)>& work) {
    if (rows <= 0) {
        return true;
    }
    const int slices = std::clamp(rows / std::max(1, minRows), 1, std::max(1, parts));
    const int each = (rows + slices - 1) / slices;
    std::atomic<bool> ok{true};
    int first = 0;
    {
        std::vector<std::jthread> helpers;
        while (first + each < rows) {
            const int start = first;
            try {
                helpers.emplace_back([&work, &ok, start, each] {
                    if (!work(start, each)) {
                        ok.store(false);
                    }
                });
            } catch (const std::system_error&) {
                break;  // no thread to be had: the calling thread does the rest
            }
            first += each;
        }
        if (!work(first, rows - first)) {
            ok.store(false);
        }
    }  // the helpers join here
    return ok.load();
}

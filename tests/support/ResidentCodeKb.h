#pragma once
// How much of the code of loaded libraries is resident: the resident kilobytes of the executable,
// never written mappings (/proc/self/smaps) whose file name contains `namePart`; -1 when no such
// mapping is loaded.

#include <fstream>
#include <string>
#include <string_view>

namespace fwtest {

inline long ResidentCodeKb(std::string_view namePart) {
    std::ifstream maps("/proc/self/smaps");
    long total = -1;
    bool counting = false;
    for (std::string line; std::getline(maps, line);) {
        // A mapping's first line: "start-end perms offset dev inode [path]"; its fields follow.
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.find('-') < space && line.size() > space + 4) {
            const std::string_view perms(line.data() + space + 1, 4);
            counting = perms[2] == 'x' && perms[1] == '-' && line.find(namePart) != std::string::npos;
            if (counting && total < 0) {
                total = 0;
            }
            continue;
        }
        if (counting && line.rfind("Rss:", 0) == 0) {
            total += std::stol(line.substr(4));
        }
    }
    return total;
}

}  // namespace fwtest

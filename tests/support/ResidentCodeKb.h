#pragma once
// How much of loaded libraries is resident (/proc/self/smaps), over the mappings whose file name
// contains `namePart`; -1 when no such mapping is loaded:
// - ResidentCodeKb: the resident kilobytes of the executable, never written mappings;
// - ResidentReadOnlyKb: of the read-only, not executable ones (the read-only data segments, and the
//   relocated data the loader made read-only), the kilobytes as the file has them (`clean`) or as
//   the process changed them (not `clean`).

#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fwtest {

namespace residentkb {

// Sums the lines of fields starting with one of `fields` over the mappings whose permissions `perms`
// (e.g. "r-xp") pass `counted`.
template <typename Counted>
long Sum(std::string_view namePart, Counted counted, std::initializer_list<std::string_view> fields) {
    std::ifstream maps("/proc/self/smaps");
    long total = -1;
    bool counting = false;
    for (std::string line; std::getline(maps, line);) {
        // A mapping's first line: "start-end perms offset dev inode [path]"; its fields follow.
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.find('-') < space && line.size() > space + 4) {
            counting = counted(std::string_view(line.data() + space + 1, 4)) && line.find(namePart) != std::string::npos;
            if (counting && total < 0) {
                total = 0;
            }
            continue;
        }
        if (!counting) {
            continue;
        }
        for (const std::string_view field : fields) {
            if (line.rfind(field, 0) == 0 && line.size() > field.size() && line[field.size()] == ':') {
                total += std::stol(line.substr(field.size() + 1));
            }
        }
    }
    return total;
}

}  // namespace residentkb

inline long ResidentCodeKb(std::string_view namePart) {
    return residentkb::Sum(namePart, [](std::string_view perms) { return perms[2] == 'x' && perms[1] == '-'; },
                           {"Rss"});
}

inline long ResidentReadOnlyKb(std::string_view namePart, bool clean) {
    const auto readOnly = [](std::string_view perms) { return perms[0] == 'r' && perms[1] == '-' && perms[2] == '-'; };
    return clean ? residentkb::Sum(namePart, readOnly, {"Private_Clean", "Shared_Clean"})
                 : residentkb::Sum(namePart, readOnly, {"Private_Dirty", "Shared_Dirty"});
}

}  // namespace fwtest

#pragma once
// Where a benchmark writes its scratch: the folder TMPDIR names, else "/tmp" (as the system's own
// temporary files go), so that a run pointed at a folder of its own leaves nothing elsewhere.

#include <cstdlib>
#include <string>

namespace fwbench {

inline std::string ScratchRoot() {
    const char* set = std::getenv("TMPDIR");
    return set != nullptr && *set != '\0' ? std::string(set) : std::string("/tmp");
}

// A fresh folder "<scratch root>/<name>XXXXXX" (mkdtemp's pattern); "" when it cannot be made.
inline std::string MakeScratchFolder(const std::string& name) {
    std::string pattern = ScratchRoot() + "/" + name + "XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace fwbench

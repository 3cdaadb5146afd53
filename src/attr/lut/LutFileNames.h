#pragma once
// Path text rules shared by the catalogue and the import.

#include <algorithm>
#include <string>

namespace lut_files {

// Every "\" made a "/".
inline std::string normalised(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Whether a LUT name may become a file name in LutFiles: no separator and no "..".
inline bool isSafeFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace lut_files

/*
 * Describes the machine from text files under /etc, /proc and /sys. The constructor gathers
 * everything once, in an order that matters: the processor name comes before the graphics, which
 * depend on it. A root other than "/" makes it read the same paths below that folder.
 * SetGLRenderer may later replace the graphics text, reusing the video memory found by the
 * constructor. The free functions at the end report the running kernel's version as numbers.
 */
#include "base/VarSystemInfo.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "base/FileUtil.h"

namespace {

const char* const kNotAvailable = "N/A";

std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return {};
    }
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// "key : value" lines of /proc files; every occurrence in order.
std::vector<std::pair<std::string, std::string>> KeyValues(const std::string& text, char separator) {
    std::vector<std::pair<std::string, std::string>> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first separator only, so a value may contain more of them. Lines without
        // one are dropped.
        const auto pos = line.find(separator);
        if (pos != std::string::npos) {
            result.emplace_back(Trim(line.substr(0, pos)), Trim(line.substr(pos + 1)));
        }
    }
    return result;
}

// Strips one matching pair; the size check keeps a lone quote from counting as both ends.
std::string Unquote(const std::string& s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

std::string KernelRelease(const std::string& root) {
    std::string release = Trim(ReadFileToString(root + "/proc/sys/kernel/osrelease"));
    // uname describes the running system, so it stands in only when the root is that system. For
    // another root the release stays empty.
    if (release.empty() && (root == "/" || root.empty())) {
        utsname name = {};
        if (uname(&name) == 0) {
            release = name.release;
        }
    }
    return release;
}

long long ReadNumber(const std::string& path) {
    const std::string text = Trim(ReadFileToString(path));
    long long value = 0;
    // %lli takes the base from the prefix, so one function reads both "0x8086" and plain decimal
    // counts. A missing or unreadable number gives 0, which callers treat as absent.
    if (text.empty() || std::sscanf(text.c_str(), "%lli", &value) != 1) {
        return 0;
    }
    return value;
}

}  // namespace

// Cuts the brand at every character that is not a letter or digit, then joins the useful pieces up
// to "CPU". "Acme(R) Chip(TM) x7-9700 CPU @ 3GHz" loses R, TM, the empty pieces and 9700, and
// becomes "Acme Chip x7".
std::string VarSystemInfo::ParseBrandName(const std::string& brand) {
    std::vector<std::string> pieces;
    std::string current;
    for (char c : brand) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            current += c;
        } else {
            pieces.push_back(current);
            current.clear();
        }
    }
    // The last piece has no separator after it to push it.
    pieces.push_back(current);

    std::string name;
    for (const std::string& piece : pieces) {
        if (piece == "CPU") {
            break;
        }
        const std::string lower = Lower(piece);
        if (piece.empty() || lower == "r" || lower == "tm" ||
            std::isdigit(static_cast<unsigned char>(piece[0]))) {
            continue;
        }
        name += (name.empty() ? "" : " ") + piece;
    }
    return name;
}

// "/" is stored as an empty prefix, so that the paths below do not start with two slashes.
VarSystemInfo::VarSystemInfo(const std::string& root) : root_(root == "/" ? "" : root) {
    // System: the distribution's name and the kernel release.
    std::string pretty;
    std::string osRelease = ReadFileToString(root_ + "/etc/os-release");
    if (osRelease.empty()) {
        osRelease = ReadFileToString(root_ + "/usr/lib/os-release");
    }
    for (const auto& [key, value] : KeyValues(osRelease, '=')) {
        if (key == "PRETTY_NAME") {
            pretty = Unquote(value);
        }
    }
    const std::string kernel = KernelRelease(root.empty() ? "/" : root);
    if (!pretty.empty() && !kernel.empty()) {
        osVersion_ = pretty + " (" + kernel + ")";
    } else if (!pretty.empty() || !kernel.empty()) {
        osVersion_ = pretty.empty() ? kernel : pretty;
    } else {
        osVersion_ = kNotAvailable;
    }

    // Memory in whole gibibytes.
    physicalMemory_ = kNotAvailable;
    for (const auto& [key, value] : KeyValues(ReadFileToString(root_ + "/proc/meminfo"), ':')) {
        long long kib = 0;
        if (key == "MemTotal" && std::sscanf(value.c_str(), "%lld", &kib) == 1 && kib > 0) {
            char text[32] = {};
            // The shift rounds down: 16303412 KiB is about 15.5 GiB and reads "15 GB".
            std::snprintf(text, sizeof(text), "%lld GB", (kib * 1024) >> 30);
            physicalMemory_ = text;
            break;
        }
    }

    // Processor: brand, physical cores.
    std::string brand;
    // A set of (physical id, core id) pairs counts hardware threads of one core once: one package
    // with 4 cores and 8 threads gives 4. The package must be part of the pair because core ids
    // repeat between packages.
    std::set<std::pair<std::string, std::string>> cores;
    std::string physicalId;
    int logical = 0;
    for (const auto& [key, value] : KeyValues(ReadFileToString(root_ + "/proc/cpuinfo"), ':')) {
        if (key == "model name" && brand.empty()) {
            brand = value;
        } else if (key == "processor") {
            ++logical;
        } else if (key == "physical id") {
            physicalId = value;
        } else if (key == "core id") {
            // Pairs with the latest "physical id" seen, so it relies on that line coming before
            // "core id" in each processor's block.
            cores.emplace(physicalId, value);
        }
    }
    processorName_ = ParseBrandName(brand);
    if (processorName_.empty()) {
        processorName_ = kNotAvailable;
    }
    if (!cores.empty()) {
        // Without core ids, the logical processors are counted instead.
        processorCount_ = static_cast<int>(cores.size());
    } else if (logical > 0) {
        processorCount_ = logical;
    }
    const long long khz = ReadNumber(root_ + "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    if (khz > 0) {
        char text[32] = {};
        // The file gives kHz: 3600000 becomes "3.60 GHz".
        std::snprintf(text, sizeof(text), "%.2f GHz", static_cast<double>(khz) / 1000000.0);
        processorSpeed_ = text;
    }

    // Graphics: a processor with built-in graphics names itself; otherwise the display controllers.
    if (Lower(processorName_).find("apple") != std::string::npos) {
        graphicCardInfo_ = processorName_;
        return;
    }
    std::vector<std::string> cards;
    std::error_code ec;
    // With the error code, a missing folder gives an empty range instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/sys/class/drm", ec)) {
        const std::string name = entry.path().filename().string();
        // Takes "card0" but not connectors such as "card0-HDMI-A-1", whose tail is not all digits.
        if (name.size() > 4 && name.compare(0, 4, "card") == 0 &&
            std::all_of(name.begin() + 4, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
            cards.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified. Sorting makes the choice repeatable, since a later card
    // overwrites an earlier one of its kind.
    std::sort(cards.begin(), cards.end());
    std::string withMemory;
    std::string withoutMemory;
    for (const std::string& card : cards) {
        const long long pciClass = ReadNumber(card + "/device/class");
        // The top byte of the 24-bit PCI class is 3 for display controllers: 0x030000 >> 16 = 3.
        if ((pciClass >> 16) != 0x03) {
            continue;
        }
        const long long vendorId = ReadNumber(card + "/device/vendor");
        const char* vendor = vendorId == 0x8086   ? "Intel"
                             : vendorId == 0x1002 ? "AMD"
                             : vendorId == 0x10de ? "NVIDIA"
                                                  : nullptr;
        if (vendor == nullptr) {
            continue;
        }
        const long long vramBytes = ReadNumber(card + "/device/mem_info_vram_total");
        // Below 1 MiB, or 0 when the file is absent, the card counts as having no known memory.
        // 8589934592 bytes become "8192".
        if (vramBytes >= 1048576) {
            videoMemoryMb_ = std::to_string(vramBytes >> 20);
            withMemory = std::string(vendor) + " " + videoMemoryMb_ + " MB";
        } else {
            withoutMemory = vendor;
        }
    }
    // A card with known memory wins over one without, whichever came first.
    graphicCardInfo_ =
        !withMemory.empty() ? withMemory : (!withoutMemory.empty() ? withoutMemory : kNotAvailable);
}

// The renderer is preferred to the vendor. With both empty, or a processor that names its own
// graphics, the constructor's text stays.
void VarSystemInfo::SetGLRenderer(const std::string& vendor, const std::string& renderer) {
    const std::string name = !renderer.empty() ? renderer : vendor;
    if (name.empty() || Lower(processorName_).find("apple") != std::string::npos) {
        return;
    }
    graphicCardInfo_ = videoMemoryMb_.empty() ? name : name + " " + videoMemoryMb_ + " MB";
}

void GetOSVersion(int& major, int& minor, int& patch) {
    major = minor = patch = 0;
    const std::string release = KernelRelease("/");
    // Scanning stops at the first mismatch: "6.8.0-45-generic" gives 6, 8, 0, and "6.8" leaves
    // patch at 0. An empty release gives EOF, which is also below 1.
    if (std::sscanf(release.c_str(), "%d.%d.%d", &major, &minor, &patch) < 1) {
        major = minor = patch = 0;
    }
}

std::string GetOSVersionString() {
    int major = 0;
    int minor = 0;
    int patch = 0;
    GetOSVersion(major, minor, patch);
    char text[48] = {};
    std::snprintf(text, sizeof(text), "%d.%d.%d", major, minor, patch);
    return text;
}

#pragma once
// A description of the computer for the hardware-acceleration pages: processor, graphics, memory and
// system. Gathered once at construction from the files of the running system below `root` (so a
// fixture tree can stand in for "/"); a source that gives nothing shows "N/A". Nothing identifying
// the user or the machine (names, serial numbers, uuids) is collected.

#include <optional>
#include <string>

class VarSystemInfo {
public:
    explicit VarSystemInfo(const std::string& root = "/");

    const std::string& sysOSVersion() const { return osVersion_; }
    const std::string& sysPhysicalMemory() const { return physicalMemory_; }
    const std::string& sysProcessorName() const { return processorName_; }
    const std::string& sysProcessorSpeed() const { return processorSpeed_; }  // "" when unknown
    std::optional<int> sysProcessorCount() const { return processorCount_; }
    const std::string& sysGraphicCardInfo() const { return graphicCardInfo_; }

    // The GL layer reports its renderer once a context exists; it names the card better than the bus.
    void SetGLRenderer(const std::string& vendor, const std::string& renderer);

    // "Intel(R) Core(TM) i7-8700B CPU @ 3.20GHz" -> "Intel Core i7".
    static std::string ParseBrandName(const std::string& brand);

private:
    std::string root_;
    std::string osVersion_;
    std::string physicalMemory_;
    std::string processorName_;
    std::string processorSpeed_;
    std::optional<int> processorCount_;
    std::string graphicCardInfo_;
    std::string videoMemoryMb_;
};

// The kernel version as numbers (all 0 when unknown), and as "%d.%d.%d".
void GetOSVersion(int& major, int& minor, int& patch);
std::string GetOSVersionString();

/*
 * Checks the description of the machine that is read from the proc, sys and etc trees. Most tests
 * build a small tree of such files in a scratch directory and hand its path to VarSystemInfo as
 * the root, so the results do not depend on the machine running them. The last test reads the
 * running system instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/FileUtil.h"
#include "support/ScratchDir.h"
#include "base/VarSystemInfo.h"

namespace {

// The parent directories are made first, since the paths are several levels deep. A failed ASSERT
// here leaves this helper, not the test that called it.
void Put(const ScratchDir& root, const std::string& relative, const std::string& text) {
    ASSERT_TRUE(EnsureDirectory(GetParentPath(root / relative)));
    ASSERT_TRUE(WriteStringToFile(text, root / relative));
}

// A null vram leaves the memory file out, as for a card that does not report its video memory.
void AddCard(const ScratchDir& root, const std::string& card, const char* vendor, const char* pciClass,
             const char* vram) {
    Put(root, "sys/class/drm/" + card + "/device/vendor", vendor);
    Put(root, "sys/class/drm/" + card + "/device/class", pciClass);
    if (vram != nullptr) {
        Put(root, "sys/class/drm/" + card + "/device/mem_info_vram_total", vram);
    }
}

TEST(SystemInfo, BrandNames) {
    EXPECT_EQ(VarSystemInfo::ParseBrandName("Intel(R) Core(TM) i7-8700B CPU @ 3.20GHz"), "Intel Core i7");
    EXPECT_EQ(VarSystemInfo::ParseBrandName("Apple M1"), "Apple M1");
    // Words that are bare numbers or model numbers go, and 8-Core keeps its word without the
    // number.
    EXPECT_EQ(VarSystemInfo::ParseBrandName("AMD Ryzen 7 5800X 8-Core Processor"),
              "AMD Ryzen Core Processor");
    EXPECT_EQ(VarSystemInfo::ParseBrandName(""), "");
}

TEST(SystemInfo, ReadsAFixtureTree) {
    ScratchDir root;
    // Processors 0 and 1 share physical id 0 and core id 0, so the three entries make two cores,
    // and the count expected below is 2.
    Put(root, "proc/cpuinfo",
        "processor\t: 0\nmodel name\t: Intel(R) Core(TM) i7-8700B CPU @ 3.20GHz\nphysical id\t: 0\ncore "
        "id\t: 0\n\n"
        "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i7-8700B CPU @ 3.20GHz\nphysical id\t: 0\ncore "
        "id\t: 0\n\n"
        "processor\t: 2\nmodel name\t: Intel(R) Core(TM) i7-8700B CPU @ 3.20GHz\nphysical id\t: 0\ncore "
        "id\t: 1\n");
    // 16777216 kB divided by 1024 twice is 16 GB.
    Put(root, "proc/meminfo", "MemTotal:       16777216 kB\nMemFree:  1 kB\n");
    Put(root, "proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    Put(root, "etc/os-release",
        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    // The frequency is in kHz: 3200000 is 3.20 GHz.
    Put(root, "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3200000\n");
    // An integrated controller with video memory and a discrete one without: the first is reported.
    AddCard(root, "card0", "0x1002", "0x030000", "8589934592");
    AddCard(root, "card1", "0x10de", "0x030200", nullptr);
    AddCard(root, "card2", "0x1af4", "0x030000", "1073741824");  // unknown vendor
    // The name of this connector entry also begins with card0, but it has no device directory and
    // must not disturb the choice of card.
    Put(root, "sys/class/drm/card0-HDMI-A-1/status", "connected");

    VarSystemInfo info(root.path());
    EXPECT_EQ(info.sysProcessorName(), "Intel Core i7");
    EXPECT_EQ(info.sysProcessorSpeed(), "3.20 GHz");
    EXPECT_EQ(info.sysProcessorCount(), 2);
    EXPECT_EQ(info.sysPhysicalMemory(), "16 GB");
    EXPECT_EQ(info.sysOSVersion(), "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)");
    // 8589934592 bytes divided by 1024 twice is 8192 MB.
    EXPECT_EQ(info.sysGraphicCardInfo(), "AMD 8192 MB");

    // The renderer's name takes the place of the vendor's, while the memory size still comes from
    // the tree.
    info.SetGLRenderer("AMD", "Radeon RX 6600");
    EXPECT_EQ(info.sysGraphicCardInfo(), "Radeon RX 6600 8192 MB");
}

TEST(SystemInfo, SmallVideoMemoryCountsAsNone) {
    ScratchDir root;
    // 524288 bytes is half a megabyte, so the text carries no memory size at all.
    AddCard(root, "card0", "0x8086", "0x030000", "524288");
    VarSystemInfo info(root.path());
    EXPECT_EQ(info.sysGraphicCardInfo(), "Intel");
}

TEST(SystemInfo, MissingSourcesGiveNotAvailable) {
    ScratchDir root;
    VarSystemInfo info(root.path());
    EXPECT_EQ(info.sysProcessorName(), "N/A");
    EXPECT_EQ(info.sysProcessorSpeed(), "") << "an unknown speed is empty, not N/A";
    EXPECT_FALSE(info.sysProcessorCount().has_value());
    EXPECT_EQ(info.sysPhysicalMemory(), "N/A");
    EXPECT_EQ(info.sysOSVersion(), "N/A");
    EXPECT_EQ(info.sysGraphicCardInfo(), "N/A");
}

TEST(SystemInfo, AppleProcessorNamesTheGraphics) {
    ScratchDir root;
    // There are no physical id or core id lines here, and the single processor must still count as
    // one.
    Put(root, "proc/cpuinfo", "processor : 0\nmodel name : Apple M1\n");
    // Neither this card's vendor nor its 4096 MB may show up in the result.
    AddCard(root, "card0", "0x10de", "0x030000", "4294967296");
    VarSystemInfo info(root.path());
    EXPECT_EQ(info.sysGraphicCardInfo(), "Apple M1");
    EXPECT_EQ(info.sysProcessorCount(), 1);
}

TEST(SystemInfo, RunningSystemVersion) {
    int major = -1;
    int minor = -1;
    int patch = -1;
    GetOSVersion(major, minor, patch);
    EXPECT_GT(major, 0);
    // Position 0 means that the version text begins with the major number and a dot.
    EXPECT_EQ(GetOSVersionString().find(std::to_string(major) + "."), 0u);
    EXPECT_NE(VarSystemInfo().sysOSVersion(), "N/A");
}

}  // namespace

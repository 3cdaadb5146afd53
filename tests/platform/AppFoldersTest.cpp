// Where the program's data and the user's application data are found.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/AppFolders.h"
#include "support/ScopedEnv.h"

namespace {

TEST(AppFolders, ApplicationSupportFollowsXdgDataHome) {
    // Fixes the home folder, so the fallback path does not depend on who runs the test.
    ScopedEnv home("HOME", "/home/tester");
    struct Case {
        const char* xdg;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/Morvanta/Framewick"},
        {"relative/xdg", "/home/tester/.local/share/Morvanta/Framewick"},  // only absolute paths count
        {"", "/home/tester/.local/share/Morvanta/Framewick"},
        {nullptr, "/home/tester/.local/share/Morvanta/Framewick"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg != nullptr ? c.xdg : "(unset)");
        // A null value stands for an unset variable, which is a different case from an empty one.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(AppSupportFolder(), c.expected);
    }
}

TEST(AppFolders, UserCacheFollowsXdgCacheHomeThenTmpdir) {
    struct Case {
        const char* xdg;
        const char* tmp;
        const char* expected;
    };
    // The program's own subfolder is added only below the XDG folder; TMPDIR is returned as it is.
    // An empty or relative value counts as absent, so an empty XDG folder with a relative TMPDIR
    // ends at /tmp.
    const Case cases[] = {
        {"/cache/xdg", "/scratch", "/cache/xdg/Morvanta/Framewick"},
        {"relative/xdg", "/scratch", "/scratch"},  // only absolute paths count
        {nullptr, "/scratch", "/scratch"},
        {"", "relative", "/tmp"},
        {nullptr, nullptr, "/tmp"},
    };
    for (const Case& c : cases) {
        // Null is swapped for a text first, because a std::string cannot be built from a null
        // pointer.
        SCOPED_TRACE(std::string(c.xdg != nullptr ? c.xdg : "(unset)") + " " + (c.tmp != nullptr ? c.tmp : "(unset)"));
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        ScopedEnv tmp("TMPDIR", c.tmp);
        EXPECT_EQ(UserCacheFolder(), c.expected);
    }
}

TEST(AppFolders, InstallPrefixIsAboveTheExecutablesFolder) {
    // On Linux this link leads to the running executable. Going up twice turns /a/bin/test into
    // /a.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(InstallPrefix(), exe.parent_path().parent_path().string());
    EXPECT_EQ(ResourceFolder("/opt/fw"), "/opt/fw/share/framewick");
}

}  // namespace

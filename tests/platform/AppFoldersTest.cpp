// Where the program's data and the user's application data are found.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/AppFolders.h"

namespace {

// Sets an environment variable for the scope of a test, restoring the old value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(AppFolders, ApplicationSupportFollowsXdgDataHome) {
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
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(AppSupportFolder(), c.expected);
    }
}

TEST(AppFolders, InstallPrefixIsAboveTheExecutablesFolder) {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(InstallPrefix(), exe.parent_path().parent_path().string());
    EXPECT_EQ(ResourceFolder("/opt/fw"), "/opt/fw/share/framewick");
}

}  // namespace

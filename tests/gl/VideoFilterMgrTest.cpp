// The video-filter manager's folders and interface language.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/CJsonConfigurations.h"
#include "gl/CVideoFilterMgr.h"
#include "support/ScratchDir.h"

namespace {

TEST(VideoFilterMgr, PathsAreEmptyUntilTheApplicationHandsThemOver) {
    CVideoFilterMgr& manager = CVideoFilterMgr::instance();
    manager.setApplicationPaths("", "", "");
    EXPECT_EQ(manager.getBundlePath(), "");
    EXPECT_EQ(manager.getOpenColorPath(), "");
    EXPECT_EQ(manager.getAppSupportPath(), "");
    manager.setApplicationPaths("/opt/fw", "/opt/fw/share/framewick", "/home/u/.local/share/Morvanta/Framewick");
    EXPECT_EQ(manager.getBundlePath(), "/opt/fw");
    EXPECT_EQ(manager.getOpenColorPath(), "/opt/fw/share/framewick/OpenColor");
    EXPECT_EQ(manager.getAppSupportPath(), "/home/u/.local/share/Morvanta/Framewick");
    manager.setApplicationPaths("", "", "");
}

TEST(VideoFilterMgr, LanguageIsTheLangSettingOrEnglish) {
    const std::string folder = fwtest::TestTmpDir() + "/filter_mgr";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* config;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"lang": "fr"})", "fr"},
        {R"({"lang": ""})", "en"},
        {R"({"lang": 3})", "en"},
        {R"({})", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        const std::string path = folder + "/config.json";
        std::ofstream(path, std::ios::trunc) << c.config;
        CJsonConfigurations config;
        ASSERT_TRUE(config.Load(path));
        CVideoFilterMgr::instance().readLanguage(config);
        EXPECT_EQ(CVideoFilterMgr::instance().getLanguage(), c.expected);
    }
    CVideoFilterMgr::instance().setLanguage("en");
}

}  // namespace

// The application's video-effect family over the real parts: libvidfx and a test library loaded on
// the plug-in thread in the compile context, catalogued in the effect and transition lists, the
// built-in filter programs compiled, the LUT configuration read and the shipped digit pictures
// uploaded.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "AppFakes.h"
#include "app/AppLog.h"
#include "app/VideoEffectLoader.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "effectapi/IItemVideoEffect.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/VideoTexture.h"
#include "resource/VideoEffectResource.h"
#include "support/MediaFixtures.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CCompositing.h"
#include "vfilter/CLensCorrection.h"
#include "vfilter/CSharpen.h"
#include "vfilter/CVignetteEditor.h"
#include "vfilter/Denoise.h"
#include "vfilter/FilterProgramSet.h"

namespace fs = std::filesystem;

namespace {

class VideoEffectFamilyTest : public AppFixture {};

GraphicItem* childTitled(GraphicItem* folder, const std::string& title) {
    for (int i = 0; folder != nullptr && i < folder->GetChildCount(); ++i) {
        if (folder->GetChild(i)->GetTitle() == title) {
            return folder->GetChild(i);
        }
    }
    return nullptr;
}

int countTitled(GraphicItem* folder, const std::string& title) {
    int n = 0;
    for (int i = 0; i < folder->GetChildCount(); ++i) {
        n += folder->GetChild(i)->GetTitle() == title ? 1 : 0;
    }
    return n;
}

// The process-wide manager runs once per process: one test holds every check of the real start.
TEST_F(VideoEffectFamilyTest, LoadsTheLibrariesIntoTheCataloguesWithProgramsAndDigits) {
    const std::string effects = prefix + "/lib/framewick/plugins/VideoEffect";
    fs::create_directories(effects);
    fs::copy_file(FW_VIDFX_LIBRARY, effects + "/libvidfx.so");
    fs::create_directories(prefix + "/share/framewick/numbers");
    for (const auto& entry : fs::directory_iterator(FW_DIGITS_DIR)) {
        fs::copy_file(entry.path(), prefix + "/share/framewick/numbers/" + entry.path().filename().string());
    }
    fs::copy(FW_OPENCOLOR_DIR, prefix + "/share/framewick/OpenColor", fs::copy_options::recursive);
    const std::string user = dataHome + "/Morvanta/Framewick/plugin/VideoEffect/tests";
    fs::create_directories(user);
    fs::copy_file(FW_TEST_EFFECTS_A, user + "/liba.so");
    // A damaged user plug-in (not a library) and one refused (writable by the group).
    ASSERT_TRUE(fwtest::WriteText(user + "/damaged.so", "not a shared object"));
    fs::copy_file(FW_TEST_EFFECTS_A, user + "/shared.so");
    fs::permissions(user + "/shared.so", fs::perms::group_write, fs::perm_options::add);

    PluginFamilies families;
    families.videoEffects = std::make_unique<VideoEffectLoader>();
    const std::size_t heldBefore = FilterProgramSet::heldCount();
    ASSERT_TRUE(Start(std::move(families)));
    CVideoFilterMgr& manager = CVideoFilterMgr::instance();
    ASSERT_TRUE(manager.isInitialized());

    // Start-up checked the built-in programs and holds none of them; each is built when first asked for
    // (here with no context current: in the compile context), one per filter asked.
    EXPECT_EQ(FilterProgramSet::heldCount(), heldBefore);
    EXPECT_NE(CBaseTransform::getProgramForMode(CBaseTransform::Linear), 0u);
    EXPECT_NE(CCompositing::getProgramForMode(0), 0u);
    EXPECT_NE(CChromaKey().getProgram(), 0u);
    EXPECT_NE(CColorEditor().getProgram(), 0u);
    EXPECT_NE(CSharpen().getProgram(), 0u);
    EXPECT_NE(CVignetteEditor().getProgram(), 0u);
    EXPECT_NE(CLensCorrection().getProgram(), 0u);
    EXPECT_NE(Denoise().getProgram(), 0u);
    EXPECT_EQ(FilterProgramSet::heldCount(), heldBefore + 8);
    EXPECT_NE(CChromaKey().getProgram(), 0u);
    EXPECT_EQ(FilterProgramSet::heldCount(), heldBefore + 8) << "a program is built once";
    // The LUT manager read its colour configuration on the plug-in thread.
    EXPECT_TRUE(LutMgr::instance().isConfigLoaded());

    // The test library's filters in their folders; folders are shared by title.
    ResourceLists* effectList = app->GetResourceLists(CApplication::LIST_VIDEO_EFFECTS);
    ResourceLists* transitionList = app->GetResourceLists(CApplication::LIST_VIDEO_TRANSITIONS);
    GraphicItem* folderB = childTitled(effectList, "B");
    ASSERT_NE(folderB, nullptr);
    EXPECT_EQ(countTitled(effectList, "B"), 1);
    auto* nested = dynamic_cast<VideoEffectResource*>(childTitled(childTitled(folderB, "C"), "Name of nested"));
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(childTitled(childTitled(folderB, "D"), "Name of deep"), nullptr);
    EXPECT_NE(childTitled(effectList, "Name of single"), nullptr);
    GraphicItem* folderT = childTitled(transitionList, "T");
    ASSERT_NE(folderT, nullptr);
    EXPECT_EQ(countTitled(transitionList, "T"), 1);
    auto* transition = dynamic_cast<VideoEffectResource*>(childTitled(folderT, "Name of trans"));
    ASSERT_NE(transition, nullptr);
    EXPECT_NE(childTitled(folderT, "Name of transLead"), nullptr);
    EXPECT_EQ(transition->GetTypeid(), VideoEffectResource::kTransitionTypeId);
    EXPECT_EQ(nested->GetTypeid(), VideoEffectResource::kEffectTypeId);
    EXPECT_EQ(nested->GetImage(), user.substr(0, user.size() - 6) + "/thumbs/nested.png");

    // A new use takes the entry's duration; a duration of 0 restores the default.
    nested->SetDefaultDuration(7.5);
    std::unique_ptr<ObjectAttribute> item(nested->GetAttribute());
    ASSERT_NE(item, nullptr);
    EXPECT_DOUBLE_EQ(item->GetDuration(), 7.5);
    nested->SetDefaultDuration(0.0);
    EXPECT_DOUBLE_EQ(nested->GetDuration(), 3.0);

    // libvidfx's catalogue is in the lists too, and reports loading progress.
    EXPECT_GT(manager.filterCount(), 20u);
    bool sawNested = false;
    for (const SeenEvent& event : pluginEvents.Events()) {
        sawNested = sawNested || event.message == "Name of nested";
    }
    EXPECT_TRUE(sawNested);
    // Counted: each report tells how far the loading of both folders' libraries is, up to the whole.
    int counted = 0;
    const std::vector<SeenEvent> events = pluginEvents.Events();
    const SeenEvent* last = nullptr;
    for (const SeenEvent& event : events) {
        if (event.process == LP_LOAD_PLUGIN) {
            EXPECT_GE(event.current, 1) << event.message;
            EXPECT_LE(event.current, event.total) << event.message;
            counted += event.total >= 1 ? 1 : 0;
            last = &event;
        }
    }
    EXPECT_GT(counted, 20);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->current, last->total);

    // The program's log names each damaged user plug-in once: the folder was walked once.
    FlushAppLogFile();
    std::ifstream logFile(dataHome + "/Morvanta/Framewick/backend_log.log");
    ASSERT_TRUE(logFile.is_open());
    int damaged = 0;
    int refused = 0;
    for (std::string line; std::getline(logFile, line);) {
        damaged += line.find("LoadLibrary failed for '" + user + "/damaged.so'") != std::string::npos ? 1 : 0;
        refused += line.find(user + "/shared.so refused") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(damaged, 1);
    EXPECT_EQ(refused, 1);

    // The shipped digits, both sizes.
    ASSERT_NE(manager.getDigitTexture(7, false), nullptr);
    EXPECT_EQ(manager.getDigitTexture(7, false)->getWidth(), 16);
    ASSERT_NE(manager.getDigitTexture(7, true), nullptr);
    EXPECT_EQ(manager.getDigitTexture(7, true)->getHeight(), 48);
    EXPECT_EQ(manager.getPlayerResourcePath(), prefix + "/share/framewick/PlayerRC");
}

}  // namespace

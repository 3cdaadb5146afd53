/*
 * Runs plugin loading with fake families and compares the recorded progress events with exact
 * sequences. A test first lays out folders or builds fakes, hands any fakes to Start, then reads
 * pluginEvents, the resource lists and the effect map. The fake video family takes a callback,
 * which lets a test fill lists, report progress or hold the load open. Tests that must act during
 * loading pass false as Start's third argument and handle the wait or shutdown themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "AppFakes.h"
#include "resource/ResourceList.h"
#include "resource/TitleResource.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"

namespace {

namespace fs = std::filesystem;

// Events are compared as whole values, so these two also pin zero counts and an empty message for
// the frame around the items.
const SeenEvent kBegin{LP_LOAD_PLUGIN_BEGIN, LSP_NONE, 0, 0, ""};
const SeenEvent kEnd{LP_LOAD_PLUGIN_END, LSP_NONE, 0, 0, ""};

// Just the counts and the message vary between item events. A total of -1 stands where the number
// of items is not known, as with the font scan below.
SeenEvent Item(int current, int total, const std::string& name) {
    return {LP_LOAD_PLUGIN, LSP_LOAD_PLUGIN, current, total, name};
}

// The name serves as both folder and English title, and the id is what FindEffectResource later
// looks up. Both are pasted into the JSON unescaped, so they must not hold quotes or backslashes.
void AddPackage(const std::string& root, const std::string& name, const std::string& id) {
    fs::create_directories(root + "/" + name);
    fwtest::WriteText(root + "/" + name + "/configure.json",
                      "{\"id\":\"" + id + "\",\"title\":{\"en\":\"" + name +
                          "\"},\"group\":\"basic\",\"thumb\":\"t.png\",\"type\":\"text\",\"init\":\"i.ass\","
                          "\"script\":\"s.lua\",\"sort\":\"videos\",\"resize\":false,\"initdur\":3000,"
                          "\"files\":[]}");
}

class PluginThreadTest : public AppFixture {};

TEST_F(PluginThreadTest, WithoutPluginFoldersOnlyBeginAndEndAreSent) {
    ASSERT_TRUE(Start());
    EXPECT_EQ((std::vector<SeenEvent>{kBegin, kEnd}), pluginEvents.Events());
    EXPECT_TRUE(app->GetEffectMap().empty());
}

TEST_F(PluginThreadTest, FamiliesReportInOrderAndFillTheirLists) {
    const std::string data = prefix + "/share/framewick";
    AddPackage(data + "/subtitle_effects", "roll", "SHARED");

    PluginFamilies families;
    families.videoEffects = std::make_unique<FakeVideoEffects>([](CApplication* application) {
        // The effects sit one level below the application's list, here inside a ResourceLists and
        // for the transition inside a ResourceList. The effect map has to reach them through
        // either container.
        auto* group = new ResourceLists();
        group->AddChild(new FakeEffect("SHARED"));
        group->AddChild(new FakeEffect("BLUR"));
        application->GetResourceLists(CApplication::LIST_VIDEO_EFFECTS)->AddChild(group);
        auto* folder = new ResourceList();
        folder->AddChild(new FakeEffect("WIPE"));
        application->GetResourceLists(CApplication::LIST_VIDEO_TRANSITIONS)->AddChild(folder);
        // Both counts arrive unchanged in the first item event expected below.
        application->ReportPluginLoadProgress(-1, -1, "libvidfx.so");
    });
    // The empty name keeps its place in the count but yields no event and no effect: Echo reports
    // 1 of 3, Gate 3 of 3, and the audio list ends with two children.
    auto audio = std::make_unique<FakeAudioHost>(std::vector<std::string>{"Echo", "", "Gate"});
    // Taken before the move, which leaves audio null; the test reads the recorded path through
    // this handle once loading is over.
    auto audioPath = audio->pluginPath;
    families.audioEffects = std::move(audio);
    auto fonts = std::make_unique<FakeFonts>(2);
    auto fontsAdded = fonts->added;
    auto fontsScanned = fonts->scanned;
    families.fonts = std::move(fonts);
    ASSERT_TRUE(Start(std::move(families)));

    // The sequence fixes the family order: video effects, audio effects, fonts, then text effects.
    EXPECT_EQ((std::vector<SeenEvent>{kBegin, Item(-1, -1, "libvidfx.so"), Item(1, 3, "Echo.component"),
                                      Item(3, 3, "Gate.component"), Item(1, -1, "scan font file"),
                                      Item(2, -1, "scan font file"), Item(1, 1, "roll"), kEnd}),
              pluginEvents.Events());

    EXPECT_EQ(prefix + "/lib/framewick/plugins/AudioEffect", *audioPath);
    EXPECT_EQ(2, app->GetResourceLists(CApplication::LIST_AUDIO_EFFECTS)->GetChildCount());
    EXPECT_EQ(data + "/fonts only", *fontsAdded);
    // Must stop the test on failure, because size() - 2 is unsigned and would wrap for a shorter
    // list. Just the last two scans are pinned: the user folder, then the shared one.
    ASSERT_GE(fontsScanned->size(), 2u);
    EXPECT_EQ(app->GetUserPluginPath() + "/fonts", (*fontsScanned)[fontsScanned->size() - 2]);
    EXPECT_EQ(data + "/fonts", fontsScanned->back());
    EXPECT_TRUE(fs::is_directory(app->GetUserPluginPath() + "/fonts"));

    // The map spans every effect list; a uuid in lists 0 and 3 names the text effect.
    auto& effects = app->GetEffectMap();
    // Six resources were added: two video effects, one transition, two audio effects and one text
    // effect. SHARED occurs twice and takes one entry, which leaves five.
    EXPECT_EQ(5u, effects.size());
    for (const char* uuid : {"BLUR", "WIPE", "AU-Echo", "AU-Gate"}) {
        EXPECT_NE(nullptr, app->FindEffectResource(uuid)) << uuid;
    }
    // The type of the result tells which of the two SHARED resources the map kept.
    EXPECT_NE(nullptr, dynamic_cast<TitleResource*>(app->FindEffectResource("SHARED")));

    // Effects and transitions take the default durations, in seconds.
    EXPECT_DOUBLE_EQ(5.0, static_cast<FakeEffect*>(app->FindEffectResource("BLUR"))->durationSec);
    EXPECT_DOUBLE_EQ(5.0, static_cast<FakeEffect*>(app->FindEffectResource("WIPE"))->durationSec);
    // Audio effects are left out of the default: the value stays at -1 rather than 5.
    EXPECT_DOUBLE_EQ(-1.0, static_cast<FakeEffect*>(app->FindEffectResource("AU-Echo"))->durationSec);
}

// The text-effect folders and the preset folders after them report against one total: the entries
// of all of them, counted before any loads. A later folder's numbers continue the earlier ones' and
// never pass the total, so the splash's share moves on to the whole at the last entry.
TEST_F(PluginThreadTest, LaterTextEffectFoldersNumberOnAfterEarlierOnesWithinOneTotal) {
    const std::string user = dataHome + "/Morvanta/Framewick/plugin";
    const std::string shared = prefix + "/share/framewick";
    // The folders a, b and c stay empty, without a configure.json, and still count and report.
    // Progress therefore follows directory entries, not packages that loaded.
    fs::create_directories(user + "/subtitle_effects/a");
    fs::create_directories(user + "/subtitle_effects/b");
    fs::create_directories(shared + "/subtitle_effects/c");
    fs::create_directories(user + "/sub_styles");
    fs::create_directories(shared + "/sub_styles");
    // One file in each preset folder brings the total to five: a and b, then c, then one for each
    // sub_styles folder. The preset events carry the name of the folder above sub_styles, hence
    // "plugin" and "framewick".
    ASSERT_TRUE(fwtest::WriteText(user + "/sub_styles/mine.json", "{}"));
    ASSERT_TRUE(fwtest::WriteText(shared + "/sub_styles/shipped.json", "{}"));
    PluginFamilies families;
    families.dialoguePresets = std::make_unique<FakePresets>(1);
    ASSERT_TRUE(Start(std::move(families)));

    std::vector<SeenEvent> events = pluginEvents.Events();
    // Begin, five items and end; the check must hold before events[1] is read.
    ASSERT_EQ(7u, events.size());
    // One folder's entries come in directory order.
    const std::string first = events[1].message;
    // Directory iteration has no specified order, so either name may come first, and the other one
    // must follow.
    ASSERT_TRUE(first == "a" || first == "b") << first;
    const std::string second = first == "a" ? "b" : "a";
    EXPECT_EQ((std::vector<SeenEvent>{kBegin, Item(1, 5, first), Item(2, 5, second), Item(3, 5, "c"),
                                      Item(4, 5, "plugin"), Item(5, 5, "framewick"), kEnd}),
              events);
}

TEST_F(PluginThreadTest, SecondStartWhileLoadingIsIgnored) {
    std::mutex mutex;
    std::condition_variable wake;
    bool release = false;
    std::atomic<int> runs{0};
    PluginFamilies families;
    families.videoEffects = std::make_unique<FakeVideoEffects>([&](CApplication*) {
        ++runs;
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a release that comes before the wait begins. As release stays true,
        // the second run further down passes straight through.
        wake.wait(lock, [&] { return release; });
    });
    // The family blocks until release is set below, so waiting for the load to finish here would
    // never return.
    ASSERT_TRUE(Start(std::move(families), {}, false));

    EXPECT_TRUE(app->IsLoading());
    app->StartLoadPluginThread();
    {
        std::lock_guard<std::mutex> guard(mutex);
        release = true;
    }
    wake.notify_all();
    WaitForPlugins();
    EXPECT_EQ(1, runs.load());
    // One begin and one end: the ignored start sent no events of its own.
    EXPECT_EQ(2u, pluginEvents.Events().size());

    // Once it has ended, a start runs every family again.
    app->StartLoadPluginThread();
    WaitForPlugins();
    EXPECT_EQ(2, runs.load());
    // The recorder keeps the first run's two events, and the second run adds two more.
    EXPECT_EQ(4u, pluginEvents.Events().size());
}

TEST_F(PluginThreadTest, DestroyingTheApplicationStopsASlowFamily) {
    std::atomic<int> items{0};
    PluginFamilies families;
    families.videoEffects = std::make_unique<FakeVideoEffects>([&](CApplication* application) {
        // A long scan that checks the stop request between items.
        for (int i = 0; i < 100000 && !application->IsStopRequested(); ++i) {
            application->ReportPluginLoadProgress(i, 100000, "slow");
            ++items;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_TRUE(Start(std::move(families), {}, false));
    // Three items prove that the family is in the middle of its scan before the application goes
    // away.
    while (items.load() < 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The callback holds a reference to items, so the loading thread has to be finished when this
    // returns, before that local goes out of scope.
    app.reset();
    EXPECT_LT(items.load(), 100000) << "the join must not wait for the whole scan";
    // The events after the stop were dropped: no end event reached the slot.
    EXPECT_NE(kEnd, pluginEvents.Events().back());
}

}  // namespace

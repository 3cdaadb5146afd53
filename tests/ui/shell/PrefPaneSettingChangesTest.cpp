// What closing the preferences window does to the running editor: the real editor view, its main
// player and the wrapper's autosave timer behind the real actions, each call counted on its way.

#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <string>

#include "EditorCoordinationFixture.h"
#include "bridge/AppConfWrapper.h"
#include "shell/PreferenceSettingChanges.h"
#include "support/ProcessRoughLog.h"
#include "util/DNLogger.h"

namespace {

using shelltest::EditorCoordinationFixture;

// Counts what a track's row hears.
struct RowAgent : QObject, TimelineTrackAgent {
    // RowAgent is itself the QObject, so it hands itself back as the agent's object.
    QObject* agentObject() override { return this; }
    void statusDidChange(TimelineTrackWrapper*) override { ++refreshes; }
    int refreshes = 0;
};

// Counts over the whole file, so text logged before the call is included and a caller has to
// compare two counts. A file that can't be opened counts as 0; the "logged + 1" check below then
// fails instead of passing unnoticed.
int CountInFile(const std::string& path, const QString& text) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return static_cast<int>(QString::fromUtf8(file.readAll()).count(text));
}

class PrefPaneSettingChangesTest : public EditorCoordinationFixture {
protected:
    // gtest runs this once, before the suite's first test, which later asks the rough log for its
    // file path.
    static void SetUpTestSuite() { fwtest::ProcessRoughLog(); }
    // The real actions, each counted before it runs.
    PreferenceSettingChanges::Actions Counted() {
        // The player is passed as a lookup: view->currPlayer() is evaluated when an action calls
        // it, not when the actions are built.
        PreferenceSettingChanges::Actions real =
            PreferenceSettingChanges::RealActions(wrapper.get(), [this] { return view->currPlayer(); });
        // Wraps an action that takes no argument. The entry in calls appears with the first run,
        // so an action that didn't run leaves no key, and comparing whole maps also catches an
        // action nobody expected.
        auto count = [this](const char* name, std::function<void()> run) {
            return [this, name, run] {
                ++calls[name];
                run();
            };
        };
        PreferenceSettingChanges::Actions counted;
        counted.refreshTrackRows = count("rows", real.refreshTrackRows);
        counted.forceVisibleUpdate = count("visible", real.forceVisibleUpdate);
        // Takes an argument, so it can't go through count(); the value is kept as well. real is
        // captured by copy because these lambdas outlive this function's local.
        counted.setSyncType = [this, real](int type) {
            ++calls["sync"];
            syncTypes.push_back(type);
            real.setSyncType(type);
        };
        counted.setHWDecoding = [this, real](bool on) {
            ++calls["decoding"];
            decodings.push_back(on);
            real.setHWDecoding(on);
        };
        counted.resetPlayback = count("reset", real.resetPlayback);
        counted.restartAutosave = count("autosave", real.restartAutosave);
        counted.updateDefaultDuration = count("durations", real.updateDefaultDuration);
        counted.saveAppSetting = count("save", real.saveAppSetting);
        return counted;
    }
    AppConfWrapper* config() { return wrapper->appSetting(); }

    // Shared by every set of Counted() actions in a test, so the table loop clears all three
    // records before each case.
    std::map<std::string, int> calls;
    std::vector<int> syncTypes;
    std::vector<bool> decodings;
};

// Each case sets a starting state, opens the window, changes settings and closes it, then compares
// the counted actions with the expected map. What matters is the difference between opening and
// closing values, not how often a setting was written in between.
TEST_F(PrefPaneSettingChangesTest, OnlyADifferenceFromTheOpeningValuesActs) {
    ASSERT_TRUE(MakeView());
    ASSERT_NE(PutClip(2.0), nullptr);
    config()->setConfigureValue(true, "GeneralAutomaticallySaveProject");
    config()->setConfigureValue(3, "GeneralAutomaticallySaveProjectInterval");
    wrapper->restartAutosaveTimer();
    struct Case {
        const char* name;
        std::function<void(AppConfWrapper*)> before;  // the state when the window opens
        std::function<void(AppConfWrapper*)> change;  // what the user does meanwhile
        std::map<std::string, int> expected;          // besides "durations" and "save" once each
    };
    // The cases share one configuration and nothing is restored between them, so their order
    // matters. "auto-save switched off" relies on the case before it having left auto-save on, and
    // "pictures on" on "pictures off" having left the pictures off.
    const Case cases[] = {
        {"no change", [](AppConfWrapper*) {}, [](AppConfWrapper*) {}, {}},
        {"auto-save off and on again", [](AppConfWrapper*) {},
         [](AppConfWrapper* c) {
             c->setConfigureValue(false, "GeneralAutomaticallySaveProject");
             c->setConfigureValue(true, "GeneralAutomaticallySaveProject");
         },
         {}},
        {"decoding off and on again", [](AppConfWrapper*) {},
         [](AppConfWrapper* c) {
             // Ends at 1, so this counts as no change only if decoding was already 1 when the
             // window opened.
             c->setConfigureValue(0, "EnableVideoDecodeAcceleration");
             c->setConfigureValue(1, "EnableVideoDecodeAcceleration");
         },
         {}},
        {"interval while off", [](AppConfWrapper* c) { c->setConfigureValue(false, "GeneralAutomaticallySaveProject"); },
         [](AppConfWrapper* c) { c->setConfigureValue(9, "GeneralAutomaticallySaveProjectInterval"); }, {}},
        {"interval while on",
         [](AppConfWrapper* c) {
             // The previous case left auto-save off and the interval at 9; both are set here so
             // that 3 to 7 is the one difference.
             c->setConfigureValue(true, "GeneralAutomaticallySaveProject");
             c->setConfigureValue(3, "GeneralAutomaticallySaveProjectInterval");
         },
         [](AppConfWrapper* c) { c->setConfigureValue(7, "GeneralAutomaticallySaveProjectInterval"); },
         {{"autosave", 1}}},
        {"auto-save switched off", [](AppConfWrapper*) {},
         [](AppConfWrapper* c) { c->setConfigureValue(false, "GeneralAutomaticallySaveProject"); }, {{"autosave", 1}}},
        {"priority", [](AppConfWrapper* c) { c->setConfigureValue(1, "VideoEditorSyncSource"); },
         [](AppConfWrapper* c) { c->setConfigureValue(0, "VideoEditorSyncSource"); }, {{"sync", 1}}},
        {"decoding off", [](AppConfWrapper* c) { c->setConfigureValue(1, "EnableVideoDecodeAcceleration"); },
         [](AppConfWrapper* c) { c->setConfigureValue(0, "EnableVideoDecodeAcceleration"); },
         {{"decoding", 1}, {"reset", 1}}},
        {"pictures off", [](AppConfWrapper* c) { c->setConfigureValue(true, "VideoTrackSnapShot"); },
         [](AppConfWrapper* c) { c->setConfigureValue(false, "VideoTrackSnapShot"); }, {{"rows", 1}}},
        {"pictures on", [](AppConfWrapper*) {},
         [](AppConfWrapper* c) { c->setConfigureValue(true, "VideoTrackSnapShot"); }, {{"visible", 1}}},
    };
    const std::string log = DNLogger::shareRoughLog().logFilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before perferencesWndWillDisplay(), or the starting state itself would count as
        // a change.
        c.before(config());
        calls.clear();
        syncTypes.clear();
        decodings.clear();
        PreferenceSettingChanges changes(wrapper.get(), Counted());
        changes.perferencesWndWillDisplay();
        // The cases also vary five settings: auto-save, its interval, sync source, decoding and
        // track pictures.
        EXPECT_EQ(changes.backup().size(), 5);
        c.change(config());
        // Taken before closing, because the decoding action runs during the close and the check
        // below looks for one more entry.
        const int logged = CountInFile(log, "hardware decoding state changed");
        changes.perferencesWndWillClose();
        EXPECT_TRUE(changes.backup().isEmpty());
        std::map<std::string, int> expected = c.expected;
        expected["durations"] = 1;
        expected["save"] = 1;
        EXPECT_EQ(calls, expected);
        if (expected.count("decoding") != 0) {
            EXPECT_EQ(decodings, std::vector<bool>{false});
            EXPECT_EQ(CountInFile(log, "hardware decoding state changed: 0"), logged + 1);
        }
        if (expected.count("sync") != 0) {
            EXPECT_EQ(syncTypes, std::vector<int>{0});
        }
    }
    // The real timer runs at the new interval.
    EXPECT_EQ(wrapper->autoSaveInterval(), -1) << "auto-save is off now";
    config()->setConfigureValue(false, "GeneralAutomaticallySaveProject");
    PreferenceSettingChanges changes(wrapper.get(), Counted());
    changes.perferencesWndWillDisplay();
    config()->setConfigureValue(true, "GeneralAutomaticallySaveProject");
    config()->setConfigureValue(5, "GeneralAutomaticallySaveProjectInterval");
    changes.perferencesWndWillClose();
    // The setting is in minutes and the timer in milliseconds: 5 becomes 300000.
    EXPECT_EQ(wrapper->autoSaveInterval(), 5 * 60 * 1000);
}

// Puts a counting agent on each track, then turns the pictures off between opening and closing,
// with the real refresh running behind the counter.
TEST_F(PrefPaneSettingChangesTest, PicturesOffRedrawsEveryRowOnce) {
    ASSERT_TRUE(MakeView());
    ASSERT_NE(PutClip(2.0), nullptr);
    const auto tracks = Timeline()->tracks();
    ASSERT_GE(tracks.size(), 2u);
    std::vector<std::unique_ptr<RowAgent>> agents;
    bool audio = false;
    for (const auto& mirror : tracks) {
        auto* track = dynamic_cast<TimelineTrackWrapper*>(mirror.get());
        ASSERT_NE(track, nullptr);
        audio = audio || track->type() == 2;
        // Held by pointer so that an agent's address, given to its track as a raw pointer, stays
        // valid while the vector grows.
        agents.push_back(std::make_unique<RowAgent>());
        track->setAgent(agents.back().get());
    }
    EXPECT_TRUE(audio) << "an audio track is among them";
    config()->setConfigureValue(true, "VideoTrackSnapShot");
    PreferenceSettingChanges changes(wrapper.get(), Counted());
    changes.perferencesWndWillDisplay();
    config()->setConfigureValue(false, "VideoTrackSnapShot");
    changes.perferencesWndWillClose();
    for (const auto& agent : agents) {
        // Exactly 1: a row left out would show 0, a row refreshed twice 2.
        EXPECT_EQ(agent->refreshes, 1);
    }
    // The agents die with this test body while the fixture's tracks live on, so each track has to
    // let go of its pointer first. The first loop already asserted that these casts succeed.
    for (const auto& mirror : tracks) {
        dynamic_cast<TimelineTrackWrapper*>(mirror.get())->setAgent(nullptr);
    }
}

}  // namespace

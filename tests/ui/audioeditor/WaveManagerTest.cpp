// The audio editor's manager over the real engine and real lavfi clips: the load options, the
// clip's markers, the reports on the GUI thread (raised from a std::thread where the engine would),
// the change flags, the user marks with undo and redo, the edits, playback, effects and export.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <fstream>
#include <thread>

#include "AudioEditorFixture.h"
#include "AudioEffect.h"
#include "audioeditor/AudioEditor.h"
#include "platform/AppFolders.h"
#include "support/ScopedEnv.h"

using namespace aetest;
using fwtest::TempFolder;

namespace {

// The six-second tone is generated once for the suite and shared by its tests. Each test loads it
// into a manager of its own, so edits made in one test do not carry over to the next.
class WaveManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        sixSeconds_ = folder_->File("six.wav");
        // An ASSERT returns from the function it stands in, which is why suite set-up must stay a
        // void function.
        ASSERT_TRUE(MakeSteppedTone(sixSeconds_, 6.0, {0.5}));
    }
    static void TearDownTestSuite() {
        // The folder is held by pointer so that it lives across the tests and is released at the
        // end of the suite. The null lets a repeated run of the suite start afresh.
        delete folder_;
        folder_ = nullptr;
    }
    static TempFolder* folder_;
    static std::string sixSeconds_;
};
TempFolder* WaveManagerTest::folder_ = nullptr;
std::string WaveManagerTest::sixSeconds_;

// Leaves the audio as it is, so edits over it keep their length.
class PassThrough : public AudioEffect {
public:
    void filter(AudioSampleBuffer&) override {}
    void flush(AudioSampleBuffer&) override {}
    AudioEffectProperties* getAudioEffectProperties() override { return nullptr; }
    void updateAudioEffectProperties(AudioEffectProperties*) override {}
};

// The marks' times, in list order.
std::vector<double> Times(const LWaveManager& manager) {
    // The manager's own order is kept, so a comparison with this list also checks where a new or
    // moved mark was placed.
    std::vector<double> times;
    for (const auto& mark : manager.manulMarksArray()) {
        times.push_back(mark->markTime());
    }
    return times;
}

// Takes its argument by value and so leaves the caller's list alone. It serves the checks after a
// deletion, where only the set of times matters.
std::vector<double> Sorted(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace

TEST_F(WaveManagerTest, LoadOptionsChooseTheLoadedRangeAndMarkTheRangeChange) {
    struct Case {
        int option;
        double cut;
        double duration;  // of the clip [1, 4) of the 6 s file
        int64_t flag;
    };
    // The clip covers 1 s to 4 s, so 3 s is its plain length. Option 1 with -0.5 loads from 0.5 s
    // to 4 s, which is 3.5 s. The flag follows the option and not the length: option 1 with 0.5
    // and option 2 with -0.5 still last 3 s, yet count as a changed range.
    const Case cases[] = {
        {0, 0.0, 3.0, 0},                         // the clip's own range
        {0, -0.5, 3.0, 0},                        // option 0 ignores the cut
        {1, -0.5, 3.5, LWaveManager::kRangeChanged},  // starts 0.5 s earlier
        {1, 0.5, 3.0, LWaveManager::kRangeChanged},   // a positive cut does not extend the start
        {7, 0.5, 3.5, LWaveManager::kRangeChanged},   // any other option: lasts 0.5 s longer
        {2, -0.5, 3.0, LWaveManager::kRangeChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " cut " << c.cut);
        LoadedManager loaded(sixSeconds_, 1.0, 4.0, c.cut, c.option);
        ASSERT_TRUE(loaded.ok());
        EXPECT_NEAR(c.duration, loaded.manager->duration(), 0.01);
        // Compared as a whole value and not as a bit, so loading may set no other change flag
        // besides the expected one.
        EXPECT_EQ(c.flag, loaded.manager->editorFlag());
        EXPECT_EQ(c.flag != 0, loaded.manager->dataChangedAlertDisplay());
        EXPECT_EQ(2, loaded.manager->channels());
        EXPECT_EQ(44100, loaded.manager->rate());
        EXPECT_TRUE(loaded.manager->loaded());
        // Progress reached the window in percent, never falling.
        ASSERT_FALSE(loaded.agent.loadProgress.empty());
        // Equal neighbours pass, so a repeated percentage is allowed. With the list in order, the
        // check of the last value against 100 covers the rest.
        EXPECT_TRUE(std::is_sorted(loaded.agent.loadProgress.begin(), loaded.agent.loadProgress.end()));
        EXPECT_LE(loaded.agent.loadProgress.back(), 100.0);
    }
}

TEST_F(WaveManagerTest, MarkersOfTheEditorsKindBecomeMarksInSeconds) {
    // A range of 0 to 0 takes the whole file. Each marker is a kind and a time in milliseconds:
    // the two of kind 1 become marks at 2.5 s and 4 s, and the one of kind 0 is passed over.
    LoadedManager loaded(sixSeconds_, 0.0, 0.0, 0.0, 0, {{1, 2500.0}, {0, 1000.0}, {1, 4000.0}});
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ((std::vector<double>{2.5, 4.0}), Times(*loaded.manager));
}

TEST_F(WaveManagerTest, AMissingMediaFileEndsTheLoadWithAFailureAndTheReason) {
    const std::string gone = folder_->File("gone.wav");
    ASSERT_TRUE(MakeSteppedTone(gone, 1.0, {0.5}));
    // The clip is built while the file still exists, and the file is removed before the manager is
    // created, so the failure under test belongs to the load.
    auto clip = std::make_shared<TestClip>(gone, 0.0, 0.0);
    std::filesystem::remove(gone);
    RecordingAgent agent;
    std::shared_ptr<LWaveManager> manager = LWaveManager::create(clip, 0.0, 0);
    manager->setAgentWindowController(&agent);
    ASSERT_TRUE(SpinUntil([&] { return !agent.loadResults.empty(); }));
    EXPECT_FALSE(agent.loadResults.front());
    // Being loaded means only that the load has ended, with either result. Whether there is audio
    // to work on is told by loadSucceeded.
    EXPECT_TRUE(manager->loaded());
    EXPECT_FALSE(manager->loadSucceeded());
    EXPECT_FALSE(manager->loadFailureText().isEmpty());
    // The agent lives on this stack and the manager was given its bare address, so the link is cut
    // before the two go out of scope.
    manager->setAgentWindowController(nullptr);
}

// The system's temporary folder refused (TMPDIR is the home folder): the editor keeps its cache in
// the program's own folder and loads; when that cannot be made either, the load fails with a reason
// that names both folders and why each was refused.
TEST_F(WaveManagerTest, ARefusedTemporaryFolderFallsBackToTheProgramsOwnCacheFolder) {
    TempFolder scratch;
    const std::string home = scratch.File("home");
    std::filesystem::create_directories(home);
    // The braces close the stream at once, so the file is on disk before it is used. A plain file
    // in the place of a parent folder makes creating anything below it fail with "Not a
    // directory".
    const std::string blocked = scratch.File("not-a-folder");
    { std::ofstream(blocked) << "x"; }
    struct Case {
        const char* name;
        std::string dataHome;
        bool loads;
    };
    // Both cases refuse the temporary folder in the same way and differ only in the data folder:
    // one path can be created, the other leads through a plain file.
    for (const Case& c : {Case{"own folder", scratch.File("data"), true}, Case{"none", blocked, false}}) {
        SCOPED_TRACE(c.name);
        ScopedEnv setHome("HOME", home.c_str());
        ScopedEnv tmp("TMPDIR", home.c_str());
        ScopedEnv data("XDG_DATA_HOME", c.dataHome.c_str());
        // Qt reads TMPDIR when asked. This confirms that the override took effect, without which
        // the load would use the real temporary folder and the case would prove nothing.
        ASSERT_EQ(QDir::tempPath().toStdString(), home);
        // Asked for after the variables are set, so that the path belongs to this case's data
        // folder.
        const QString own = QString::fromStdString(AppTempFolder());
        LoadedManager loaded(sixSeconds_, 0.0, 2.0);
        // Checked apart from ok(), so that a load that does not end in time is not mistaken for
        // the expected failure of the second case.
        ASSERT_TRUE(loaded.finished);
        EXPECT_EQ(loaded.ok(), c.loads);
        if (c.loads) {
            // The added slash demands a folder inside the program's own one; a sibling whose name
            // merely begins the same way would not pass.
            EXPECT_TRUE(loaded.manager->cacheFolder().startsWith(own + QLatin1Char('/')))
                << loaded.manager->cacheFolder().toStdString();
            EXPECT_TRUE(QFileInfo(loaded.manager->cacheFolder()).isDir());
            EXPECT_TRUE(loaded.manager->loadFailureText().isEmpty());
            EXPECT_NEAR(loaded.manager->duration(), 2.0, 0.01);
        } else {
            const QString reason = loaded.manager->loadFailureText();
            EXPECT_TRUE(reason.contains(QString::fromStdString(home))) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QStringLiteral("home folder"))) << reason.toStdString();
            EXPECT_TRUE(reason.contains(own)) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QStringLiteral("Not a directory"))) << reason.toStdString();
            EXPECT_TRUE(loaded.manager->cacheFolder().isEmpty());
        }
    }
}

TEST(WaveManagerCodes, UndoStatusesBecomeButtonCodes) {
    // Statuses 0, 1 and 5 have codes of their own: 1, 2 and 4. The other values listed, the
    // negative one included, give 3.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 4},
                                         {6, 3}, {7, 3}, {8, 3}, {9, 3}, {-1, 3}};
    for (const auto& [status, code] : cases) {
        EXPECT_EQ(code, LWaveManager::UndoRedoCode(status)) << status;
    }
}

TEST_F(WaveManagerTest, ReportsFromAnEngineThreadArriveOnTheGuiThreadInWindowUnits) {
    LoadedManager loaded(sixSeconds_, 0.0, 3.0);
    ASSERT_TRUE(loaded.ok());
    RecordingAgent& agent = loaded.agent;
    LWaveManager& manager = *loaded.manager;
    // The calls come from a real second thread, so the manager has to carry them over to the GUI
    // thread. The values are in engine units: the level 0.5 is expected in the window as 6.0 on
    // both channels, the progress 0.25 as 25 percent and the undo status 5 as code 4.
    std::thread engine([&] {
        manager.onLevelChanged(0.3);
        manager.onLevelChanged(0.5);  // the latest level of the turn wins
        manager.onEffectProgress(0.25);
        manager.onEffectResult(true);
        manager.onRegionChanged(1.0, 2.0);
        manager.onUndoRedoStatus(5);
        manager.onExportResult(false, "/nowhere.wav");
        manager.onAnalyzeUpdate(true, {0.5f}, {1.0f, 2.0f}, {3.0f, 4.0f});
    });
    // Joining first means that every call has returned before the agent is read, while the event
    // loop has not yet had a turn to deliver anything.
    engine.join();
    EXPECT_TRUE(agent.levels.empty());  // nothing ran on the engine thread
    // The export result is raised after all the other reports checked below, which makes it the
    // one to wait for.
    ASSERT_TRUE(SpinUntil([&] { return !agent.exports.empty(); }));
    ASSERT_EQ(1u, agent.levels.size());
    EXPECT_DOUBLE_EQ(6.0, agent.levels[0].first);
    EXPECT_DOUBLE_EQ(6.0, agent.levels[0].second);
    EXPECT_EQ(std::vector<double>{25.0}, agent.effectProgress);
    EXPECT_EQ(std::vector<bool>{true}, agent.effectResults);
    EXPECT_NE(0, manager.editorFlag() & LWaveManager::kAudioChanged);
    ASSERT_EQ(1u, agent.regions.size());
    EXPECT_EQ(1, agent.waveUpdates);
    // The length field carries the end here: a region from 1 s to 2 s arrives with 2.0, where a
    // range of start and length would hold 1.0.
    EXPECT_DOUBLE_EQ(2.0, agent.regions[0].length);  // (start, end)
    EXPECT_EQ(std::vector<int>{4}, agent.codes);
    EXPECT_TRUE(agent.exports[0].first.isEmpty());  // a failed export hands no path
    EXPECT_FALSE(agent.exports[0].second);
}

TEST_F(WaveManagerTest, NothingReachesADetachedWindowOrAManagerThatIsGone) {
    // Held by pointer so that the manager inside can be destroyed while the agent beside it lives
    // on and would still record a late report.
    auto loaded = std::make_unique<LoadedManager>(sixSeconds_, 0.0, 2.0);
    ASSERT_TRUE(loaded->ok());
    RecordingAgent& agent = loaded->agent;
    // The report is raised and the thread joined before the window is detached, so the report is
    // already under way. Whether a window is still there therefore has to be decided at delivery,
    // not when the report is raised.
    std::thread([&] { loaded->manager->onEffectProgress(0.5); }).join();
    loaded->manager->setAgentWindowController(nullptr);
    // A condition that stays false turns this into 100 ms of running the event loop, time enough
    // for an unwanted report to show itself.
    SpinUntil([] { return false; }, 100);
    EXPECT_TRUE(agent.effectProgress.empty());

    loaded->manager->setAgentWindowController(&agent);
    std::thread([&] { loaded->manager->onDurationChanged(1.0); }).join();
    // Here the window stays attached and the manager goes instead, so a pending report must not
    // touch the destroyed object.
    loaded->manager.reset();
    SpinUntil([] { return false; }, 100);
    EXPECT_TRUE(agent.durations.empty());
}

TEST_F(WaveManagerTest, PlayPositionsAndStatesReachThePreviewBlocksWhileAPreviewRuns) {
    LoadedManager loaded(sixSeconds_, 0.0, 2.0);
    ASSERT_TRUE(loaded.ok());
    PassThrough effect;
    std::vector<double> previewTimes;
    std::vector<int> previewStates;
    loaded.manager->setPreviewCallback([&](double t) { previewTimes.push_back(t); });
    loaded.manager->setPreviewStateCallback([&](int s) { previewStates.push_back(s); });
    ASSERT_TRUE(loaded.manager->effectPreview(&effect));
    // Raised on the GUI thread this time. The preview block has the position as soon as the call
    // returns, so the checks below need no waiting.
    loaded.manager->onTimeChanged(0.5);
    loaded.manager->onStateChanged(1);
    EXPECT_EQ(std::vector<double>{0.5}, previewTimes);
    EXPECT_EQ(std::vector<int>{1}, previewStates);
    // A null effect ends the preview. The next position, 0.75, then goes to the window through the
    // event loop, and the preview block still holds its single entry.
    loaded.manager->effectPreview(nullptr);
    loaded.manager->onTimeChanged(0.75);
    EXPECT_EQ(1u, previewTimes.size());
    ASSERT_TRUE(SpinUntil([&] { return !loaded.agent.positions.empty(); }));
    EXPECT_EQ(std::vector<double>{0.75}, loaded.agent.positions);
    // The state raised during the preview went to the preview block alone.
    EXPECT_TRUE(loaded.agent.states.empty());
    // Without a window not even the preview block hears of a position.
    ASSERT_TRUE(loaded.manager->effectPreview(&effect));
    loaded.manager->setAgentWindowController(nullptr);
    loaded.manager->onTimeChanged(1.0);
    EXPECT_EQ(1u, previewTimes.size());
    // The effect is declared after the manager and so is destroyed before it. Ending the preview
    // here keeps the manager from holding on to a dead effect.
    loaded.manager->effectPreview(nullptr);
}

TEST_F(WaveManagerTest, ChangesThatCountForTheSavePrompt) {
    struct Case {
        const char* what;
        // Returns void so that an ASSERT can stand inside it. A failed one leaves only the action,
        // and the check of the prompt after it still runs.
        std::function<void(LWaveManager&, RecordingAgent&)> act;
        bool asks;
    };
    // Undo codes reach the window through the event loop. The 50 ms let them arrive before the
    // prompt is asked, since the answer may depend on the window's undo button.
    const auto spin = [] { SpinUntil([] { return false; }, 50); };
    const Case cases[] = {
        {"nothing", [](LWaveManager&, RecordingAgent&) {}, false},
        {"an edit", [&](LWaveManager& m, RecordingAgent&) { ASSERT_TRUE(m.deleteAudioTrack(LMakeRange(1.0, 1.5))); spin(); }, true},
        {"an edit undone",
         [&](LWaveManager& m, RecordingAgent&) {
             ASSERT_TRUE(m.deleteAudioTrack(LMakeRange(1.0, 1.5)));
             m.undo();
             spin();
         },
         false},
        {"an equaliser at 0 dB",
         [](LWaveManager& m, RecordingAgent&) {
             m.setEQEnabled(true);
             m.updateEqualizerValues(std::vector<double>(10, 0.0));
         },
         false},
        {"an equaliser band moved",
         [](LWaveManager& m, RecordingAgent&) {
             m.setEQEnabled(true);
             std::vector<double> gains(10, 0.0);
             gains[3] = 4.0;
             m.updateEqualizerValues(gains);
         },
         true},
        {"a moved band switched off",
         [](LWaveManager& m, RecordingAgent&) {
             m.setEQEnabled(true);
             m.updateSingleEqualizer(2, 3.0f);
             // An equaliser that is off does not count, whatever its bands were set to before.
             m.setEQEnabled(false);
         },
         false},
        {"marks inserted and undone",
         [&](LWaveManager& m, RecordingAgent&) {
             // Unlike an undone edit of the audio, an undone insertion of marks still counts for
             // the prompt.
             ASSERT_TRUE(m.insertCustomMarkAtTime(1.0));
             m.undo();
             spin();
         },
         true},
        {"a volume changed",
         [](LWaveManager& m, RecordingAgent&) { ASSERT_TRUE(m.setTrackVolume(1, 1.0f, 0.5f)); }, true},
        {"volumes back at 1",
         [](LWaveManager& m, RecordingAgent&) {
             // The second argument is the old volume and the third the new one. What counts is
             // where the volume ends: 1 to 0.5 and back to 1 leaves nothing to save.
             ASSERT_TRUE(m.setTrackVolume(1, 1.0f, 0.5f));
             ASSERT_TRUE(m.setTrackVolume(1, 0.5f, 1.0f));
         },
         false},
        {"a refused mute", [](LWaveManager& m, RecordingAgent& a) { a.undoEnabled = true; m.muteSelectionTrack(LMakeRange(9.0, 8.0)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedManager loaded(sixSeconds_, 0.0, 3.0);
        ASSERT_TRUE(loaded.ok());
        // The window's undo button follows the reported codes.
        struct Agent : RecordingAgent {
            // Only codes 3 and 4 touch the undo button, 3 turning it on and 4 off; other codes
            // leave it as it was.
            void updateUndoRedoStatus(int code) override {
                if (code == 3 || code == 4) {
                    undoEnabled = code == 3;
                }
            }
        } agent;
        // Replaces the agent that came with the loaded manager. This one lives for a single pass
        // of the loop and is destroyed before the manager, hence the detaching at the end of the
        // pass.
        loaded.manager->setAgentWindowController(&agent);
        c.act(*loaded.manager, agent);
        EXPECT_EQ(c.asks, loaded.manager->dataChangedAlertDisplay());
        loaded.manager->setAgentWindowController(nullptr);
    }
}

TEST_F(WaveManagerTest, MarksAreInsertedOnceAndComeBackAsTheSameObjectsOnRedo) {
    LoadedManager loaded(sixSeconds_, 0.0, 0.0);
    ASSERT_TRUE(loaded.ok());
    LWaveManager& m = *loaded.manager;
    // Inserting a list accepts a time twice, so two marks stand at 1.0. The single insertion
    // further down is refused at a time that already has a mark.
    ASSERT_TRUE(m.insertCustomMarkAtTimes({1.0, 1.0, 2.0}));
    EXPECT_EQ((std::vector<double>{1.0, 1.0, 2.0}), Times(m));
    EXPECT_EQ(LWaveManager::kMarksInserted, m.editorFlag());
    // Copies the list of mark pointers, so that the comparison after the redo is one of identity
    // and not just of equal times.
    const AudioEditorMarkList inserted = m.manulMarksArray();
    // Lets the codes of the insertion arrive before they are counted; a late one would look like a
    // command run by the refused insertion.
    SpinUntil([] { return false; }, 20);
    const size_t codes = loaded.agent.codes.size();
    EXPECT_FALSE(m.insertCustomMarkAtTime(1.0));
    EXPECT_EQ(codes, loaded.agent.codes.size()) << "a refused insertion runs no command";
    m.undo();
    EXPECT_TRUE(m.manulMarksArray().empty());
    m.redo();
    EXPECT_EQ(inserted, m.manulMarksArray());

    ASSERT_TRUE(m.insertCustomMarkAtTime(2.5));
    // The same helper builds ranges that are read in two ways. Here 2.1 and 0.4 end at 2.5, and
    // the mark standing exactly on that end counts. For manulMarksInRange the same span is written
    // as 2.1 and 2.5.
    EXPECT_TRUE(m.anyCustomMarkAtRange(LMakeRange(2.1, 0.4)));  // (start, length)
    EXPECT_EQ(1u, m.customMarksInRange(LMakeRange(2.1, 0.4)).size());
    EXPECT_EQ(1u, m.manulMarksInRange(LMakeRange(2.1, 2.5)).size());  // (start, end)
    EXPECT_FALSE(m.anyCustomMarkAtRange(LMakeRange(2.6, 0.3)));

    // Removing and moving act on the first selected mark, whatever time is passed.
    EXPECT_FALSE(m.removeCustomMarkAtTime(2.5));
    // A move is recorded after the drag has put the mark at its new time.
    const auto dragged = m.manulMarksArray()[1];
    m.makeMarksSelected({dragged});
    // The test does the drag's part itself. The move then gets the old and the new time, and from
    // these undo puts the mark back at 1.0.
    dragged->setMarkTime(1.25);
    ASSERT_TRUE(m.moveCustomMarkAtTime(1.0, 1.25));
    EXPECT_EQ((std::vector<double>{1.0, 1.25, 2.0, 2.5}), Times(m));
    m.undo();
    EXPECT_EQ((std::vector<double>{1.0, 1.0, 2.0, 2.5}), Times(m));
    m.redo();
    // Selects the moved mark, now at 1.25, and the removal takes it although the time passed is
    // 99.
    m.makeMarksSelected({m.manulMarksArray()[1]});
    ASSERT_TRUE(m.removeCustomMarkAtTime(99.0));
    EXPECT_EQ((std::vector<double>{1.0, 2.0, 2.5}), Times(m));
    m.undo();
    EXPECT_EQ(4u, m.manulMarksArray().size());
}

TEST_F(WaveManagerTest, DeleteCutAndPasteMoveTheAudioAndTheMarks) {
    LoadedManager loaded(sixSeconds_, 0.0, 0.0);
    ASSERT_TRUE(loaded.ok());
    LWaveManager& m = *loaded.manager;
    ASSERT_TRUE(m.insertCustomMarkAtTimes({1.0, 2.5, 3.0, 4.0}));
    // The edits read a range as start and end. Of the marks at 1, 2.5, 3 and 4 s, the two in the
    // middle go and the last moves from 4 to 3.
    ASSERT_TRUE(m.deleteAudioTrack(LMakeRange(2.0, 3.0)));  // start 2 s, end 3 s
    EXPECT_NEAR(5.0, m.duration(), 1e-3);
    EXPECT_NE(0, m.editorFlag() & LWaveManager::kAudioChanged);
    // Marks inside (the end included) go, marks after move back by the deleted second.
    EXPECT_EQ((std::vector<double>{1.0, 3.0}), Sorted(Times(m)));
    ASSERT_TRUE(SpinUntil([&] { return !loaded.agent.regions.empty(); }));
    // The whole list is compared, so one edit may report the new duration only once.
    EXPECT_EQ(std::vector<double>{5.0}, std::vector<double>(loaded.agent.durations.begin(), loaded.agent.durations.end()));

    // From here the length goes from 5 s to 4 with the cut and back to 5 with the paste at the
    // end, and stays there when one second replaces another.
    ASSERT_TRUE(m.cutAudioTrack(LMakeRange(0.0, 1.0)));
    EXPECT_TRUE(m.copyOrCut());
    EXPECT_NEAR(4.0, m.duration(), 1e-3);
    ASSERT_TRUE(m.insertAudioTrack(4.0));
    EXPECT_NEAR(5.0, m.duration(), 1e-3);
    // An equal-length replace changes the audio too.
    ASSERT_TRUE(m.copyAudioTrack(LMakeRange(0.0, 1.0)));
    ASSERT_TRUE(m.replaceAudioTrack(LMakeRange(1.0, 2.0)));
    EXPECT_NEAR(5.0, m.duration(), 1e-3);
    // The three undos take back the replace, the paste and the cut, in that order. The copy is no
    // step of its own, so the result is the state right after the deletion: 5 s, with marks at 1
    // and 3.
    m.undo();
    m.undo();
    m.undo();
    EXPECT_NEAR(5.0, m.duration(), 1e-3);
    EXPECT_EQ((std::vector<double>{1.0, 3.0}), Sorted(Times(m)));
}

TEST_F(WaveManagerTest, PlayingASelectionReadsStartAndLengthAndStopsAtItsEnd) {
    LoadedManager loaded(sixSeconds_, 0.0, 0.0);
    ASSERT_TRUE(loaded.ok());
    // Read as start and length, so playback runs from 2 s to 5 s. Taken as start and end it would
    // stop at 3 s, and the check for a last position beyond 4.5 would fail.
    loaded.manager->startPlaySelection(LMakeRange(2.0, 3.0));
    ASSERT_TRUE(SpinUntil([&] { return !loaded.agent.states.empty() && loaded.agent.states.back() == 0; }, 30000));
    // Exactly one start and one stop: no pause in between and no repeated report.
    EXPECT_EQ((std::vector<int>{1, 0}), loaded.agent.states);
    ASSERT_FALSE(loaded.agent.positions.empty());
    EXPECT_GE(loaded.agent.positions.front(), 2.0);
    EXPECT_GT(loaded.agent.positions.back(), 4.5);
    EXPECT_LE(*std::max_element(loaded.agent.positions.begin(), loaded.agent.positions.end()), 5.0 + 1e-9);
    EXPECT_FALSE(loaded.manager->isPlaying());
}

TEST_F(WaveManagerTest, AnEffectOverARangeGetsTheMarksInsideAndAfterIt) {
    LoadedManager loaded(sixSeconds_, 0.0, 0.0);
    ASSERT_TRUE(loaded.ok());
    LWaveManager& m = *loaded.manager;
    ASSERT_TRUE(m.insertCustomMarkAtTimes({1.0, 2.5, 4.0}));
    // An effect that drops every second sample frame halves the range's length: the mark inside is
    // re-timed into the shorter range and the one after moves back by half a second.
    class HalfLength : public AudioEffect {
    public:
        HalfLength() { changesLength = true; }
        void filter(AudioSampleBuffer& buffer) override {
            // The size of one sample for all channels together, for example 2 channels of 2 bytes
            // making 4. Whole frames must be kept or dropped, or the channels would change places.
            const size_t frame = static_cast<size_t>(buffer.getChannels() * buffer.getFormatSize());
            // With a frame of zero bytes the loop below would not advance and would not end.
            if (frame == 0) {
                return;
            }
            std::vector<uint8_t> kept;
            // Keeps frames 0, 2, 4 and so on: five frames leave three. The bound leaves out an
            // incomplete frame at the end.
            for (size_t i = 0; i + frame <= buffer.size(); i += 2 * frame) {
                kept.insert(kept.end(), buffer.data() + i, buffer.data() + i + frame);
            }
            buffer.resize(kept.size());
            std::copy(kept.begin(), kept.end(), buffer.data());
        }
        void flush(AudioSampleBuffer&) override {}
        AudioEffectProperties* getAudioEffectProperties() override { return nullptr; }
        void updateAudioEffectProperties(AudioEffectProperties*) override {}
    } effect;
    // Unlike the edits, an effect reads its range as start and length. The second from 2 to 3
    // shrinks to half a second, so 6 s become 5.5, the mark at 2.5 lands between 2 and 2.5, and
    // the one at 4 moves to 3.5.
    ASSERT_TRUE(m.applyEffect(&effect, LMakeRange(2.0, 1.0)));  // start 2 s, length 1 s
    ASSERT_TRUE(SpinUntil([&] { return !loaded.agent.effectResults.empty(); }, 30000));
    ASSERT_TRUE(loaded.agent.effectResults.front());
    EXPECT_NEAR(5.5, m.duration(), 0.01);
    const std::vector<double> times = Times(m);
    ASSERT_EQ(3u, times.size());
    EXPECT_DOUBLE_EQ(1.0, times[0]);
    EXPECT_GE(times[1], 2.0);
    EXPECT_LE(times[1], 2.5);
    EXPECT_NEAR(3.5, times[2], 0.01);
    EXPECT_NE(0, m.editorFlag() & LWaveManager::kAudioChanged);
}

// The marks of an analysis are the user's: shown, they count as a change for the save prompt and the
// save, which hands the clip's own file back (marks only: the clip is its whole file) to take them;
// undoing the analysis hides them, and with them the change.
TEST_F(WaveManagerTest, AShownAnalysisIsAChangeThatSavesAsMarksOnly) {
    TempFolder media;
    const std::string gap = media.File("gap.wav");
    // The silent step between the two tones gives the analysis something to mark.
    ASSERT_TRUE(MakeSteppedTone(gap, 3.0, {0.5, 0.0, 0.5}));
    LoadedManager loaded(gap, 0.0, 0.0);
    ASSERT_TRUE(loaded.ok());
    EXPECT_FALSE(loaded.manager->dataChangedAlertDisplay());
    loaded.manager->analyzeAubio(false, -90.0f, false, true, -40.0f);
    ASSERT_TRUE(SpinUntil([&] { return !loaded.agent.effectResults.empty(); }, 30000));
    ASSERT_TRUE(loaded.agent.effectResults.back());
    EXPECT_NE(0, loaded.manager->editorFlag() & LWaveManager::kAnalysisMarks);
    EXPECT_TRUE(loaded.manager->dataChangedAlertDisplay());

    loaded.manager->undo();
    EXPECT_EQ(0, loaded.manager->editorFlag() & LWaveManager::kAnalysisMarks);
    EXPECT_FALSE(loaded.manager->dataChangedAlertDisplay());
    EXPECT_EQ(LWaveManager::ExportStart::Unchanged, loaded.manager->applyExport());
    // With nothing to save, the export asks the window to close instead of producing a result.
    EXPECT_EQ(1, loaded.agent.closes);

    loaded.manager->redo();
    EXPECT_NE(0, loaded.manager->editorFlag() & LWaveManager::kAnalysisMarks);
    ASSERT_EQ(LWaveManager::ExportStart::Started, loaded.manager->applyExport());
    ASSERT_TRUE(SpinUntil([&] { return !loaded.agent.exports.empty(); }));
    EXPECT_TRUE(loaded.agent.exports[0].second);
    EXPECT_EQ(QString::fromStdString(gap), loaded.agent.exports[0].first) << "no new audio for marks alone";
    // Still the one close from the unchanged export: an export that starts reports its result and
    // does not close the window itself.
    EXPECT_EQ(1, loaded.agent.closes);
}

TEST_F(WaveManagerTest, ExportClosesWhenUnchangedHandsBackTheMediaForMarksOnlyAndWritesAnEditedFile) {
    {
        LoadedManager loaded(sixSeconds_, 0.0, 0.0);
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ(LWaveManager::ExportStart::Unchanged, loaded.manager->applyExport());
        EXPECT_EQ(1, loaded.agent.closes);
    }
    {
        LoadedManager loaded(sixSeconds_, 0.0, 0.0);
        ASSERT_TRUE(loaded.ok());
        ASSERT_TRUE(loaded.manager->insertCustomMarkAtTime(1.0));
        ASSERT_EQ(LWaveManager::ExportStart::Started, loaded.manager->applyExport());
        ASSERT_TRUE(SpinUntil([&] { return !loaded.agent.exports.empty(); }));
        EXPECT_TRUE(loaded.agent.exports[0].second);
        EXPECT_EQ(QString::fromStdString(sixSeconds_), loaded.agent.exports[0].first);
    }
    {
        LoadedManager loaded(sixSeconds_, 0.0, 0.0);
        ASSERT_TRUE(loaded.ok());
        ASSERT_TRUE(loaded.manager->deleteAudioTrack(LMakeRange(0.0, 2.0)));
        // An edited clip needs a folder to write into. Without one the export is refused before it
        // starts, and the same manager can export once the folder is set.
        loaded.clip->projectFolder.clear();
        EXPECT_EQ(LWaveManager::ExportStart::NoProjectFolder, loaded.manager->applyExport());
        loaded.clip->projectFolder = QString::fromStdString(loaded.folder.Path());
        ASSERT_EQ(LWaveManager::ExportStart::Started, loaded.manager->applyExport());
        ASSERT_TRUE(SpinUntil([&] { return !loaded.agent.exports.empty(); }, 30000));
        ASSERT_TRUE(loaded.agent.exports[0].second);
        const QString path = loaded.agent.exports[0].first;
        EXPECT_TRUE(path.startsWith(QString::fromStdString(loaded.folder.Path())));
        EXPECT_TRUE(path.endsWith(QStringLiteral(".wav")));
        // Deleting 2 of 6 s leaves 4. At 44100 frames a second, 2 channels and 2 bytes a sample
        // these take 705600 bytes, and the usual WAV header adds 44.
        EXPECT_TRUE(QFileInfo(path).size() > 44 + 4 * 44100 * 2 * 2);
        ASSERT_FALSE(loaded.agent.exportProgress.empty());
        EXPECT_LE(loaded.agent.exportProgress.back(), 100.0);
    }
}

TEST(WavePathData, ColumnsBecomeStrokesAroundTheMiddleLine) {
    const double row = 272.0;
    const double h = row / 2.0;
    // A full-scale column spans 0 to h x 255 / 128; a silent column continues the middle line.
    // (The path folds the opening move into the first stroke's move.)
    QPainterPath path = LWaveManager::PathFromColumns({{-128, 127}, {0, 0}, {-64, 64}}, row);
    // The first and third columns give a move and a line each, the silent one between them a
    // single line: 2 + 1 + 2 = 5.
    ASSERT_EQ(5, path.elementCount());
    EXPECT_TRUE(path.elementAt(0).isMoveTo());
    EXPECT_DOUBLE_EQ(0.0, path.elementAt(0).y);
    EXPECT_TRUE(path.elementAt(1).isLineTo());
    // A value v lies at h x (1 + v / 128), with h = 136. So -128 gives 0, 127 gives 270.9375, 0
    // gives the middle at 136, and -64 and 64 give 68 and 204.
    EXPECT_DOUBLE_EQ(h * 255.0 / 128.0, path.elementAt(1).y);
    EXPECT_TRUE(path.elementAt(2).isLineTo());
    EXPECT_DOUBLE_EQ(1.0, path.elementAt(2).x);
    EXPECT_DOUBLE_EQ(h, path.elementAt(2).y);
    EXPECT_TRUE(path.elementAt(3).isMoveTo());
    EXPECT_DOUBLE_EQ(2.0, path.elementAt(3).x);
    EXPECT_DOUBLE_EQ(h / 2.0, path.elementAt(3).y);
    EXPECT_DOUBLE_EQ(h * 1.5, path.elementAt(4).y);
    QPainterPath silent = LWaveManager::PathFromColumns({{0, 0}, {0, 0}}, row);
    ASSERT_EQ(2, silent.elementCount());  // a line to the point it starts from adds nothing
    EXPECT_DOUBLE_EQ(h, silent.elementAt(0).y);
    EXPECT_DOUBLE_EQ(1.0, silent.elementAt(1).x);
    EXPECT_DOUBLE_EQ(h, silent.elementAt(1).y);
    // No columns: only the move.
    QPainterPath empty = LWaveManager::PathFromColumns({}, row);
    ASSERT_EQ(1, empty.elementCount());
    EXPECT_TRUE(empty.elementAt(0).isMoveTo());
}

TEST_F(WaveManagerTest, PathDataHasOneEntryPerChannelOverTheEnginesColumns) {
    LoadedManager loaded(sixSeconds_, 0.0, 2.0);
    ASSERT_TRUE(loaded.ok());
    // Asks for 200 columns over the span from 0 s to 2 s. They stand at x 0 to 199, which is why
    // the right edge is expected at 199.
    std::vector<WaveChannelPath> paths = loaded.manager->updateDataStart(0.0, 2.0, 200);
    ASSERT_EQ(2u, paths.size());
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(c, paths[c].channel);
        EXPECT_DOUBLE_EQ(2.0, paths[c].duration);
        // A tone at 0.5 fills about half of each half row on both sides of the middle.
        const QRectF bounds = paths[c].bezier.boundingRect();
        // The middle of a row is 136, and an amplitude of 0.5 reaches 68 to either side. The
        // tolerance leaves room for peaks that fall between samples.
        EXPECT_NEAR(136.0 - 68.0, bounds.top(), 3.0);
        EXPECT_NEAR(136.0 + 68.0, bounds.bottom(), 3.0);
        EXPECT_NEAR(199.0, bounds.right(), 0.5);
    }
    // Zero pixels: the move only, one entry per channel; an end before the start: negative length.
    paths = loaded.manager->updateDataStart(0.0, 2.0, 0);
    ASSERT_EQ(2u, paths.size());
    EXPECT_EQ(1, paths[0].bezier.elementCount());
    paths = loaded.manager->updateDataStart(2.0, 1.0, 100);
    // The duration is the end minus the start, here 1 - 2, and is handed on with its sign while
    // the path stays empty apart from its move.
    EXPECT_DOUBLE_EQ(-1.0, paths[0].duration);
    EXPECT_EQ(1, paths[0].bezier.elementCount());
}

TEST(WavePathData, NoLoadedAudioGivesNoEntries) {
    TempFolder folder;
    const std::string missing = folder.File("gone.wav");
    ASSERT_TRUE(MakeSteppedTone(missing, 1.0, {0.5}));
    auto clip = std::make_shared<TestClip>(missing, 0.0, 0.0);
    std::filesystem::remove(missing);
    std::shared_ptr<LWaveManager> manager = LWaveManager::create(clip, 0.0, 0);
    // Without audio the list itself is empty. That differs from asking for zero pixels of loaded
    // audio, which still gives one entry per channel.
    EXPECT_TRUE(manager->updateDataStart(0.0, 1.0, 100).empty());
}

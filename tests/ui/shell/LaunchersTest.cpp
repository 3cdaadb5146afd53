// The editor view's window launchers over a real application wrapper and real clips, with the
// windows built elsewhere as recording stand-ins: the constant-speed dialog's undo step, the export
// settings, a voice-over recording moved into the project and dropped where recording started, and
// which clip a sub-editor works on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>

#include "EditorOpsFixture.h"
#include "base/FileUtil.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridge/SpeedPropertyMgrWrapper.h"
#include "model/BlockBase.h"
#include "shell/EditorLaunchers.h"
#include "shell/EditorLibraryPane.h"
#include "util/NotificationCenter.h"

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, so comparing with known bytes also proves that the
// file is there.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LaunchersTest : public EditorOpsFixture {
protected:
    // Asks the view each time, since a test may destroy the view and build another; a kept pointer
    // would not survive that.
    EditorLaunchers* launchers() { return view->launchers(); }
};

TEST_F(LaunchersTest, ConstantSpeedCancelledRecordsNothingAndASpeedIsOneUndoStep) {
    StandInMirrors mirrors;
    ASSERT_TRUE(Make());
    BlockBase* block = PutClip(1.0);
    ASSERT_NE(block, nullptr);
    TimelineTrackMirror* mainTrack = MirrorOf(wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack());
    ASSERT_NE(mainTrack, nullptr);
    StandInClip clip(block, mainTrack);
    // Built on the placed block's clip and shared with the launcher through the notification, so
    // the test reads the speed from the same object that the launcher changes.
    std::shared_ptr<SpeedPropertyMgrWrapper> speed = SpeedPropertyMgrWrapper::create(view->currPlayerShared(), &clip);
    ASSERT_NE(speed, nullptr);
    ScriptedModals modals;
    VideoTrack* track = wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack();
    // The request has no sender; the speed wrapper travels in the info map under the launcher's
    // key.
    const auto request = [&speed] {
        QVariantMap info;
        info.insert(QString::fromLatin1(EditorLaunchers::kSpeedWrapperKey), QVariant::fromValue(speed));
        NotificationCenter::defaultCenter().post(QStringLiteral("VideoClipRequestEditConstantSpeedNotification"),
                                                 nullptr, info);
    };
    struct Case {
        double chosen;
        double speedAfter;
        bool undoRemovesTheClip;  // the last undo step is the drop, not a speed change
    };
    // The two cancelled rounds come first and must leave the drop of the clip as the latest undo
    // step. The third picks 2 and must add exactly one step on top of it.
    for (const Case& c : {Case{0, 1, true}, Case{-1, 1, true}, Case{2, 2, false}}) {
        // Runs while the dialog is up: it sets the speed first, then accepts for values above 0
        // and rejects for 0 and -1. A launcher that read the speed without looking at the result
        // would fail on the rejected rounds.
        modals.answer = [this, c](QDialog&) {
            editorWindows.lastSpeedDialog->speed = c.chosen;
            return c.chosen > 0 ? QDialog::Accepted : QDialog::Rejected;
        };
        request();
        ASSERT_EQ(modals.names.back(), "ConstantSpeedDialog");
        // Holds in each round because the previous one ended with the clip back at speed 1.
        EXPECT_DOUBLE_EQ(editorWindows.speedArguments[0], 1.0) << "the clip's speed";
        EXPECT_NEAR(editorWindows.speedArguments[1], 1000, 50) << "its duration under the speed model";
        EXPECT_EQ(editorWindows.speedArguments[3], view->quickFrameRate());
        EXPECT_NEAR(speed->constantSpeed(), c.speedAfter, 1e-9) << c.chosen;
        // A disabled button ignores click(), so it is enabled by hand to make sure the undo is
        // really asked for.
        view->opUndoButton()->setEnabled(true);
        view->opUndoButton()->click();
        Idle();
        // The clip's presence tells which step was undone: gone means the drop was the latest one
        // and the cancelled dialog recorded nothing; still there means a speed step was taken
        // back.
        EXPECT_EQ(track->GetChildCount() == 0, c.undoRemovesTheClip) << c.chosen;
        if (c.undoRemovesTheClip) {
            view->opRedoButton()->setEnabled(true);
            view->opRedoButton()->click();
            Idle();
            ASSERT_EQ(track->GetChildCount(), 1);
            // The mirror clip and the speed wrapper were made for this block, so the next round is
            // valid only if redo restores the same object and not an equal copy.
            ASSERT_EQ(track->GetChild(0), block) << "the same block is back";
        } else {
            EXPECT_NEAR(speed->constantSpeed(), 1.0, 1e-9) << "one step took the speed back";
        }
    }
}

// The settings an export ends with are kept with the project; the export leaves nothing to save.
TEST_F(LaunchersTest, ExportStoresChangedSettingsAndSaysWhenThereIsNothingToExport) {
    ASSERT_TRUE(Make());
    ScriptedModals modals;
    ProjConfigWrapper* settings = wrapper->projSetting();
    struct Case {
        QByteArray ending;
        bool kept;  // the settings are the ending ones afterwards
    };
    // Rounds build on each other. The first stores {"format":1}; the second ends with the same
    // bytes, so stored and ending settings are equal; the third ends with nothing, and the stored
    // bytes must survive.
    for (const Case& c : {Case{R"({"format":1})", true}, Case{R"({"format":1})", false}, Case{QByteArray(), false}}) {
        editorWindows.log.clear();
        auto window = std::make_unique<StandInExportWindow>(editorWindows.log);
        window->ending = c.ending;
        editorWindows.exportWindow = std::move(window);
        // Cleared before the export so that the check afterwards shows what the export itself left
        // behind, even in the round that stores new settings.
        wrapper->setNeedSaveProject(false);
        const QByteArray stored = settings->exportProfileData();
        view->handleAppMenuEvent(5);
        const QSize size = settings->resolution();
        // The order matters too: size, frame rate and kind are handed over before the window is
        // shown. Menu event 5 arrives as kind 1.
        EXPECT_EQ(editorWindows.log,
                  (std::vector<std::string>{"size " + std::to_string(size.width()) + "x" + std::to_string(size.height()),
                                            "fps " + std::to_string(settings->frameRate().num) + "/" +
                                                std::to_string(settings->frameRate().den),
                                            "kind 1", "show"}));
        EXPECT_FALSE(wrapper->needSaveProject()) << c.ending.toStdString();
        if (c.kept) {
            EXPECT_EQ(settings->exportProfileData(), c.ending);
        } else {
            EXPECT_EQ(settings->exportProfileData(), stored);
        }
    }
    EXPECT_TRUE(modals.names.empty());
    // Menu events 6 and 7 are the other export kinds.
    editorWindows.log.clear();
    view->handleAppMenuEvent(7);
    // Entry 2 is the kind, after size and frame rate; event 7 gives kind 3.
    EXPECT_EQ(editorWindows.log[2], "kind 3");

    // Nothing to export: the alert, and no window shown.
    auto empty = std::make_unique<StandInExportWindow>(editorWindows.log);
    empty->exportable = false;
    editorWindows.exportWindow = std::move(empty);
    // The log is emptied after the new window is in place, so the count of "show" at the end
    // covers this attempt alone.
    editorWindows.log.clear();
    launchers()->exportVideo();
    ASSERT_EQ(modals.messages.size(), 1u);
    EXPECT_EQ(modals.names[0], "EditorAlert");
    EXPECT_EQ(modals.messages[0], "No resource!");
    EXPECT_EQ(std::count(editorWindows.log.begin(), editorWindows.log.end(), "show"), 0);
}

TEST_F(LaunchersTest, ARecordingStartedAt12sIsMovedIntoTheProjectAndLandsAt12s) {
    ASSERT_TRUE(Make());
    const QString recorded = QString::fromStdString(scratch / "voice.wav");
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=330:duration=2", recorded.toStdString()}));
    // A file of that name is already in the project folder: the recording gets a free name.
    const QString folder = wrapper->projectBundlePath();
    ASSERT_FALSE(folder.isEmpty());
    // The bytes serve as a marker: if the take overwrote the existing file, reading it back would
    // no longer give "keep".
    ASSERT_TRUE(WriteFile(QDir(folder).filePath(QStringLiteral("voice.wav")), "keep"));

    auto recorder = std::make_unique<StandInRecorder>();
    recorder->path = recorded;
    std::vector<double> startsSeen;
    // Plays a whole take while the recorder is open: recording starts at 12000 ms, the play start
    // is noted, then recording stops with position 0. That 0 must not become the landing place.
    recorder->during = [this, &startsSeen](StandInRecorder& r) {
        r.state(true, 12000);
        startsSeen.push_back(view->playStartPos());
        r.state(false, 0);
    };
    editorWindows.recorder = std::move(recorder);
    QTest::mouseClick(view->toolbar()->button(QStringLiteral("opAudioRecorderButton")), Qt::LeftButton);
    // Checked straight after the click, so the scripted take has already run inside it.
    EXPECT_EQ(startsSeen, std::vector<double>{12000});
    EXPECT_EQ(view->macState() == 1, false) << "paused when recording stopped";
    // A click on the timeline before the take's import ended moves the play start; the take still
    // lands where recording started.
    view->setPlayStartPos(3000);
    // The import finishes later through the event loop, so the test spins until the block appears,
    // for up to 60 s.
    ASSERT_TRUE(SpinUntil([&] { return BlockStarts(*wrapper).size() == 1; }, 60000));
    Idle();
    // Near 12000 and not 3000: the landing place was fixed when recording started and is not read
    // from the play start once the import is done.
    EXPECT_NEAR(BlockStarts(*wrapper)[0], 12000, 1.0);
    EXPECT_FALSE(QFileInfo::exists(recorded)) << "moved, not copied";
    EXPECT_EQ(ReadFile(QDir(folder).filePath(QStringLiteral("voice.wav"))), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("voice-2.wav"))));
    // The project knows the take under its new name, not merely as a file lying in the folder.
    EXPECT_NE(wrapper->searchMediaNode(QDir(folder).filePath(QStringLiteral("voice-2.wav"))), nullptr);
    EXPECT_EQ(view->libraryPane()->currentResourceViewIndex(), 0);
}

TEST_F(LaunchersTest, FreeNamesAndAMoveThatFailsKeepsTheRecording) {
    ASSERT_TRUE(Make());
    const QString folder = QString::fromStdString(scratch / "names");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QString name;
        QStringList taken;
        QString expected;
    };
    // Numbering starts at 2 and takes the first free number: with a.wav and a-2.wav present the
    // result is a-3.wav. The number goes before the last dot, so x.y.wav becomes x.y-2.wav, and a
    // name without a dot gets it at the end.
    for (const Case& c : {Case{"a.wav", {}, "a.wav"}, Case{"a.wav", {"a.wav"}, "a-2.wav"},
                          Case{"a.wav", {"a.wav", "a-2.wav"}, "a-3.wav"}, Case{"take", {"take"}, "take-2"},
                          Case{"x.y.wav", {"x.y.wav"}, "x.y-2.wav"}}) {
        // The cases share one folder, so files of the previous case would otherwise count as taken
        // names.
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            QFile::remove(QDir(folder).filePath(name));
        }
        for (const QString& name : c.taken) {
            ASSERT_TRUE(WriteFile(QDir(folder).filePath(name), "x"));
        }
        EXPECT_EQ(FreeFileName(folder, c.name), QDir(folder).filePath(c.expected)) << c.name.toStdString();
    }

    // Without a project folder the move fails: an alert, and the recording stays where it was.
    const QString recorded = QString::fromStdString(scratch / "kept.wav");
    ASSERT_TRUE(WriteFile(recorded, "RIFF"));
    // The view goes before the project is closed, as it works on that project; Make(false) then
    // sets up a new one without a project.
    view.reset();
    wrapper->closeProject();
    Idle();
    ASSERT_TRUE(Make(false));
    ScriptedModals modals;
    // Called directly with the finished path, which skips the recorder and tests the move alone.
    launchers()->audioRecorderFinalSavePath(recorded);
    ASSERT_EQ(modals.names.size(), 1u);
    EXPECT_EQ(modals.names[0], "EditorAlert");
    EXPECT_TRUE(QFileInfo::exists(recorded));
    // After a failed move the library pane is not left set to add a recording.
    EXPECT_FALSE(view->libraryPane()->autoAddRecordFile());
}

TEST_F(LaunchersTest, ASubEditorWorksOnTheRequestingClipOrElseTheSelectedOne) {
    ASSERT_TRUE(Make());
    BlockBase* first = PutClip(1.0);
    ASSERT_NE(first, nullptr);
    StandInClip selected(first);
    // Both mirrors stand for the same block, so only the pointer tells them apart, and the
    // comparisons below show which one was handed on.
    StandInClip requesting(first);
    view->setUserSelectedMedia(&selected);
    struct Case {
        std::function<void()> start;
        int kind;
        TimelineClipMirror* clip;
    };
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // A notification names its clip as the sender, which must win although another clip is
    // selected; a toolbar click names none and falls back to the selection. Curve speed and colour
    // are reached both ways and must give the same kind, 4 and 3.
    const std::vector<Case> cases = {
        {[&] { center.post(QStringLiteral("VideoClipRequestEditCurveSpeedNotification"), &requesting); }, 4, &requesting},
        {[&] { view->toolbar()->button(QStringLiteral("changeSpeedBtn"))->click(); }, 4, &selected},
        {[&] { center.post(QStringLiteral("VideoClipRequestEditColorNotification"), &requesting); }, 3, &requesting},
        {[&] { view->toolbar()->button(QStringLiteral("opColorEditorButton"))->click(); }, 3, &selected},
        {[&] { view->toolbar()->button(QStringLiteral("opCropVideoButton"))->click(); }, 1, &selected},
        {[&] { view->toolbar()->button(QStringLiteral("opAdvanceCropButton"))->click(); }, 2, &selected},
    };
    for (const Case& c : cases) {
        // Repeated before each case because a click on a disabled button does nothing, and opening
        // an editor may have changed the buttons' state.
        for (const char* name : {"changeSpeedBtn", "opColorEditorButton", "opCropVideoButton", "opAdvanceCropButton"}) {
            view->toolbar()->button(QString::fromLatin1(name))->setEnabled(true);
        }
        const size_t before = editorWindows.subEditors.size();
        c.start();
        // Exactly one more editor per request; asserted because the next lines read the last
        // entry.
        ASSERT_EQ(editorWindows.subEditors.size(), before + 1) << c.kind;
        EXPECT_EQ(editorWindows.subEditors.back().first, c.kind);
        EXPECT_EQ(editorWindows.subEditors.back().second, c.clip) << c.kind;
    }
    // The audio editor gets the clip and the range the request carries.
    QVariantMap info;
    // The start arrives as the range's location and the duration as its length, so 250 and 500
    // describe a range that ends at 750.
    info.insert(QStringLiteral("_TimelineClipDeltaTimeStart"), 250.0);
    info.insert(QStringLiteral("_TimelineClipDeltaTimeDuration"), 500.0);
    center.post(QStringLiteral("AudioClipRequestEditNotification"), &requesting, info);
    ASSERT_EQ(editorWindows.audioEditors.size(), 1u);
    EXPECT_EQ(editorWindows.audioEditors[0].first, &requesting);
    EXPECT_EQ(editorWindows.audioEditors[0].second.location, 250.0);
    EXPECT_EQ(editorWindows.audioEditors[0].second.length, 500.0);
    // The selected clip is a local that dies with this function while the view lives on in the
    // fixture; without the reset the view would keep a dangling pointer.
    view->setUserSelectedMedia(nullptr);
}

}  // namespace

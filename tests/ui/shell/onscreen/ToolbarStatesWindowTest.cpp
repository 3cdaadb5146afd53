// The timeline toolbar's buttons in the main window on a private X server, clicked as a person
// clicks (through the top-level window): a button is enabled only while it has something to act on.
// With no clip selected the clip buttons are grey; a click on a video clip enables the ones that
// act on it; a Ctrl+click that lets it go greys them again; and a project closed with an audio clip
// selected leaves the next, empty project's buttons (its Audio Editor too) grey.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

#include "EditorOpsFixture.h"
#include "model/AudioTrack.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "shell/EditorToolbar.h"
#include "support/MediaFixtures.h"
#include "support/TopWindowInput.h"
#include "timeline/TimelineObjectFactory.h"
#include "MainWindowScreen.h"

namespace {

class ToolbarStatesWindowTest : public MainWindowScreen<EditorOpsFixture> {
protected:
    void SetUp() override {
        MainWindowScreen::SetUp();
        InstallTimelineObjectFactory();  // the editor's own clip mirrors and views
    }
    void TearDown() override {
        MainWindowScreen::TearDown();
        SetTimelineMirrorFactory(nullptr);
    }
    // The enabled state of each named toolbar button, as "name=0/1" lines (one failure message
    // shows them all).
    std::string States(const std::vector<const char*>& names) {
        std::string out;
        for (const char* name : names) {
            const QAbstractButton* button = window->videoEditorView()->toolbar()->button(QString::fromLatin1(name));
            out += std::string(name) + "=" + (button == nullptr ? "missing" : button->isEnabled() ? "1" : "0") + " ";
        }
        return out;
    }
    static std::string All(const std::vector<const char*>& names, bool enabled) {
        std::string out;
        for (const char* name : names) {
            out += std::string(name) + "=" + (enabled ? "1" : "0") + " ";
        }
        return out;
    }
    // The clip view of `block` in the editor's table.
    QWidget* ViewOf(LTimelineTableView* table, const BlockBase* block) { return table->timelineClipViewForObj(block); }
    // The file at `path` imported and dropped at 0 on the engine row `row`; the row's first block, or
    // null.
    BlockBase* ImportAndPut(const std::string& path, int row) {
        bool ended = false;
        wrapper->loadMediaFiles({QString::fromStdString(path)}, nullptr, false, {}, {}, [&ended] { ended = true; });
        if (!SpinUntil([&] { return ended; }, 60000)) {
            return nullptr;
        }
        Idle();
        const std::shared_ptr<ILibraryNode> node = wrapper->searchMediaNode(QString::fromStdString(path));
        TimelineWrapper* timeline = wrapper->timeline();
        if (row < 0 || !node || !timeline->dragResourceBegin({node}) || !timeline->dragUpdatePoistion(row + 0.5, 0) ||
            !timeline->dragEnd({node})) {
            return nullptr;
        }
        QTest::qWait(300);
        GraphicItem* track = wrapper->c_app()->GetMainTimeline()->GetChild(row);
        return track != nullptr && track->GetChildCount() > 0 ? dynamic_cast<BlockBase*>(track->GetChild(0)) : nullptr;
    }
    // The engine index of the first audio row, -1 when none.
    int AudioRow() {
        MainTimeline* engine = wrapper->c_app()->GetMainTimeline();
        for (int i = 0; i < engine->GetChildCount(); ++i) {
            if (dynamic_cast<AudioTrack*>(engine->GetChild(i)) != nullptr) {
                return i;
            }
        }
        return -1;
    }
};

// Each of these acts on the selected clip (the list) and has nothing to act on without one.
const std::vector<const char*> kClipButtons = {"changeSpeedBtn", "opCropVideoButton", "opAdvanceCropButton",
                                               "opColorEditorButton", "opDeleteButton", "opCutButton",
                                               "opCopyButton", "detachAudioBtn", "opAudioEditorButton"};
// The ones a video clip with sound on the main row enables.
const std::vector<const char*> kVideoClipButtons = {"changeSpeedBtn", "opCropVideoButton", "opAdvanceCropButton",
                                                    "opColorEditorButton", "opDeleteButton", "opCutButton",
                                                    "opCopyButton", "detachAudioBtn"};

TEST_F(ToolbarStatesWindowTest, ClipButtonsFollowTheSelectionAndANewProjectStartsGrey) {
    ASSERT_TRUE(OpenWithDemo());
    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
    ASSERT_TRUE(LoadDemoTimeline(view, table));
    // A fresh project: nothing to act on.
    EXPECT_EQ(States(kClipButtons), All(kClipButtons, false)) << "an empty project";

    // A video clip with sound on the main row.
    const std::string clip = scratch / "clip.mp4";
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(clip, 2.0));
    BlockBase* video = ImportAndPut(clip, 0);
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(video->GetParent(), wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack());
    QWidget* videoView = ViewOf(table, video);
    ASSERT_NE(videoView, nullptr);
    // A Ctrl+click on the selected clip (the drop selected it) takes it out of the selection: grey.
    QPoint at;
    QWindow* top = fwtest::TopWindowOf(videoView, at, videoView->rect().center());
    ASSERT_TRUE(top != nullptr && top->isExposed());
    if (!wrapper->c_app()->GetMainTimeline()->GetSelectedBlocks().empty()) {
        QTest::mouseClick(top, Qt::LeftButton, Qt::ControlModifier, at);
        QTest::qWait(300);
    }
    ASSERT_TRUE(wrapper->c_app()->GetMainTimeline()->GetSelectedBlocks().empty());
    EXPECT_EQ(States(kClipButtons), All(kClipButtons, false)) << "a clip, none selected";

    // Clicked: the buttons that act on a video clip come on; the audio row's editor stays grey.
    ASSERT_TRUE(fwtest::ClickThroughWindow(videoView));
    QTest::qWait(300);
    EXPECT_EQ(States(kVideoClipButtons), All(kVideoClipButtons, true)) << "the video clip selected";
    EXPECT_EQ(States({"opAudioEditorButton"}), All({"opAudioEditorButton"}, false));

    // Taken out of the selection again: grey again.
    QTest::mouseClick(top, Qt::LeftButton, Qt::ControlModifier, at);
    QTest::qWait(300);
    EXPECT_TRUE(wrapper->c_app()->GetMainTimeline()->GetSelectedBlocks().empty());
    EXPECT_EQ(States(kClipButtons), All(kClipButtons, false)) << "after the clip was let go";

    // An audio clip selected: the Audio Editor comes on.
    const std::string sound = scratch / "tone.m4a";
    ASSERT_TRUE(fwtest::MakeAudioOnly(sound, 1.0));
    BlockBase* tone = ImportAndPut(sound, AudioRow());
    ASSERT_NE(tone, nullptr);
    QWidget* toneView = ViewOf(table, tone);
    ASSERT_NE(toneView, nullptr);
    ASSERT_TRUE(fwtest::ClickThroughWindow(toneView));
    QTest::qWait(300);
    ASSERT_EQ(States({"opAudioEditorButton"}), All({"opAudioEditorButton"}, true)) << "the audio clip selected";

    // The project closed with it selected, and a new one made: the empty project's buttons are grey.
    wrapper->closeProject();
    Idle();
    NewDemoProject();
    view->projectLoader()->reloadTimelineDataAndUI();
    QTest::qWait(300);
    EXPECT_EQ(States(kClipButtons), All(kClipButtons, false)) << "the next, empty project";
}

}  // namespace

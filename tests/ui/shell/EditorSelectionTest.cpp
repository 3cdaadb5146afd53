// The editor's selection over the real engine, timeline mirrors and preview player: which property
// panel the pane shows and when it only reloads, markers and library items as selections, the
// transform frame following the selection, clicks in the preview picture with the layer-order menu
// of an overlay clip, and the frame button.
#include <gtest/gtest.h>

#include <QMenu>

#include "EditorCoordinationFixture.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "model/BlockResource.h"
#include "model/MainTimeline.h"
#include "shell/EditorPropertyPanels.h"
#include "shell/EditorSelection.h"
#include "shell/EditorTimelineCoordinator.h"
#include "util/NotificationCenter.h"

namespace {

using shelltest::EditorCoordinationFixture;

// A panel that logs what the pane asks of it.
class RecordingPanel : public EditorPropertyPane {
public:
    explicit RecordingPanel(std::string name) : name_(std::move(name)) {}
    void setMediaProperty(std::shared_ptr<PropertyMgrBaseWrapper> manager) override {
        log.push_back(name_ + (manager != nullptr ? " manager" : " no manager"));
        lastManager = std::move(manager);
    }
    void reloadProperty(int which) override { log.push_back(name_ + " reload " + std::to_string(which)); }
    void forceReloadDurationOpt() override { log.push_back(name_ + " duration"); }
    void viewWillRemove() override { log.push_back(name_ + " remove"); }
    std::vector<std::string> log;
    std::shared_ptr<PropertyMgrBaseWrapper> lastManager;

private:
    std::string name_;
};

class EditorSelectionTest : public EditorCoordinationFixture {
protected:
    void SetUp() override {
        EditorCoordinationFixture::SetUp();
        RegisterPropertyPanel(CLIP_KIND_VIDEO, &videoPanel);
        RegisterPropertyPanel(CLIP_KIND_VIDEO_OVERLAY, &overlayPanel);
    }
    void TearDown() override {
        RegisterPropertyPanel(CLIP_KIND_VIDEO, nullptr);
        RegisterPropertyPanel(CLIP_KIND_VIDEO_OVERLAY, nullptr);
        EditorCoordinationFixture::TearDown();
    }
    // Two clips on the main track.
    bool Ready() {
        if (!MakeView()) {
            return false;
        }
        if (PutClip(1.0) == nullptr || PutClip(1.0) == nullptr) {
            return false;
        }
        Idle();
        QCoreApplication::processEvents();
        // Each drop at 0 goes before the clips already there: the blocks in track order.
        GraphicItem* track = wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack();
        first = track->GetChildCount() > 1 ? dynamic_cast<BlockBase*>(track->GetChild(0)) : nullptr;
        second = track->GetChildCount() > 1 ? dynamic_cast<BlockBase*>(track->GetChild(1)) : nullptr;
        return first != nullptr && second != nullptr && ClipOf(first) != nullptr && ClipOf(second) != nullptr;
    }
    // Two clips on a new overlay track; the later one.
    BlockBase* PutOverlayClips() {
        if (!Timeline()->addTrack(TRACK_KIND_OVERLAY)) {
            return nullptr;
        }
        Idle();
        QCoreApplication::processEvents();
        BlockBase* last = nullptr;
        for (int i = 0; i < 2; ++i) {
            const std::shared_ptr<ILibraryNode> node =
                wrapper->searchMediaNode(QString::fromStdString(scratch / "clip1.mp4"));
            const int row = RowOfType(TRACK_KIND_OVERLAY);
            if (!node || row < 0 || !Timeline()->dragResourceBegin({node}) ||
                !Timeline()->dragUpdatePoistion(row + 0.5, i * 1500.0) || !Timeline()->dragEnd({node})) {
                return nullptr;
            }
            Idle();
            QCoreApplication::processEvents();
            TrackBase* track = Track(RowOfType(TRACK_KIND_OVERLAY))->c_track();
            last = track->GetChildCount() > 0 ? dynamic_cast<BlockBase*>(track->GetChild(track->GetChildCount() - 1))
                                              : nullptr;
        }
        return last;
    }
    EditorSelection* Selection() const { return view->selection(); }

    RecordingPanel videoPanel{"video"};
    RecordingPanel overlayPanel{"overlay"};
    BlockBase* first = nullptr;
    BlockBase* second = nullptr;
};

TEST_F(EditorSelectionTest, APanelIsSwappedOnceAndThenOnlyReloaded) {
    ASSERT_TRUE(Ready());
    TimelineClipData* a = ClipOf(first);
    TimelineClipData* b = ClipOf(second);
    Selection()->onUserClickObject(a);
    EXPECT_EQ(videoPanel.log, (std::vector<std::string>{"video manager", "video duration", "video reload 0"}));
    EXPECT_EQ(view->curPropertyVC(), &videoPanel);
    EXPECT_EQ(videoPanel.parentWidget(), view->settingContainer());
    EXPECT_EQ(view->userSelectedObject(), a);
    EXPECT_EQ(view->userSelectedMedia(), a) << "an audio or video clip";
    ASSERT_NE(videoPanel.lastManager, nullptr);
    EXPECT_EQ(videoPanel.lastManager->clipData(), a);

    // The same clip again: nothing.
    videoPanel.log.clear();
    Selection()->onUserClickObject(a);
    EXPECT_TRUE(videoPanel.log.empty());
    // Unless the selection notification forces a reload.
    a->setSelectedState(false);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TimelineWrapper::kClipSelectStateDidChanged), a,
                                             {{QString::fromLatin1(TimelineClipData::kForceReloadKey), true}});
    EXPECT_TRUE(videoPanel.log.empty()) << "the clip is not selected in the model";
    a->setSelectedState(true);
    videoPanel.log.clear();
    ASSERT_TRUE(a->selectedState());
    ASSERT_TRUE(view->coordinator()->observingSelection());
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TimelineWrapper::kClipSelectStateDidChanged), a,
                                             {{QString::fromLatin1(TimelineClipData::kForceReloadKey), true}});
    EXPECT_EQ(videoPanel.log, (std::vector<std::string>{"video manager", "video reload 0"}));

    // A second clip of the kind: the same panel only reloads.
    videoPanel.log.clear();
    Selection()->onUserClickObject(b);
    EXPECT_EQ(videoPanel.log, (std::vector<std::string>{"video manager", "video reload 0"}));
    EXPECT_EQ(view->userSelectedObject(), b);

    // A clip of a kind without a panel empties the pane; nothing clears it too.
    videoPanel.log.clear();
    Selection()->onUserClickObject(nullptr);
    EXPECT_EQ(videoPanel.log, std::vector<std::string>{"video remove"});
    EXPECT_EQ(view->curPropertyVC(), nullptr);
    EXPECT_EQ(view->userSelectedObject(), nullptr);
    EXPECT_EQ(videoPanel.parentWidget(), nullptr);
}

TEST_F(EditorSelectionTest, MarkersAndLibraryItemsKeepThePanel) {
    ASSERT_TRUE(Ready());
    TimelineClipData* a = ClipOf(first);
    Selection()->onUserClickObject(a);
    Timeline()->insertTagAtTime(500.0);
    Idle();
    QCoreApplication::processEvents();
    ASSERT_EQ(Timeline()->tags().size(), 1u);
    videoPanel.log.clear();
    Selection()->onUserClickObject(Timeline()->tags()[0].get());
    EXPECT_TRUE(videoPanel.log.empty());
    EXPECT_EQ(view->userSelectedObject(), a);
    EXPECT_EQ(view->curPropertyVC(), &videoPanel);

    const std::shared_ptr<ILibraryNode> node = wrapper->searchMediaNode(QString::fromStdString(scratch / "clip1.mp4"));
    ASSERT_NE(node, nullptr);
    Selection()->onUserClickResourceObject(node.get());
    EXPECT_EQ(view->userSelectedObject(), node.get());
    EXPECT_EQ(view->curPropertyVC(), &videoPanel) << "the old panel stays on screen";
    EXPECT_TRUE(videoPanel.log.empty());

    // The frame button does nothing with a library item selected.
    MediaPlayerWrapper* player = view->currPlayer();
    player->disableEditor();
    Selection()->showFrameEditor();
    EXPECT_FALSE(player->isEditorVisible());
}

TEST_F(EditorSelectionTest, TheTransformFrameFollowsTheSelectionOnlyWhileVisible) {
    ASSERT_TRUE(Ready());
    MediaPlayerWrapper* player = view->currPlayer();
    player->disableEditor();
    Selection()->onUserClickObject(ClipOf(first));
    EXPECT_FALSE(player->isEditorVisible()) << "hidden stays hidden";
    // The frame button shows it over the selected clip.
    Selection()->showFrameEditor();
    EXPECT_TRUE(player->isEditorVisible());
    Selection()->onUserClickObject(ClipOf(second));
    EXPECT_TRUE(player->isEditorVisible()) << "it moved to the new selection";
    // The button toggles it off; a click on nothing hides it too.
    Selection()->showFrameEditor();
    EXPECT_FALSE(player->isEditorVisible());
    Selection()->showFrameEditor();
    ASSERT_TRUE(player->isEditorVisible());
    Selection()->onUserClickObject(nullptr);
    EXPECT_FALSE(player->isEditorVisible());
}

TEST_F(EditorSelectionTest, ClicksInThePreviewPicture) {
    ASSERT_TRUE(Ready());
    BlockBase* overlay = PutOverlayClips();
    ASSERT_NE(overlay, nullptr);
    std::vector<std::string> shownMenus;
    view->previewContainer()->setOrderMenuChooser([&shownMenus](QMenu& menu) -> QAction* {
        std::string items;
        QAction* back = nullptr;
        for (QAction* action : menu.actions()) {
            items += action->isEnabled() ? "1" : "0";
            if (action->text() == QStringLiteral("Send to Back")) {
                back = action;
            }
        }
        shownMenus.push_back(items);
        return back;
    });
    std::vector<TimelineClipData*> tableSelections;
    Selection()->selectClipAlone = [&tableSelections](TimelineClipData* clip) { tableSelections.push_back(clip); };

    // A main-track clip: selected, no menu.
    Selection()->onFileChoosed(dynamic_cast<BlockResource*>(first), true);
    EXPECT_EQ(view->userSelectedObject(), ClipOf(first));
    EXPECT_EQ(tableSelections, std::vector<TimelineClipData*>{ClipOf(first)});
    EXPECT_TRUE(shownMenus.empty());

    // The later overlay clip: the menu with its mask (send backward, send to back); Send to Back is
    // one undo step.
    GraphicItem* track = overlay->GetParent();
    ASSERT_EQ(track->GetChild(track->GetChildCount() - 1), overlay);
    Selection()->onFileChoosed(dynamic_cast<BlockResource*>(overlay), true);
    EXPECT_EQ(view->userSelectedObject(), ClipOf(overlay));
    EXPECT_EQ(view->curPropertyVC(), &overlayPanel);
    ASSERT_EQ(shownMenus, std::vector<std::string>{"0011"});
    Idle();
    EXPECT_EQ(track->GetChild(0), overlay) << "sent to the back";
    Timeline()->undo();
    Idle();
    EXPECT_EQ(track->GetChild(track->GetChildCount() - 1), overlay) << "one undo step restores the order";

    // Without the menu flag: no menu. A block whose clip is gone: a click on nothing.
    Selection()->onFileChoosed(dynamic_cast<BlockResource*>(overlay), false);
    EXPECT_EQ(shownMenus.size(), 1u);
    view->currPlayer()->enableTransEditor();
    Selection()->onFileChoosed(nullptr, true);
    EXPECT_FALSE(view->currPlayer()->isEditorVisible());
    EXPECT_EQ(view->userSelectedObject(), ClipOf(overlay)) << "the selection stays";
}

TEST_F(EditorSelectionTest, ABatchSelectionRebuildsThePanelOnce) {
    ASSERT_TRUE(Ready());
    EditorTimelineCoordinator* coordinator = view->coordinator();
    std::vector<TimelineClipMirror*> clips;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(PutClip(0.5), nullptr);
    }
    Idle();
    QCoreApplication::processEvents();
    GraphicItem* track = wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack();
    ASSERT_EQ(track->GetChildCount(), 5);
    for (int i = 0; i < 5; ++i) {
        clips.push_back(ClipOf(dynamic_cast<BlockBase*>(track->GetChild(i))));
        ASSERT_NE(clips.back(), nullptr);
    }
    videoPanel.log.clear();
    // A rubber band over five clips: the table brackets its selection; the clips' own
    // notifications do not reach the pane in between.
    const QString name = QString::fromLatin1(TimelineWrapper::kClipSelectStateDidChanged);
    coordinator->willBatchSelect();
    for (TimelineClipMirror* clip : clips) {
        static_cast<TimelineClipData*>(clip)->setSelectedState(true);
        NotificationCenter::defaultCenter().post(name, clip);
    }
    EXPECT_TRUE(videoPanel.log.empty());
    coordinator->finishBatchSelect();
    coordinator->selectionChanged(clips);
    EXPECT_EQ(videoPanel.log, (std::vector<std::string>{"video manager", "video duration", "video reload 0"}));
    EXPECT_EQ(view->userSelectedObject(), clips.back());
    // Observing again: a clip's own notification reaches the pane.
    videoPanel.log.clear();
    NotificationCenter::defaultCenter().post(name, clips[0]);
    EXPECT_EQ(videoPanel.log, (std::vector<std::string>{"video manager", "video reload 0"}));
}

}  // namespace

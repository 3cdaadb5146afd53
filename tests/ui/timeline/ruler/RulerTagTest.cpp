// Ruler tags and bookmark wrappers: the colour rule, what a wrapper reads from and writes to its
// model bookmark, and moving a clip's bookmark to the timeline over a real timeline with a probed
// lavfi clip behind the real timeline wrapper and track wrappers.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "app/CreateMediaFileResource.h"
#include "bridge/TimelineWrapper.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "model/SubtitleTrack.h"
#include "model/TMBookmark.h"
#include "model/TMResourceBookmark.h"
#include "model/TextEffectBlock.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"
#include "support/TimelineDoubles.h"
#include "controls/LColorButton.h"
#include "timeline/LTimelineRulerTag.h"
#include "timeline/MarkerEditorWindowController.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineObjectFactory.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/MainThread.h"

namespace {

TEST(RulerTag, DrawsByTheOneColourRule) {
    LTimelineRulerTag tag;
    struct Case {
        bool selected;
        bool highlight;
        QColor want;
    };
    const Case cases[] = {
        {false, false, LTimelineRulerTag::systemGrayColor()},
        {true, false, QColor(224, 142, 52)},
        {false, true, QColor::fromRgbF(0.0F, 0.75F, 0.0F, 0.8F)},
        {true, true, QColor(224, 142, 52)},
    };
    for (const Case& c : cases) {
        tag.setSelected(c.selected);
        tag.setHighlight(c.highlight);
        EXPECT_EQ(tag.drawColor(), c.want) << c.selected << c.highlight;
    }
    EXPECT_NEAR(tag.highlightColor().alphaF(), 0.8, 1e-3);
}

TEST(BookmarkWrapper, ReadsAndWritesItsModelBookmark) {
    TMBookmark bookmark;
    bookmark.SetTitle("Verse");
    bookmark.SetStartTime(1200.0);
    TimelineBookmarkWrapper tag(&bookmark, nullptr);

    EXPECT_EQ(tag.title(), QStringLiteral("Verse"));
    tag.setTitle(QStringLiteral("Bridge \u00e9"));
    EXPECT_EQ(bookmark.GetTitle(), "Bridge \xc3\xa9");
    EXPECT_EQ(tag.time(), 1200.0);
    tag.setTime(5000.0);  // a bookmark moves only through the model's commands
    EXPECT_EQ(tag.time(), 1200.0);
    EXPECT_EQ(bookmark.GetStartTime(), 1200.0);

    // The drawing colour is the wrapper's own; the model's colour is written but not read back.
    EXPECT_EQ(tag.drawColor(), QColor(0x0b, 0x7f, 0xf2));
    tag.setColor(QColor::fromRgbF(1.0F, 0.5F, 0.25F, 1.0F));
    EXPECT_EQ(bookmark.GetBackgroundColor().GetValue(), 0xFF7F3FFFU);
    tag.setColor(QColor::fromRgbF(0.999F, 0.0F, 0.0F, 1.0F));
    EXPECT_EQ(bookmark.GetBackgroundColor().GetRed(), 254);
    EXPECT_EQ(tag.color(), QColor(0x0b, 0x7f, 0xf2));

    // Highlight lives in the model; the selected colour follows it.
    tag.setSelected(true);
    EXPECT_EQ(tag.drawColor(), LTimelineRulerTag::lightGrayColor());
    tag.setHighlight(true);
    EXPECT_TRUE(bookmark.IsHighlighted());
    EXPECT_EQ(tag.drawColor(), LTimelineRulerTag::systemGreenColor());
    tag.setSelected(false);
    EXPECT_EQ(tag.drawColor(), tag.highlightColor());
    bookmark.SetHighlighted(false);
    EXPECT_FALSE(tag.highlight());

    EXPECT_EQ(tag.fileTime(), 0.0);  // not a media file's moment
    TMResourceBookmark fileMark;
    fileMark.SetFileTime(750.0);
    EXPECT_EQ(TimelineBookmarkWrapper(&fileMark, nullptr).fileTime(), 750.0);
}

TEST(BookmarkWrapper, WithoutAModelBookmarkNothingIsTouched) {
    TimelineBookmarkWrapper tag(nullptr, nullptr);
    EXPECT_TRUE(tag.title().isNull());
    tag.setTitle(QStringLiteral("x"));
    tag.setColor(Qt::red);
    tag.setHighlight(true);
    tag.moveToTimeline();
    EXPECT_FALSE(tag.highlight());
    EXPECT_EQ(tag.fileTime(), 0.0);
    EXPECT_EQ(tag.time(), 0.0);
}

struct EditorHandler : MarkerEditorHandler {
    void performDeleteAction(TimelineBookmarkWrapper* tag) override { deleted = tag; }
    TimelineBookmarkWrapper* deleted = nullptr;
};

TEST(MarkerEditor, EmptyNameIsWrittenDeleteTellsTheHandlerUnmatchedColourSelectsRed) {
    TMBookmark bookmark;
    bookmark.SetTitle("Old");
    auto tag = TimelineBookmarkWrapper::tagWithCTag(&bookmark, nullptr);
    MarkerEditorWindowController editor;
    editor.loadWindowWithHandler(nullptr, tag, true);
    EXPECT_FALSE(editor.thumbnailView()->isVisibleTo(&editor));  // a timeline bookmark has no picture
    EXPECT_EQ(editor.nameField()->geometry(),
              QRect(164, MarkerEditorWindowController::kWindowHeight - 258 - 19, 266, 19));
    editor.nameField()->clear();
    editor.performOperation(editor.doneButton());  // no handler: nothing to tell, the name still goes
    EXPECT_EQ(bookmark.GetTitle(), "");

    // The model holding one of the seven does not matter: the tag draws 0x0b7ff2, so red is on.
    EditorHandler handler;
    tag->setColor(MarkerEditorWindowController::colorSchemas()[3]);
    editor.loadWindowWithHandler(&handler, tag, false);
    EXPECT_TRUE(editor.colorButton(0)->state());
    editor.performOperation(&editor);              // not one of its buttons: ignored
    EXPECT_EQ(handler.deleted, nullptr);
    editor.performOperation(editor.deleteButton());
    EXPECT_EQ(handler.deleted, tag.get());
    EXPECT_TRUE(editor.thumbnailView()->isVisibleTo(&editor));
}

// A real timeline with a probed clip on its main track, mirrored by the timeline views' objects.
class BookmarkOnTimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMainThreadDispatcher();
        InstallTimelineObjectFactory();
        InstallTimelineBookmarkMaker();
        timeline.SetCompactTrackLayout(0);
        timeline.InitDefaultTracks();
        timeline.RenumberTracks();
        wrapper = std::make_unique<TimelineWrapper>(&timeline, nullptr);
    }
    void TearDown() override {
        wrapper.reset();
        QCoreApplication::processEvents();
    }

    TimelineTrackWrapper* TrackOf(const GraphicItem* track) {
        for (const auto& mirror : wrapper->tracks()) {
            if (mirror->c_track() == track) {
                return dynamic_cast<TimelineTrackWrapper*>(mirror.get());
            }
        }
        return nullptr;
    }

    // The clip data the track wrapper made for `block`, once the model's events arrived.
    std::shared_ptr<TimelineClipData> ClipOf(const BlockBase* block) {
        std::shared_ptr<TimelineClipData> found;
        (void)QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                TimelineTrackWrapper* track = TrackOf(block->GetParent());
                for (const auto& clip : track != nullptr ? track->resClips() : decltype(track->resClips()){}) {
                    if (clip->c_pointer() == block) {
                        found = clip;
                    }
                }
                return found != nullptr;
            },
            5000);
        return found;
    }

    ScratchDir scratch;
    TestLibrary library;
    MainTimeline timeline{&library, &TestLibrary::Resolve};
    std::unique_ptr<TimelineWrapper> wrapper;
};

TEST_F(BookmarkOnTimelineTest, AVideoClipsBookmarkMovesToTheTimelineAsOneUndoStep) {
    const std::string path = scratch.path() + "/clip.mp4";
    ASSERT_TRUE(fwtest::MakeVideoOnly(path, 2.0));
    MediaFileResource* media = CreateMediaFileResource(nullptr, path.c_str(), "clip");
    ASSERT_NE(media, nullptr);
    library.resources["clip"].reset(media);
    MainBlockArray array;
    array.AddChild(media);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.DragEnter(&array, candidates));
    ASSERT_TRUE(timeline.DragMove(nullptr, 0, 0.0));
    ASSERT_TRUE(timeline.DragDrop());
    GraphicItem* mainTrack = timeline.GetMainVideoTrack();
    ASSERT_EQ(mainTrack->GetChildCount(), 1);
    auto* block = dynamic_cast<BlockBase*>(mainTrack->GetChild(0));
    ASSERT_NE(block, nullptr);
    const auto clip = ClipOf(block);
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(dynamic_cast<TimelineVideoClip*>(clip.get()), nullptr);

    ASSERT_TRUE(timeline.AddBookmark(block, 500.0));
    ASSERT_EQ(block->GetBookmarks(std::string()).size(), 1u);
    TMBookmark* mark = block->GetBookmarks(std::string())[0];
    auto tag = TimelineBookmarkWrapper::tagWithCTag(mark, clip.get());
    timeline.GetCommandManager().Clear();

    tag->moveToTimeline();
    EXPECT_TRUE(block->GetBookmarks(std::string()).empty());
    ASSERT_EQ(timeline.GetBookmarks(std::string()).size(), 1u);
    // The timeline wrapper shows the moved bookmark through a bookmark wrapper of its own.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            return wrapper->tags().size() == 1;
        },
        5000));
    EXPECT_NE(dynamic_cast<TimelineBookmarkWrapper*>(wrapper->tags()[0].get()), nullptr);
    EXPECT_EQ(wrapper->tags()[0]->c_tag(), timeline.GetBookmarks(std::string())[0]);

    // Exactly one undoable command.
    ASSERT_TRUE(timeline.GetCommandManager().CanUndo());
    timeline.GetCommandManager().Undo();
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_EQ(block->GetBookmarks(std::string()).size(), 1u);
    EXPECT_TRUE(timeline.GetBookmarks(std::string()).empty());
}

TEST_F(BookmarkOnTimelineTest, ATextClipsBookmarkStaysWhereItIs) {
    auto* track = dynamic_cast<SubtitleTrack*>(timeline.GetChild(timeline.GetChildCount() - 1));
    ASSERT_NE(track, nullptr);
    auto* block = new TextEffectBlock(nullptr);  // owned by the track
    block->SetStart(0.0);
    block->SetDuration(3000.0);
    track->AddChild(block);
    const auto clip = ClipOf(block);
    ASSERT_NE(clip, nullptr);
    // The timeline offers no bookmark command for text clips: the block takes one directly.
    auto* mark = new TMBookmark();  // owned by the block
    mark->SetStartTime(1000.0);
    block->AddBookmark(mark);
    ASSERT_EQ(block->GetBookmarks(std::string()).size(), 1u);
    auto tag = TimelineBookmarkWrapper::tagWithCTag(block->GetBookmarks(std::string())[0], clip.get());
    timeline.GetCommandManager().Clear();
    tag->moveToTimeline();
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_EQ(block->GetBookmarks(std::string()).size(), 1u);
    EXPECT_TRUE(timeline.GetBookmarks(std::string()).empty());
}

}  // namespace

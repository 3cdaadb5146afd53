// The motion editor's presets: the span a preset is applied over (a table), the tile's icon and
// insert button, and over the real bridge the engine's presets previewed as extra flags while a
// tile is hovered and inserted as one step.
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QToolTip>
#include <QImage>
#include <QStackedWidget>
#include <QTest>

#include "MotionEditorFixture.h"
#include "subeditors/crop/CommandWrapper.h"
#include "subeditors/motion/MotionStripRules.h"
#include "subeditors/motion/VAdvanceCropPresetItem.h"
#include "timeline/CameraPreviewPosTag.h"

namespace motiontest {
namespace {

// The table fixes the span rule: the start is the later of play-head and visible start, and the
// end is the first key frame more than 500 ms past it, else the earlier of visible end and clip
// end. With the play-head at 2000 and key frames at 2300 and 6000, 2300 is too near, so the span
// runs to 6000 and its length is 4000.
TEST(MotionPresetRange, FromThePlayheadToTheFirstKeyFrameHalfASecondOnOrTheVisibleOrClipEnd) {
    const TLWRange clip20{0.0, 20000.0};
    struct Case {
        const char* what;
        double playhead, visibleStart, visibleEnd;
        TLWRange clip;
        std::vector<double> nodes;
        // Start and length, not start and end: a span from 5000 to 15000 is written {5000, 10000}.
        // When nothing is left to fill, both numbers are 0, so the start does not keep the
        // play-head's time.
        motionstrip::PresetRange expected;
    };
    // Play-head, view, clip and key frames share one time base. In the row whose clip starts at
    // 1000, the clip ends at 1000 + 4000 = 5000, so the key frame at 4000 comes first and the
    // length is 4000 - 3000 = 1000.
    const Case cases[] = {
        {"a key frame within 500 ms is skipped", 2000, 0, 10000, clip20, {2300, 6000}, {2000, 4000}},
        {"no key frames: the visible end", 2000, 0, 10000, clip20, {}, {2000, 8000}},
        {"the clip's end before the visible end", 2000, 0, 30000, clip20, {}, {2000, 18000}},
        {"a play-head left of the view starts at the visible start", 1000, 5000, 15000, clip20, {}, {5000, 10000}},
        {"a key frame exactly 500 ms on is skipped", 2000, 0, 10000, clip20, {2500}, {2000, 8000}},
        {"key frames before the start do not count", 5000, 0, 10000, clip20, {1000, 4999}, {5000, 5000}},
        {"the play-head at the clip's end", 20000, 0, 30000, clip20, {}, {0, 0}},
        {"the play-head at the visible end", 10000, 0, 10000, clip20, {}, {0, 0}},
        {"a clip starting inside its file", 3000, 1000, 11000, TLWRange{1000.0, 4000.0}, {4000}, {3000, 1000}},
        {"fractions are cut", 2000.7, 0, 3000.9, clip20, {}, {2000, 1000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(motionstrip::ActiveMotionRange(c.playhead, c.visibleStart, c.visibleEnd, c.clip, c.nodes), c.expected)
            << c.what;
    }
}

TEST(MotionPresetItem, AnIconIsOnlyReadAsAPictureAndTheInsertButtonNeedsHoverAndRoom) {
    fwtest::TempFolder folder;
    const QString png = QString::fromStdString(folder.Path() + "/icon.png");
    // The odd size, 8 by 6, lets the later size check show that the icon comes back unscaled and
    // unrotated.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(png));
    // The name ends in .png but the content is plain text, so a loader that trusted the extension
    // would be caught.
    const QString text = QString::fromStdString(folder.Path() + "/notes.png");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho not a picture\n");
    }
    struct Case {
        QString path;
        bool image;
    };
    // A missing file, an empty path and a folder must each give a null icon, as the text file
    // does.
    for (const Case& c : {Case{png, true}, Case{text, false}, Case{folder.Path().c_str() + QStringLiteral("/missing.png"), false},
                          Case{QString(), false}, Case{QString::fromStdString(folder.Path()), false}}) {
        EXPECT_EQ(!VAdvanceCropPresetItem::LoadIcon(c.path).isNull(), c.image) << c.path.toStdString();
    }
    EXPECT_EQ(VAdvanceCropPresetItem::LoadIcon(png).size(), QSize(8, 6));

    VAdvanceCropPresetItem item;
    EXPECT_TRUE(item.insertButtonHidden());
    EXPECT_EQ(item.labelColor(), QColor(0x80, 0x80, 0x80));
    item.setEntered(true);
    EXPECT_FALSE(item.insertButtonHidden()) << "no validation: insertion allowed";
    EXPECT_EQ(item.labelColor(), QColor(0xff, 0xff, 0xff));
    // The validation captures this flag by reference, so the test can change the answer without
    // installing a new callback.
    bool room = false;
    item.setInsertValidation([&] { return room; });
    item.setEntered(true);
    EXPECT_TRUE(item.insertButtonHidden()) << "no room for key frames";
    room = true;
    // Entering again without leaving first asks the validation anew; changing the flag alone is
    // not expected to update the button.
    item.setEntered(true);
    EXPECT_FALSE(item.insertButtonHidden());
    item.setEntered(false);
    EXPECT_TRUE(item.insertButtonHidden());
    // The pointer has already left, so the white label here comes from the selection and not from
    // the hover.
    item.setSelected(true);
    EXPECT_EQ(item.labelColor(), QColor(0xff, 0xff, 0xff)) << "selected";
    int inserts = 0;
    // With neither a preset nor a callback the call must simply return. The second call has a
    // callback but still no preset, so the counter stays at 0.
    item.insertAction();  // no preset, no block
    item.setInsertBlock([&](const MotionPreset&) { ++inserts; });
    item.insertAction();
    EXPECT_EQ(inserts, 0) << "nothing represented";
}

class MotionPresetEditorTest : public MotionEditorTest {
protected:
    // Accepts either the ID or the name of a preset and gives -1 when neither matches, which
    // callers must check before they index with it.
    int PresetIndex(const QString& id) {
        for (int i = 0; i < editor->cropPresetDatas().size(); ++i) {
            if (editor->cropPresetDatas()[i].ID() == id || editor->cropPresetDatas()[i].name() == id) {
                return i;
            }
        }
        return -1;
    }
    // Calls the editor's hover handler directly, so the tests depend on no real pointer position
    // or tile layout.
    void Hover(int index, bool entered) {
        editor->itemMouseHoverChanged(editor->cropPresetCollectionView(), CVIndexPath{0, index}, entered);
    }
    // Counts just the preview markers on the ruler by their dynamic type; Flags() counts these
    // together with the flags of real key frames.
    size_t PreviewFlags() {
        size_t n = 0;
        for (const auto& tag : Ruler().rulerCell()->flagMarkers()) {
            n += dynamic_cast<CameraPreviewPosTag*>(tag.get()) != nullptr ? 1 : 0;
        }
        return n;
    }
};

TEST_F(MotionPresetEditorTest, HoveringPreviewsFlagsLeavingRestoresThemAndInsertIsOneStep) {
    Open("24", 6.0);
    ASSERT_EQ(editor->cropPresetDatas().size(), 5);
    const int zoom = PresetIndex(QStringLiteral("zoom_in"));
    ASSERT_GE(zoom, 0);
    EXPECT_EQ(editor->cropPresetCollectionView()->numberOfItemsInSection(0), 5);
    AddAt({3000.0});
    // The key frame the preset's span ends on has a crop of its own (a step of the sub-edit).
    const double kept = Mgr().cropNodes().at(0);
    // The old state has to be collected before the crop is halved, since it is what an undo of
    // this step goes back to.
    const QVariantMap from = editor->collectNodeFrameStatus(kept);
    Mgr().setCropSize(kept, Mgr().cropSize(kept) * 0.5);
    ASSERT_TRUE(editor->performSubChange({{QStringLiteral("from"), from},
                                          {QStringLiteral("to"), editor->collectNodeFrameStatus(kept)},
                                          {QStringLiteral("static"), false},
                                          {QStringLiteral("time"), kept}},
                                         CommandWrapper::NodeChange));
    const QRectF keptFrame = editor->cameraTags().at(0)->frame();
    // Clearing the selection and moving to 0 makes the preset's span start at the clip's start and
    // end at the key frame near 3 s. The baselines below are taken after this, so later
    // comparisons see just the preview and the insert.
    editor->selectCameraTag(nullptr);
    MovePlayhead(0.0);
    const std::vector<double> before = TagTimes();
    const size_t flags = Flags();

    // The tile's tooltip is the preset's name.
    QWidget* tiles = editor->cropPresetCollectionView()->viewport();
    const QPoint tile = editor->cropPresetCollectionView()->viewportRectForItem(CVIndexPath{0, zoom}).center();
    // The help event needs the tile's centre twice, in viewport coordinates to find the tile and
    // in global ones to place the tip.
    QHelpEvent help(QEvent::ToolTip, tile, tiles->mapToGlobal(tile));
    QApplication::sendEvent(tiles, &help);
    EXPECT_EQ(QToolTip::text(), editor->cropPresetDatas()[zoom].name());
    QToolTip::hideText();

    Hover(zoom, true);
    const size_t zoomFlags = PreviewFlags();
    EXPECT_GT(zoomFlags, 0u) << "the preset's key frames as flags without numbers";
    EXPECT_EQ(Flags(), flags + PreviewFlags());
    EXPECT_EQ(NodeTimes().size(), 1u) << "a preview changes no key frame";
    // Pressing or dragging a preview flag moves no key frame.
    std::shared_ptr<CameraPosTag> preview;
    // Keeps the last preview tag found, because tags of real key frames leave the pointer as it
    // was.
    for (const auto& tag : editor->cameraTags()) {
        preview = dynamic_cast<CameraPreviewPosTag*>(tag.get()) != nullptr ? tag : preview;
    }
    ASSERT_NE(preview, nullptr);
    const int stepsBefore = SubSteps();
    // Runs the whole press, start, move and release sequence, so a guard missing from any one
    // handler would show up as an extra undo step or a changed key frame count.
    editor->timelineRulerViewSelectTag(&Ruler(), preview.get());
    editor->timelineRulerViewStartMoveTag(&Ruler(), preview.get());
    editor->timelineRulerViewMoveTag(&Ruler(), preview.get(), Ruler().posFromMsec(500.0));
    editor->timelineRulerViewEndMoveTag(&Ruler(), preview.get());
    EXPECT_EQ(SubSteps(), stepsBefore);
    EXPECT_EQ(NodeTimes().size(), 1u);
    // Another tile's preview replaces this one's.
    const int pan = PresetIndex(QStringLiteral("pan_left_right"));
    ASSERT_GE(pan, 0);
    // Neither hover is ended before the next begins. If previews piled up, the count would exceed
    // the one measured for the first tile alone.
    Hover(pan, true);
    Hover(zoom, true);
    EXPECT_EQ(PreviewFlags(), zoomFlags) << "the previous preview went";
    EXPECT_EQ(Flags(), flags + zoomFlags);
    Hover(zoom, false);
    EXPECT_EQ(PreviewFlags(), 0u);
    EXPECT_EQ(TagTimes(), before) << "exactly the flags that were there";
    EXPECT_EQ(Flags(), flags);

    // In the list mode hovering does nothing.
    editor->listModeButton()->click();
    Hover(zoom, true);
    EXPECT_EQ(Flags(), flags);
    editor->timelineModeButton()->click();

    // Insert: one step over the span up to the key frame at 3 s.
    const motionstrip::PresetRange range = editor->rangeOfActiveMotion();
    EXPECT_EQ(range.location, static_cast<uint64_t>(editor->clipValidRange().location));
    // The key frame may sit on the frame grid rather than at exactly 3000 ms; the tolerance of 50
    // is a little more than one frame at 24 fps, about 41.7 ms.
    EXPECT_NEAR(static_cast<double>(range.length), 3000.0, 50.0);
    const int steps = SubSteps();
    // Playback is started so that the next check can show that inserting stops it.
    editor->setPlaying(true);
    editor->presetItemBlockCallback(editor->cropPresetDatas()[zoom]);
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(SubSteps(), steps + 1);
    EXPECT_GT(NodeTimes().size(), 1u);
    // The flags must be rebuilt from the model after the insert, with no preview times left among
    // them.
    EXPECT_EQ(TagTimes(), NodeTimes());
    editor->undoBtn()->click();
    EXPECT_EQ(TagTimes(), before) << "the undo gives back the key frame the preset replaced";
    ASSERT_EQ(editor->cameraTags().size(), 1u);
    EXPECT_EQ(editor->cameraTags()[0]->frame(), keptFrame) << "with its crop";
    editor->redoBtn()->click();
    EXPECT_GT(NodeTimes().size(), 1u);
}

TEST_F(MotionPresetEditorTest, AtTheClipsEndThereIsNoRangeNoPreviewAndNoInsert) {
    Open();
    const int pan = PresetIndex(QStringLiteral("pan_left_right"));
    ASSERT_GE(pan, 0);
    // The play-head is set in clip time, so the clip's length is its end and no time remains for a
    // preset.
    MovePlayhead(editor->clipValidRange().length);
    EXPECT_EQ(editor->rangeOfActiveMotion(), (motionstrip::PresetRange{0, 0}));
    Hover(pan, true);
    EXPECT_EQ(Flags(), 0u);
    const int steps = SubSteps();
    // An empty span must leave the undo stack alone too; a step that changes nothing would still
    // cost the user an undo.
    editor->presetItemBlockCallback(editor->cropPresetDatas()[pan]);
    EXPECT_EQ(SubSteps(), steps);
    EXPECT_TRUE(NodeTimes().empty());
}

}  // namespace
}  // namespace motiontest

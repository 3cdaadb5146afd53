// The preview while editing, in the program's window: an edit on a row of clips joined by Fades hands
// the player the changed timeline once (not once per clip, transition and row the edit touched), whose
// conversion makes anew only the clips the edit changed (the others keep their sources), the
// window's thread lays out none of the Fades (the player's task thread does, once per hand-over it
// plays), and the preview then shows the edited row, the Fades included; arrow keys pressed faster than any
// picture comes each move the play-head one frame, and the preview follows to where they left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "attr/CSpeedAttribute.h"
#include "attr/MediaAttribute.h"
#include "edit/AttributeEditGuard.h"
#include "model/BlockResource.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TimelineLockGuard.h"
#include "player/CPlayer.h"
#include "player/CPlayerPrivate.h"
#include "player/DataTransformer.h"
#include "player/TransitionLayout.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "resource/VideoEffectResource.h"
#include "timeline/TimelineTableRowCell.h"
#include "support/CountingPlayer.h"
#include "ProgramRoad.h"

namespace {

constexpr double kColourClipMs = 2000.0;
constexpr double kColourFadeMs = 400.0;

bool RedMostly(QRgb p) {
    return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90;
}
bool GreenMostly(QRgb p) {
    return qGreen(p) > 100 && qRed(p) < 90 && qBlue(p) < 90;
}
bool BlueMostly(QRgb p) {
    return qBlue(p) > 150 && qRed(p) < 90 && qGreen(p) < 90;
}
// Half red, half blue: the middle of a Fade between them.
bool RedIntoBlue(QRgb p) {
    return qRed(p) > 60 && qBlue(p) > 60 && qGreen(p) < 60;
}

class EditPreviewTest : public ProgramRoadTest {
protected:
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Window()->windowHandle(), key, modifiers);
    }
    // A new project with solid red, green and blue clips of 2 s imported; false on a failed step.
    bool ProjectWithColours() {
        if (!StartWithNewProject(QStringLiteral("Colours")) ||
            !SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000)) {
            return false;
        }
        for (const char* colour : {"red", "green", "blue"}) {
            const std::string file = *scratch / (std::string(colour) + ".mp4");
            if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", std::string("color=c=") + colour + ":size=320x180:rate=25:duration=2",
                                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", file}) ||
                !ImportThroughAddMedias(file)) {
                ADD_FAILURE() << "the " << colour << " clip was not imported";
                return false;
            }
            colours_.push_back(nullptr);
            GraphicItem* list = App()->c_app()->GetResourceLists(CApplication::LIST_VIDEO);
            for (int i = 0; i < list->GetChildCount(); ++i) {
                auto* media = dynamic_cast<MediaFileResource*>(list->GetChild(i));
                if (media != nullptr && std::string(media->GetPath()).find(std::string(colour) + ".mp4") != std::string::npos) {
                    colours_.back() = media;
                }
            }
            if (colours_.back() == nullptr) {
                ADD_FAILURE() << "the library has no " << colour << " clip";
                return false;
            }
        }
        return true;
    }
    // `clips` on the main track cycling red, green, blue, each joined to the next by a Fade when
    // `fades`; as one operation of the timeline.
    bool LayRow(int clips, bool fades) {
        VideoEffectResource* fade = nullptr;
        if (fades) {
            fade = dynamic_cast<VideoEffectResource*>(
                Find(App()->c_app()->GetResourceLists(CApplication::LIST_VIDEO_TRANSITIONS), "basic_Fade"));
            if (fade == nullptr) {
                ADD_FAILURE() << "the effect library has no Fade";
                return false;
            }
        }
        TimelineLockGuard laying(*App()->c_app()->GetMainTimeline(), "LayClips", TIMELINE_LOCK_AUTO);
        if (!laying.IsHeld()) {
            return false;
        }
        std::vector<MediaFileBlock*> blocks;
        for (int i = 0; i < clips; ++i) {
            auto* block = new MediaFileBlock(colours_[static_cast<size_t>(i) % colours_.size()]);
            if (!block->InitAttribute() || !MainTrack()->AddBlock(block, i * kColourClipMs)) {
                return false;
            }
            blocks.push_back(block);
        }
        MainTrack()->PackBlocks();
        for (int i = 0; fades && i + 1 < clips; ++i) {
            auto* transition = new TransitionBlock(fade);
            if (!transition->InitAttribute()) {
                delete transition;
                return false;
            }
            transition->SetStart((i + 1) * kColourClipMs - kColourFadeMs / 2);
            transition->SetDuration(kColourFadeMs);
            blocks[static_cast<size_t>(i)]->SetOutTransition(transition);
            blocks[static_cast<size_t>(i) + 1]->SetInTransition(transition);
            if (!MainTrack()->AddTransition(transition)) {
                return false;
            }
        }
        return true;
    }
    static Resource* Find(GraphicItem* folder, const std::string& id) {
        for (int i = 0; folder != nullptr && i < folder->GetChildCount(); ++i) {
            GraphicItem* child = folder->GetChild(i);
            if (auto* resource = dynamic_cast<Resource*>(child); resource != nullptr && resource->GetUuid() == id) {
                return resource;
            }
            if (Resource* found = Find(child, id)) {
                return found;
            }
        }
        return nullptr;
    }
    // The window up front with the clip views of `clips` in the main row.
    bool RowShown(int clips) {
        const bool shown = SpinUntil(
            [&] {
                for (int row = 0; row < Table()->numberOfRows(); ++row) {
                    TimelineTableRowCell* rowCell = Table()->rowCellAtRow(row);
                    auto* cell = rowCell != nullptr ? dynamic_cast<LTimelineTableCellView*>(rowCell->cellWidget()) : nullptr;
                    if (cell != nullptr && cell->objectValue() != nullptr &&
                        cell->objectValue()->c_track() == MainTrack() &&
                        static_cast<int>(cell->clipCells().size()) == clips) {
                        return true;
                    }
                }
                return false;
            },
            60000);
        Idle();
        Window()->activateWindow();
        QApplication::setActiveWindow(Window());
        return shown && QTest::qWaitForWindowActive(Window());
    }
    // Whether the preview came to show mostly what `test` takes in its middle within `ms`.
    bool PreviewComesTo(const std::function<bool(QRgb)>& test, int ms = 10000) {
        return SpinUntil([&] { return PreviewShare(QRectF(0.3, 0.3, 0.4, 0.4), test) > 0.9; }, ms);
    }
    double PlayHeadMs() const { return Timeline()->pointerCurrentTime(); }

    std::vector<MediaFileResource*> colours_;
};

TEST_F(EditPreviewTest, AnEditOnARowOfFadesHandsThePlayerTheTimelineOnceAndThePreviewShowsTheEditedRow) {
    constexpr int kClips = 30;
    ASSERT_TRUE(ProjectWithColours());
    ASSERT_TRUE(LayRow(kClips, true));
    ASSERT_TRUE(RowShown(kClips));
    MediaPlayerWrapper* player = View()->currPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->isTimelinePlayer());
    CountingPlayer counting(player->PlayerInst());
    player->exchangePlayerInst(&counting);

    // The second clip (green, 2 to 4 s) clicked through the window and deleted with the key.
    auto* green = dynamic_cast<BlockBase*>(MainTrack()->GetChild(1));
    Table()->scrollPoint(QPointF(0.0, 0.0));
    QWidget* view = Table()->timelineClipViewForObj(green);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return view->isVisible(); }, 5000));
    QTest::mouseClick(Window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      view->mapTo(Window(), QPoint(view->width() / 2, view->height() / 2)));
    ASSERT_TRUE(SpinUntil([&] { return App()->c_app()->GetMainTimeline()->GetSelectedBlocks().size() == 1; }, 5000));
    SeekPreview(3000.0);
    ASSERT_TRUE(PreviewComesTo(GreenMostly)) << "before the edit the green clip lies at 3 s";

    auto* engine = dynamic_cast<CPlayer*>(counting.real());
    ASSERT_NE(engine, nullptr);
    const size_t windowLayouts = transitionLayoutsOnThisThread();
    size_t playerLayouts = engine->getPrivate().layoutsFinishedCount();

    counting.setTimelines = 0;
    Key(Qt::Key_Delete);
    ASSERT_TRUE(SpinUntil([&] { return MainTrack()->GetChildCount() == kClips - 1; }, 30000)) << "Delete was answered";
    Idle();
    QTest::qWait(200);
    EXPECT_EQ(counting.setTimelines.load(), 1) << "one hand-over for the clip, its Fades and the row";
    // The clips after the deleted one moved up the row: they keep the sources made for them.
    const DataTransformer& conversion = engine->getTransformer();
    EXPECT_LE(conversion.getClipsConverted(), 2u) << "only what the edit changed was made anew";
    EXPECT_EQ(conversion.getClipsConverted() + conversion.getClipsReused(), static_cast<size_t>(kClips - 1));
    Shot("deleted");
    // The blue clip moved into the gap; the Fade from it into the red clip after it came along.
    SeekPreview(3000.0);
    EXPECT_TRUE(PreviewComesTo(BlueMostly)) << "the blue clip at 3 s after Delete";
    SeekPreview(4000.0 + 2 * kColourFadeMs);
    EXPECT_TRUE(PreviewComesTo(RedMostly)) << "the red clip after it";
    SeekPreview(kColourClipMs * 5);
    EXPECT_TRUE(PreviewComesTo(RedIntoBlue)) << "the middle of a Fade from red into blue (the fifth cut)";
    EXPECT_EQ(transitionLayoutsOnThisThread(), windowLayouts) << "the window's thread laid out no Fade";
    EXPECT_EQ(engine->getPrivate().layoutsFinishedCount(), playerLayouts + 1) << "the player laid out the row once";
    playerLayouts = engine->getPrivate().layoutsFinishedCount();

    counting.setTimelines = 0;
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(SpinUntil([&] { return MainTrack()->GetChildCount() == kClips; }, 30000)) << "Ctrl+Z was answered";
    Idle();
    QTest::qWait(200);
    EXPECT_EQ(counting.setTimelines.load(), 1) << "one hand-over for the undo";
    EXPECT_LE(conversion.getClipsConverted(), 2u) << "only the clip the undo brought back was made anew";
    EXPECT_EQ(conversion.getClipsConverted() + conversion.getClipsReused(), static_cast<size_t>(kClips));
    SeekPreview(3000.0);
    EXPECT_TRUE(PreviewComesTo(GreenMostly)) << "the green clip is back at 3 s";
    SeekPreview(kColourClipMs * 6);
    EXPECT_TRUE(PreviewComesTo(RedIntoBlue)) << "the Fade from red into blue at the sixth cut again";
    EXPECT_EQ(transitionLayoutsOnThisThread(), windowLayouts) << "the window's thread laid out no Fade";
    EXPECT_EQ(engine->getPrivate().layoutsFinishedCount(), playerLayouts + 1) << "the player laid out the row once";
    playerLayouts = engine->getPrivate().layoutsFinishedCount();
    Shot("undone");

    counting.setTimelines = 0;
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(SpinUntil([&] { return MainTrack()->GetChildCount() == kClips - 1; }, 30000)) << "Ctrl+Shift+Z was answered";
    Idle();
    QTest::qWait(200);
    EXPECT_EQ(counting.setTimelines.load(), 1) << "one hand-over for the redo";
    EXPECT_LE(conversion.getClipsConverted(), 2u) << "the redo made anew only what it changed";
    SeekPreview(3000.0);
    EXPECT_TRUE(PreviewComesTo(BlueMostly)) << "the blue clip at 3 s again after Redo";
    EXPECT_EQ(transitionLayoutsOnThisThread(), windowLayouts) << "the window's thread laid out no Fade";
    EXPECT_EQ(engine->getPrivate().layoutsFinishedCount(), playerLayouts + 1) << "the player laid out the row once";
    player->exchangePlayerInst(counting.real());
}

TEST_F(EditPreviewTest, ArrowKeysFasterThanThePicturesMoveThePlayHeadOneFrameEachAndThePreviewFollows) {
    ASSERT_TRUE(ProjectWithColours());
    ASSERT_TRUE(LayRow(3, false));  // red 0 to 2 s, green 2 to 4 s, blue 4 to 6 s
    ASSERT_TRUE(RowShown(3));
    View()->playHead()->markerSeek(0.0, false);
    View()->playHead()->setMarkTime(0.0);
    ASSERT_EQ(PlayHeadMs(), 0.0);

    // Each press straight after the one before, none waiting for a picture; a frame of the
    // project's rate each.
    const double rate = View()->currPlayer()->getVideoFrameRate();
    ASSERT_GT(rate, 0.0);
    const double frameMs = 1000.0 / rate;
    const struct {
        double toMs;
        bool (*shows)(QRgb);
        const char* what;
    } runs[] = {
        {2500.0, &GreenMostly, "Right to 2.5 s, the green clip"},
        {5000.0, &BlueMostly, "Right on to 5 s, the blue clip"},
        {500.0, &RedMostly, "Left back to 0.5 s, the red clip"},
    };
    int frame = 0;
    for (const auto& run : runs) {
        const int to = static_cast<int>(std::lround(run.toMs / frameMs));
        for (; frame < to; ++frame) {
            Key(Qt::Key_Right);
        }
        for (; frame > to; --frame) {
            Key(Qt::Key_Left);
        }
        EXPECT_NEAR(PlayHeadMs(), to * frameMs, 1.0) << run.what << ": no press was lost";
        EXPECT_TRUE(PreviewComesTo(run.shows)) << run.what << ": the preview came there";
        EXPECT_NEAR(PlayHeadMs(), to * frameMs, 1.0) << run.what << ": the preview's reports left it there";
    }
    Shot("stepped");
}

}  // namespace

// Every kind of undo and redo hands the player the changed timeline once, on the pass after the
// key, whatever the edit posted itself: the player's length follows the model's and the preview
// shows the row as it was.
TEST_F(EditPreviewTest, EachKindOfUndoAndRedoHandsThePlayerTheTimelineOnce) {
    constexpr int kClips = 6;
    ASSERT_TRUE(ProjectWithColours());
    ASSERT_TRUE(LayRow(kClips, false));
    ASSERT_TRUE(RowShown(kClips));
    MediaPlayerWrapper* player = View()->currPlayer();
    ASSERT_NE(player, nullptr);
    CountingPlayer counting(player->PlayerInst());
    player->exchangePlayerInst(&counting);
    MainTimeline* model = App()->c_app()->GetMainTimeline();
    const auto items = [model] {
        int count = 0;
        for (int i = 0; i < model->GetChildCount(); ++i) {
            count += model->GetChild(i)->GetChildCount();
        }
        return count;
    };
    const auto selectOnly = [&](int index) {
        for (int i = 0; i < MainTrack()->GetChildCount(); ++i) {
            MainTrack()->GetChild(i)->ClearStatusFlag(GIS_SELECTED);
        }
        auto* block = dynamic_cast<BlockBase*>(MainTrack()->GetChild(index));
        model->AddSelectedBlock(block);
        return block;
    };
    struct Case {
        const char* name;
        std::function<bool()> edit;
        double atMs;                      // where the undone row shows `undone` (< 0: no picture looked at)
        std::function<bool(QRgb)> undone;
    };
    const std::vector<Case> cases{
        {"delete", [&] { selectOnly(1); Timeline()->deleteClips(); return true; }, 3000.0, GreenMostly},
        {"ripple delete", [&] { model->RippleDelete(selectOnly(1)); return true; }, 3000.0, GreenMostly},
        {"speed",
         [&] {
             BlockBase* red = selectOnly(0);
             auto* resource = dynamic_cast<BlockResource*>(red);
             auto* media = resource != nullptr ? dynamic_cast<MediaAttribute*>(resource->GetAttribute()) : nullptr;
             auto* speed = media != nullptr ? dynamic_cast<CSpeedAttribute*>(media->getSpeedAttribute()) : nullptr;
             AttributeEditGuard edit = model->BeginChangeAttribute(red);
             return speed != nullptr && edit.IsOpen() && speed->setConstantSpeed(2.0) && edit.Commit();
         },
         1500.0, RedMostly},
        {"text clip", [&] { Timeline()->addText(); return true; }, -1.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double lengthBefore = model->GetLength();
        const int itemsBefore = items();
        ASSERT_TRUE(c.edit()) << "the edit was made";
        Idle();
        QTest::qWait(200);
        const double lengthEdited = model->GetLength();
        const int itemsEdited = items();
        ASSERT_TRUE(lengthEdited != lengthBefore || itemsEdited != itemsBefore) << "the edit changed the timeline";

        for (const bool redo : {false, true}) {
            counting.setTimelines = 0;
            Window()->activateWindow();
            Key(Qt::Key_Z, redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
            const double length = redo ? lengthEdited : lengthBefore;
            const int count = redo ? itemsEdited : itemsBefore;
            ASSERT_TRUE(SpinUntil([&] { return items() == count && model->GetLength() == length; }, 30000))
                << (redo ? "Ctrl+Shift+Z" : "Ctrl+Z") << " was answered";
            Idle();
            QTest::qWait(200);
            EXPECT_EQ(counting.setTimelines.load(), 1) << (redo ? "one hand-over for the redo" : "one hand-over for the undo");
            bool hasVideo = false;
            EXPECT_NEAR(counting.getTotalTime(&hasVideo, nullptr) * 1000.0, length, 1.0) << "the player has the timeline's length";
            if (!redo && c.atMs >= 0.0) {
                SeekPreview(c.atMs);
                EXPECT_TRUE(PreviewComesTo(c.undone)) << "the undone row in the preview";
            }
        }
        // Back to the row as laid, for the next kind.
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(SpinUntil([&] { return items() == itemsBefore && model->GetLength() == lengthBefore; }, 30000));
        Idle();
    }
    player->exchangePlayerInst(counting.real());
}

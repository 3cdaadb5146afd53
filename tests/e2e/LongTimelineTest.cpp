// A long main track in the program's window: with 600 clips on it, a click on a clip, the Delete key
// and then Ctrl+Z, each pressed on the main window as a person presses them, are answered: the clip
// goes and comes back, and every clip view of the row stands where its clip's times put it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "model/MediaFileBlock.h"
#include "model/TimelineLockGuard.h"
#include "resource/ResourceLists.h"
#include "timeline/TimelineTableRowCell.h"
#include "resource/MediaFileResource.h"
#include "timeline/VEResClipView.h"
#include "ProgramRoad.h"

namespace {

class LongTimelineTest : public ProgramRoadTest {
protected:
    static constexpr int kClips = 600;

    // The main track's row cell in the window.
    LTimelineTableCellView* MainRow() const {
        for (int row = 0; row < Table()->numberOfRows(); ++row) {
            TimelineTableRowCell* rowCell = Table()->rowCellAtRow(row);
        if (auto* cell = rowCell != nullptr ? dynamic_cast<LTimelineTableCellView*>(rowCell->cellWidget()) : nullptr;
                cell != nullptr && cell->objectValue() != nullptr && cell->objectValue()->c_track() == MainTrack()) {
                return cell;
            }
        }
        return nullptr;
    }
    // The views of the row whose frames differ from their clips' times through the ruler.
    static int Misplaced(LTimelineTableCellView* row) {
        LTimelineRulerView* ruler = row->rulerView();
        int wrong = 0;
        for (const LTimelineClipView* view : row->clipCells()) {
            const double x0 = ruler->posFromMsec(view->startTime());
            const double width = std::max(ruler->posFromMsec(view->endTime()) - x0, 2.0);
            const QRectF frame = view->frame();
            if (std::abs(frame.x() - x0) > 0.01 || std::abs(frame.width() - width) > 0.01) {
                ++wrong;
            }
        }
        return wrong;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Window()->windowHandle(), key, modifiers);
    }
};

TEST_F(LongTimelineTest, DeleteThenUndoOnALongRowAreAnsweredWithTheRowInPlace) {
    const std::string picture = *scratch / "picture.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-c:v", "libx264",
                                   "-preset", "ultrafast", "-pix_fmt", "yuv420p", picture}));
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Long")));
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    ASSERT_TRUE(ImportThroughAddMedias(picture));
    // The imported media, laid on the main track many times over (a project of this size comes
    // from a file: the drop refuses more media clips than its limit).
    auto* media = dynamic_cast<MediaFileResource*>(App()->c_app()->GetResourceLists(CApplication::LIST_VIDEO)->GetChild(0));
    ASSERT_NE(media, nullptr);
    {
        // As one operation of the timeline: the rows follow once, not once per clip.
        TimelineLockGuard laying(*App()->c_app()->GetMainTimeline(), "LayClips", TIMELINE_LOCK_AUTO);
        ASSERT_TRUE(laying.IsHeld());
        for (int i = 0; i < kClips; ++i) {
            auto* block = new MediaFileBlock(media);
            ASSERT_TRUE(block->InitAttribute());
            ASSERT_TRUE(MainTrack()->AddBlock(block, i * 2000.0));
        }
        MainTrack()->PackBlocks();
    }
    LTimelineTableCellView* row = nullptr;
    ASSERT_TRUE(SpinUntil([&] { return (row = MainRow()) != nullptr && row->clipCells().size() == kClips; }, 60000));
    Idle();
    Window()->activateWindow();
    QApplication::setActiveWindow(Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));

    // The third clip, scrolled into view and clicked through the window.
    auto* third = dynamic_cast<BlockBase*>(MainTrack()->GetChild(2));
    Table()->scrollPoint(QPointF(0.0, 0.0));
    QWidget* view = Table()->timelineClipViewForObj(third);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return view->isVisible(); }, 5000)) << "the third clip is in view";
    QTest::mouseClick(Window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      view->mapTo(Window(), QPoint(view->width() / 2, view->height() / 2)));
    ASSERT_TRUE(SpinUntil([&] { return App()->c_app()->GetMainTimeline()->GetSelectedBlocks().size() == 1; }, 5000));
    ASSERT_EQ(App()->c_app()->GetMainTimeline()->GetSelectedBlocks().front(), third) << "the click selected it";

    Key(Qt::Key_Delete);
    ASSERT_TRUE(SpinUntil([&] { return MainTrack()->GetChildCount() == kClips - 1 && row->clipCells().size() == kClips - 1; },
                          60000))
        << "Delete was answered";
    EXPECT_EQ(Misplaced(row), 0) << "after Delete";
    EXPECT_EQ(third->GetParent(), nullptr) << "the clicked clip went";
    EXPECT_NEAR(dynamic_cast<BlockBase*>(MainTrack()->GetChild(2))->GetStart(), 4000.0, 1.0) << "the rest moved left";
    Shot("deleted");

    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(SpinUntil([&] { return MainTrack()->GetChildCount() == kClips && row->clipCells().size() == kClips; }, 60000))
        << "Ctrl+Z was answered";
    // Undo's frames may slide into place for a moment.
    QTest::qWait(LTimelineTableCellView::kAnimationMs + 300);
    EXPECT_EQ(Misplaced(row), 0) << "after Ctrl+Z";
    EXPECT_EQ(MainTrack()->GetChild(2), third) << "the clip came back to its place";
    Shot("undone");
}

}  // namespace

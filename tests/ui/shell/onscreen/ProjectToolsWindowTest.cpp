// What a project brings to the main window's timeline tools, in the real window on a private X
// server over the real bridge, engine and player: a project's frame rate reaches the ruler, rounded
// as the ruler rounds it. The toolbar's zoom slider follows every zoom and moves on from where the
// zoom is. The pointer's presses, moves and releases go to the top-level window, whose widget under
// the pointer takes them as it takes a person's.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "EditorCoordinationFixture.h"
#include "base/TimeText.h"
#include "bridge/ProjConfigWrapper.h"
#include "controls/BasicSliderCell.h"
#include "controls/CellSlider.h"
#include "controls/MainProgressSilder.h"
#include "library/VEResourceViewController.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/EditorToolbar.h"
#include "shell/VE2ViewController.h"
#include "support/LibraryToTimeline.h"
#include "support/MediaFixtures.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/TimelineTrackWrapper.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;

class ProjectToolsWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    // The main window over a new project of `framerate`, loaded into the interface as the
    // new-project window does.
    bool Open(int framerate) {
        if (!MainWindowScreen::OpenWithDemo(framerate)) {
            return false;
        }
        view = window->videoEditorView();
        view->projectLoader()->reloadTimelineDataAndUI();
        QTest::qWait(100);
        table = view->timelineWidgets() != nullptr ? view->timelineWidgets()->table() : nullptr;
        return table != nullptr && table->isVisible();
    }
    LTimelineRulerView* Ruler() const { return table->rulerView(); }
    long RulerFramerate() const { return Ruler()->rulerCell()->framerate(); }
    int MainRow() const { return RowOfType(TRACK_KIND_VIDEO); }
    LTimelineTableCellView* MainCell() const { return qobject_cast<LTimelineTableCellView*>(table->viewAtRow(MainRow())); }
    // The window point of a document x in the middle of the main row.
    QPoint InMainRow(double x) const {
        const QPointF at = table->viewportPointFromTable(QPointF(x, table->rectOfRow(MainRow()).center().y()));
        return table->viewport()->mapTo(window.get(), at.toPoint());
    }
    QPoint InWindowPoint(const QWidget* widget, QPoint at) const { return widget->mapTo(window.get(), at); }

    // ---- the pointer, through the top-level window ----
    QWindow* Surface() const { return window->windowHandle(); }
    void Press(QPoint at) { QTest::mousePress(Surface(), Qt::LeftButton, {}, at); }
    void MoveTo(QPoint at) { QTest::mouseMove(Surface(), at); }
    void Release(QPoint at) {
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, at);
        Idle();
    }
    void Click(QPoint at) {
        QTest::mouseClick(Surface(), Qt::LeftButton, {}, at);
        Idle();
    }
    // A drag with the left button in `steps` moves (the clip tracking ignores the first one).
    void Drag(QPoint from, QPoint to, int steps = 8) {
        MoveTo(from);
        Press(from);
        for (int i = 1; i <= steps; ++i) {
            MoveTo(from + (to - from) * i / steps);
        }
        Release(to);
    }
    // Imports a 2 s lavfi clip of `rate` through the library and drops it at the main row's start.
    bool ImportAndDrop(const std::string& rate) {
        const std::string clip = scratch / ("clip-" + rate + ".mp4");
        if (!fwtest::MakeVideoWithAudio(clip, 2.0, rate) ||
            !ImportThroughAddMedias(clip, view->libraryPane()->addSourceButton())) {
            return false;
        }
        std::unique_ptr<QMimeData> data;
        if (!SpinUntil([&] { return (data = fwtest::FirstTileDragData(view->libraryPane()->mResourceVC())) != nullptr; },
                       10000)) {
            return false;
        }
        const QPointF at = table->viewportPointFromTable(
            QPointF(Ruler()->posFromMsec(0.0) + 1.0, table->rectOfRow(MainRow()).center().y()));
        return fwtest::DragAndDrop(table->viewport(), *data, at.toPoint(), 40,
                                   [this] {
                                       Idle();
                                       QCoreApplication::processEvents();
                                   }) &&
               SpinUntil([&] { return MainCell() != nullptr && MainCell()->clipCells().size() == 1; }, 10000);
    }
    LTimelineClipView* MainClip() const {
        LTimelineTableCellView* cell = MainCell();
        return cell != nullptr && cell->clipCells().size() == 1 ? cell->clipCells().front() : nullptr;
    }
    // The clip's body rectangle in window coordinates.
    QRect ClipInWindow() const {
        LTimelineClipView* clip = MainClip();
        return QRect(clip->mapTo(window.get(), QPoint(0, 0)), clip->size());
    }

    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
};

// A project's rate reaches the ruler: 30 frames a second are counted as 30, 24 as the ruler's 25.
TEST_F(ProjectToolsWindowTest, AProjectsRateReachesTheRuler) {
    ASSERT_TRUE(Open(30));
    EXPECT_EQ(RulerFramerate(), 30);
}

TEST_F(ProjectToolsWindowTest, OtherRatesGiveTheRulerItsRoundedRate) {
    ASSERT_TRUE(Open(24));
    EXPECT_EQ(RulerFramerate(), 25);
}

// The zoom slider's knob follows a zoom by the toolbar's buttons and by Fit; a 2 px drag of the knob then
// zooms on from that level.
TEST_F(ProjectToolsWindowTest, TheZoomSliderFollowsEveryZoomAndMovesOnFromIt) {
    ASSERT_TRUE(Open(25));
    ASSERT_TRUE(ImportAndDrop("25"));
    EditorTimelineRuler* ruler = view->timelineArea()->ruler();
    CellSlider* slider = view->toolbar()->opScaleSlider();
    ASSERT_TRUE(slider != nullptr && slider->isVisible());
    const auto knob = [slider, this] {
        const QRectF rect = slider->cell()->knobRectFlipped(QRectF(slider->rect()));
        return InWindowPoint(slider, rect.center().toPoint());
    };
    // One pixel of the slider in percent.
    const double perPixel = (slider->maxValue() - slider->minValue()) / slider->width();

    // Three clicks on the toolbar's zoom-in button.
    const double start = ruler->scalePercent();
    QAbstractButton* larger = view->toolbar()->button(QStringLiteral("opIncreaseScaleButton"));
    ASSERT_NE(larger, nullptr);
    for (int i = 0; i < 3; ++i) {
        Click(InWindowPoint(larger, larger->rect().center()));
    }
    ASSERT_GT(std::abs(ruler->scalePercent() - start), 2.0) << "the button zooms";
    EXPECT_NEAR(slider->doubleValue(), ruler->scalePercent(), 1e-6) << "the knob follows the zoom";

    // Fit, from the toolbar.
    QAbstractButton* fit = view->toolbar()->button(QStringLiteral("opFitTableViewButton"));
    ASSERT_NE(fit, nullptr);
    const double wheeled = ruler->scalePercent();
    Click(InWindowPoint(fit, fit->rect().center()));
    ASSERT_GT(std::abs(ruler->scalePercent() - wheeled), 1.0) << "Fit zooms";
    EXPECT_NEAR(slider->doubleValue(), ruler->scalePercent(), 1e-6) << "the knob follows Fit";

    // The knob dragged 2 px to the right: the zoom grows a little from where it is.
    const double fitted = ruler->scalePercent();
    const QPoint from = knob();
    Drag(from, from + QPoint(2, 0), 2);
    EXPECT_GT(ruler->scalePercent(), fitted - perPixel) << "no jump back";
    EXPECT_LT(std::abs(ruler->scalePercent() - fitted), 4.0 * perPixel)
        << "zoomed from " << fitted << " to " << ruler->scalePercent();
    EXPECT_NEAR(slider->doubleValue(), ruler->scalePercent(), 1e-6);
}

}  // namespace

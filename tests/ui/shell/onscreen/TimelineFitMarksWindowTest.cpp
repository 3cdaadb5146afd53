// A long main track at "Fit" in the real main window on the private X server: a thousand clips (under
// two pixels apiece once the whole project is fitted into the table) each leave a mark
// on the screen, read back through the X server at every clip's pixel columns; the gaps left by
// removed clips stay the table's own background.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EditorCoordinationFixture.h"
#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "app/CApplication.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorToolbar.h"
#include "support/SpinEventLoop.h"
#include "support/TimelineScreenChecks.h"
#include "support/TopWindowInput.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "MainWindowScreen.h"

namespace {

// Two thousand clips: at Fit each is under one pixel wide, where a clip draws no body.
constexpr int kClips = 2000;
constexpr double kClipMs = 400.0;

class TimelineFitMarksWindowTest : public MainWindowScreen<shelltest::EditorCoordinationFixture> {
protected:
    void releaseWindows() override {
        MainWindowScreen::releaseWindows();
        x_.reset();
    }
};

TEST_F(TimelineFitMarksWindowTest, AtFitEveryClipOfALongRowLeavesAMark) {
    ASSERT_TRUE(OpenWithDemo());
    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
    ASSERT_TRUE(LoadDemoTimeline(view, table));
    ASSERT_NE(PutClip(kClipMs / 1000.0), nullptr);
    ASSERT_TRUE(wrapper->saveProject(true));
    wrapper->closeProject();
    Idle();
    // The saved project made long in its own format: the one clip's entry repeated, each a second
    // after the one before, a few left out for gaps (as a long edit saved and opened again).
    const std::string file = scratch / "work/Demo.mfw/Demo.fwd";
    rapidjson::Document doc;
    {
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(doc.Parse(text.c_str()).HasParseError());
    }
    rapidjson::Value* clips = nullptr;
    for (auto& track : doc["timeline"]["subitems"].GetArray()) {
        if (std::string(track["type"].GetString()) == "MainVideoTrack") {
            clips = &track["subitems"];
        }
    }
    ASSERT_TRUE(clips != nullptr && clips->Size() == 1u);
    const std::vector<int> gaps = {350, 701, 702};
    rapidjson::Value model((*clips)[0], doc.GetAllocator());
    for (int i = 1; i < kClips; ++i) {
        if (std::find(gaps.begin(), gaps.end(), i) != gaps.end()) {
            continue;
        }
        rapidjson::Value clip(model, doc.GetAllocator());
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "00000000-0000-4000-8000-%012d", i);
        clip["uuid"].SetString(uuid, doc.GetAllocator());
        clip["tstart"].SetDouble(i * kClipMs);
        clips->PushBack(clip, doc.GetAllocator());
    }
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        std::ofstream(file, std::ios::trunc) << buffer.GetString();
    }
    ASSERT_TRUE(wrapper->openProject(QString::fromStdString(scratch / "work/Demo.mfw")));
    const auto placed = [&] {
        const VideoTrack* track = wrapper->c_app()->IsLoading() ? nullptr
                                                                 : wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack();
        return track != nullptr ? track->GetChildCount() : 0;
    };
    ASSERT_TRUE(SpinUntil([&] { return placed() == kClips - static_cast<int>(gaps.size()); }, 120000)) << placed();
    Idle();
    table = view->timelineWidgets()->table();
    ASSERT_TRUE(SpinUntil([&] { return table->isVisible() && table->numberOfRows() > 0; }, 30000));
    Idle();

    QAbstractButton* fit = view->toolbar()->button(QStringLiteral("opFitTableViewButton"));
    ASSERT_NE(fit, nullptr);
    ASSERT_TRUE(fwtest::ClickThroughWindow(fit));
    Idle();
    QTest::qWait(500);
    Idle();
    LTimelineRulerView* ruler = table->rulerView();
    ASSERT_NE(ruler, nullptr);
    const double clipWidth = ruler->posFromMsec(kClipMs) - ruler->posFromMsec(0.0);
    ASSERT_LE(clipWidth, 2.0) << "the whole project fits: every clip is too narrow for its body";
    ASSERT_GT(clipWidth, 0.5);

    int row = -1;
    for (int r = 0; r < table->numberOfRows() && row < 0; ++r) {
        auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(r));
        row = cell != nullptr && cell->clipCells().size() > 100 ? r : -1;
    }
    ASSERT_GE(row, 0) << "the main row";
    const QRectF rowRect = table->rectOfRow(row);
    const QPoint viewportInWindow = table->viewport()->mapTo(window.get(), QPoint(0, 0));
    // The window x of a row x (document points), and the y through the middle of the row.
    const auto windowX = [&](double documentX) {
        return table->viewportPointFromTable(QPointF(documentX, rowRect.center().y())).x() + viewportInWindow.x();
    };
    const int y = static_cast<int>(std::lround(table->viewportPointFromTable(rowRect.center()).y())) +
                  viewportInWindow.y();

    const std::unique_ptr<WindowPixels> pixels = Grab();
    const fwtest::PixelAt at = [&](int x, int yy) { return pixels->rgb(x, yy); };
    // The clips whose pixels lie in the table's view (Fit may leave the last ones at its edge).
    const int viewRight = viewportInWindow.x() + table->viewport()->width() - 1;
    int unmarked = 0;
    int seen = 0;
    std::string firstUnmarked;
    for (int i = 0; i < kClips; ++i) {
        const double from = windowX(ruler->posFromMsec(i * kClipMs));
        const double to = windowX(ruler->posFromMsec((i + 1) * kClipMs));
        const int left = static_cast<int>(std::floor(from));
        const int right = std::max(left, static_cast<int>(std::ceil(to)) - 1);
        if (right > viewRight) {
            continue;
        }
        ++seen;
        const auto [markFrom, markTo] = fwtest::BodySpan(at, y, left, right);
        const bool gap = std::find(gaps.begin(), gaps.end(), i) != gaps.end();
        if (!gap && markFrom < 0) {
            ++unmarked;
            if (firstUnmarked.empty()) {
                firstUnmarked = "clip " + std::to_string(i) + " at x " + std::to_string(left) + ".." +
                                std::to_string(right);
            }
        }
    }
    EXPECT_GE(seen, kClips - 10) << "the row fits the view";
    EXPECT_EQ(unmarked, 0) << "clips with no drawn pixel, the first: " << firstUnmarked;
    // A gap of two clips shows the table between its neighbours' marks.
    const int gapLeft = static_cast<int>(std::ceil(windowX(ruler->posFromMsec(701 * kClipMs)))) + 1;
    const int gapRight = static_cast<int>(std::floor(windowX(ruler->posFromMsec(703 * kClipMs)))) - 2;
    if (gapRight >= gapLeft) {
        EXPECT_EQ(fwtest::BodySpan(at, y, gapLeft, gapRight).first, -1) << "the gap shows the table";
    }

    // The row draws every mark itself: no clip widget is shown at Fit.
    auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(row));
    ASSERT_NE(cell, nullptr);
    const auto shownViews = std::count_if(cell->clipCells().begin(), cell->clipCells().end(),
                                          [](const LTimelineClipView* v) { return !v->isHidden(); });
    EXPECT_EQ(shownViews, 0);
    // A click in the middle of one clip's span selects that clip, and its mark takes the highlight.
    constexpr int kClicked = 1000;
    const int clickX = static_cast<int>(std::lround(windowX(ruler->posFromMsec((kClicked + 0.5) * kClipMs))));
    ASSERT_NE(window->windowHandle(), nullptr);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(clickX, y));
    Idle();
    const std::optional<TimelineClipViews> selected = table->selectedClips();
    ASSERT_TRUE(selected.has_value());
    ASSERT_EQ(selected->size(), 1u);
    const auto* clicked = qobject_cast<const LTimelineClipView*>(selected->front());
    ASSERT_NE(clicked, nullptr);
    EXPECT_DOUBLE_EQ(clicked->startTime(), kClicked * kClipMs);
    EXPECT_TRUE(clicked->markDrawnByRow());
    // The clicked clip's columns (but the play-head's, now at the click) are white, another clip's grey.
    const std::unique_ptr<WindowPixels> after = Grab();
    const QRect mark = clicked->geometry().translated(cell->mapTo(window.get(), QPoint(0, 0)));
    int white = 0;
    std::string colours;
    for (int x = mark.left(); x <= mark.right(); ++x) {
        const std::array<int, 3> rgb = after->rgb(x, y);
        white += x != clickX && rgb == std::array<int, 3>{255, 255, 255} ? 1 : 0;
        colours += " " + std::to_string(x) + ":" + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]);
    }
    EXPECT_GE(white, 1) << "the selected clip's mark, click at " << clickX << ":" << colours;
    const int otherX = static_cast<int>(std::lround(windowX(ruler->posFromMsec(500.5 * kClipMs))));
    EXPECT_EQ(after->rgb(otherX, y), (std::array<int, 3>{0x55, 0x55, 0x55})) << "another clip's mark";
}

}  // namespace

// Row cells in a real window on the private X server: a main-track row with two pictures joined by
// a transition, a text row with a title and a text clip, and a locked overlay row. A click on the
// title selects it: the screen shows its outline and both handles at its edges, the transition's
// icons, and the locked row's hatching.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "model/ImageFileBlock.h"
#include "model/TextEffectBlock.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "ui/timeline/ClipViewSupport.h"
#include "ui/timeline/TimelineFixture.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/VETextClip.h"
#include "timeline/VETransitionClip.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace timelinetest {
namespace {

using clipviewtest::FramesRuler;
using clipviewtest::RecordingCellDelegate;

bool Near(const std::array<int, 3>& c, int r, int g, int b, int tolerance) {
    return std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance && std::abs(c[2] - b) <= tolerance;
}

bool Greenish(const std::array<int, 3>& c) {
    return c[1] > c[0] + 50 && c[1] > c[2] + 50;
}

class RowCellShot : public TimelineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        TimelineFixture::SetUp();
    }
    void TearDown() override {
        window.reset();
        TimelineFixture::TearDown();
        if (x != nullptr) {
            XCloseDisplay(x);
        }
    }
    TextEffectResource* TextEffect(const std::string& luaText) {
        const std::string folder = MediaFolder() + "/shot-text-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        auto* config = new TextEffectConfig();
        config->folder = folder;
        config->type = "text";
        config->init = folder + "/init.lua";
        config->thumb = MediaFile("still.png");
        config->initdurMs = 3000;
        std::ofstream(config->init) << "function init() return true end\n"
                                       "function execute(n)\n"
                                       "    local doc = document.get()\n"
                                       "    local d = dialog.new()\n"
                                       "    d:set_text(" << luaText << ")\n"
                                       "    d:set_start(0)\n"
                                       "    d:set_end(n)\n"
                                       "    doc:append(d)\n"
                                       "    return true\n"
                                       "end\n";
        auto* resource = Own(new TextEffectResource(nullptr, config));
        resource->SetImage(MediaFile("still.png"));
        return resource;
    }
    LTimelineTableCellView* Row(int track) {
        auto* cell = new LTimelineTableCellView(window.get());
        cell->setFixedSize(900, 50);
        cell->setDelegate(&delegate);
        cell->setObjectValue(Track(track));
        window->layout()->addWidget(cell);
        return cell;
    }
    // The screen's pixels over the window, once they show what `ready` wants.
    std::unique_ptr<WindowPixels> Shot(const std::function<bool(const WindowPixels&)>& ready) {
        std::unique_ptr<WindowPixels> shot;
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        const bool seen = QTest::qWaitFor(
            [&] {
                XSync(x, kXlibFalse);
                shot = std::make_unique<WindowPixels>(x, DefaultRootWindow(x), origin.x() + window->width(),
                                                      origin.y() + window->height());
                return shot->valid() && ready(*shot);
            },
            5000);
        EXPECT_TRUE(seen) << "the screen never showed what was waited for";
        return shot;
    }
    QPoint OnScreen(QWidget* widget, QPoint p) const { return widget->mapToGlobal(p); }

    ::Display* x = nullptr;
    std::unique_ptr<LTimelineRulerView> ruler = FramesRuler(2.0, 10.0);
    RecordingCellDelegate delegate;
    std::unique_ptr<QWidget> window;
};

TEST_F(RowCellShot, AClickedTitleShowsItsOutlineAndHandlesBesideATransitionAndALockedRow) {
    delegate.ruler = ruler.get();
    BlockBase* a = Place(kVideo, "still.png", 0);
    BlockBase* b = Place(kVideo, "still.png", 0);
    const double joinAt = ClipOf(kVideo, b)->start() - 500.0;
    Join(a, b, joinAt);
    auto* titleBlock = new TextEffectBlock(TextEffect("\"Hello\""));
    titleBlock->InitAttribute();
    ASSERT_TRUE(ModelTrack(kSubtitle)->AddBlock(titleBlock, 1000));
    auto* textBlock = new TextEffectBlock(TextEffect("\"Later\""));
    textBlock->InitAttribute();
    ASSERT_TRUE(ModelTrack(kSubtitle)->AddBlock(textBlock, 6000));
    ClipOf(kSubtitle, titleBlock)->setName(QStringLiteral("Title"));
    Place(kOverlay, "still.png", 0);
    Track(kOverlay)->setLocked(true);

    window = std::make_unique<QWidget>();
    QPalette palette = window->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(0, 255, 0));
    palette.setColor(QPalette::Window, QColor(0, 0, 0));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    LTimelineTableCellView* mainRow = Row(kVideo);
    LTimelineTableCellView* textRow = Row(kSubtitle);
    LTimelineTableCellView* lockedRow = Row(kOverlay);
    window->move(0, 0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (LTimelineTableCellView* row : {mainRow, textRow, lockedRow}) {
        row->createClipsView();
    }
    ASSERT_EQ(mainRow->clipCells().size(), 3U);
    ASSERT_EQ(textRow->clipCells().size(), 2U);
    auto* title = qobject_cast<VETextClip*>(textRow->clipViewForClip(ClipOf(kSubtitle, titleBlock)));
    ASSERT_NE(title, nullptr);
    VETransitionClip* transition = nullptr;
    for (LTimelineClipView* view : mainRow->clipCells()) {
        transition = transition != nullptr ? transition : qobject_cast<VETransitionClip*>(view);
    }
    ASSERT_NE(transition, nullptr);
    ASSERT_TRUE(transition->hasLeft() && transition->hasRight());
    // The transition lies above the pictures it joins.
    EXPECT_EQ(mainRow->subviewOrder().back(), transition);

    QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(static_cast<int>(title->frame().width() / 2), 30));
    ASSERT_TRUE(title->selected());

    const QRect t = title->geometry();
    // The handles' bars (with their grey grip lines) at the title's edges.
    const QPoint left = OnScreen(textRow, QPoint(t.left(), t.top() + 30));
    const QPoint right = OnScreen(textRow, QPoint(t.right() - 5, t.top() + 30));
    auto whiteRun = [](const WindowPixels& s, QPoint from) {
        int n = 0;
        for (int dx = 0; dx < 6; ++dx) {
            n += Near(s.rgb(from.x() + dx, from.y()), 255, 255, 255, 30) ? 1 : 0;
        }
        return n;
    };
    const QRect other = textRow->clipViewForClip(ClipOf(kSubtitle, textBlock))->geometry();
    const QPoint otherLeft = OnScreen(textRow, QPoint(other.left(), other.top() + 30));
    const QPoint bottom = OnScreen(textRow, QPoint(t.center().x(), t.bottom()));
    const QPoint inside = OnScreen(textRow, QPoint(t.right() - 12, t.top() + 30));
    const QRect tr = transition->geometry();
    const QPoint iconArea = OnScreen(mainRow, QPoint(tr.center().x() - 12, tr.center().y() - 6));
    const QPoint rowOrigin = OnScreen(lockedRow, QPoint(0, 0));
    auto shot = Shot([&](const WindowPixels& s) { return whiteRun(s, left) >= 3 && whiteRun(s, right) >= 3; });
    ASSERT_TRUE(shot && shot->valid());
    // Both handles at the title's edges, the outline along its bottom, the body between.
    EXPECT_GE(whiteRun(*shot, left), 3);
    EXPECT_GE(whiteRun(*shot, right), 3);
    EXPECT_EQ(whiteRun(*shot, otherLeft), 0);  // the unselected text clip has none
    EXPECT_TRUE(Near(shot->rgb(bottom.x(), bottom.y()), 255, 255, 255, 30));
    EXPECT_FALSE(Near(shot->rgb(inside.x(), inside.y()), 255, 255, 255, 30));
    // The transition's icons in its middle.
    int ink = 0;
    for (int dy = 0; dy < 12; ++dy) {
        for (int dx = 0; dx < 24; ++dx) {
            ink += Near(shot->rgb(iconArea.x() + dx, iconArea.y() + dy), 230, 230, 230, 40) ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 20);
    // The locked row's hatching, in the palette's colour, along its width.
    int hatched = 0;
    for (int px = 300; px < 880; ++px) {
        hatched += Greenish(shot->rgb(rowOrigin.x() + px, rowOrigin.y() + 25)) ? 1 : 0;
    }
    EXPECT_GT(hatched, 20);
    EXPECT_LT(hatched, 200);  // lines, not a fill
}

// Four pictures on the main row joined by three transitions: the middle picture deleted takes its
// two transitions with it and leaves the third beside the pictures that close up, its undo puts the
// picture back under both of them, and a picture raised stays under the transitions at its ends. The
// screen shows each transition's dark body at its place, over the pictures it joins, throughout.
TEST_F(RowCellShot, TransitionsAroundADeletedAndRestoredPictureStayOnTop) {
    delegate.ruler = ruler.get();
    std::vector<BlockBase*> pictures;
    for (int i = 0; i < 4; ++i) {
        pictures.push_back(Place(kVideo, "still.png", i * 20000.0));
    }
    std::sort(pictures.begin(), pictures.end(), [](const BlockBase* a, const BlockBase* b) { return a->GetStart() < b->GetStart(); });
    for (size_t i = 0; i + 1 < pictures.size(); ++i) {
        Join(pictures[i], pictures[i + 1], pictures[i + 1]->GetStart() - 500.0);
    }
    timeline.ResetUndoHistory();

    window = std::make_unique<QWidget>();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0, 255, 0));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    LTimelineTableCellView* row = Row(kVideo);
    window->move(0, 0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    row->createClipsView();

    // The middle of each transition view the row shows, on the screen.
    const auto transitionPoints = [&] {
        std::vector<QPoint> points;
        for (LTimelineClipView* view : row->clipCells()) {
            if (qobject_cast<VETransitionClip*>(view) != nullptr && view->isVisible()) {
                const QRect g = view->geometry();
                // Below the icons, in the body's dark.
                points.push_back(OnScreen(row, QPoint(g.left() + g.width() / 4, g.center().y())));
            }
        }
        std::sort(points.begin(), points.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
        return points;
    };
    // The body of a transition: near black, darker than a picture's body (and far from the green
    // around the row).
    const auto dark = [](const std::array<int, 3>& c) { return c[0] < 16 && c[1] < 16 && c[2] < 24; };
    const auto allDark = [&](const std::vector<QPoint>& points) {
        return [&, points](const WindowPixels& s) {
            for (const QPoint& p : points) {
                int n = 0;
                for (int dx = -2; dx <= 2; ++dx) {
                    n += dark(s.rgb(p.x() + dx, p.y())) ? 1 : 0;
                }
                if (n < 4) {
                    return false;
                }
            }
            return true;
        };
    };
    const std::vector<QPoint> before = transitionPoints();
    ASSERT_EQ(before.size(), 3U);
    EXPECT_TRUE(Shot(allDark(before)) != nullptr);

    timeline.UnselectAll();
    pictures[1]->SetStatusFlag(GIS_SELECTED);
    timeline.AddSelectedBlock(pictures[1]);
    timeline.Delete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return transitionPoints().size() == 1; }, 5000));
    // The third transition moved left with the pictures after the gap.
    const std::vector<QPoint> between = transitionPoints();
    QTest::qWait(300);
    EXPECT_LT(between.front().x(), before.back().x());
    EXPECT_TRUE(Shot(allDark(between)) != nullptr);

    timeline.Undo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return transitionPoints().size() == 3; }, 5000));
    const std::vector<QPoint> after = transitionPoints();
    QTest::qWait(300);
    EXPECT_EQ(after, before);
    // The restored picture lies under both transitions that join it.
    EXPECT_TRUE(Shot(allDark(after)) != nullptr);
    // A picture raised (as a click raises it) stays under the transitions at its ends.
    LTimelineClipView* third = row->clipViewForClip(ClipOf(kVideo, pictures[2]));
    ASSERT_NE(third, nullptr);
    row->raiseSubview(third);
    QTest::qWait(300);  // the screen repainted before it is read
    EXPECT_TRUE(Shot(allDark(after)) != nullptr);
    EXPECT_TRUE(qobject_cast<VETransitionClip*>(row->subviewOrder().back()) != nullptr);
}

}  // namespace
}  // namespace timelinetest

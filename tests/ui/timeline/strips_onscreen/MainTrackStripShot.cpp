// The main track's numbered clip strip and the overlay clip's compact tile on screen, under a
// private X server. Three clips of probed lavfi media lie on the main track of a real timeline,
// shown by the program's main-track row cell inside a real track table; a clip is pressed and moved
// with synthetic mouse input, and the screen read back while the button is held shows the strip of
// numbered tiles over the row: the other clips' tiles in their clips' colours, the moved clip's tile
// white with a dashed frame, and below the strip the moved clip's image with its pictures (the real
// thumbnail tasks' test pattern). Released, the strip is gone. An overlay clip with the thumbnail setting
// off shows its compact tile (a black picture box and the name) on its grey body.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/CJsonConfigurations.h"
#include "bridge/AppConfWrapper.h"
#include "timeline/AnimatedClipStrip.h"
#include "timeline/ClipThumbnailTasks.h"
#include "timeline/ClipViewKinds.h"
#include "timeline/TrackCellSupport.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineTableCellViewDelegate.h"
#include "timeline/VEMediaCellView.h"
#include "timeline/VEVideoOverlayCellView.h"
#include "timeline/VEVideoOverlayClipView.h"
#include "ui/timeline/TableTestRig.h"
#include "support/SpinEventLoop.h"
#include "ui/timeline/TimelineFixture.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"
#include "support/ScratchDir.h"

using namespace tabletest;
using namespace timelinetest;

namespace {

bool Near(QRgb p, const QColor& want, int tolerance) {
    return std::abs(qRed(p) - want.red()) <= tolerance && std::abs(qGreen(p) - want.green()) <= tolerance &&
           std::abs(qBlue(p) - want.blue()) <= tolerance;
}
bool White(QRgb p) { return qRed(p) > 215 && qGreen(p) > 215 && qBlue(p) > 215; }

// The main-track row is the program's media row cell; the other rows plain row cells.
class MainTrackStripShot : public TimelineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        TimelineFixture::SetUp();
        blocks = {Place(kVideo, "clip4.mp4", 0), Place(kVideo, "clip6.mp4", 4000), Place(kVideo, "clip4.mp4", 10000)};
        overlayBlock = Place(kOverlay, "clip4.mp4", 1000);
        ASSERT_TRUE(SpinUntil([&] { return Track(kVideo)->resClips().size() >= 3 && Track(kOverlay)->resClips().size() >= 1; },
                              5000));
        for (size_t i = 0; i < blocks.size(); ++i) {
            TimelineClipData* clip = ClipOf(kVideo, blocks[i]);
            ASSERT_NE(clip, nullptr);
            clip->setColor(kColours[i]);
            clips.push_back(clip);
        }
        const int rows = static_cast<int>(wrapper->tracks().size());
        for (int i = 0; i < rows; ++i) {
            const double h = i == kVideo ? 118.0 : i == kOverlay ? 79.0 : 40.0;
            delegate.heights.push_back(h);
            delegate.content.trackHeights.push_back(h);
        }
        delegate.content.durationMs = 60000.0;
        delegate.makeCell = [this](LTimelineTableView*, int row) -> QWidget* {
            LTimelineTableCellView* cell = row == kVideo     ? new VEMediaCellView()
                                           : row == kOverlay ? new VEVideoOverlayCellView()
                                                             : new LTimelineTableCellView();
            cell->setObjectValue(Track(row));
            cells.push_back(cell);
            rowCells[row] = cell;
            if (row == kVideo) {
                media = static_cast<VEMediaCellView*>(cell);
            }
            return cell;
        };
        table = new LTimelineTableView(&window);
        table->setDelegate(&delegate);
        table->rulerView()->setRulerCell(std::make_unique<LTimelineMainRulerCell>(table->rulerView()));
        table->rulerView()->setMeasurementUnits(QStringLiteral("frames"));
        table->rulerView()->updateRulerView(2.0);  // 20 ms a point
        window.setGeometry(40, 40, 1000, 500);
        table->setGeometry(0, 0, 1000, 500);
        table->reloadData();
        for (LTimelineTableCellView* cell : cells) {
            cell->createClipsView();
            cell->layoutSubViews(false, false);
        }
        ASSERT_NE(media, nullptr);
        ASSERT_EQ(media->clipCells().size(), 3u);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override {
        if (TimelineScreenShot* tasks = TimelineScreenShot::existing(wrapper.get())) {
            tasks->setRuler(nullptr);
        }
        if (table != nullptr) {
            table->setDelegate(nullptr);
            delete table;
        }
        TimelineFixture::TearDown();
    }
    QImage Grab() {
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }
    // A point of the main row (row cell coordinates) for a document x, at y.
    QPoint InRow(double x, int y) const { return QPoint(static_cast<int>(std::lround(x - table->horizontalOffset())), y); }
    // The screen rectangle of a tile of the strip as laid out now.
    QRect TileOnScreen(TimelineClipData* clip) const {
        AnimationDisplayViewController* strip = media->clipStrip();
        const QRect tile = strip->clipLayerWithObject(clip)->presentedFrame().toRect();
        return QRect(strip->mapToGlobal(tile.topLeft()), tile.size());
    }

    static inline const std::array<QColor, 3> kColours{QColor(200, 40, 40), QColor(40, 170, 60), QColor(50, 80, 210)};
    std::vector<BlockBase*> blocks;
    BlockBase* overlayBlock = nullptr;
    std::map<int, LTimelineTableCellView*> rowCells;
    std::vector<TimelineClipData*> clips;
    Log log;
    RecordingDelegate delegate{&log};
    QWidget window;
    LTimelineTableView* table = nullptr;
    std::vector<LTimelineTableCellView*> cells;
    VEMediaCellView* media = nullptr;
};

}  // namespace

TEST_F(MainTrackStripShot, MovingAClipShowsNumberedTilesInTheClipsColoursWithTheMovedOneWhite) {
    AnimationDisplayViewController* strip = media->clipStrip();
    ASSERT_FALSE(strip->isVisible());
    LTimelineClipView* moved = media->clipCells()[1];
    ASSERT_EQ(trackcells::ClipOf(moved), clips[1]);
    // The moved clip's pictures from the real thumbnail tasks.
    auto* video = qobject_cast<TimelineVideoClip*>(clips[1]);
    ASSERT_NE(video, nullptr);
    TimelineScreenShot::of(wrapper.get())->setRuler(table->rulerView());
    video->requestThumbnails(-1.0);
    ASSERT_TRUE(SpinUntil(
        [&] {
            const auto& shots = video->screenshots();
            return !shots.empty() && std::all_of(shots.begin(), shots.end(), [](const ClipScreenShot& s) { return !s.videoImage.isNull(); });
        },
        30000));
    const QPoint press = InRow(moved->frame().center().x(), 60);

    Press(media, press);
    for (int i = 1; i <= ClipMouseTracking::kIgnoredDrags + 3; ++i) {
        Move(media, press + QPoint(i, 0));
    }
    ASSERT_TRUE(strip->isVisible()) << "the strip shows while a clip moves";
    ASSERT_EQ(strip->draggedClip(), clips[1]);

    QImage shot;
    // The first and third tiles in their clips' colours (top left and right of the number), the
    // second white.
    auto tilesShown = [&] {
        shot = Grab();
        for (size_t i : {0u, 2u}) {
            const QRect tile = TileOnScreen(clips[i]);
            for (const QPoint at : {tile.topLeft() + QPoint(6, 4), tile.topRight() + QPoint(-8, 30)}) {
                if (!Near(shot.pixel(at), kColours[i], 12)) {
                    return false;
                }
            }
        }
        const QRect dragged = TileOnScreen(clips[1]);
        return White(shot.pixel(dragged.topLeft() + QPoint(6, 4))) && White(shot.pixel(dragged.topRight() + QPoint(-8, 30)));
    };
    const bool shown = QTest::qWaitFor(tilesShown, 5000);
    shot.save(QString::fromStdString(fwtest::TestTmpDir() + "/MainTrackStripShot.png"));
    ASSERT_TRUE(shown) << "the tiles in their colours: see MainTrackStripShot.png";

    // The numbers 1..3 in white across each tile's middle (the tiles' own colours elsewhere).
    for (size_t i : {0u, 2u}) {
        const QRect tile = TileOnScreen(clips[i]);
        int white = 0;
        for (int y = tile.top() + 12; y < tile.bottom() - 4; ++y) {
            for (int x = tile.left() + 30; x < tile.right() - 30; ++x) {
                white += White(shot.pixel(x, y)) ? 1 : 0;
            }
        }
        EXPECT_GT(white, 20) << "the number of tile " << i + 1;
    }
    // The moved tile's dashed frame along its top edge: pure white dashes, the tile's 0.9 white
    // between them.
    const QRect dragged = TileOnScreen(clips[1]);
    int dashes = 0;
    int gaps = 0;
    for (int x = dragged.left() + 4; x < dragged.right() - 4; ++x) {
        const QRgb p = shot.pixel(x, dragged.top());
        if (std::min({qRed(p), qGreen(p), qBlue(p)}) >= 250) {
            ++dashes;
        } else if (White(p)) {
            ++gaps;
        }
    }
    EXPECT_GT(dashes, 20);
    EXPECT_GT(gaps, 20);
    // Below the strip the moved clip's image follows the mouse on the overlay: its pictures (the
    // lavfi test pattern's saturated bars), not the moving view's empty outline.
    int saturated = 0;
    for (int y = 62; y < 82; y += 2) {
        for (int x = 40; x < 260; x += 2) {
            const QRgb p = shot.pixel(media->mapToGlobal(InRow(moved->frame().x() + x, y)));
            saturated += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 120 ? 1 : 0;
        }
    }
    EXPECT_GT(saturated, 200) << "the dragged image shows the clip's pictures";
    // Tiles 96 wide a step of 98 apart, the strip three tiles wide over the row.
    EXPECT_EQ(TileOnScreen(clips[2]).left() - TileOnScreen(clips[0]).left(), 2 * 98);
    EXPECT_EQ(strip->width(), 3 * 98 + 2);
    EXPECT_TRUE(media->rect().contains(strip->geometry()));

    const QRect first = TileOnScreen(clips[0]);
    Release(media, press + QPoint(ClipMouseTracking::kIgnoredDrags + 3, 0));
    EXPECT_FALSE(strip->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Near(Grab().pixel(first.topLeft() + QPoint(6, 4)), kColours[0], 12); }, 3000))
        << "the strip left the screen";
}

TEST_F(MainTrackStripShot, OverlayClipWithTheSettingOffShowsItsCompactTile) {
    CJsonConfigurations config;
    config.Load(MediaFolder() + "/overlay-shot-settings-" + std::to_string(getpid()) + ".json");
    AppConfWrapper settings(&config, QString::fromStdString(MediaFolder() + "/overlay-shot-base"));
    SetDetachedClipSettings(&settings);
    settings.setConfigureValue(false, QStringLiteral("VideoTrackSnapShot"));

    LTimelineTableCellView* row = rowCells.at(kOverlay);
    ASSERT_EQ(row->clipCells().size(), 1u);
    auto* view = dynamic_cast<VEVideoOverlayClip*>(row->clipCells().front());
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->frame().width(), 150);
    view->update();

    // In the view: the box (2, h - 1 - (hc - 2), hc, hc - 2) under the tab band, the name beside.
    const double h = view->frame().height();
    const double hc = view->contentFrame().height();
    const QRectF box(2, h - 1 - (hc - 2), hc, hc - 2);
    auto screen = [&](double x, double y) {
        return view->mapToGlobal(QPoint(static_cast<int>(std::lround(x - view->realisedOffset())), static_cast<int>(y)));
    };
    QImage shot;
    const bool drawn = QTest::qWaitFor(
        [&] {
            shot = Grab();
            return Near(shot.pixel(screen(box.center().x(), box.top() + 2)), Qt::black, 10) &&
                   Near(shot.pixel(screen(view->frame().width() - 8, h - 4)), QColor(64, 64, 64), 6);
        },
        5000);
    shot.save(QString::fromStdString(fwtest::TestTmpDir() + "/OverlayCompactTileShot.png"));
    ASSERT_TRUE(drawn) << "the compact tile: see OverlayCompactTileShot.png";
    int white = 0;
    for (double y = box.top(); y < box.bottom(); ++y) {
        for (double x = box.right() + 3; x < box.right() + 90; ++x) {
            white += White(shot.pixel(screen(x, y))) ? 1 : 0;
        }
    }
    EXPECT_GT(white, 15) << "the name in white beside the box";
    // No strip: no picture of the clip's media anywhere on the body right of the name.
    for (double x = box.right() + 120; x < view->frame().width() - 4; x += 9) {
        EXPECT_TRUE(Near(shot.pixel(screen(x, box.center().y())), QColor(64, 64, 64), 6)) << x;
    }
    SetDetachedClipSettings(nullptr);
}

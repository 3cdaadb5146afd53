// The timeline mirror in a real window: a library clip dropped onto the main track of a real
// project, painted from the mirror's main track by a plain widget on Qt's xcb platform on a private
// X server, and the same widget repainting while a worker thread reloads a 50-clip timeline.

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "RecordingLibraryNodes.h"
#include "TimelineProjectFixture.h"
#include "bridge/TimelineWrapper.h"
#include "model/MainTimeline.h"
#include "support/MediaFixtures.h"
#include "support/SpinEventLoop.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

constexpr int kWidth = 400;
constexpr int kRow = 20;
constexpr double kPixelsPerMs = 0.1;  // 2 s of timeline over 200 pixels
const QColor kBackground(40, 40, 40);
const QColor kTrack(70, 70, 70);
const QColor kMirrorWindowClip(30, 120, 240);

// One row per mirror track; the main track's clips as rectangles, read from the mirror only while
// `clipsReadable` (a recording mirror's clips point at engine blocks a reload deletes; the engine's
// own tracks are not asked either then, as a worker is changing them).
class MainTrackView : public QWidget {
public:
    explicit MainTrackView(TimelineWrapper* wrapper) : wrapper_(wrapper) {}
    bool clipsReadable = true;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), kBackground);
        const auto tracks = wrapper_->tracks();
        const TrackBase* engineMain = clipsReadable ? wrapper_->c_timeline()->GetMainVideoTrack() : nullptr;
        TimelineTrackMirror* main = nullptr;
        int row = 0;
        for (size_t i = 0; i < tracks.size(); ++i) {
            painter.fillRect(QRect(0, static_cast<int>(i) * kRow, width(), kRow - 2), kTrack);
            if (engineMain != nullptr && tracks[i]->c_track() == engineMain) {
                main = tracks[i].get();
                row = static_cast<int>(i) * kRow;
            }
        }
        if (!clipsReadable || main == nullptr) {
            return;
        }
        for (TimelineClipMirror* clip : main->contents()) {
            painter.fillRect(QRectF(clip->start() * kPixelsPerMs, row, (clip->end() - clip->start()) * kPixelsPerMs,
                                    kRow - 2),
                             kMirrorWindowClip);
        }
    }

private:
    TimelineWrapper* wrapper_;
};

class MirrorWindowTest : public TimelineProjectFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        TimelineProjectFixture::SetUp();
    }
    void TearDown() override {
        TimelineProjectFixture::TearDown();
        if (x != nullptr) {
            XCloseDisplay(x);
        }
    }

    // The main track's recording mirror, its clips read again from the engine; answers the y of the
    // middle of its row.
    int RefreshMainTrackClips() {
        const auto tracks = wrapper->tracks();
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->c_track() == app->GetMainTimeline()->GetMainVideoTrack()) {
                static_cast<RecordingTrack*>(tracks[i].get())->refreshClips();
                return static_cast<int>(i) * kRow + kRow / 2;
            }
        }
        ADD_FAILURE() << "no mirror of the main track";
        return 0;
    }

    // Repaints the view and answers the colour at (px, py) of what the X server shows.
    std::array<int, 3> Shown(MainTrackView& view, int px, int py) {
        view.repaint();
        QCoreApplication::processEvents();
        XSync(x, kXlibFalse);
        WindowPixels pixels(x, static_cast<Window>(view.winId()), view.width(), view.height());
        EXPECT_TRUE(pixels.valid());
        return pixels.valid() ? pixels.rgb(px, py) : std::array<int, 3>{-1, -1, -1};
    }

    static std::array<int, 3> Rgb(const QColor& c) { return {c.red(), c.green(), c.blue()}; }

    ::Display* x = nullptr;
};

TEST_F(MirrorWindowTest, ADroppedClipIsPaintedFromTheMirrorWhichAWorkerReloadNeverBlocks) {
    // The drop step: the milestone clip imported and dragged onto the main track at 0.
    ASSERT_TRUE(NewProject("drop"));
    const std::string clipPath = work + "/clip.mp4";
    ASSERT_TRUE(fwtest::MakeMilestoneClip(clipPath));
    Resource* resource = Import(clipPath);
    ASSERT_NE(resource, nullptr);
    wrapper = std::make_unique<TimelineWrapper>(app->GetMainTimeline(), nullptr);
    wrapper->setAgent(&agent);
    const LibraryNodeList nodes{std::make_shared<RecordingNode>(LibraryNodeKind::MediaBase, LibraryNodeClass::Media,
                                                                resource, "clip", LibraryNodeList{})};
    ASSERT_TRUE(wrapper->dragResourceBegin(nodes));
    EXPECT_TRUE(wrapper->dragUpdatePoistion(0, 0));
    ASSERT_TRUE(wrapper->dragEnd(nodes));
    ExpectMirrorFollowsEngine();
    int mainRow = RefreshMainTrackClips();

    MainTrackView view(wrapper.get());
    view.resize(kWidth, 3 * kRow);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // One clip over 0-2000 ms: pixels 0-200 of the main track's row.
    EXPECT_EQ(Shown(view, 100, mainRow), Rgb(kMirrorWindowClip));
    EXPECT_EQ(Shown(view, 195, mainRow), Rgb(kMirrorWindowClip));
    EXPECT_EQ(Shown(view, 300, mainRow), Rgb(kTrack));

    // A 50-clip timeline read back on a worker, again and again, while the view keeps repainting
    // from the mirror that the worker's events rebuild.
    view.clipsReadable = false;
    rapidjson::Document stored;
    MakeFiftyClipProject(stored);
    ASSERT_FALSE(HasFatalFailure());
    ExpectMirrorFollowsEngine();
    int loadingPaints = 0;
    constexpr int kRuns = 10;
    for (int run = 0; run < kRuns; ++run) {
        ReloadOnWorker(stored, [&] {
            const int before = view.paints;
            view.repaint();
            QCoreApplication::processEvents();
            loadingPaints += view.paints - before;
        });
        ExpectMirrorFollowsEngine();
    }
    EXPECT_GE(loadingPaints, kRuns);
    view.clipsReadable = true;
    // What the view shows of the reloaded main track is what the engine holds there, once the last
    // of the worker's events has reached the window (a loaded machine delivers them late).
    std::string differences;
    const bool same = SpinUntil(
        [&] {
            mainRow = RefreshMainTrackClips();
            differences.clear();
            for (const int px : {5, 100, 195, 205, 300, 395}) {
                const double ms = px / kPixelsPerMs;
                bool covered = false;
                for (BlockBase* block : MainTrackBlocks()) {
                    covered = covered || (block->GetStart() <= ms && ms < block->GetEnd());
                }
                const std::array<int, 3> shown = Shown(view, px, mainRow);
                if (shown != Rgb(covered ? kMirrorWindowClip : kTrack)) {
                    differences += " at " + std::to_string(px) + (covered ? " no clip" : " a clip");
                }
            }
            return differences.empty();
        },
        5000);
    EXPECT_TRUE(same) << "the view shows" << differences;
}

}  // namespace

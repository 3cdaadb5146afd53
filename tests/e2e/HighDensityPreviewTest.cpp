// The main preview on a high-density screen, as a desktop at 200 % or 150 % sets Qt's scale factor
// (QT_SCALE_FACTOR 2 and 1.5, on screens as many pixels larger, so that the desktop is 1920 x 1080
// points): a clip of four coloured quarters fills the picture view (each quarter's colour at the
// view's matching corner, as at scale 1), and the corner handle of a selected title is picked where
// it is drawn. Each scale runs in a process of its own: Qt reads its scale factor once.

#include <gtest/gtest.h>

#include <QCursor>
#include <QWindow>

#include <cstdlib>
#include <string>

#include "ProgramRoad.h"

namespace {

// The clip's quarters (none of them near the green of a title's first handle).
struct Quarter {
    const char* where;
    double x;  // the patch's middle, in fractions of the view
    double y;
    int red;
    int green;
    int blue;
};
constexpr Quarter kQuarters[] = {
    {"top left", 0.08, 0.08, 255, 0, 0},      {"top right", 0.92, 0.08, 255, 255, 0},
    {"bottom left", 0.08, 0.92, 0, 0, 255},   {"bottom right", 0.92, 0.92, 255, 0, 255},
};

bool Near(QRgb p, int red, int green, int blue) {
    constexpr int kTolerance = 60;  // YUV 4:2:0 and back
    return std::abs(qRed(p) - red) <= kTolerance && std::abs(qGreen(p) - green) <= kTolerance &&
           std::abs(qBlue(p) - blue) <= kTolerance;
}

// The handle at a title's first corner: a green dot.
bool HandleGreen(QRgb p) { return qGreen(p) > 150 && qRed(p) < 90 && qBlue(p) < 90; }

class HighDensityPreviewTest : public ProgramRoadTest {
protected:
    // The screen in its own pixels, and how many of them a point is.
    static QImage DeviceScreen(double& perPoint) {
        QCoreApplication::processEvents();
        QScreen* screen = QGuiApplication::primaryScreen();
        const QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        perPoint = static_cast<double>(image.width()) / screen->geometry().width();
        return image;
    }
    // `widget`'s rectangle in the screen's pixels.
    static QRect InPixels(const QWidget* widget, double perPoint) {
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        return {static_cast<int>(origin.x() * perPoint), static_cast<int>(origin.y() * perPoint),
                static_cast<int>(widget->width() * perPoint), static_cast<int>(widget->height() * perPoint)};
    }
    // What each corner patch of the picture view shows ("" when every quarter is at its corner).
    std::string CornersWrong() const {
        double perPoint = 1.0;
        const QImage screen = DeviceScreen(perPoint);
        const QRect view = InPixels(View()->previewContainer()->holdView(), perPoint);
        std::string wrong;
        for (const Quarter& q : kQuarters) {
            const QPoint at(view.left() + static_cast<int>(q.x * view.width()),
                            view.top() + static_cast<int>(q.y * view.height()));
            const QRgb p = screen.pixel(at);
            if (!Near(p, q.red, q.green, q.blue)) {
                wrong += std::string(q.where) + " shows " + std::to_string(qRed(p)) + "," + std::to_string(qGreen(p)) +
                         "," + std::to_string(qBlue(p)) + " at " + std::to_string(at.x()) + "," +
                         std::to_string(at.y()) + "; ";
            }
        }
        return wrong;
    }
    // The Plain Title of the Titles pane dropped onto the overlay row at 0 s and selected.
    bool PlainTitleSelected() {
        LSegmentControl* segments = View()->resourceSegment();
        fwtest::ClickThroughWindow(segments->buttons()[2]);
        if (!SpinUntil([&] { return View()->libraryPane()->currentResourceViewIndex() == 2; }, 5000)) {
            return false;
        }
        std::unique_ptr<QMimeData> tile;
        SpinUntil(
            [&] {
                tile = fwtest::TileDragData(View()->libraryPane()->teResourceVC(), [](const ILibraryNode& node) {
                    return node.name() == QLatin1String("Plain Title");
                });
                return tile != nullptr;
            },
            10000);
        int row = -1;
        for (size_t i = 0; i < Timeline()->tracks().size(); ++i) {
            if (Timeline()->tracks()[i]->type() == TRACK_KIND_OVERLAY) {
                row = static_cast<int>(i);
            }
        }
        if (tile == nullptr || row < 0) {
            return false;
        }
        const QPoint at = Table()
                              ->viewportPointFromTable(QPointF(Table()->rulerView()->posFromMsec(0.0) + 21.0,
                                                               Table()->rectOfRow(row).center().y()))
                              .toPoint();
        if (!DropOnTable(*tile, at)) {
            return false;
        }
        auto* cell = qobject_cast<LTimelineTableCellView*>(Table()->viewAtRow(row));
        if (cell == nullptr || cell->clipCells().empty()) {
            return false;
        }
        fwtest::ClickThroughWindow(cell, cell->clipCells().front()->geometry().center());
        Idle();
        return true;
    }
};

TEST_F(HighDensityPreviewTest, AtScales2And1Point5ThePictureFillsThePreviewAndATitlesHandleIsPickedWhereDrawn) {
    const struct {
        const char* scale;
        const char* screen;
    } runs[] = {{"2", "3840x2160x24"}, {"1.5", "2880x1620x24"}};
    for (const auto& run : runs) {
        ScopedEnv scale("QT_SCALE_FACTOR", run.scale);
        ScopedEnv screen("FW_TEST_SCREEN", run.screen);
        const std::optional<std::string> output = fwtest::RunCapture(
            {fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
             "--gtest_filter=HighDensityPreviewTest.DISABLED_ThePictureFillsThePreviewAndATitlesHandleIsPickedWhereDrawn"});
        ASSERT_TRUE(output.has_value()) << "the run at scale " << run.scale << " did not start";
        EXPECT_NE(output->find("[  PASSED  ] 1 test"), std::string::npos) << "at scale " << run.scale << ":\n" << *output;
    }
}

// Run by the test above at the scale QT_SCALE_FACTOR gives.
TEST_F(HighDensityPreviewTest, DISABLED_ThePictureFillsThePreviewAndATitlesHandleIsPickedWhereDrawn) {
    const char* given = std::getenv("QT_SCALE_FACTOR");
    ASSERT_NE(given, nullptr);
    const double scale = std::atof(given);
    const std::string clip = *scratch / "quarters.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg(
        {"-f", "lavfi", "-i",
         "color=black:size=640x360:rate=25:duration=6,format=rgb24,"
         "geq=r='if(lt(Y,H/2),255,if(lt(X,W/2),0,255))':g='if(lt(Y,H/2),if(lt(X,W/2),0,255),0)':"
         "b='if(lt(Y,H/2),0,255)'",
         "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    ASSERT_TRUE(NewProjectWithClipOnTheMainTrack(QStringLiteral("Dense"), clip, 6000));
    QWidget* view = View()->previewContainer()->holdView();
    ASSERT_NEAR(view->devicePixelRatioF(), scale, 1e-6);
    SeekPreview(1000.0);
    std::string wrong;
    EXPECT_TRUE(SpinUntil([&] { return (wrong = CornersWrong()).empty(); }, 15000))
        << "the picture fills its view at scale " << scale << ": " << wrong;
    Shot("quarters");
    // Stepping a frame draws again, at the same place.
    fwtest::ClickThroughWindow(View()->opNextFrameButton());
    Idle();
    QTest::qWait(300);
    EXPECT_EQ(CornersWrong(), "") << "after the next frame";

    ASSERT_TRUE(PlainTitleSelected()) << "the title dropped and selected";
    SeekPreview(1000.0);
    // The green dot of the title's first corner, where it is drawn (in the screen's pixels).
    QRect dot;
    double perPoint = 1.0;
    ASSERT_TRUE(SpinUntil(
        [&] {
            const QImage screen = DeviceScreen(perPoint);
            const QRect area = InPixels(view, perPoint).intersected(screen.rect());
            QRect found;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (HandleGreen(screen.pixel(x, y))) {
                        found |= QRect(x, y, 1, 1);
                    }
                }
            }
            dot = found;
            return !dot.isEmpty() && dot.width() < 40 * perPoint;
        },
        15000))
        << "the title's handle on the screen";
    Shot("title-handle");
    // A press on the drawn dot takes the corner (the cursor of a corner's resize); the release
    // without a move changes nothing.
    const QPoint global((QRectF(dot).center() / perPoint).toPoint());
    const QPoint local = Window()->mapFromGlobal(global);
    QWindow* window = Window()->windowHandle();
    QTest::mouseMove(window, local);
    QTest::mousePress(window, Qt::LeftButton, {}, local);
    QTest::qWait(100);
    const Qt::CursorShape onHandle = view->cursor().shape();
    QTest::mouseRelease(window, Qt::LeftButton, {}, local);
    Idle();
    EXPECT_TRUE(onHandle == Qt::SizeFDiagCursor || onHandle == Qt::SizeBDiagCursor)
        << "the handle drawn at " << dot.center().x() << "," << dot.center().y() << " (screen pixels) is picked there "
        << "(cursor " << onHandle << ")";
}

}  // namespace

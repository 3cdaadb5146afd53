// The equaliser window on the private X server over the audio editor's manager on a real lavfi tone:
// run modally as the editor runs it, "Rock" clicked in the preset strip, the screen read back at the
// band editor's knob points (the bluish fill under the curve, the container's dark grey over it) and
// at the preset icons, the engine's bands read back, and Escape ending the modal run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdlib>
#include <memory>

#include "../AudioEditorFixture.h"
#include "audioeditor/AEEqualizerWindowController.h"
#include "audioeditor/AudioEditor.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/EQModifierViewController.h"
#include "controls/CellSlider.h"
#include "controls/ColorView.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

bool Within(const std::array<int, 3>& c, int r, int g, int b, int tolerance) {
    return std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance && std::abs(c[2] - b) <= tolerance;
}

class EqualiserScreen : public XScreenTest {
protected:
    std::unique_ptr<WindowPixels> Shot(QWidget* window) {
        QCoreApplication::processEvents();
        XSync(x, False);
        return std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), window->width(),
                                              window->height());
    }
};

}  // namespace

TEST_F(EqualiserScreen, RockChosenInTheStripShowsOnTheCurveAndReachesTheEngine) {
    fwtest::TempFolder folder;
    const std::string tone = folder.File("tone.wav");
    ASSERT_TRUE(aetest::MakeSteppedTone(tone, 3.0, {0.5}));
    aetest::LoadedManager loaded(tone, 0.0, 0.0);
    ASSERT_TRUE(loaded.ok());

    AEEqualizerWindowController window;
    window.setWaveManager(loaded.manager);
    const std::vector<double> rock = {-0.91, 2.95, 2.05, 2.95, -0.91, -0.91, 0, 2.05, 2.05, 4.09};
    bool scripted = false;
    int escapes = 0;
    // The user in front of the modal window: a click on "Rock", then Escape (retried until the
    // modal run ends, failing after a few tries rather than hanging).
    // The checks in front of the window; a failed assertion leaves them, never the modal run open.
    const auto look = [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(200);
        MouseTrackingCollectionView* strip = window.eqPresetiCollectionView();
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->viewportRectForItem({0, 6}).center());
        QTest::qWait(200);
        EXPECT_EQ(window.eqPresetNameLabel()->text(), QStringLiteral("Rock"));

        const std::unique_ptr<WindowPixels> shot = Shot(&window);
        ASSERT_TRUE(shot->valid());
        EQModifierViewController* editor = window.eqVC();
        const std::vector<QPointF> points = editor->eqWaveView()->wavingPoints();
        ASSERT_EQ(points.size(), 10u);
        for (size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            // Beside the slider's bar, above and below the knob: the container's grey over the
            // curve, the bluish top of the fill under it.
            const QPoint knob = editor->mapTo(&window, points[i].toPoint());
            const std::array<int, 3> over = shot->rgb(knob.x() + 5, knob.y() - 12);
            const std::array<int, 3> under = shot->rgb(knob.x() + 5, knob.y() + 12);
            EXPECT_TRUE(Within(over, 0x20, 0x20, 0x20, 4)) << over[0] << "," << over[1] << "," << over[2];
            EXPECT_GT(under[2], under[0] + 15) << under[0] << "," << under[1] << "," << under[2];
        }
        // The knobs follow the preset: band 10 (4.09) stands higher than band 1 (-0.91).
        EXPECT_LT(points[9].y(), points[0].y() - 15);
        // The chosen preset's icon has the blue selection ring, the first one has none.
        const auto ringPixel = [&](int item) {
            const QRect r = strip->viewportRectForItem({0, item});
            const QPoint p = strip->viewport()->mapTo(&window, r.topLeft() + QPoint(10 + 1, 2 + 22));
            return shot->rgb(p.x(), p.y());
        };
        EXPECT_TRUE(Within(ringPixel(6), 0x16, 0x68, 0xe5, 40));
        EXPECT_FALSE(Within(ringPixel(0), 0x16, 0x68, 0xe5, 40));
        scripted = true;
    };
    QTimer::singleShot(0, &window, [&] {
        look();
        (void)QTest::qWaitFor(
            [&] {
                if (!window.isVisible()) {
                    return true;
                }
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    popup->close();
                }
                ++escapes;
                QTest::keyClick(&window, Qt::Key_Escape);
                return !window.isVisible() || escapes >= 5;
            },
            5000);
        if (window.isVisible()) {
            window.reject();
        }
    });
    window.showWindow(nullptr);
    EXPECT_TRUE(scripted);
    EXPECT_LE(escapes, 2);
    EXPECT_FALSE(window.isVisible());

    // The engine got Rock: gain g in dB becomes (g + 20) x 100 / 40.
    AudioEqualizer* engine = loaded.manager->editor()->getEqualizer();
    EXPECT_TRUE(engine->isEnabled());
    for (int i = 0; i < AudioEqualizer::kBandCount; ++i) {
        EXPECT_EQ(engine->getBandValue(i), static_cast<int>((rock[static_cast<size_t>(i)] + 20.0) * 100.0 / 40.0))
            << "band " << i + 1;
    }
}

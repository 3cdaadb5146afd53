// The equaliser window and the analysis dialog on the private X server over the audio editor's
// manager on a real lavfi tone, each run modally as the editor runs it. Equaliser: "Rock" clicked in
// the preset strip, the screen read back at the band editor's knob points (the bluish fill under the
// curve, the container's dark grey over it) and at the preset icons, the engine's bands read back,
// and Escape ending the modal run. Analysis: select-all and a group box clicked, the group
// backgrounds read back, a threshold typed, Apply, and the engine's silence marks coming back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../AudioEditorFixture.h"
#include "audioeditor/AEAudioBeatAnalyzeWindowController.h"
#include "audioeditor/AEEqualizerWindowController.h"
#include "audioeditor/AudioEditor.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/EQModifierViewController.h"
#include "controls/CellSlider.h"
#include "controls/ColorView.h"
#include "controls/StepSlider.h"
#include "controls/TitleColorButtons.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

bool Within(const std::array<int, 3>& c, int r, int g, int b, int tolerance) {
    return std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance &&
           std::abs(c[2] - b) <= tolerance;
}

class AudioSubWindowScreen : public XScreenTest {
protected:
    std::unique_ptr<WindowPixels> Shot(QWidget* window) {
        QCoreApplication::processEvents();
        XSync(x, kXlibFalse);
        return std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), window->width(),
                                              window->height());
    }
};

}  // namespace

TEST_F(AudioSubWindowScreen, RockChosenInTheStripShowsOnTheCurveAndReachesTheEngine) {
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
        EXPECT_EQ(engine->getBandValue(i),
                  static_cast<int>((rock[static_cast<size_t>(i)] + 20.0) * 100.0 / 40.0))
            << "band " << i + 1;
    }
}

namespace {

// Keeps the analysis results the manager reports.
struct AnalysisAgent : aetest::RecordingAgent {
    void analyzeAubioMarksFinished(bool, const AudioMarkInfoList&, bool, const AudioMarkInfoList&, bool,
                                   const AudioMarkInfoList& q) override {
        ++results;
        quiets = q;
    }
    int results = 0;
    AudioMarkInfoList quiets;
};

}  // namespace

TEST_F(AudioSubWindowScreen, AnalysisDialogColoursChosenGroupsAndRunsTheSilenceAnalysis) {
    fwtest::TempFolder folder;
    const std::string tone = folder.File("tone.wav");
    // Loud, silent, loud: one quiet stretch from 1 s to 2 s.
    ASSERT_TRUE(aetest::MakeSteppedTone(tone, 3.0, {0.5, 0.0, 0.5}));
    aetest::LoadedManager loaded(tone, 0.0, 0.0);
    ASSERT_TRUE(loaded.ok());
    AnalysisAgent agent;
    loaded.manager->setAgentWindowController(&agent);

    AEAudioBeatAnalyzeWindowController window;
    window.setWaveManager(loaded.manager);
    bool scripted = false;
    const auto inside = [&window](QWidget* background) {
        return background->mapTo(&window, QPoint(background->width() - 10, background->height() - 10));
    };
    const auto look = [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(200);
        QTest::mouseClick(window.detectAllCheckButton(), Qt::LeftButton, {}, QPoint(7, 11));
        ASSERT_TRUE(window.mtCheckButton()->isChecked());
        QTest::qWait(100);
        std::unique_ptr<WindowPixels> shot = Shot(&window);
        for (QWidget* background : {static_cast<QWidget*>(window.gcBackgroundView()),
                                    static_cast<QWidget*>(window.dbBackgroundView()),
                                    static_cast<QWidget*>(window.mtBackgroundView())}) {
            const QPoint p = inside(background);
            const std::array<int, 3> c = shot->rgb(p.x(), p.y());
            EXPECT_TRUE(Within(c, 0x37, 0x37, 0x37, 3))
                << background->objectName().toStdString() << ": " << c[0] << "," << c[1] << "," << c[2];
        }
        // Onset and beat off again: their groups show the window's colour, select-all goes off.
        QTest::mouseClick(window.gcCheckButton(), Qt::LeftButton, {}, QPoint(6, 6));
        QTest::mouseClick(window.dbCheckButton(), Qt::LeftButton, {}, QPoint(6, 6));
        EXPECT_FALSE(window.detectAllCheckButton()->isChecked());
        QTest::qWait(100);
        shot = Shot(&window);
        const QPoint gc = inside(window.gcBackgroundView());
        const QPoint mt = inside(window.mtBackgroundView());
        EXPECT_TRUE(Within(shot->rgb(gc.x(), gc.y()), 0x1e, 0x1e, 0x1e, 3));
        EXPECT_TRUE(Within(shot->rgb(mt.x(), mt.y()), 0x37, 0x37, 0x37, 3));
        // The silence threshold typed into its field; the slider follows.
        QLineEdit* edit = window.mtStepperField()->stepperValueField();
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("-60"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(window.mtSlider()->doubleValue(), -60.0);
        scripted = true;
    };
    QTimer::singleShot(0, &window, [&] {
        look();
        // Apply ends the modal run; retried a few times, then the window is closed by force.
        int clicks = 0;
        (void)QTest::qWaitFor(
            [&] {
                if (!window.isVisible()) {
                    return true;
                }
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    popup->close();
                }
                ++clicks;
                QTest::mouseClick(window.applyDetectButton(), Qt::LeftButton);
                return !window.isVisible() || clicks >= 5;
            },
            5000);
        if (window.isVisible()) {
            ADD_FAILURE() << "Apply did not close the dialog";
            window.reject();
        }
    });
    window.showWindow(nullptr);
    EXPECT_TRUE(scripted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(loaded.manager->displayInterset(), 4);

    ASSERT_TRUE(SpinUntil([&agent] { return agent.results > 0; }, 60000));
    ASSERT_EQ(agent.quiets.size(), 2u);
    EXPECT_NEAR(agent.quiets[0]->value(), 1.0, 0.05);
    EXPECT_NEAR(agent.quiets[1]->value(), 2.0, 0.05);
    loaded.manager->setAgentWindowController(nullptr);
}

// The analysis dialog's unticked boxes show on their dark panels: each empty box (the three group
// boxes and "Only show red points", enabled or not) lies within its panel and its ring stands out
// from the panel just beside it.
TEST_F(AudioSubWindowScreen, AnalysisDialogShowsItsUntickedBoxes) {
    fwtest::TempFolder folder;
    const std::string tone = folder.File("tone.wav");
    ASSERT_TRUE(aetest::MakeSteppedTone(tone, 2.0, {0.5}));
    aetest::LoadedManager loaded(tone, 0.0, 0.0);
    ASSERT_TRUE(loaded.ok());

    AEAudioBeatAnalyzeWindowController window;
    window.setWaveManager(loaded.manager);
    bool looked = false;
    QTimer::singleShot(0, &window, [&] {
        if (QTest::qWaitForWindowExposed(&window)) {
            looked = true;
            const std::vector<QCheckBox*> boxes = {window.gcCheckButton(), window.dbCheckButton(),
                                                   window.mtCheckButton(), window.dbPointBeatCheckButton()};
            for (QCheckBox* box : boxes) {
                box->setChecked(false);
                box->repaint();
            }
            QTest::qWait(150);
            const std::unique_ptr<WindowPixels> shot = Shot(&window);
            const auto lightness = [&shot](QPoint p) {
                const std::array<int, 3> c = shot->rgb(p.x(), p.y());
                return (c[0] + c[1] + c[2]) / 3;
            };
            for (QCheckBox* box : boxes) {
                EXPECT_TRUE(box->parentWidget()->rect().contains(box->geometry()))
                    << box->objectName().toStdString() << " lies within its panel";
                QStyleOptionButton option;
                option.initFrom(box);
                const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
                const QRect ring(box->mapTo(&window, indicator.topLeft()), indicator.size());
                // The panel two points left of the box, level with its middle.
                const int panel = lightness(QPoint(ring.left() - 2, ring.center().y()));
                int seen = 0;
                int points = 0;
                for (int x = ring.left() + 2; x <= ring.right() - 2; ++x) {
                    for (const int y : {ring.top(), ring.bottom()}) {
                        seen += std::abs(lightness(QPoint(x, y)) - panel) >= 50 ? 1 : 0;
                        ++points;
                    }
                }
                for (int y = ring.top() + 2; y <= ring.bottom() - 2; ++y) {
                    for (const int x : {ring.left(), ring.right()}) {
                        seen += std::abs(lightness(QPoint(x, y)) - panel) >= 50 ? 1 : 0;
                        ++points;
                    }
                }
                EXPECT_GE(seen, points * 3 / 4) << box->objectName().toStdString() << ": " << seen << " of " << points
                                                << " ring points stand out from the panel's " << panel;
            }
        }
        window.reject();
    });
    window.showWindow(nullptr);
    EXPECT_TRUE(looked) << "the dialog was not exposed";
}

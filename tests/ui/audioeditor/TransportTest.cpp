// The audio editor's transport and zoom over the real engine (silent output): where the play-head,
// its label and the progress slider end after playing the selection or stopping, the play button's
// faces, a grab of the progress slider or the play-head holding playback, the zoom buttons and
// slider, and the level meter.

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include "OpenedEditor.h"
#include "audioeditor/AEAudioEffectWindowController.h"
#include "audioeditor/AudioEditor.h"
#include "controls/MainProgressSilder.h"
#include "controls/TitleColorButtons.h"
#include "timeline/LTimelineRulerView.h"

using namespace aetest;

namespace {

class TransportTest : public OpenedEditorTest {
protected:
    static void SetUpTestSuite() { MakeTone(6.0, {0.5}); }
    // The x of `percent` on a progress slider.
    static int SliderX(MainProgressSilder* slider, double percent) {
        const ProgressSliderTrack& track = slider->track();
        return static_cast<int>(std::lround(track.delta() + track.trackLength() * percent / 100.0));
    }
    double Slider() { return window->playProgressSlider()->currValue(); }
};

}  // namespace

TEST_F(TransportTest, PlayingTheSelectionEndsAtItsEndAndStopReturnsToTheStart) {
    ASSERT_TRUE(Open());
    window->applySelection(LMakeRange(2.0, 0.5));
    QTest::mouseClick(Button("playSelectionButton"), Qt::LeftButton);
    EXPECT_EQ(LAudioEditorController::kPlaySelection, window->playType());
    // While it plays the button reads Pause and is on.
    ASSERT_TRUE(SpinUntil([&] { return Button("playButton")->text() == QStringLiteral("Pause"); }, 10000));
    EXPECT_TRUE(Button("playButton")->isChecked());
    EXPECT_EQ(QStringLiteral("VEPopPlayerPauseNor"), Button("playButton")->property("image").toString());
    // At its end: the play-head, the label and the slider stand at the selection's end.
    ASSERT_TRUE(SpinUntil([&] { return Button("playButton")->text() == QStringLiteral("Play"); }, 10000));
    EXPECT_NEAR(2.5, PlayHead(), 0.01);
    EXPECT_EQ(QStringLiteral("00:00:02.50"), window->playProgressLabel()->text());
    EXPECT_NEAR(2.5 / 6.0 * 100.0, Slider(), 0.2);
    EXPECT_NEAR(2.5, Manager().editor()->getPlayPosition(), 0.01);
    EXPECT_FALSE(Button("playButton")->isChecked());
    EXPECT_EQ(QStringLiteral("VEPopPlayerPlayNor"), Button("playButton")->property("image").toString());

    // Played from the button and stopped: everything back at the start, the meter dark.
    QTest::mouseClick(Button("playButton"), Qt::LeftButton);
    ASSERT_TRUE(PlayingBecomes(true));
    ASSERT_TRUE(SpinUntil([&] { return PlayHead() > 2.7; }, 10000));
    QTest::mouseClick(Button("stopButton"), Qt::LeftButton);
    EXPECT_EQ(LAudioEditorController::kStoppedByButton, window->playType());
    ASSERT_TRUE(SpinUntil([&] { return Button("playButton")->text() == QStringLiteral("Play"); }, 10000));
    Settle();
    EXPECT_NEAR(0.0, PlayHead(), 1e-6);
    EXPECT_EQ(QStringLiteral("00:00:00.00"), window->playProgressLabel()->text());
    EXPECT_NEAR(0.0, Slider(), 1e-6);
    EXPECT_EQ(0, window->audioLevelView()->leftLevel());
}

TEST_F(TransportTest, PlayButtonFacesAndLevelsFollowTheReportedState) {
    ASSERT_TRUE(Open());
    struct Case {
        int state;
        const char* title;
        bool checked;
    };
    // 3 is no state of the player: the face stays as it was.
    const Case cases[] = {{1, "Pause", true}, {3, "Pause", true}, {2, "Play", false}, {1, "Pause", true}, {0, "Play", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        window->updatePlayingButtonStatus(c.state);
        EXPECT_EQ(QString::fromLatin1(c.title), Button("playButton")->text());
        EXPECT_EQ(c.checked, Button("playButton")->isChecked());
        // Either title has its whole room: the button was laid out for the longer one.
        QPushButton* play = Button("playButton");
        EXPECT_GE(play->width(), play->sizeHint().width()) << play->text().toStdString();
    }
    // Level reports move the meter only while the player plays.
    window->playingAudioLevel(7.0, 7.0);
    EXPECT_EQ(0, window->audioLevelView()->leftLevel());
    QTest::mouseClick(Button("playButton"), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return Button("playButton")->text() == QStringLiteral("Pause"); }, 10000));
    ASSERT_TRUE(SpinUntil([&] { return PlayHead() > 0.2; }, 10000));
    window->playingAudioLevel(7.6, 7.6);
    EXPECT_EQ(7, window->audioLevelView()->leftLevel());
    QTest::mouseClick(Button("playButton"), Qt::LeftButton);  // pause
    ASSERT_TRUE(PlayingBecomes(false));
    ASSERT_TRUE(SpinUntil([&] { return Button("playButton")->text() == QStringLiteral("Play"); }, 10000));
    EXPECT_EQ(0, window->audioLevelView()->leftLevel());
    window->playingAudioLevel(9.0, 9.0);
    EXPECT_EQ(0, window->audioLevelView()->leftLevel());
    // Paused, not stopped: the play-head stays where playback paused.
    EXPECT_GT(PlayHead(), 0.0);
}

TEST_F(TransportTest, GrabbingTheSliderPausesAndItsReleaseSeeksAndResumesOnlyWhenItWasPlaying) {
    ASSERT_TRUE(Open());
    MainProgressSilder* slider = window->playProgressSlider();
    QTest::mouseClick(Button("playButton"), Qt::LeftButton);
    ASSERT_TRUE(PlayingBecomes(true));
    // The grab pauses; the drag only moves the label; the release seeks once and plays on.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(SliderX(slider, 25), slider->height() / 2));
    ASSERT_TRUE(PlayingBecomes(false));
    EXPECT_TRUE(window->progressSliderMouseDownPlayingState());
    QMouseEvent move(QEvent::MouseMove, QPointF(SliderX(slider, 50), slider->height() / 2.0),
                     slider->mapToGlobal(QPointF(SliderX(slider, 50), slider->height() / 2.0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    const QString label = window->playProgressLabel()->text();
    EXPECT_TRUE(label.startsWith(QStringLiteral("00:00:02.9")) || label.startsWith(QStringLiteral("00:00:03.0")))
        << label.toStdString();
    EXPECT_LT(Manager().editor()->getPlayPosition(), 2.0) << "no seek before the release";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(SliderX(slider, 50), slider->height() / 2));
    EXPECT_FALSE(window->progressSliderMouseDownPlayingState());
    ASSERT_TRUE(PlayingBecomes(true));
    EXPECT_NEAR(3.0, Manager().editor()->getPlayPosition(), 0.3);

    // Paused: a grab and release seek without starting playback.
    QTest::mouseClick(Button("playButton"), Qt::LeftButton);
    ASSERT_TRUE(PlayingBecomes(false));
    // The player's last reports before the pause are in.
    ASSERT_TRUE(SpinUntil([&] { return Button("playButton")->text() == QStringLiteral("Play"); }, 10000));
    Settle();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(SliderX(slider, 25), slider->height() / 2));
    EXPECT_FALSE(window->progressSliderMouseDownPlayingState());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(SliderX(slider, 25), slider->height() / 2));
    Settle(200);
    EXPECT_FALSE(Manager().isPlaying());
    EXPECT_NEAR(1.5, PlayHead(), 0.05);
    EXPECT_NEAR(1.5, Manager().editor()->getPlayPosition(), 0.05);

    // Dragging the play-head in the waveform holds playback the same way and seeks on every move.
    QTest::mouseClick(Button("playButton"), Qt::LeftButton);
    ASSERT_TRUE(PlayingBecomes(true));
    window->audioEditorWaveViewPointerLocChange(window->waveView(), Ruler()->posFromMsec(4000.0), true);
    ASSERT_TRUE(PlayingBecomes(false));
    EXPECT_TRUE(window->progressSliderMouseDownPlayingState());
    EXPECT_NEAR(4.0, Manager().editor()->getPlayPosition(), 0.05);
    window->audioEditorWaveViewPointerLocChange(window->waveView(), Ruler()->posFromMsec(9000.0), false);
    EXPECT_NEAR(6.0, PlayHead(), 0.05) << "clamped to the duration";
    EXPECT_FALSE(window->progressSliderMouseDownPlayingState());
}

TEST_F(TransportTest, ZoomButtonsStepTwoPercentAndTheSliderFollows) {
    ASSERT_TRUE(Open());
    QSlider* slider = window->scaleSlider();
    window->updateScaleValueWithSlider(50.0, true);
    ASSERT_NEAR(50.0, Ruler()->scalePercent(), 1e-6);
    struct Case {
        const char* button;
        double percent;
    };
    const Case cases[] = {{"scaleUpButton", 52}, {"scaleUpButton", 54}, {"scaleDownButton", 52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QTest::mouseClick(Button(c.button), Qt::LeftButton);
        EXPECT_NEAR(c.percent, Ruler()->scalePercent(), 1e-6);
        EXPECT_EQ(static_cast<int>(c.percent), slider->value());
    }
    // At the top, zooming in changes nothing.
    window->updateScaleValueWithSlider(100.0, true);
    const double widest = Ruler()->posFromMsec(1000.0);
    QTest::mouseClick(Button("scaleUpButton"), Qt::LeftButton);
    EXPECT_NEAR(100.0, Ruler()->scalePercent(), 1e-6);
    EXPECT_DOUBLE_EQ(widest, Ruler()->posFromMsec(1000.0));
    // The slider itself drives the ruler.
    slider->setValue(30);
    EXPECT_NEAR(30.0, Ruler()->scalePercent(), 1e-6);
    // Fitting puts the whole audio in view and the slider on the ruler's new zoom.
    QTest::mouseClick(Button("fitTrackButton"), Qt::LeftButton);
    EXPECT_NEAR(window->waveView()->viewport()->width(), Ruler()->posFromMsec(6000.0), 2.0);
    EXPECT_EQ(static_cast<int>(std::lround(Ruler()->scalePercent())), slider->value());
    // Fitting the selection fills the view with it and scrolls to its start.
    window->applySelection(LMakeRange(3.0, 1.0));
    QTest::mouseClick(Button("fitSelectionButton"), Qt::LeftButton);
    Settle();
    EXPECT_NEAR(window->waveView()->viewport()->width(), Ruler()->posFromMsec(1000.0), 2.0);
    EXPECT_NEAR(Ruler()->posFromMsec(3000.0), window->waveView()->horizontalScrollBar()->value(), 2.0);
}

TEST_F(TransportTest, PlaybackStatesSwitchTheEffectWindowsPreviewButtonAndResetItsSlider) {
    ASSERT_TRUE(Open());
    ScriptedModals modals;  // the window shows without a modal loop
    window->applySelection(LMakeRange(1.0, 1.0));
    window->updateSelectionAudioEffect();
    AEAudioEffectWindowController* effects = window->audioEffectWindowController();
    ASSERT_NE(nullptr, effects);
    window->updatePlayingButtonStatus(1);
    EXPECT_EQ(1, effects->previewButton()->state());
    effects->previewProgressSlider()->setCurrValue(40.0);
    window->updatePlayingButtonStatus(2);
    EXPECT_EQ(0, effects->previewButton()->state());
    EXPECT_DOUBLE_EQ(40.0, effects->previewProgressSlider()->currValue());  // a pause keeps it
    window->updatePlayingButtonStatus(0);
    EXPECT_DOUBLE_EQ(0.0, effects->previewProgressSlider()->currValue());
}

TEST_F(TransportTest, NoButtonOfEitherBarCoversAnother) {
    ASSERT_TRUE(Open());
    for (const int width : {window->minimumWidth(), 1260}) {
        SCOPED_TRACE(width);
        window->resize(width, 780);
        QCoreApplication::processEvents();
        std::vector<QWidget*> controls;
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->parentWidget() != nullptr && b->parentWidget()->objectName().endsWith(QStringLiteral("View")) &&
                !b->objectName().isEmpty() && b->isVisible()) {
                controls.push_back(b);
            }
        }
        controls.push_back(window->scaleSlider());
        ASSERT_GT(controls.size(), 25u);
        for (size_t i = 0; i < controls.size(); ++i) {
            EXPECT_GE(controls[i]->x(), 0) << controls[i]->objectName().toStdString();
            EXPECT_LE(controls[i]->geometry().right(), controls[i]->parentWidget()->width())
                << controls[i]->objectName().toStdString();
            for (size_t j = i + 1; j < controls.size(); ++j) {
                if (controls[i]->parentWidget() == controls[j]->parentWidget()) {
                    EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                        << controls[i]->objectName().toStdString() << " and " << controls[j]->objectName().toStdString();
                }
            }
        }
    }
}

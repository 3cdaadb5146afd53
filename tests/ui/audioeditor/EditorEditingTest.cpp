// The audio editor window's layout and editing over real clips (offscreen): the ruler's selection
// band, the toolbar rows for short and long titles, the channel headers (names, on/off, volume by
// drag and by typed text, each one undoable edit), the selection text and the buttons it enables,
// the edit commands with the clear-marks question (scripted alerts), the keyboard's cut, copy and
// paste, the lock, and the undo state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "AudioEditorFixture.h"
#include "base/LanguageBundle.h"
#include "audioeditor/AudioEditorRulerCell.h"
#include "audioeditor/AudioEditorToolbarLayout.h"
#include "audioeditor/LAudioEditorController.h"
#include "controls/DoubleStickSlider.h"
#include "controls/TitleColorButtons.h"
#include "support/ScriptedAlerts.h"
#include "timeline/HeaderColumnView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/VEHeaderItemAudioEditorViewController.h"

using namespace aetest;
using fwtest::TempFolder;

namespace {

// Fixture for tests that need a whole editor window over a real clip. The media files belong to
// the suite and are made once, while the project folder, the alerts, the clip and the window are
// made anew for each test. Members are destroyed in reverse order, so the window, declared last,
// goes first, while the alerts object it was given by pointer and the project folder still exist.
// Keep that order when adding members.
class EditorEditingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        tone_ = folder_->File("tone.wav");
        // The tests count on this file being stereo and 3 s long: cutting 1 s must leave 2.0, and
        // a position of 1.0 must read as a third of the progress slider.
        ASSERT_TRUE(MakeSteppedTone(tone_, 3.0, {0.25, 0.0, 0.9}));
        mono_ = folder_->File("mono.wav");
        // Forced to one channel with -ac 1, so that the header column can be checked with a single
        // row.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac",
                                       "1", "-c:a", "pcm_s16le", mono_}));
    }
    static void TearDownTestSuite() {
        // Static members outlive the suite, so the folder is deleted by hand and the pointer
        // cleared; a repeated run then starts again from SetUpTestSuite.
        delete folder_;
        folder_ = nullptr;
    }
    // Builds a window and waits for its audio. An empty path stands for the shared stereo tone.
    // The result is false when loading takes over 30 s, so callers wrap it in ASSERT_TRUE before
    // touching headers or marks. A second call in one test replaces the window, and pointers taken
    // from the first one then dangle.
    bool Open(const std::string& media = {}) {
        clip = std::make_shared<TestClip>(media.empty() ? tone_ : media, 0.0, 0.0);
        clip->projectFolder = QString::fromStdString(project.Path());
        window = std::make_unique<LAudioEditorController>(clip, LRange{});
        // The scripted alerts go in before the window loads, so a question raised by a command
        // gets its answer from the test and not from a person.
        window->setAlertService(&alerts);
        window->resize(1000, 720);
        window->windowDidLoad();
        window->show();
        // Both conditions are needed: the manager can report the audio as loaded while the overlay
        // is still up, and the selection buttons stay off under an overlay.
        return SpinUntil([this] { return window->waveManager()->loaded() && window->progressOverlay()->isHidden(); },
                         30000);
    }
    LWaveManager& Manager() { return *window->waveManager(); }
    QPushButton* Button(const char* name) { return window->button(QString::fromLatin1(name)); }
    LTimelineRulerView* Ruler() { return window->waveView()->rulerView(); }
    double Duration() { return Manager().duration(); }
    // Waits until the engine has reported a duration change to `seconds`.
    bool DurationBecomes(double seconds) {
        // Edits finish after the command has returned, so the length is polled. The margin of 0.02
        // s allows for rounding: 2.015 passes for 2.0, 2.03 does not.
        return SpinUntil([&] { return std::abs(Duration() - seconds) < 0.02; }, 10000);
    }
    // Turns a time into a point for mouse events. The ruler answers in content coordinates, so the
    // horizontal scroll is taken off to get viewport coordinates. Rounding to a whole pixel means
    // that a selection made this way is off by up to half a pixel of time, and tests must compare
    // it with a tolerance.
    QPoint ViewportAt(double seconds, int y = 100) {
        return {static_cast<int>(std::lround(Ruler()->posFromMsec(seconds * 1000.0) -
                                             window->waveView()->horizontalScrollBar()->value())),
                y};
    }
    // Selects by mouse from one time to another with a press, one move and a release. The move is
    // built by hand because it has to say that no button changed (NoButton) while the left one is
    // still held; sendEvent delivers it before the release is sent.
    void DragSelect(double from, double to) {
        QWidget* vp = window->waveView()->viewport();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, ViewportAt(from));
        QMouseEvent move(QEvent::MouseMove, ViewportAt(to), vp->mapToGlobal(ViewportAt(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, ViewportAt(to));
    }

    static TempFolder* folder_;
    static std::string tone_;
    static std::string mono_;
    TempFolder project;
    ScriptedAlerts alerts;
    std::shared_ptr<TestClip> clip;
    std::unique_ptr<LAudioEditorController> window;
};
TempFolder* EditorEditingTest::folder_ = nullptr;
std::string EditorEditingTest::tone_;
std::string EditorEditingTest::mono_;

// The buttons that must be on exactly while the selection counts as non-empty and no overlay is
// up. The select-all button is left out because it follows another rule: it goes off once
// everything is selected.
const char* const kSelectionButtons[] = {"fitSelectionButton", "audioDBIncrease", "audioDBDecrease",
                                         "audioFadeIn", "audioFadeOut", "skipPlaySelectionButton",
                                         "playSelectionButton", "muteSelectionButton", "muteUnselectionButton",
                                         "deleteButton"};

}  // namespace

// ---- the ruler cell ----

TEST(AudioEditorRuler, TheBandLightensItsStretchOnTheDarkBackgroundAndLengthZeroDrawsNothing) {
    QWidget host;
    host.resize(400, 60);
    LTimelineRulerView ruler(&host);
    ruler.setRulerCell(MakeAudioEditorRulerCell(&ruler));
    ruler.setRuleThickness(16.0);
    ruler.setReservedThicknessForMarkers(33.0);
    ruler.resize(400, 50);
    // The picture without a band is the baseline: each banded picture is compared with it column
    // by column, and the cleared ruler must match it pixel for pixel.
    const QImage plain = ruler.grab().toImage();
    // The background is the editor's own dark grey: the most common colour.
    std::map<QRgb, int> counts;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            // The mask drops the alpha byte, so that the key can be compared with a plain RGB
            // value.
            ++counts[plain.pixel(x, y) & 0xffffff];
        }
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(0x2c2c2cu, most->first);

    struct Case {
        double location, length;
        int lighterFrom, lighterTo;  // columns expected lighter ([from, to); none when equal)
    };
    // Expected columns are image pixels while the band is given in points, so the numbers hold at
    // a device pixel ratio of 1. The last case has a length of 0.6 and must still lighten the
    // whole column 200.
    const Case cases[] = {
        {120.0, 0.0, 0, 0},      // no band
        {120.0, 60.0, 120, 180}, // a band
        {200.0, 0.6, 200, 201},  // under a point: still drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The band is not cleared between cases, so this also shows that a new band replaces the
        // old one: a leftover of 120 to 180 would make the count of lighter columns in the third
        // case 61 and not 1.
        AddRulerSelectionBand(&ruler, TLWMakeRange(c.location, c.length));
        EXPECT_EQ(c.length, RulerSelectionBand(&ruler).length);
        const QImage banded = ruler.grab().toImage();
        int lighter = 0;
        for (int x = 0; x < banded.width(); ++x) {
            const int y = 5;
            // Red alone is enough because the background is grey. Six per cent of white over 0x2c
            // (44) adds about 0.06 * (255 - 44) = 12.7, which is why a gain from 5 to 20 is
            // accepted below.
            const int gain = qRed(banded.pixel(x, y)) - qRed(plain.pixel(x, y));
            if (x >= c.lighterFrom && x < c.lighterTo) {
                EXPECT_GE(gain, 5) << x;
                EXPECT_LE(gain, 20) << x;  // 6 % white: faint
            }
            // Counts lighter columns over the full width, also outside the expected stretch.
            // Together with the check inside the stretch, an equal total proves that nothing
            // beside the band was lightened.
            lighter += gain > 0 ? 1 : 0;
        }
        EXPECT_EQ(c.lighterTo - c.lighterFrom, lighter);
    }
    ClearRulerSelectionBand(&ruler);
    EXPECT_EQ(TLWMakeRange(0.0, 0.0), RulerSelectionBand(&ruler));
    EXPECT_EQ(plain, ruler.grab().toImage());
}

// ---- the toolbar rows ----

TEST(AudioEditorToolbar, RowsTakeFittedWidthsOfAtLeast44AndHangOffTheSeparators) {
    const char* const buttons[] = {"undoButton", "redoButton", "deleteButton", "analyzeButton", "audioFadeOut",
                                   "audioFadeIn", "audioDBDecrease", "audioDBIncrease", "selectAllButton",
                                   "muteUnselectionButton", "muteSelectionButton", "equalizerButton", "effectButton",
                                   "fitTrackButton", "fitSelectionButton", "insertBeatPointButton",
                                   "removeBeatPointButton", "nextFrameButton", "prevFrameButton", "stopButton",
                                   "skipPlaySelectionButton", "playSelectionButton", "playButton"};
    std::map<QString, QRectF> frames;
    // Every button starts from the same small frame; the ones set again below are those whose own
    // position or height the layout is expected to use. A wrong anchor then shows up as a position
    // near 0.
    for (const char* b : buttons) {
        frames[QString::fromLatin1(b)] = QRectF(0, 3, 10, 30);
    }
    frames[QStringLiteral("undoButton")] = QRectF(8, 3, 10, 30);
    frames[QStringLiteral("audioDBIncrease")] = QRectF(0, 7, 10, 30);
    frames[QStringLiteral("fitSelectionButton")] = QRectF(700, 2, 10, 30);
    // The fit-track button is hung from this one: its right edge must end 5 points before x = 900.
    frames[QStringLiteral("scaleDownButton")] = QRectF(900, 0, 44, 44);
    for (const char* line : {"opUndoRedoLine", "opCenterLeftLine", "opCenterRightLine"}) {
        frames[QString::fromLatin1(line)] = QRectF(0, 10, 1, 24);
    }
    frames[QStringLiteral("opCenterMiddleLine")] = QRectF(500, 10, 1, 24);
    frames[QStringLiteral("playbackLine")] = QRectF(450, 10, 1, 24);

    // Short titles (20 points) and a language whose titles are twice a long English one (100).
    for (const double fit : {20.0, 100.0}) {
        SCOPED_TRACE(fit);
        std::map<QString, double> fitted;
        for (const char* b : buttons) {
            fitted[QString::fromLatin1(b)] = fit;
        }
        const auto out = aetoolbar::LayoutToolbars(frames, fitted);
        const auto at = [&](const char* n) { return out.at(QString::fromLatin1(n)); };
        // The width a button gets in the rows with the minimum: 44 for the short titles and 100
        // for the long ones.
        const double w = std::max(44.0, fit);
        // Undo row rightwards from the undo button, 8 points around its separator.
        EXPECT_EQ(QRectF(8, 3, w, 44), at("undoButton"));
        // With short titles this row runs 8, 52, 96 for the three buttons, the delete button ends
        // at 140, the separator stands at 148 and the analyse button at 156. QRectF::right() is x
        // + width, so no 1 is added here, unlike with the integer rectangles of real widgets.
        EXPECT_EQ(8 + w, at("redoButton").x());
        EXPECT_EQ(8 + 2 * w, at("deleteButton").x());
        EXPECT_EQ(at("deleteButton").right() + 8, at("opUndoRedoLine").x());
        EXPECT_EQ(at("opUndoRedoLine").x() + 8, at("analyzeButton").x());
        // Edit row leftwards from the middle separator.
        EXPECT_EQ(500 - 8, at("audioFadeOut").right());
        EXPECT_EQ(at("audioFadeIn").right(), at("audioFadeOut").x());
        EXPECT_EQ(at("audioDBDecrease").right(), at("audioFadeIn").x());
        EXPECT_EQ(7, at("audioDBDecrease").y());  // at the dB-increase button's height
        EXPECT_EQ(at("audioDBIncrease").right(), at("audioDBDecrease").x());
        EXPECT_EQ(at("audioDBIncrease").x() - 8, at("opCenterLeftLine").x());
        // The step back uses the 44-point minimum although the button itself may be 40 wide. With
        // short titles it starts at 308 - 8 - 44 = 256 and ends at 296, so 12 points and not 8 are
        // left before the separator.
        EXPECT_EQ(at("opCenterLeftLine").x() - 8 - w, at("selectAllButton").x());
        EXPECT_EQ(std::max(40.0, fit), at("selectAllButton").width());  // 40, not 44
        // Processing row rightwards from it.
        EXPECT_EQ(508, at("muteUnselectionButton").x());
        EXPECT_EQ(at("muteUnselectionButton").right(), at("muteSelectionButton").x());
        EXPECT_EQ(at("muteSelectionButton").right() + 8, at("opCenterRightLine").x());
        EXPECT_EQ(at("opCenterRightLine").x() + 8, at("equalizerButton").x());
        EXPECT_EQ(at("equalizerButton").right(), at("effectButton").x());
        // Zoom row.
        EXPECT_EQ(900 - 5, at("fitTrackButton").right());
        // This button keeps its own x and y from the input and takes only the new width and
        // height, so it does not move when its neighbour grows to the left.
        EXPECT_EQ(QRectF(700, 2, w, 44), at("fitSelectionButton"));
        // Marks after the playback separator keep their fitted widths.
        EXPECT_EQ(QRectF(458, 3, fit, 30), at("insertBeatPointButton"));
        EXPECT_EQ(458 + fit, at("removeBeatPointButton").x());
        // Transport leftwards, at least 44 apart, fitted widths kept.
        double x = 450 - 8 - w;
        for (const char* n : {"nextFrameButton", "prevFrameButton", "stopButton", "skipPlaySelectionButton",
                              "playSelectionButton", "playButton"}) {
            EXPECT_EQ(x, at(n).x()) << n;
            EXPECT_EQ(fit, at(n).width()) << n;
            x -= w;
        }
        for (const char* n : {"undoButton", "audioFadeOut", "muteSelectionButton", "effectButton", "fitTrackButton"}) {
            EXPECT_EQ(w, at(n).width()) << n;
            EXPECT_EQ(44, at(n).height()) << n;
        }
    }
}

// ---- the channel headers ----

TEST(AudioEditorChannelHeader, ADragReportsAtPressEveryMoveAndReleaseRewritingTheText) {
    VEHeaderItemAudioEditorViewController header;
    header.view()->resize(120, 272);
    header.view()->show();
    using Event = VEHeaderItemAudioEditorViewController::VolumeEvent;
    std::vector<std::pair<Event, QString>> reports;
    DoubleStickSlider* slider = header.trackVolumeSlider();
    // Without a receiver the slider only rewrites the text.
    slider->setDoubleValue(80.0);
    // The action is called by hand with no receiver connected, which must be harmless: the label
    // is rewritten and nothing else happens.
    header.sliderAction(80.0);
    EXPECT_EQ(QStringLiteral("80%"), header.trackVolumeValueLabel()->text());

    // The kind of event can be read only during the call, since the header goes back to Other
    // afterwards. The receiver therefore stores it at once together with the value, as a copy.
    header.connectTrackVolumeSliderAction([&](VEHeaderItemAudioEditorViewController* h) {
        reports.emplace_back(h->currentVolumeEvent(), QString::number(h->trackVolumeSlider()->doubleValue(), 'f', 0));
    });
    const QPoint knob = slider->track().knobRect().center().toPoint();
    QTest::mousePress(slider, Qt::LeftButton, {}, knob);
    // Two moves give a sequence of four reports: press, drag, drag, release. With one move, a
    // header that reported just the first drag would pass as well.
    for (const int dy : {10, 20}) {
        QMouseEvent move(QEvent::MouseMove, knob + QPoint(0, dy), slider->mapToGlobal(knob + QPoint(0, dy)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        // The text is compared with the slider's own value and not with a fixed number, because
        // the value reached after 10 or 20 pixels depends on the length of the track.
        EXPECT_EQ(QString::number(slider->doubleValue(), 'f', 0) + "%", header.trackVolumeValueLabel()->text());
    }
    // Released where the last move ended, so the release reports without adding a further step.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, knob + QPoint(0, 20));
    ASSERT_EQ(4u, reports.size());
    EXPECT_EQ(Event::Press, reports[0].first);
    // Pressing the centre of the knob must not shift the value, so the first report still carries
    // the 80 from before the drag. A receiver can rely on it as the volume to return to on undo.
    EXPECT_EQ(QStringLiteral("80"), reports[0].second);
    EXPECT_EQ(Event::Drag, reports[1].first);
    EXPECT_EQ(Event::Drag, reports[2].first);
    EXPECT_EQ(Event::Release, reports[3].first);
    EXPECT_LT(slider->doubleValue(), 80.0);
    EXPECT_EQ(QString::number(slider->doubleValue(), 'f', 0) + "%", header.trackVolumeValueLabel()->text());
    EXPECT_EQ(Event::Other, header.currentVolumeEvent());

    // Typed text reports once as typed: 250 is cut to 100.
    reports.clear();
    // QLineEdit::setText does not count as finished editing, so the end of editing is signalled by
    // hand. The value is limited before the report, and the receiver sees 100 and not 250.
    header.trackVolumeValueLabel()->setText(QStringLiteral("250"));
    header.volumeTextDidEndEditing();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(Event::Typed, reports[0].first);
    EXPECT_EQ(QStringLiteral("100"), reports[0].second);
    EXPECT_EQ(QStringLiteral("100%"), header.trackVolumeValueLabel()->text());
}

TEST_F(EditorEditingTest, StereoGetsTwoHeadersChannelZeroOnTopMonoOne) {
    ASSERT_TRUE(Open());
    HeaderColumnView* column = window->headerColumnView();
    ASSERT_EQ(2, column->count());
    EXPECT_EQ(QStringLiteral("FL"), window->channelHeader(0)->trackTitleButton()->text());
    EXPECT_EQ(QStringLiteral("FR"), window->channelHeader(1)->trackTitleButton()->text());
    // The headers are compared in window coordinates, because a y taken from a view is relative to
    // its own parent and says nothing about the order on screen.
    EXPECT_LT(window->channelHeader(0)->view()->mapTo(window.get(), QPoint()).y(),
              window->channelHeader(1)->view()->mapTo(window.get(), QPoint()).y());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(QStringLiteral("100%"), window->channelHeader(i)->trackVolumeValueLabel()->text());
        EXPECT_TRUE(window->channelHeader(i)->trackTitleButton()->isChecked());
        EXPECT_EQ(272, window->channelHeader(i)->view()->height());
    }
    // The headers sit level with the rows, below the ruler.
    EXPECT_EQ(window->waveView()->viewport()->mapTo(window.get(), QPoint()).y(),
              window->channelHeader(0)->view()->mapTo(window.get(), QPoint()).y());

    // The new window replaces the first one, so the column pointer taken above is no longer valid
    // and the header column is asked for again.
    ASSERT_TRUE(Open(mono_));
    ASSERT_EQ(1, window->headerColumnView()->count());
    // An index without a channel gives a null pointer, which callers that loop over headers have
    // to expect.
    EXPECT_EQ(nullptr, window->channelHeader(1));
}

// Follows the on/off state from the title button to the manager and back to the title colour, and
// then feeds the window's handlers a header that matches no channel.
TEST_F(EditorEditingTest, SwitchingAChannelOffGreysItsTitleAndTellsTheManager) {
    ASSERT_TRUE(Open());
    VEHeaderItemAudioEditorViewController* fr = window->channelHeader(1);
    QTest::mouseClick(fr->trackTitleButton(), Qt::LeftButton);
    EXPECT_FALSE(Manager().trackAtIndexIsEnabled(1));
    EXPECT_TRUE(Manager().trackAtIndexIsEnabled(0));
    EXPECT_EQ(QColor(0x80, 0x80, 0x80), fr->trackTitleButton()->titleColor());
    EXPECT_EQ(QColor(0xff, 0xff, 0xff), window->channelHeader(0)->trackTitleButton()->titleColor());
    QTest::mouseClick(fr->trackTitleButton(), Qt::LeftButton);
    EXPECT_TRUE(Manager().trackAtIndexIsEnabled(1));
    EXPECT_EQ(QColor(0xff, 0xff, 0xff), fr->trackTitleButton()->titleColor());

    // A header at a position without a channel changes nothing.
    auto* stray = dynamic_cast<VEHeaderItemAudioEditorViewController*>(window->headerColumnView()->insertHeaderItemType(
        VEHeaderItemAudioEditorViewController::kHeaderType, 100, 2));
    // Row 2 is the first one beyond a stereo clip, whose channels are 0 and 1.
    ASSERT_NE(nullptr, stray);
    // The state is set on the header first and the handler called after it, because the handler
    // gets nothing but the header and reads the new state from there.
    stray->trackTitleButton()->setChecked(false);
    window->enabledRow(stray);
    stray->trackVolumeSlider()->setDoubleValue(10.0);
    window->updateRowVolumeLevel(stray);
    EXPECT_TRUE(Manager().trackAtIndexIsEnabled(0));
    EXPECT_TRUE(Manager().trackAtIndexIsEnabled(1));
    EXPECT_FLOAT_EQ(1.0f, Manager().trackVolumeAtIndex(0));
    EXPECT_FLOAT_EQ(1.0f, Manager().trackVolumeAtIndex(1));
    // The stray header must not leave an edit behind either; an undo step that changes nothing
    // would be visible to the user.
    EXPECT_FALSE(Button("undoButton")->isEnabled());
}

TEST_F(EditorEditingTest, AVolumeDragIsLiveThenOneEditAndATypedVolumeOneEditToo) {
    ASSERT_TRUE(Open());
    VEHeaderItemAudioEditorViewController* fr = window->channelHeader(1);
    DoubleStickSlider* slider = fr->trackVolumeSlider();
    const QPoint knob = slider->track().knobRect().center().toPoint();
    // The travel that halves the value.
    const int half = static_cast<int>(std::lround(slider->track().trackLength() / 2.0));
    QTest::mousePress(slider, Qt::LeftButton, {}, knob);
    QMouseEvent move(QEvent::MouseMove, knob + QPoint(0, half / 2), slider->mapToGlobal(knob + QPoint(0, half / 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    // Live: the model follows while dragging, no edit yet.
    EXPECT_NEAR(0.75, Manager().trackVolumeAtIndex(1), 0.03);
    EXPECT_FALSE(Button("undoButton")->isEnabled());
    // No move event is sent to this last point, so the value of about 0.5 has to come from the
    // release position itself. A slider that kept the last dragged value would stay at 0.75.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, knob + QPoint(0, half));
    const double v = slider->doubleValue() / 100.0;
    EXPECT_NEAR(0.5, v, 0.03);
    EXPECT_NEAR(v, Manager().trackVolumeAtIndex(1), 1e-4);
    EXPECT_FLOAT_EQ(1.0f, Manager().trackVolumeAtIndex(0));
    // The edit is registered some time after the release, so the undo button is polled and not
    // read at once.
    ASSERT_TRUE(SpinUntil([&] { return Button("undoButton")->isEnabled(); }, 5000));
    // The row is drawn at the new height.
    ASSERT_GE(window->waveView()->tempScaleArray().size(), 2u);
    EXPECT_NEAR(v, window->waveView()->tempScaleArray()[1], 1e-4);
    // One undo restores the whole drag, and the header shows it again.
    window->undoAction();
    ASSERT_TRUE(SpinUntil([&] { return std::abs(Manager().trackVolumeAtIndex(1) - 1.0f) < 1e-4; }, 5000));
    // The header takes its text and slider position from the model when the waveform is refreshed,
    // so the refresh is run here before both are read.
    window->updateWaveForm();
    EXPECT_EQ(QStringLiteral("100%"), fr->trackVolumeValueLabel()->text());
    EXPECT_DOUBLE_EQ(100.0, slider->doubleValue());

    // A typed 50 is one complete edit from the volume before (1.0).
    QLineEdit* text = fr->trackVolumeValueLabel();
    // The text is selected first so that the typed digits replace the old "100%" and do not join
    // it. Return then ends the editing, which sends the value.
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("50"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FLOAT_EQ(0.5f, Manager().trackVolumeAtIndex(1));
    EXPECT_EQ(QStringLiteral("50%"), text->text());
    EXPECT_NEAR(0.5, window->waveView()->tempScaleArray()[1], 1e-4);
    // Undo has to reach 1.0 and redo 0.5, so the typed edit must have stored both the volume
    // before it and the one after.
    window->undoAction();
    ASSERT_TRUE(SpinUntil([&] { return std::abs(Manager().trackVolumeAtIndex(1) - 1.0f) < 1e-4; }, 5000));
    window->redoAction();
    ASSERT_TRUE(SpinUntil([&] { return std::abs(Manager().trackVolumeAtIndex(1) - 0.5f) < 1e-4; }, 5000));
}

// ---- the selection ----

TEST_F(EditorEditingTest, TheSelectionTextAndButtonsFollowTheSelection) {
    ASSERT_TRUE(Open());
    struct Case {
        double location, length;
        bool shown;
        const char* text;
    };
    // A length of 0.005 s counts as nothing selected and 0.02 s as a selection, so the limit lies
    // in between. Times are shown to a hundredth of a second: 0.5 plus 0.02 gives 00.50 to 00.52.
    const Case cases[] = {
        {1.0, 0.005, false, ""},
        {2.0, 0.0, false, ""},
        {0.5, 0.02, true, "Select: 00:00:00.50 - 00:00:00.52 Duration: 00:00:00.02"},
        {1.0, 1.5, true, "Select: 00:00:01.00 - 00:00:02.50 Duration: 00:00:01.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        window->applySelection(LMakeRange(c.location, c.length));
        EXPECT_EQ(c.shown, window->selectionIsNotZero());
        // isVisible() is true only when the parents are shown too, which holds because Open()
        // shows the window.
        EXPECT_EQ(c.shown, window->selectionInfoLabel()->isVisible());
        EXPECT_EQ(c.shown, window->selectionIconView()->isVisible());
        if (c.shown) {
            EXPECT_EQ(QString::fromLatin1(c.text), window->selectionInfoLabel()->text());
        }
        for (const char* b : kSelectionButtons) {
            EXPECT_EQ(c.shown, Button(b)->isEnabled()) << b;
        }
        EXPECT_TRUE(Button("selectAllButton")->isEnabled());
        // The progress slider goes to the start of the range even when the range is too short to
        // count: a start of 2.0 in 3 s gives 66.7.
        EXPECT_NEAR(c.location / 3.0 * 100.0, window->progressSliderValue(), 0.5);
    }
    // While an overlay is up every selection button is off.
    window->applySelection(LMakeRange(0.5, 1.0));
    // Reporting progress brings the overlay up; the selection itself stays. This is why the delete
    // button comes back on after the result further down without a new selection.
    window->applyEffectProgress(10.0);
    for (const char* b : kSelectionButtons) {
        EXPECT_FALSE(Button(b)->isEnabled()) << b;
    }
    window->applyEffectResult(false);
    EXPECT_TRUE(Button("deleteButton")->isEnabled());

    // Select all turns its button off until the selection changes.
    window->selectAllAction();
    EXPECT_FALSE(Button("selectAllButton")->isEnabled());
    EXPECT_NEAR(3.0, window->waveView()->selectedRange().length, 0.01);
    EXPECT_GT(RulerSelectionBand(Ruler()).length, 1.0);
    window->applySelection(LMakeRange(0.5, 1.0));
    EXPECT_TRUE(Button("selectAllButton")->isEnabled());
}

TEST_F(EditorEditingTest, AShortMouseSelectionGetsNoRulerBandTheSameFromTheManagerDoes) {
    ASSERT_TRUE(Open());
    DragSelect(1.0, 1.5);
    EXPECT_NEAR(0.5, window->waveView()->selectedRange().length, 0.02);
    EXPECT_EQ(0.0, RulerSelectionBand(Ruler()).length);
    EXPECT_TRUE(window->selectionInfoLabel()->isVisible());
    // The same range reported by the manager (start, end) is banded.
    window->updateSelectionRange(LMakeRange(1.0, 1.5));
    // A position serves as a length, which works because time zero lies at position zero on the
    // ruler.
    EXPECT_NEAR(Ruler()->posFromMsec(500.0), RulerSelectionBand(Ruler()).length, 1e-6);
    // Longer than a second from the mouse: banded, and the text reads it (a fresh drag, away from
    // the old selection's edges).
    window->applySelection(LMakeRange(2.8, 0.0));
    // A condition that stays false makes SpinUntil a plain wait that keeps the event loop running.
    // The result is false by design and is ignored.
    SpinUntil([] { return false; }, 400);  // past the double-click interval
    DragSelect(1.25, 2.2);
    // The ends of the drag fall on whole pixels, so the last digits can go either way. The text
    // cuts off below a hundredth: a start of 1.2497 reads 01.24, one of 1.2503 reads 01.25. The
    // expected digits are therefore chosen from the real range.
    EXPECT_EQ(QStringLiteral("Select: 00:00:01.2%1 - 00:00:02.%2 Duration: 00:00:00.9%3")
                  .arg(window->waveView()->selectedRange().location < 1.25 ? 4 : 5)
                  .arg(window->waveView()->selectedRange().location + window->waveView()->selectedRange().length < 2.2
                           ? 19
                           : 20)
                  .arg(window->waveView()->selectedRange().length < 0.95 ? 4 : 5),
              window->selectionInfoLabel()->text());
    EXPECT_EQ(0.0, RulerSelectionBand(Ruler()).length);  // not more than one second
    DragSelect(0.2, 2.5);
    // Both ends come from rounded mouse positions, so start and length may be off by the width of
    // 20 ms.
    EXPECT_NEAR(Ruler()->posFromMsec(2300.0), RulerSelectionBand(Ruler()).length, Ruler()->posFromMsec(20.0));
    EXPECT_NEAR(Ruler()->posFromMsec(200.0), RulerSelectionBand(Ruler()).location, Ruler()->posFromMsec(20.0));
    // A click only places the pointer: an empty selection, no text, no band.
    QTest::mouseClick(window->waveView()->viewport(), Qt::LeftButton, Qt::NoModifier, ViewportAt(2.5));
    SpinUntil([] { return false; }, 400);  // past the double-click interval
    EXPECT_EQ(0.0, window->waveView()->selectedRange().length);
    EXPECT_FALSE(window->selectionInfoLabel()->isVisible());
    EXPECT_EQ(0.0, RulerSelectionBand(Ruler()).length);
}

// A range the manager reports past the audio's end (start, end) is kept, and banded on the ruler,
// only as far as the audio goes; a range wholly past the end gets no band.
TEST_F(EditorEditingTest, ARangeReportedPastTheEndIsBandedOnlyToTheAudiosEnd) {
    ASSERT_TRUE(Open());
    // Start 1.0 and end 5.0 over 3 s of audio: the end is cut to 3.0 and a length of 2.0 is kept.
    window->updateSelectionRange(LMakeRange(1.0, 5.0));
    EXPECT_NEAR(2.0, window->waveView()->selectedRange().length, 0.01);
    const TLWRange band = RulerSelectionBand(Ruler());
    EXPECT_NEAR(Ruler()->posFromMsec(1000.0), band.location, 1e-6);
    // The measured duration is used, not a literal 3.0, because the tolerance is a millionth of a
    // point and a tiny difference in the decoded length would show.
    EXPECT_NEAR(Ruler()->posFromMsec(Duration() * 1000.0), band.location + band.length, 1e-6)
        << "the band ends with the audio";
    window->updateSelectionRange(LMakeRange(3.5, 4.5));
    EXPECT_EQ(0.0, RulerSelectionBand(Ruler()).length);
}

// ---- the commands ----

TEST_F(EditorEditingTest, CutLeavesAnEmptySelectionAndPasteInsertsOrReplaces) {
    ASSERT_TRUE(Open());
    window->applySelection(LMakeRange(1.0, 1.0));
    // The play-head at the end: it follows the shorter audio.
    window->waveView()->setTimeInSecond(3.0);
    window->cutAction();
    // The selection collapses to its start as soon as the cut returns, before the new duration has
    // arrived, so these two lines need no waiting.
    EXPECT_DOUBLE_EQ(1.0, window->waveView()->selectedRange().location);
    EXPECT_DOUBLE_EQ(0.0, window->waveView()->selectedRange().length);
    ASSERT_TRUE(DurationBecomes(2.0));
    // The label is updated separately from the duration, so it gets a wait of its own.
    ASSERT_TRUE(SpinUntil([&] { return window->totalDurationLabel()->text() == QStringLiteral("00:00:02.00"); }, 5000));
    EXPECT_LE(Ruler()->markerLocation(), Ruler()->posFromMsec(2000.0) + 1e-6);
    EXPECT_TRUE(Button("undoButton")->isEnabled());
    EXPECT_FALSE(Button("redoButton")->isEnabled());

    // No selection: paste inserts the second at the play-head.
    window->waveView()->setTimeInSecond(0.5);
    window->applySelection(LMakeRange(0.5, 0.0));
    // 2 s plus the 1 s on the clipboard gives 3 s. The clipboard keeps its content, and the second
    // paste below gives 3 - 2 + 1 = 2 s.
    window->pasteAction();
    ASSERT_TRUE(DurationBecomes(3.0));
    // With a selection: the clipboard (1 s) replaces 2 s.
    window->applySelection(LMakeRange(0.0, 2.0));
    window->pasteAction();
    ASSERT_TRUE(DurationBecomes(2.0));
    // Without analysis marks, cut and paste must not ask anything.
    EXPECT_TRUE(alerts.texts.empty());
}

TEST_F(EditorEditingTest, CommandsThatClearAnalysisMarksAskFirstAndCancelChangesNothing) {
    ASSERT_TRUE(Open());
    // One beat mark at 1.5 s is enough to make the commands ask.
    window->waveView()->appendBeatMarks({std::make_shared<OBJC_MarkInfo>(1.5f, 1)});
    struct Case {
        const char* command;
        double length;
        int answer;  // the alert's codes: 1000 OK, 1001 Cancel
        double durationAfter;
    };
    // The confirmed delete comes last because it is the one case that shortens the audio; the
    // others rely on 3 s. The second case must also leave the mark in place although it is
    // confirmed, since the cases after it still expect a question.
    const Case cases[] = {
        {"delete", 0.0, 1001, 3.0},  // asks even with nothing selected
        {"delete", 0.0, 1000, 3.0},  // and does nothing when confirmed
        {"delete", 1.0, 1001, 3.0},
        {"mute", 1.0, 1001, 3.0},
        {"muteOutside", 1.0, 1001, 3.0},
        {"fadeIn", 1.0, 1001, 3.0},
        {"delete", 1.0, 1000, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.answer));
        window->applySelection(LMakeRange(0.5, c.length));
        // The list of texts is emptied for each case, so a count of 1 means that the command asked
        // exactly once. The button sets are not emptied, which is why the last entry is read
        // below.
        alerts.texts.clear();
        alerts.answers = {c.answer};
        const std::string command = c.command;
        if (command == "delete") {
            window->deleteAction();
        } else if (command == "mute") {
            window->muteSelection(true);
        } else if (command == "muteOutside") {
            window->muteSelection(false);
        } else {
            window->audioFade(true);
        }
        ASSERT_EQ(1u, alerts.texts.size());
        EXPECT_EQ("This operation will clear all marks on the timeline.", alerts.texts[0]);
        EXPECT_EQ((std::vector<std::string>{"OK", "Cancel"}), alerts.buttonSets.back());
        if (c.durationAfter != 3.0) {
            ASSERT_TRUE(DurationBecomes(c.durationAfter));
        } else {
            // Nothing is expected to happen, so there is no condition to wait for. The short wait
            // gives an unwanted edit time to reach the duration before it is read.
            SpinUntil([] { return false; }, 100);
            EXPECT_NEAR(3.0, Duration(), 0.01);
            // The length alone would not reveal a mute or a fade, which keep it at 3 s. The
            // changed bit does.
            EXPECT_EQ(0, Manager().editorFlag() & LWaveManager::kAudioChanged);
        }
    }
    // Without analysis marks nothing is asked; gain goes through even for an empty selection.
    window->waveView()->clearAllAubioMarks();
    alerts.texts.clear();
    window->applySelection(LMakeRange(0.2, 0.3));
    window->muteSelection(false);
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_EQ(0, window->waveView()->horizontalScrollBar()->value());
}

TEST_F(EditorEditingTest, CtrlXCAndVCutCopyAndPasteOnlyWhileEditable) {
    ASSERT_TRUE(Open());
    window->waveView()->setFocus();
    window->applySelection(LMakeRange(1.0, 1.0));
    // Locked: nothing happens.
    window->lockButtonClicked();
    EXPECT_FALSE(window->waveView()->isEditable());
    QTest::keyClick(window->waveView(), Qt::Key_X, Qt::ControlModifier);
    SpinUntil([] { return false; }, 100);
    EXPECT_NEAR(3.0, Duration(), 0.01);
    // The untouched selection matters as much as the duration: a cut empties it at once, even
    // before the engine is done.
    EXPECT_DOUBLE_EQ(1.0, window->waveView()->selectedRange().length);
    window->lockButtonClicked();
    // A key without Ctrl is consumed.
    QTest::keyClick(window->waveView(), Qt::Key_X);
    EXPECT_DOUBLE_EQ(1.0, window->waveView()->selectedRange().length);
    // Copy, then cut, then paste at the play-head.
    QTest::keyClick(window->waveView(), Qt::Key_C, Qt::ControlModifier);
    // The flag is also true after a mere copy, so it says that the clipboard has content and not
    // that audio was removed.
    EXPECT_TRUE(Manager().copyOrCut());
    QTest::keyClick(window->waveView(), Qt::Key_X, Qt::ControlModifier);
    ASSERT_TRUE(DurationBecomes(2.0));
    EXPECT_DOUBLE_EQ(0.0, window->waveView()->selectedRange().length);
    // The cut left an empty selection, so this paste inserts and adds 1 s to the 2 s left.
    QTest::keyClick(window->waveView(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(DurationBecomes(3.0));
    // Ctrl+Z undoes the paste.
    QTest::keyClick(window->waveView(), Qt::Key_Z, Qt::ControlModifier);
    // One step back removes the paste alone: the length returns to 2 s, so the cut before it is
    // still in effect.
    ASSERT_TRUE(DurationBecomes(2.0));
    EXPECT_TRUE(Button("redoButton")->isEnabled());
}

TEST_F(EditorEditingTest, UndoStatusCodesSwitchTheirButtonsOnly) {
    ASSERT_TRUE(Open());
    struct Case {
        int code;
        bool undo, redo;
    };
    Button("undoButton")->setEnabled(false);
    Button("redoButton")->setEnabled(false);
    // The cases form a sequence that starts with both buttons off, and each expects the state left
    // by the one before. Code 3 turns undo on, 1 turns redo on, 4 turns undo off and 2 turns redo
    // off; 0 and 5 leave both as they are. Changing the order changes the expected values.
    const Case cases[] = {{3, true, false}, {1, true, true}, {4, false, true}, {2, false, false}, {0, false, false},
                          {5, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        window->updateUndoRedoStatus(c.code);
        EXPECT_EQ(c.undo, Button("undoButton")->isEnabled());
        EXPECT_EQ(c.redo, Button("redoButton")->isEnabled());
    }
}

// ---- scrolling and resizing ----

TEST_F(EditorEditingTest, AHorizontalScrollReloadsTheWaveformOthersOnlyRedrawAndTheHeadersFollow) {
    ASSERT_TRUE(Open());
    window->resize(1000, 500);  // rows taller than the view: a vertical scroll range
    QTest::qWait(50);
    Ruler()->setScalePercent(Ruler()->scalePercent() + 20.0, false);  // wider than the view
    window->waveView()->calculateFrame();
    AudioEditorWaveView* wave = window->waveView();
    // There must be room to scroll in both directions: a scroll bar clamps its value, and a step
    // that changes nothing sends no signal. The first step of 1 and the vertical steps to 7 and 4
    // fit within 10; the step of 25 moves even if it is clamped.
    ASSERT_GT(wave->horizontalScrollBar()->maximum(), 10);
    ASSERT_GT(wave->verticalScrollBar()->maximum(), 10);
    // Brings the view to a state with nothing pending, so that a fetch seen after a scroll was
    // caused by that scroll. The ASSERT inside leaves only the lambda, not the test.
    const auto settle = [&] {
        wave->viewport()->repaint();  // the paint fetches what is pending
        QCoreApplication::processEvents();
        ASSERT_FALSE(wave->waveDataFetchPending());
    };
    settle();
    struct Case {
        int dx, dy;
        bool fetch;
    };
    const Case cases[] = {{0, 7, false}, {1, 0, true}, {0, -3, false}, {25, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        settle();
        // Both bars are set in every case. Setting a bar to the value it already has emits no
        // signal, so a step of 0 does not count as a scroll.
        wave->horizontalScrollBar()->setValue(wave->horizontalScrollBar()->value() + c.dx);
        wave->verticalScrollBar()->setValue(wave->verticalScrollBar()->value() + c.dy);
        EXPECT_EQ(c.fetch, wave->waveDataFetchPending());
        // The headers keep level with the rows.
        EXPECT_DOUBLE_EQ(wave->verticalScrollBar()->value(), window->headerColumnView()->contentOffset());
    }
}

TEST_F(EditorEditingTest, ResizingWhileLoadingKeepsTheOverlayOverTheWindowWithThePanelCentred) {
    // The window is built here by hand because Open() returns after the overlay has gone, and this
    // test needs it while it is up.
    clip = std::make_shared<TestClip>(tone_, 0.0, 0.0);
    clip->projectFolder = QString::fromStdString(project.Path());
    window = std::make_unique<LAudioEditorController>(clip, LRange{});
    window->setAlertService(&alerts);
    window->windowDidLoad();
    window->show();
    ASSERT_TRUE(window->progressOverlay()->isVisible());
    // Sizes above the toolbars' minimum width.
    for (const QSize size : {QSize(1120, 700), QSize(1260, 820)}) {
        window->resize(size);
        // The overlay has to follow each resize at once; no event loop is run between the resize
        // and the check.
        EXPECT_EQ(window->rect(), window->progressOverlay()->geometry());
        // The panel is 200 by 200, so in a window of 1120 by 700 it stands at 460, 250.
        EXPECT_EQ(QPoint((size.width() - 200) / 2, (size.height() - 200) / 2), window->progressPanel()->pos());
    }
    // The toolbar rows re-anchor: the edit row still ends 8 points before the middle separator.
    EXPECT_EQ(window->separatorView(QStringLiteral("opCenterMiddleLine"))->x() - 8,
              window->button(QStringLiteral("audioFadeOut"))->geometry().right() + 1);
    // Waits for the load to finish, so that the window is not torn down in the middle of it and a
    // load upset by the resizing fails here.
    ASSERT_TRUE(SpinUntil([this] { return window->waveManager()->loaded(); }, 30000));
}

// ---- long work ----

TEST_F(EditorEditingTest, GainOnALongSelectionShowsTheRingWhoseCrossCancelsWithTheAudioUnchanged) {
    // Five minutes of audio keep the gain busy long enough for the ring to appear and be clicked;
    // on the 3 s tone it might be over first. The file lies in the folder of this test, so it is
    // removed with it.
    const std::string longTone = project.File("long.wav");
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=300", "-ac",
                                   "2", "-c:a", "pcm_s16le", longTone}));
    ASSERT_TRUE(Open(longTone));
    // The waveform is taken before the gain and again after the cancel with the same arguments,
    // since the two sets of curves can be compared only over the same range and resolution.
    const std::vector<WaveChannelPath> before = Manager().updateDataStart(0.0, Duration(), 200);
    window->selectAllAction();
    window->audioDb(true);
    // The ring may not exist until the work starts, so the pointer is checked for null first and
    // fetched only after this wait.
    ASSERT_TRUE(SpinUntil([&] { return window->effectProgressView() != nullptr && window->progressOverlay()->isVisible(); },
                          10000));
    AECircleProgressView* ring = window->effectProgressView();
    // The cross in the ring's middle cancels.
    const QPoint middle = ring->cancelRect().center().toPoint();
    // The pointer is moved onto the cross before the click, as with a real mouse, so that the ring
    // has seen it there.
    QTest::mouseMove(ring, middle);
    QTest::mouseClick(ring, Qt::LeftButton, {}, middle);
    ASSERT_TRUE(SpinUntil([&] { return window->progressOverlay()->isHidden(); }, 30000));
    EXPECT_EQ(0, Manager().editorFlag() & LWaveManager::kAudioChanged);
    // A cancelled edit must not be undoable, and the selection has to survive it, as the delete
    // button shows at the end.
    EXPECT_FALSE(Button("undoButton")->isEnabled());
    const std::vector<WaveChannelPath> after = Manager().updateDataStart(0.0, Duration(), 200);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].bezier, after[i].bezier) << i;
    }
    EXPECT_TRUE(Button("deleteButton")->isEnabled());
}

// ---- the toolbar in another language ----

TEST_F(EditorEditingTest, WithTitlesTwiceAsLongTheButtonsTakeTheirFittedWidthsAndTheRowsReanchor) {
    // A language whose every title is the English one twice; the process's bundle goes back to no
    // translations at the end.
    const std::string bundle = project.Path() + "/bundle";
    std::filesystem::create_directories(bundle);
    const char* const titles[] = {"Undo", "Redo", "Delete", "Select All", "Volume +", "Volume -", "Fade In",
                                  "Fade Out", "Mute Others", "Mute", "Play", "Play Sel.", "Play Outside", "Stop",
                                  "<", ">", "Add Marker", "Delete Marker", "Fit Sel.", "Fit"};
    {
        // The inner block closes the stream, which flushes the table to disk before the bundle is
        // loaded. The titles contain no quotes or backslashes, so they are written into the JSON
        // without escaping.
        std::ofstream table(bundle + "/dd.json");
        table << "{";
        bool first = true;
        for (const char* t : titles) {
            table << (first ? "" : ",") << "\"" << t << "\":\"" << t << t << "\"";
            first = false;
        }
        table << "}";
        // An empty table for a second language, so that switching to it leaves the process without
        // translations.
        std::ofstream(bundle + "/zz.json") << "{}";
    }
    // The bundle is shared by the whole process, so it is put back in a destructor, which also
    // runs when an ASSERT leaves the test early. This local object is destroyed before the
    // fixture's members, so the folder it loads from still exists.
    struct Restore {
        std::string folder;
        ~Restore() {
            SetLanguageBundleLanguage("zz");
            LoadLanguageBundle(folder);
        }
    } restore{bundle};
    // The language is set first because loading reads the table of the current one. Both steps
    // come before Open(), since the window takes its titles and widths while it is built.
    SetLanguageBundleLanguage("dd");
    ASSERT_TRUE(LoadLanguageBundle(bundle));
    ASSERT_TRUE(Open());
    // The expected width comes from the button's own size hint, so the test does not depend on the
    // font of the machine.
    const auto w44 = [&](const char* n) { return std::max(44, Button(n)->sizeHint().width()); };
    EXPECT_EQ(QStringLiteral("UndoUndo"), Button("undoButton")->text());
    for (const char* n : {"undoButton", "redoButton", "deleteButton", "audioFadeIn", "audioFadeOut",
                          "muteUnselectionButton", "muteSelectionButton", "fitTrackButton"}) {
        EXPECT_EQ(w44(n), Button(n)->width()) << n;
    }
    EXPECT_GT(Button("selectAllButton")->width(), 44);
    EXPECT_EQ(Button("undoButton")->geometry().right() + 1, Button("redoButton")->x());
    EXPECT_EQ(Button("redoButton")->geometry().right() + 1, Button("deleteButton")->x());
    EXPECT_EQ(Button("deleteButton")->geometry().right() + 1 + 8, window->separatorView("opUndoRedoLine")->x());
    // The separators can shift when the window widens itself, so their positions are read from the
    // window and not written as numbers.
    const int middle = window->separatorView("opCenterMiddleLine")->x();
    EXPECT_EQ(middle - 8, Button("audioFadeOut")->geometry().right() + 1);
    EXPECT_EQ(middle + 8, Button("muteUnselectionButton")->x());
    EXPECT_EQ(Button("audioDBIncrease")->x() - 8, window->separatorView("opCenterLeftLine")->x());
    const int playback = window->separatorView("playbackLine")->x();
    EXPECT_EQ(playback - 8 - w44("nextFrameButton"), Button("nextFrameButton")->x());
    EXPECT_EQ(Button("nextFrameButton")->x() - w44("prevFrameButton"), Button("prevFrameButton")->x());
    EXPECT_EQ(playback + 8, Button("insertBeatPointButton")->x());
    // Nothing overlaps in the edit and processing rows.
    EXPECT_LT(Button("selectAllButton")->geometry().right(), window->separatorView("opCenterLeftLine")->x());
    EXPECT_GT(Button("selectAllButton")->x(), window->separatorView("opUndoRedoLine")->x());
    // The window widened itself so that the processing row ends before lock and save, and the
    // marks before the zoom buttons.
    EXPECT_LE(window->separatorView("opCenterRightLine")->x() + 8, Button("lockButton")->x());
    EXPECT_LE(Button("removeBeatPointButton")->geometry().right() + 8,
              std::min(Button("fitSelectionButton")->x(), Button("fitTrackButton")->x()));
    // The transport row grows to the left too, and its last button must not leave the window.
    EXPECT_GE(Button("playButton")->x(), 0);
}

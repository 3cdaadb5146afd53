// The audio editor's marks, analysis and progress ring over the real engine (offscreen): the mark
// buttons and the key "m", marks asked for by the waveform, analysis results (from the real
// analysis window and engine), and the ring of an effect or analysis with its cross.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "OpenedEditor.h"
#include "audioeditor/AEAudioBeatAnalyzeWindowController.h"
#include "controls/LStepperField.h"
#include "controls/StepSlider.h"
#include "controls/TitleColorButtons.h"
#include "timeline/LTimelineRulerView.h"

using namespace aetest;

namespace {

// Drives a loaded editor window through clicks, keys and direct calls to its handlers, then reads
// the outcome back from the window and its parts. Custom marks are read from the wave manager
// through MarkTimes, while analysis marks are read from the waveform view through AnalysisMarks,
// so a test can check one kind without the other. The window is null until Open succeeds, so every
// helper here needs a successful Open first. The suite's tests share one three-second tone file,
// but each Open builds its own clip and window.
class MarksTest : public OpenedEditorTest {
protected:
    // Quiet from 1 s to 2 s.
    static void SetUpTestSuite() { MakeTone(3.0, {0.25, 0.0, 0.9}); }
    // Sorting makes comparisons independent of the order in which the manager holds the marks.
    // Duplicates are kept, so a mark inserted twice shows up as an extra entry.
    std::vector<double> MarkTimes() {
        std::vector<double> times;
        for (const auto& mark : Manager().manulMarksArray()) {
            times.push_back(mark->markTime());
        }
        std::sort(times.begin(), times.end());
        return times;
    }
    // The ruler places its marker by position, not by time, so seconds go through milliseconds
    // first: 0.5 s becomes 500 ms and then a ruler position.
    void PlaceHead(double seconds) { Ruler()->setMarkerLocation(Ruler()->posFromMsec(seconds * 1000.0)); }
    // Unlike MarkTimes this keeps the view's own order, so a test that indexes the result also
    // relies on that order. The second value of a pair is the mark's kind.
    std::vector<std::pair<float, int>> AnalysisMarks() {
        std::vector<std::pair<float, int>> marks;
        for (const auto& mark : window->waveView()->beatMarks()) {
            marks.emplace_back(mark->value(), mark->paramType());
        }
        return marks;
    }
};

}  // namespace

TEST_F(MarksTest, InsertMarksThePlayHeadWithoutSelectionOrWhilePlayingElseTheSelection) {
    struct Case {
        const char* what;
        LRange selection;
        bool playing;
        bool key;  // "m" instead of the button
        bool analysisMarkInside;
        std::vector<double> marks;
    };
    // With selection {1.0, 0.5} both ends are marked, 1.0 and 1.5. With {1.0, 1.0} and an analysis
    // mark at 1.25 inside it, only 1.25 becomes a custom mark and the ends get none.
    const Case cases[] = {
        {"no selection, key", {0.5, 0.0}, false, true, false, {0.5}},
        {"selection, button", {1.0, 0.5}, false, false, false, {1.0, 1.5}},
        {"selection with an analysis mark", {1.0, 1.0}, false, true, true, {1.25}},
        {"selection while playing, key", {1.0, 0.5}, true, true, false, {}},  // the play-head's time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open());
        window->applySelection(c.selection);
        PlaceHead(c.selection.location);
        if (c.analysisMarkInside) {
            auto beat = std::make_shared<OBJC_MarkInfo>(1.25f, 1);
            beat->setDisplay(true);  // as the waveform draws it
            window->waveView()->appendBeatMarks({beat});
        }
        if (c.playing) {
            Manager().startPlay();
            ASSERT_TRUE(PlayingBecomes(true));
            ASSERT_TRUE(SpinUntil([&] { return PlayHead() > 0.1; }, 10000));
        }
        // Read before the key press, because playback goes on moving the head while the key is
        // handled. The 0.2 s tolerance below covers that drift; the cases that don't play allow
        // only 2 ms.
        const double head = PlayHead();
        if (c.key) {
            QTest::keyClick(window.get(), Qt::Key_M);
        } else {
            QTest::mouseClick(Button("insertBeatPointButton"), Qt::LeftButton);
        }
        const std::vector<double> expected = c.playing ? std::vector<double>{head} : c.marks;
        const std::vector<double> got = MarkTimes();
        // Has to be an ASSERT: the loop below indexes both vectors by the size of one.
        ASSERT_EQ(expected.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(expected[i], got[i], c.playing ? 0.2 : 2e-3);
        }
        if (c.playing) {
            Manager().stopPlay();
            ASSERT_TRUE(PlayingBecomes(false));
        }
        // Open constructs the new window before it lets go of the old one, so without this reset
        // two editors would be alive at once between cases.
        window.reset();
    }
}

TEST_F(MarksTest, RemoveTakesTheSelectedMarkAtThePlayHeadOrTheMarksInTheSelection) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Manager().insertCustomMarkAtTimes({0.5, 1.2, 1.4, 2.5}));
    // Without a selection: the mark the user selected, at the play-head.
    window->applySelection(LMakeRange(2.5, 0.0));
    PlaceHead(2.5);
    const auto marks = Manager().manulMarksArray();
    // Exact comparison works because 2.5 has an exact binary form. The whole-vector checks below
    // also expect 1.2 and 1.4 back bit for bit, so a mark time that passed through float would
    // fail them.
    const auto at25 = std::find_if(marks.begin(), marks.end(), [](const auto& m) { return m->markTime() == 2.5; });
    ASSERT_NE(marks.end(), at25);
    window->audioEditorWaveViewSetCustomMarkSelected(window->waveView(), *at25);
    EXPECT_TRUE(Button("removeBeatPointButton")->isEnabled());
    window->beatPointOperation(false);
    EXPECT_EQ((std::vector<double>{0.5, 1.2, 1.4}), MarkTimes());
    EXPECT_FALSE(Button("removeBeatPointButton")->isEnabled());
    // A selection without marks changes nothing, and the button goes off all the same.
    window->applySelection(LMakeRange(1.6, 0.5));
    // Removal has just disabled the button, and a disabled button ignores clicks. It is enabled by
    // hand so that the click reaches the handler with a selection, 1.6 to 2.1, that holds no mark.
    Button("removeBeatPointButton")->setEnabled(true);
    QTest::mouseClick(Button("removeBeatPointButton"), Qt::LeftButton);
    EXPECT_EQ((std::vector<double>{0.5, 1.2, 1.4}), MarkTimes());
    EXPECT_FALSE(Button("removeBeatPointButton")->isEnabled());
    // A selection takes every mark in it, as one undoable step.
    window->applySelection(LMakeRange(1.0, 0.5));
    // The range 1.0 to 1.5 covers 1.2 and 1.4 and leaves 0.5.
    window->beatPointOperation(false);
    EXPECT_EQ((std::vector<double>{0.5}), MarkTimes());
    // One undo has to bring back both marks. 2.5 stays away because its removal was an earlier
    // step.
    window->undoAction();
    EXPECT_EQ((std::vector<double>{0.5, 1.2, 1.4}), MarkTimes());
}

TEST_F(MarksTest, TheWaveformsMarkRequestsSeekMoveAndSelect) {
    ASSERT_TRUE(Open());
    window->applySelection(LMakeRange(0.5, 1.0));
    // A new mark from the waveform: the player goes there, the selection empties, the mark is added.
    window->audioEditorWaveViewNewCustomMark(window->waveView(), Ruler()->posFromMsec(2000.0));
    // Guards the front() below, which is undefined on an empty vector.
    ASSERT_EQ(1u, MarkTimes().size());
    EXPECT_NEAR(2.0, MarkTimes().front(), 2e-3);
    EXPECT_DOUBLE_EQ(0.0, window->waveView()->selectedRange().length);
    EXPECT_FALSE(window->selectionInfoLabel()->isVisible());
    // An analysis mark dragged to 0.75 s becomes a moved mark (type 4) there.
    auto beat = std::make_shared<OBJC_MarkInfo>(1.5f, 1);
    window->waveView()->appendBeatMarks({beat});
    // The drag changes the mark object itself, so the local pointer shows the new kind and time:
    // position 750 ms gives 0.75 s.
    window->audioEditorWaveViewDragMark(window->waveView(), beat, Ruler()->posFromMsec(750.0));
    EXPECT_EQ(4, beat->paramType());
    EXPECT_NEAR(0.75, beat->value(), 1e-3);
    // Selecting a custom mark selects exactly that one.
    ASSERT_TRUE(Manager().insertCustomMarkAtTime(2.5));
    const auto marks = Manager().manulMarksArray();
    // Every mark starts out selected, so the front one can end up unselected only if the call
    // clears the others as well as setting its own.
    for (const auto& m : marks) {
        m->setSelected(true);
    }
    window->audioEditorWaveViewSetCustomMarkSelected(window->waveView(), marks.back());
    EXPECT_FALSE(marks.front()->isSelected());
    EXPECT_TRUE(marks.back()->isSelected());
}

TEST_F(MarksTest, AnalysisResultsReplaceTheMarksWithTheKindsThatWereFound) {
    ASSERT_TRUE(Open());
    window->waveView()->appendBeatMarks({std::make_shared<OBJC_MarkInfo>(0.3f, 1), std::make_shared<OBJC_MarkInfo>(0.6f, 3)});
    window->applyEffectProgress(40.0);
    ASSERT_NE(nullptr, window->effectProgressView());
    // Each flag says whether the list after it counts. Only the first is true, so the mark at 1.1
    // is taken, those at 1.2 and 1.3 are dropped despite being passed, and the earlier ones at 0.3
    // and 0.6 are replaced.
    window->analyzeAubioMarksFinished(true, {std::make_shared<OBJC_MarkInfo>(1.1f, 2)}, false,
                                      {std::make_shared<OBJC_MarkInfo>(1.2f, 1)}, false,
                                      {std::make_shared<OBJC_MarkInfo>(1.3f, 3)});
    EXPECT_EQ((std::vector<std::pair<float, int>>{{1.1f, 2}}), AnalysisMarks());
    // The ring went with the results; the cover stays until the result report.
    EXPECT_EQ(nullptr, window->effectProgressView());
    EXPECT_TRUE(window->progressOverlay()->isVisible());
    window->applyEffectResult(true);
    EXPECT_TRUE(window->progressOverlay()->isHidden());
}

TEST_F(MarksTest, TheAnalysisWindowFindsTheQuietPartsEndsOnTheRealAudio) {
    ASSERT_TRUE(Open());
    // The user in the analysis window: silence only, at -60 dB, then Apply.
    bool driven = false;
    // Queued before the click, since the click returns only after the window has closed; the timer
    // fires from the event loop that runs meanwhile. If the window isn't up by then, `driven`
    // stays false and the ASSERT after the click reports it.
    QTimer::singleShot(0, window.get(), [&] {
        AEAudioBeatAnalyzeWindowController* beat = window->beatWindowController();
        if (beat == nullptr || !beat->isVisible()) {
            return;
        }
        driven = true;
        beat->gcCheckButton()->setChecked(false);
        beat->dbCheckButton()->setChecked(false);
        // click() emits the button's clicked signal, which setChecked() doesn't.
        beat->mtCheckButton()->click();
        beat->mtStepperField()->setDoubleValue(-60.0);
        // Reports the new value as the field would; the slider check after the click shows that it
        // was carried over to the slider.
        beat->stepperFieldValueDidChanged(beat->mtStepperField());
        QTest::mouseClick(beat->applyDetectButton(), Qt::LeftButton);
    });
    QTest::mouseClick(Button("analyzeButton"), Qt::LeftButton);
    ASSERT_TRUE(driven);
    EXPECT_NEAR(-60.0, window->beatWindowController()->mtSlider()->doubleValue(), 1e-6);
    // The analysis finishes after the click has returned, so both conditions are polled: marks
    // present and the cover gone.
    ASSERT_TRUE(SpinUntil([&] { return window->waveView()->hasAubioMarks() && window->progressOverlay()->isHidden(); },
                          30000));
    const auto marks = AnalysisMarks();
    // The tone is silent from 1 s to 2 s, so one quiet part yields two marks, one at each end.
    ASSERT_EQ(2u, marks.size());
    EXPECT_NEAR(1.0, marks[0].first, 0.05);
    EXPECT_NEAR(2.0, marks[1].first, 0.05);
    EXPECT_EQ(3, marks[0].second);
    // The same window opens again.
    AEAudioBeatAnalyzeWindowController* first = window->beatWindowController();
    QTimer::singleShot(0, window.get(), [&] { window->beatWindowController()->reject(); });
    QTest::mouseClick(Button("analyzeButton"), Qt::LeftButton);
    EXPECT_EQ(first, window->beatWindowController());
}

TEST_F(MarksTest, TheRingsCrossStopsTheWorkAndLeavesAudioAndMarksAsTheyWere) {
    const std::string longTone = folder_->File("long.wav");
    // The clip must be long enough for the work to be still running when the polls below look for
    // the ring.
    ASSERT_TRUE(MakeSteppedTone(longTone, 240.0, {0.5}));
    ASSERT_TRUE(Open(longTone));
    ASSERT_TRUE(Manager().insertCustomMarkAtTime(100.0));
    window->waveView()->appendBeatMarks({std::make_shared<OBJC_MarkInfo>(50.0f, 1)});
    const double duration = Manager().duration();
    // The height of the drawn waveform between 10 s and 20 s stands for the audio's level: a gain
    // that had been applied would change it, while the duration would stay the same.
    const double height = Manager().updateDataStart(10.0, 20.0, 100).front().bezier.boundingRect().height();
    ASSERT_TRUE(Manager().audioDBIncrease(LMakeRange(0.0, duration)));
    ASSERT_TRUE(SpinUntil([&] { return window->effectProgressView() != nullptr; }, 10000));
    AECircleProgressView* ring = window->effectProgressView();
    EXPECT_TRUE(window->progressOverlay()->isVisible());
    EXPECT_FALSE(Button("exportButton")->isEnabled());
    EXPECT_FALSE(Button("effectButton")->isEnabled()) << "the selection's commands wait for the result";
    // The ring follows a report that goes back.
    window->applyEffectProgress(30.0);
    window->applyEffectProgress(20.0);
    EXPECT_DOUBLE_EQ(20.0, ring->progress());
    // The pointer over the cross, then a press on it.
    const QPoint cross = ring->cancelRect().center().toPoint();
    QMouseEvent move(QEvent::MouseMove, cross, ring->mapToGlobal(cross), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the ring has handled the move before the press arrives.
    QApplication::sendEvent(ring, &move);
    QTest::mouseClick(ring, Qt::LeftButton, {}, cross);
    // The cover stays until the engine's result.
    EXPECT_TRUE(window->progressOverlay()->isVisible());
    ASSERT_TRUE(SpinUntil([&] { return window->progressOverlay()->isHidden(); }, 30000));
    EXPECT_NEAR(duration, Manager().duration(), 1e-6);
    EXPECT_EQ(0, Manager().editorFlag() & LWaveManager::kAudioChanged);
    EXPECT_NEAR(height, Manager().updateDataStart(10.0, 20.0, 100).front().bezier.boundingRect().height(), 0.5);
    EXPECT_EQ((std::vector<double>{100.0}), MarkTimes());
    EXPECT_EQ(1u, AnalysisMarks().size());
    EXPECT_TRUE(Button("exportButton")->isEnabled());

    // An analysis stopped from its ring leaves the analysis marks as they were.
    Manager().analyzeAubio(true, -90.0f, true, true, -60.0f);
    ASSERT_TRUE(SpinUntil([&] { return window->effectProgressView() != nullptr; }, 10000));
    // Fetched again, since the ring of the stopped effect can't be relied on to outlive its work.
    // `cross` is reused, which holds as long as both rings have the same layout.
    ring = window->effectProgressView();
    QMouseEvent again(QEvent::MouseMove, cross, ring->mapToGlobal(cross), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(ring, &again);
    QTest::mouseClick(ring, Qt::LeftButton, {}, cross);
    ASSERT_TRUE(SpinUntil([&] { return window->progressOverlay()->isHidden(); }, 30000));
    // The condition inside Settle is never true, so this runs the event loop for the full 300 ms
    // and gives a late result the chance to show up before the marks are checked.
    Settle(300);
    EXPECT_EQ((std::vector<std::pair<float, int>>{{50.0f, 1}}), AnalysisMarks());
    EXPECT_NEAR(duration, Manager().duration(), 1e-6);
}

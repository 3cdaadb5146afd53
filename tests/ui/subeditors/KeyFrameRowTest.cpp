// Key-frame rows over the real key-framed crop of a clip whose start is trimmed (clip times differ
// from file times): what a row shows, and each edit as one step of the sub-edit's undo stack.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "MotionPartsFixture.h"
#include "controls/ColorView.h"
#include "controls/MouseOverButton.h"
#include "controls/TrackingButton.h"
#include "subeditors/motion/CameraFrameViewController.h"
#include "subeditors/motion/KeyFrameTableCell.h"
#include "support/SpinEventLoop.h"

namespace {

using Ev = CommandWrapper::Event;

// Puts the middle one of three key frames in the row, so that there is a neighbour on either side
// for a typed time to run into. The tests work the row's controls or call its slots, then compare
// the model behind it and the depth of the sub-edit's undo stack.
class KeyFrameRowTest : public motiontest::MotionPartsTest {
protected:
    void SetUp() override {
        MotionPartsTest::SetUp();
        // A skip or fatal failure in the base SetUp() only leaves that function, so it has to be
        // looked for here before anything is built on top of it.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(AddAt(0.0));
        ASSERT_TRUE(AddAt(1000.0));
        ASSERT_TRUE(AddAt(2000.0));
        // Whatever the additions recorded is dropped, so SubSteps() starts at 0 and counts only
        // what a test does.
        Sub().Clear();
        cell = std::make_unique<KeyFrameTableCell>();
        // As the editor does: after a change went through, the tags are read again.
        QObject::connect(cell.get(), &KeyFrameTableCell::subChangePerformed, cell.get(),
                         [this] { Show(shown); });
        Show(1);
    }
    void TearDown() override {
        // The row was handed video, so it goes while the base fixture is still standing.
        cell.reset();
        MotionPartsTest::TearDown();
    }
    // The row shows key frame `index` (the tags read afresh, as the editor does after a change).
    void Show(int index) {
        // Kept for the subChangePerformed handler, which shows the same position again. The index
        // must lie within the list just read: 0 to 2 after SetUp().
        shown = index;
        tags = Tags();
        cell->setPropertyMgr(video);
        cell->setClipValidRange(range);
        cell->setPresentFPS(fps);
        // The tag comes last, when the manager, range and rate it is shown with are in place: the
        // row's file time is the tag's clip time plus the start of the range.
        cell->setObjectValue(tags[index]);
    }
    // The model is asked by file time while the tags hold clip times. With a range starting at
    // 500, a key frame at clip time 1000 is found at 1500. It is read anew at each use, because
    // moving the key frame changes it.
    double T() const { return cell->nodeFileTime(); }
    // What the field does when the user has typed into it.
    void TypeTime(LStepperTimeField* field, int second, int frame) {
        // Hour and minute are zeroed, so second and frame alone make the time: 3 and 20 at 25
        // frames a second are 3800 ms. The row's slot is then called directly with the field that
        // changed.
        field->setHour(0);
        field->setMinute(0);
        field->setSecond(second);
        field->setFrameValue(frame);
        cell->stepperTimerFieldValueDidChange(field);
    }

    CameraTagList tags;
    // Index given to the last Show().
    int shown = 1;
    std::unique_ptr<KeyFrameTableCell> cell;
};

TEST_F(KeyFrameRowTest, ARowShowsItsKeyFrameAndCountsFramesAtTheRulersRateOr25) {
    // The name counts from 1, so index 1 reads as 2.
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("Keyframe 2"));
    EXPECT_NEAR(T(), tags[1]->time() + range.location, 1e-9) << "file time = clip time + the range's start";
    EXPECT_EQ(cell->rotateDegreeField()->text(), QStringLiteral("0"));
    EXPECT_EQ(cell->transSmoothBtn()->isChecked(), tags[1]->smooth());
    EXPECT_EQ(cell->inFramePopup()->isEnabled(), tags[1]->smooth()) << "a type only while smooth";

    // A tag of our own at 1480 ms: the frames of its 480 ms at the rate shown.
    auto tag = std::make_shared<CameraPosTag>(1480.0);
    // The hold shows how part frames are rounded: 250 ms are 6.25 frames at 25, shown as 6, but
    // 7.5 at 30 and 12.5 at 50, shown as 8 and 13. The 480 ms of the time are 14.4 frames at 30,
    // shown as 14. So the nearest frame counts, with halves going up.
    tag->setDuration(250.0);
    struct Case {
        double presentFps;
        double shownFps;
        int frames;
        int holdFrames;
    };
    // Rates of 0 and 1 both fall back to 25; 30 and 50 are taken as they are.
    for (const Case c : {Case{0.0, 25.0, 12, 6}, Case{1.0, 25.0, 12, 6}, Case{30.0, 30.0, 14, 8},
                         Case{50.0, 50.0, 24, 13}}) {
        cell->setPresentFPS(c.presentFps);
        // The tag is handed over again after each rate, so the counts checked below belong to that
        // rate.
        cell->setObjectValue(tag);
        EXPECT_DOUBLE_EQ(cell->videoFrameRate(), c.shownFps) << c.presentFps;
        EXPECT_DOUBLE_EQ(cell->timeStepperField()->fps(), c.shownFps) << c.presentFps;
        EXPECT_EQ(cell->timeStepperField()->second(), 1) << c.presentFps;
        EXPECT_EQ(cell->timeStepperField()->frameValue(), c.frames) << c.presentFps;
        EXPECT_EQ(cell->durationStepperField()->frameValue(), c.holdFrames) << c.presentFps;
    }
}

TEST_F(KeyFrameRowTest, TheRectangleSummaryNamesTheRatioAndAboveTenReadsCustom) {
    struct Case {
        int ratio;
        const char* name;
    };
    for (const Case c :
         {Case{2, "[4:3]"}, Case{0, "[Original]"}, Case{10, "[Custom]"}, Case{11, "[Custom]"}}) {
        // This goes straight to the model and past the row, hence the Show(1) before the label is
        // read.
        video->setCropRatio(T(), c.ratio);
        // The model keeps 11 as it is, so reading it as Custom is the doing of the label alone.
        ASSERT_EQ(video->getSelectedCropRatio(T()), c.ratio);
        Show(1);
        const QRectF frame = tags[1]->frame();
        // The expected text is built from the tag's own rectangle, since a new ratio may reshape
        // it. The format rounds each number to a whole one.
        const QString expected =
            QString::asprintf("(%.f, %.f) %.fx%.f ", frame.x(), frame.y(), frame.width(), frame.height()) +
            QString::fromLatin1(c.name);
        EXPECT_EQ(cell->frameSizeLabel()->text(), expected);
    }
}

TEST_F(KeyFrameRowTest, TimesAreHeldToTheKeyFramesRangeAndEachEditIsOneStep) {
    QSignalSpy performed(cell.get(), &KeyFrameTableCell::subChangePerformed);
    // Both limits are noted before the first edit. Moving this key frame leaves its neighbours
    // where they are, so the lower limit must still be the same after the move.
    const double maxTime = tags[1]->maxTime();
    const double minTime = tags[1]->minTime();
    // Beyond the next key frame: the field shows maxTime and the key frame moves there.
    TypeTime(cell->timeStepperField(), 3, 20);
    // The field holds whole frames and the limit need not fall on one, so a frame of difference is
    // allowed here. The model's own time is held to half a frame below.
    EXPECT_NEAR(cell->timeStepperField()->timeValue(), std::trunc(maxTime), FramePeriod());
    std::vector<double> times = ClipTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1], maxTime, FramePeriod() / 2.0) << "moved to maxTime in file time";
    EXPECT_EQ(SubSteps(), 1);
    ASSERT_EQ(performed.size(), 1);
    EXPECT_EQ(performed.at(0).at(0).toUInt(), static_cast<unsigned>(Ev::MoveNode));

    // Before the previous key frame: held at minTime (the tags read again, as the editor does).
    Show(1);
    TypeTime(cell->timeStepperField(), 0, 0);
    times = ClipTimes();
    // The handler has read the tags again by now, so this limit comes from the tag as it stands
    // after the second move.
    EXPECT_NEAR(times[1], tags[1]->minTime(), FramePeriod() / 2.0);
    EXPECT_NEAR(tags[1]->minTime(), minTime, 1e-6);
    EXPECT_EQ(SubSteps(), 2);

    // A hold longer than its maximum is cut to it.
    Show(1);
    const double maxHold = tags[1]->maxDuration();
    ASSERT_GT(maxHold, 0.0);
    TypeTime(cell->durationStepperField(), 9, 0);
    // Only receives the second result of cropGetDuration(); the test compares the returned hold.
    double longest = 0.0;
    EXPECT_NEAR(video->cropGetDuration(T(), longest), maxHold, 1e-6);
    EXPECT_NEAR(cell->durationStepperField()->timeValue(), maxHold, FramePeriod());
    EXPECT_EQ(SubSteps(), 3);
    EXPECT_EQ(performed.last().at(0).toUInt(), static_cast<unsigned>(Ev::NodeDuration));
    // The field reports a value that stayed the same as well: nothing recorded.
    TypeTime(cell->durationStepperField(), 9, 0);
    // The 9 seconds are cut to the same maximum as before, so the model has nothing to change and
    // the count stays at 3.
    EXPECT_EQ(SubSteps(), 3);
    // One undo takes back the hold alone and leaves the two moves, so T() still finds the key
    // frame.
    Sub().Undo();
    EXPECT_NEAR(video->cropGetDuration(T(), longest), 0.0, 1e-6);
}

TEST_F(KeyFrameRowTest, RotationStepsTypingAndArrowKeysStopAt360000AndRefuseText) {
    // From 0: clockwise, the Up and Down keys, each one step.
    cell->rotateClockwiseButton()->click();
    EXPECT_DOUBLE_EQ(video->cropDegreeOfRotate(T()), 1.0);
    Show(1);
    QTest::keyClick(cell->rotateDegreeField(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(video->cropDegreeOfRotate(T()), 2.0);
    Show(1);
    QTest::keyClick(cell->rotateDegreeField(), Qt::Key_Down);
    // The second Down comes without a Show() in the test, so it relies on the row having taken up
    // the angle left by the first: 2, then 1, then 0.
    QTest::keyClick(cell->rotateDegreeField(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(video->cropDegreeOfRotate(T()), 0.0);
    // One click, one Up and two Downs.
    EXPECT_EQ(SubSteps(), 4);

    // Text that is no number: refused, the stored angle shown again.
    Show(1);
    cell->rotateDegreeField()->setText(QStringLiteral("abc"));
    // Return is what hands the typed text to the row; setText() alone only changes what the field
    // displays.
    QTest::keyClick(cell->rotateDegreeField(), Qt::Key_Return);
    EXPECT_EQ(cell->rotateDegreeField()->text(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(video->cropDegreeOfRotate(T()), 0.0);
    EXPECT_EQ(SubSteps(), 4);

    // 400000 typed: written back as 360000 and sent.
    cell->rotateDegreeField()->setText(QStringLiteral("400000"));
    QTest::keyClick(cell->rotateDegreeField(), Qt::Key_Return);
    EXPECT_EQ(cell->rotateDegreeField()->text(), QStringLiteral("360000"));
    EXPECT_DOUBLE_EQ(video->cropDegreeOfRotate(T()), 360000.0);
    EXPECT_EQ(SubSteps(), 5);

    // At 360000 a clockwise step sends nothing; anticlockwise does.
    Show(1);
    // The slot takes the pressed button as its argument and tells the direction from it.
    cell->onRotateAngleDegreeButtonClicked(cell->rotateClockwiseButton());
    EXPECT_DOUBLE_EQ(video->cropDegreeOfRotate(T()), 360000.0);
    EXPECT_EQ(SubSteps(), 5);
    cell->onRotateAngleDegreeButtonClicked(cell->rotateUnclockwiseButton());
    EXPECT_DOUBLE_EQ(video->cropDegreeOfRotate(T()), 359999.0);
    // The four single steps, the typed angle and this one; the refused text and the step at the
    // limit added none.
    EXPECT_EQ(SubSteps(), 6);
}

TEST_F(KeyFrameRowTest, SmoothAndItsTypeAreOneStepEach) {
    const bool smooth = video->cropIsSmooth(T());
    // Both values are worked out before the first click, so the loop flips the setting and flips
    // it back, whichever way it started.
    for (const bool want : {!smooth, smooth}) {
        cell->transSmoothBtn()->click();
        EXPECT_EQ(video->cropIsSmooth(T()), want);
        EXPECT_EQ(cell->transSmoothBtn()->isChecked(), want);
        EXPECT_EQ(cell->inFramePopup()->isEnabled(), want);
    }
    // The loop ends in the state the key frame started with. If that was not smooth, one more
    // click is needed, as the type can be chosen only while smooth.
    if (!video->cropIsSmooth(T())) {
        cell->transSmoothBtn()->click();
    }
    ASSERT_TRUE(cell->inFramePopup()->isEnabled());
    // Two or three clicks have been recorded by now, depending on the start, so the type's step is
    // counted from here.
    const int steps = SubSteps();
    cell->inFramePopup()->setCurrentIndex(3);
    // QComboBox does not emit activated() when the index is set by code, so the row's handler is
    // called here by hand. Still only one step may result.
    cell->onSmoothTypeChanged();
    EXPECT_EQ(video->cropSmoothType(T()), 3);
    EXPECT_EQ(cell->inFramePopup()->currentIndex(), 3);
    EXPECT_EQ(SubSteps(), steps + 1);
    // Unwinding the whole stack must bring back the state from before the first click, however
    // many steps there were.
    while (Sub().CanUndo()) {
        Sub().Undo();
    }
    EXPECT_EQ(video->cropIsSmooth(T()), smooth);
    EXPECT_EQ(video->cropSmoothType(T()), 0);
}

TEST_F(KeyFrameRowTest, APopoverVisitIsOneStepWhoseUndoRestoresTheRectangle) {
    const QRectF before(video->cropPos(T()), video->cropSize(T()));
    QSignalSpy performed(cell.get(), &KeyFrameTableCell::subChangePerformed);
    video->setCropRatio(T(), 10);  // free ratio: width and height apart
    // The change of ratio is preparation and must not count as a step, so the rectangle in free is
    // what undo has to come back to.
    Sub().Clear();
    const QRectF free(video->cropPos(T()), video->cropSize(T()));

    cell->editFrameSize(cell->frameEditButton());
    ASSERT_NE(cell->popover(), nullptr);
    ASSERT_TRUE(SpinUntil([&] { return cell->popover()->isVisible(); }, 2000));
    CameraFrameViewController* editor = cell->frameViewController();
    ASSERT_NE(editor, nullptr);
    EXPECT_DOUBLE_EQ(editor->curNodeTime(), T());
    // Different factors for width and height would not both hold if one side still pulled the
    // other along. Rounding down gives whole numbers, which the fields can show exactly.
    for (auto [field, value] : {std::pair{editor->wStepperField(), std::floor(free.width() * 0.5)},
                                std::pair{editor->hStepperField(), std::floor(free.height() * 0.4)}}) {
        field->stepperValueField()->setText(QString::number(value));
        QTest::keyClick(field->stepperValueField(), Qt::Key_Return);
    }
    const QRectF edited(video->cropPos(T()), video->cropSize(T()));
    EXPECT_DOUBLE_EQ(edited.width(), std::floor(free.width() * 0.5));
    EXPECT_DOUBLE_EQ(edited.height(), std::floor(free.height() * 0.4));
    // The model already has the new size at this point; only the undo step waits until the popover
    // closes.
    EXPECT_EQ(SubSteps(), 0) << "nothing recorded while the popover shows";

    cell->popover()->hide();
    EXPECT_EQ(SubSteps(), 1);
    ASSERT_EQ(performed.size(), 1);
    EXPECT_EQ(performed.at(0).at(0).toUInt(), static_cast<unsigned>(Ev::NodeChange));
    Sub().Undo();
    // One undo takes back both the width and the height, as they were recorded together when the
    // popover was hidden.
    EXPECT_EQ(QRectF(video->cropPos(T()), video->cropSize(T())), free);
    Sub().Redo();
    EXPECT_EQ(QRectF(video->cropPos(T()), video->cropSize(T())), edited);
    EXPECT_NE(edited, before);

    // Opened and closed without a change: nothing recorded; the popover is kept, its content new.
    KeyFramePopover* popover = cell->popover();
    cell->editFrameSize(cell->frameEditButton());
    EXPECT_EQ(cell->popover(), popover);
    EXPECT_NE(cell->frameViewController(), editor);
    cell->popover()->hide();
    EXPECT_EQ(SubSteps(), 1);
}

TEST_F(KeyFrameRowTest, DeleteRemovesTheKeyFrameBeforeItTellsTheEditor) {
    // One entry for each notice, holding the number of key frames the model had at that moment.
    // Its size shows that the notice came once, its value that the model was changed first.
    std::vector<size_t> countsWhenTold;
    std::shared_ptr<CameraPosTag> told;
    QObject::connect(cell.get(), &KeyFrameTableCell::keyFrameNodeDeleted, cell.get(),
                     [&](const std::shared_ptr<CameraPosTag>& tag) {
                         told = tag;
                         countsWhenTold.push_back(static_cast<size_t>(video->cropNodes().size()));
                     });
    // Taken beforehand, since the key frame this time belongs to is gone after the click.
    const double removed = T();
    cell->deleteBtn()->click();
    ASSERT_EQ(countsWhenTold.size(), 1u);
    EXPECT_EQ(countsWhenTold[0], 2u) << "removed before the notice";
    EXPECT_EQ(told, tags[1]);
    // The count alone would not show which key frame went, so none may be left within 1 ms of the
    // old time.
    for (double t : video->cropNodes()) {
        EXPECT_GT(std::fabs(t - removed), 1.0);
    }
    EXPECT_EQ(SubSteps(), 1);
}

TEST_F(KeyFrameRowTest, SelectionRecoloursTheTextAndTheMark) {
    struct Case {
        bool selected;
        QRgb text;
        QRgb mark;
    };
    for (const Case c : {Case{true, 0xFFFFFF, 0x01FF59}, Case{false, 0xAAAAAA, 0x254B33}}) {
        cell->setCellSelected(c.selected);
        // The mask drops the alpha byte of QRgb, leaving red, green and blue to compare.
        EXPECT_EQ(cell->nameField()->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, c.text);
        EXPECT_EQ(cell->frameSizeLabel()->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, c.text);
        EXPECT_EQ(cell->timeStepperField()->normalFieldTextColor().rgb() & 0xFFFFFF, c.text);
        // A button without a title colour yields an invalid QColor, which reads as black and so
        // matches neither expected colour.
        EXPECT_EQ(cell->transSmoothBtn()->titleColor().value_or(QColor()).rgb() & 0xFFFFFF, c.text);
        EXPECT_EQ(cell->tagColorView()->backgroundColor().rgb() & 0xFFFFFF, c.mark);
    }
    // A row shows its tag's selection when given it.
    video->cropChooseNode(T());
    Show(1);
    EXPECT_TRUE(cell->cellSelected());
    // Only the chosen key frame is selected, so the same cell must drop its highlight when it is
    // given another tag.
    Show(0);
    EXPECT_FALSE(cell->cellSelected());
}

// The same row at each of the three rates: frames typed at the ruler's whole rate land within a
// frame of that time, and a row whose key frame moved still removes it (the tags read again in between).
class KeyFrameRowRateTest : public motiontest::MotionPartsRateTest {
protected:
    void TearDown() override {
        // As in the fixture above, the row goes before the base.
        cell.reset();
        MotionPartsRateTest::TearDown();
    }
    std::unique_ptr<KeyFrameTableCell> cell;
};

TEST_P(KeyFrameRowRateTest, TypedFramesMoveTheKeyFrameAndAMovedRowStillDeletesIt) {
    ASSERT_TRUE(AddAt(0.0));
    ASSERT_TRUE(AddAt(1000.0));
    ASSERT_TRUE(AddAt(2500.0));
    Sub().Clear();
    CameraTagList tags;
    cell = std::make_unique<KeyFrameTableCell>();
    auto show = [&] {
        tags = Tags();
        cell->setPropertyMgr(video);
        cell->setClipValidRange(range);
        cell->setPresentFPS(fps);
        // Index 1 is the key frame being moved; it stays between those at 0 and 2500, so its
        // position in the list does not change.
        cell->setObjectValue(tags[1]);
    };
    QObject::connect(cell.get(), &KeyFrameTableCell::subChangePerformed, cell.get(), show);
    show();
    EXPECT_DOUBLE_EQ(cell->timeStepperField()->fps(), fps);

    // 1 s and half a second of frames at the ruler's rate.
    LStepperTimeField* time = cell->timeStepperField();
    time->setHour(0);
    time->setMinute(0);
    time->setSecond(1);
    time->setFrameValue(fps / 2);
    cell->stepperTimerFieldValueDidChange(time);
    // At a rate of 24, half is 12 frames, which are 500 ms, so 1500 ms is expected. That lies well
    // short of the next key frame at 2500, so no limit comes into play.
    const double typed = 1000.0 + std::trunc((fps / 2) * 1000.0 / fps);
    std::vector<double> times = ClipTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1], typed, FramePeriod()) << "within a frame of what was typed";
    // The change notice made the row read its tags again. Without that it would hold the old time,
    // and the deletion below would look for a key frame that has moved away.
    EXPECT_NEAR(tags[1]->time(), times[1], 1e-9) << "the row's tag follows the model";
    EXPECT_EQ(SubSteps(), 1);

    cell->deleteBtn()->click();
    times = ClipTimes();
    ASSERT_EQ(times.size(), 2u) << "the moved key frame is removed";
    // The second of the two left is the one that stood last, so the moved one was removed and not
    // its neighbour.
    EXPECT_NEAR(times[1], 2500.0, FramePeriod());
    EXPECT_EQ(SubSteps(), 2);
}

// The parameters cannot serve as test names themselves, because GoogleTest allows only letters,
// digits and underscores there and "30000/1001" has a slash.
INSTANTIATE_TEST_SUITE_P(Rates, KeyFrameRowRateTest, ::testing::Values("25", "24", "30000/1001"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0   ? "fps25"
                                                : info.index == 1 ? "fps24"
                                                                  : "fps29_97");
                         });

}  // namespace

// The audio and transform options, the duration rules and the media panels over the real clip
// property wrappers, a real engine timeline, real probed media and the real preview player: values
// reach the clip, each user action is one undo step, the panel follows the clip's notices.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <rapidjson/document.h>

#include <thread>

#include "InspectorFixture.h"
#include "RecordingModules.h"
#include "app/EditorRegistry.h"
#include "attr/audioproperty/IAudioAttribute.h"
#include "controls/StepSlider.h"
#include "controls/TitleColorButtons.h"
#include "inspector/AppearanceOpt.h"
#include "inspector/AudioOpt.h"
#include "inspector/DurationPreparation.h"
#include "inspector/InspectorPanels.h"
#include "inspector/TransformOpt.h"
#include "support/ScriptedAlerts.h"
#include "support/SpinEventLoop.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineMediaClips.h"
#include "util/NSColorFromHex.h"
#include "util/NotificationCenter.h"

namespace inspectortest {
namespace {

using proptest::kAudioRow;
using proptest::kMainRow;
using proptest::kOverlayRow;

// Takes the colour as text with its 0x prefix, the form NSColorFromHex is given throughout these
// tests, so expected values read as they would in a style table.
QColor InspectorOptionsHex(const char* hex) { return NSColorFromHex(QString::fromLatin1(hex)); }

// Presses at `from` on the slider, drags through `to` and releases there.
void Drag(QWidget* slider, QPoint from, QPoint to) {
    // Both points are in the slider's own coordinates. The press alone may already change the
    // value, so tests compare the result after the release and not a distance.
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    // The stop halfway gives the slider two moves inside one press, so a test that counts one undo
    // step also shows that the moves are gathered together.
    QTest::mouseMove(slider, (from + to) / 2);
    QTest::mouseMove(slider, to);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
}

// Goes through real key events so that the field's own parsing and limits apply. The line edit is
// found as a child because QAbstractSpinBox keeps its lineEdit() protected. Selecting the old text
// first makes the typed text replace it instead of being inserted into it, and Return commits the
// value.
void Type(QAbstractSpinBox* field, const QString& text) {
    field->setFocus();
    QLineEdit* edit = field->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// ---- audio ----

class AudioOption : public InspectorTest {
protected:
    // The module gets its full height before it is shown, so the rows have real geometry for the
    // clicks and drags that the tests place by width and height. The wrapper must be set before
    // reloadParams(), which fills the rows from it. Tests pass a copy of their shared pointer and
    // keep their own to read what reached the clip.
    std::unique_ptr<AudioOpt> Module(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
        auto module = std::make_unique<AudioOpt>();
        module->resize(360, module->sizeHint().height());
        module->setPropertyWrapper(std::move(wrapper));
        module->show();
        module->reloadParams();
        return module;
    }
};

TEST_F(AudioOption, FadeMaximaFollowTheClipUpToTenSeconds) {
    struct Case {
        double clipSeconds;
        double max;
    };
    // The expected maximum is the smaller of the clip's length and 10 s: a 4 s clip gives 4, a 30
    // s clip gives 10 and not 30.
    for (const Case& c : {Case{4.0, 4.0}, Case{30.0, 10.0}}) {
        std::shared_ptr<PropertyMgrBaseWrapper> wrapper;
        // The red/blue file is 10 s long, so the 4 s case is cut from it, while the long case
        // needs other media. This also runs the module over both a video and an audio wrapper.
        if (c.clipSeconds < 10.0) {
            wrapper = VideoPropertyMgrWrapper::create(player, PlaceFile(RedBlue(), kMainRow, 0.0, c.clipSeconds * 1000.0));
        } else {
            wrapper = AudioPropertyMgrWrapper::create(player, Place("a30", kAudioRow, 0.0));
        }
        ASSERT_NE(wrapper, nullptr);
        auto module = Module(wrapper);
        EXPECT_DOUBLE_EQ(module->fadeInRow().slider->maxValue(), c.max) << c.clipSeconds;
        EXPECT_DOUBLE_EQ(module->fadeOutRow().field->maximum(), c.max) << c.clipSeconds;
        EXPECT_DOUBLE_EQ(module->fadeInRow().field->singleStep(), 0.1);
    }
}

TEST_F(AudioOption, ResetButtonsAndTheModifiedLabelUseTheirOwnTolerances) {
    auto w = MainF();
    auto module = Module(w);
    EXPECT_TRUE(module->volumeRow().reset->isHidden());
    EXPECT_TRUE(module->modifiedLabel()->isHidden());
    // The volume is off its default by 0.00005. That is enough to bring up the row's reset button
    // but too little for the modified label and optionDoesChanged(), so the two checks cannot
    // share one tolerance.
    w->setVolume(1.00005);
    module->reloadParams();
    EXPECT_FALSE(module->volumeRow().reset->isHidden());
    EXPECT_TRUE(module->modifiedLabel()->isHidden());
    EXPECT_FALSE(module->optionDoesChanged());
    w->setVolume(1.0);
    module->reloadParams();
    EXPECT_TRUE(module->volumeRow().reset->isHidden());
    // Half a second is well past both tolerances, so the reset button and the label now agree.
    w->setFadeIn(0.5);
    module->reloadParams();
    EXPECT_FALSE(module->fadeInRow().reset->isHidden());
    EXPECT_FALSE(module->modifiedLabel()->isHidden());
    EXPECT_TRUE(module->optionDoesChanged());
}

TEST_F(AudioOption, MuteLocksTheRowsAndDarkensTheirCaptions) {
    auto w = MainF();
    auto module = Module(w);
    EXPECT_EQ(CaptionColour(module->volumeRow().label), InspectorOptionsHex("0xb2b2b2"));
    // QTest clicks a widget's centre unless told otherwise. A check box answers only on its
    // indicator and text, which the centre of a stretched one can miss, so the click is placed 8
    // pixels from the left edge.
    QTest::mouseClick(module->muteBtn(), Qt::LeftButton, {}, {8, module->muteBtn()->height() / 2});
    EXPECT_TRUE(w->mute());
    // UndoSteps() undoes the whole stack and redoes it, so the mute is taken off and put back
    // here, and the checks below see the muted clip again.
    EXPECT_EQ(UndoSteps(), 1);
    for (const OptionRow* row : {&module->volumeRow(), &module->fadeInRow(), &module->fadeOutRow()}) {
        EXPECT_EQ(CaptionColour(row->label), InspectorOptionsHex("0x4d4d4d"));
        EXPECT_FALSE(row->slider->isEnabled());
        EXPECT_FALSE(row->field->isEnabled());
    }
    // The mute button must stay usable while the rows are locked, or the user could not unmute;
    // the next click depends on it.
    EXPECT_TRUE(module->muteBtn()->isEnabled());
    QTest::mouseClick(module->muteBtn(), Qt::LeftButton, {}, {8, module->muteBtn()->height() / 2});
    EXPECT_FALSE(w->mute());
    EXPECT_TRUE(module->volumeRow().slider->isEnabled());
    EXPECT_EQ(CaptionColour(module->fadeOutRow().label), InspectorOptionsHex("0xb2b2b2"));
}

TEST_F(AudioOption, ADragAndATypedValueAreOneUndoStepEach) {
    auto w = MainF();
    auto module = Module(w);
    StepSlider* slider = module->volumeRow().slider;
    const int y = slider->height() / 2;
    // The drag ends at three quarters of the width, which lies above the normal volume of 1.0, so
    // the result cannot be mistaken for an untouched clip.
    Drag(slider, {slider->width() / 4, y}, {slider->width() * 3 / 4, y});
    EXPECT_GT(w->volume(), 1.0);
    // The counts in this test add up, since MainF() cleared the stack and nothing clears it again:
    // 1 after the drag, 2 after typing, 3 after the key, 4 after the fade.
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_FALSE(module->bracketOpen());
    Type(module->volumeRow().field, QStringLiteral("0.5"));
    EXPECT_NEAR(w->volume(), 0.5, 1e-6);
    EXPECT_EQ(UndoSteps(), 2);
    // A key step in the field is one more.
    module->volumeRow().field->setFocus();
    QTest::keyClick(module->volumeRow().field, Qt::Key_Up);
    // One press of the Up key adds a single step of 0.01 to the 0.5 typed before.
    EXPECT_NEAR(w->volume(), 0.51, 1e-6);
    EXPECT_EQ(UndoSteps(), 3);
    // The fade slider and its field move together.
    StepSlider* fade = module->fadeInRow().slider;
    Drag(fade, {2, fade->height() / 2}, {fade->width() / 2, fade->height() / 2});
    EXPECT_EQ(UndoSteps(), 4);
    // The field is allowed to differ by 0.01 because a spin box rounds to its decimals. The stored
    // fade on the next line must match the slider to 1e-6, so the clip gets the slider's value and
    // not the rounded one.
    EXPECT_NEAR(module->fadeInRow().field->value(), fade->doubleValue(), 0.01);
    EXPECT_NEAR(w->fadeIn(), fade->doubleValue(), 1e-6);
}

TEST_F(AudioOption, TypedNonsenseOrNegativeFadesStoreNothing) {
    auto w = MainF();
    auto module = Module(w);
    // Both texts go into the same field one after the other. The negative one must not be stored
    // as 3 by losing its sign; a refused entry leaves the fade at 0 and adds no undo step.
    for (const QString& text : {QStringLiteral("abc"), QStringLiteral("-3")}) {
        Type(module->fadeOutRow().field, text);
        EXPECT_DOUBLE_EQ(w->fadeOut(), 0.0) << text.toStdString();
    }
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(AudioOption, AFadeThatOverrunsTheClipShortensTheOther) {
    clipF = PlaceFile(RedBlue(), kMainRow, 0.0, 5000.0);
    auto w = VideoPropertyMgrWrapper::create(player, clipF);
    auto module = Module(w);
    // On this 5 s clip, fades of 3 and 4 would overlap by 2 s. The value typed last is kept and
    // the earlier one gives way: 5 - 4 leaves 1 s for the fade out.
    Type(module->fadeOutRow().field, QStringLiteral("3"));
    Type(module->fadeInRow().field, QStringLiteral("4"));
    EXPECT_NEAR(w->fadeIn(), 4.0, 1e-6);
    EXPECT_NEAR(w->fadeOut(), 1.0, 1e-6);
}

// Showing a clip's fades changes none of them: not when the module comes from a clip with longer
// fades (the field's old value would be cut to the new range), nor when a stored fade is longer
// than the slider's range.
TEST_F(AudioOption, ShowingAClipNeverChangesItsFades) {
    auto longer = AudioPropertyMgrWrapper::create(player, Place("a30", kAudioRow, 0.0));
    ASSERT_NE(longer, nullptr);
    // Both fades are longer than the 2 s clip shown next, so when the module changes clips its
    // fields hold values that do not fit the new range.
    longer->setFadeIn(6.0);
    longer->setFadeOut(5.0);
    struct Case {
        const char* name;
        double fadeIn;
        double fadeOut;
    };
    for (const Case& c : {Case{"within the clip", 1.0, 0.5}, Case{"past the slider's range", 3.0, 0.0}}) {
        auto module = Module(longer);
        auto shorter = VideoPropertyMgrWrapper::create(player, PlaceFile(RedBlue(), kMainRow, 0.0, 2000.0));
        ASSERT_NE(shorter, nullptr);
        // As loaded from a file: stored as they were, past the clip's length too.
        auto* audio = shorter->c_audioAttribute();
        ASSERT_NE(audio, nullptr);
        // The fades are written through the attribute's deserialization and not through
        // setFadeIn(), so that 3 s can be stored on a 2 s clip. The check after it confirms that
        // the value arrived uncut, without which the second case would test nothing.
        rapidjson::Document stored;
        stored.SetObject();
        stored.AddMember("fadeInDuration", c.fadeIn, stored.GetAllocator());
        stored.AddMember("fadeOutDuration", c.fadeOut, stored.GetAllocator());
        ASSERT_EQ(audio->Deserialization(stored), 0);
        ASSERT_DOUBLE_EQ(shorter->fadeIn(), c.fadeIn);
        // Taken once the clip is prepared and before the module sees it, so the comparison below
        // covers only what showing the clip does.
        const int steps = UndoSteps();
        module->setPropertyWrapper(shorter);
        module->reloadParams();
        // The second reload starts from what the first one put into the widgets. A value cut to
        // the slider's range in the first pass could be written back to the clip in this one.
        module->reloadParams();
        EXPECT_DOUBLE_EQ(shorter->fadeIn(), c.fadeIn) << c.name;
        EXPECT_DOUBLE_EQ(shorter->fadeOut(), c.fadeOut) << c.name;
        EXPECT_DOUBLE_EQ(module->fadeInRow().field->value(), c.fadeIn) << c.name;
        EXPECT_DOUBLE_EQ(module->fadeOutRow().field->value(), c.fadeOut) << c.name;
        // In the second case the slider ends at 2 s, the clip's length, while the field still
        // shows the stored 3 s. The field therefore has to accept more than the slider's maximum.
        EXPECT_DOUBLE_EQ(module->fadeInRow().slider->maxValue(), 2.0) << c.name;
        EXPECT_EQ(UndoSteps(), steps) << c.name;
        // The clip shown before must not receive the new clip's values while the widgets are being
        // refilled.
        EXPECT_DOUBLE_EQ(longer->fadeIn(), 6.0) << c.name;
        EXPECT_DOUBLE_EQ(longer->fadeOut(), 5.0) << c.name;
    }
}

TEST_F(AudioOption, AClipWithoutAudioShowsEveryRowLocked) {
    proptest::PropertyClip* clip = Place("v4", kMainRow, 0.0);
    auto w = VideoPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(w, nullptr);
    auto module = Module(w);
    // The rows look as they do under mute, yet the mute box itself is unchecked and disabled: the
    // lock comes from the clip having no sound, and there is nothing for the user to switch back
    // on.
    EXPECT_FALSE(module->muteBtn()->isEnabled());
    EXPECT_FALSE(module->muteBtn()->isChecked());
    for (const OptionRow* row : {&module->volumeRow(), &module->fadeInRow(), &module->fadeOutRow()}) {
        EXPECT_FALSE(row->slider->isEnabled());
        EXPECT_TRUE(row->reset->isHidden());
        EXPECT_EQ(CaptionColour(row->label), InspectorOptionsHex("0x4d4d4d"));
    }
}

// ---- transform ----

class TransformOption : public InspectorTest {
protected:
    // Follows the same order as the audio fixture: size, wrapper, show, then reload. The drag test
    // relies on the size, as it places its points by the rotation slider's width.
    std::unique_ptr<TransformOpt> Module(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
        auto module = std::make_unique<TransformOpt>();
        module->resize(360, module->sizeHint().height());
        module->setPropertyWrapper(std::move(wrapper));
        module->show();
        module->reloadParams();
        return module;
    }
};

TEST_F(TransformOption, AFullTurnTypedIsStoredAsNoRotation) {
    auto w = MainF();
    auto module = Module(w);
    Type(module->rotateRow().field, QStringLiteral("90"));
    EXPECT_NEAR(w->angle(nullptr), 90.0, 1e-6);
    module->reloadParams();
    EXPECT_FALSE(module->rotateRow().reset->isHidden());
    EXPECT_FALSE(module->modifiedLabel()->isHidden());
    // 360 degrees is the same picture as 0, so 0 is what the clip keeps. The reload then shows the
    // stored 0 instead of the typed 360, and the row's reset button goes away because nothing
    // differs from the default.
    Type(module->rotateRow().field, QStringLiteral("360"));
    module->reloadParams();
    EXPECT_NEAR(w->angle(nullptr), 0.0, 1e-6);
    EXPECT_NEAR(module->rotateRow().field->value(), 0.0, 1e-6);
    EXPECT_TRUE(module->rotateRow().reset->isHidden());
    // The full turn counts as a step of its own after the 90, as it did change the clip.
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(TransformOption, FlipsAreOneUndoStepEachAndColourTheirButtons) {
    auto w = MainF();
    auto module = Module(w);
    EXPECT_EQ(module->verticalFlipButton()->borderColor(), InspectorOptionsHex("0x959595"));
    EXPECT_TRUE(module->flipResetButton()->isHidden());
    QTest::mouseClick(module->verticalFlipButton(), Qt::LeftButton);
    module->reloadParams();
    EXPECT_TRUE(w->isVFlip());
    struct Colour {
        QColor (ColoredBorderMouseOverButton::*get)() const;
        const char* flipped;
        const char* plain;
    };
    // The getters are held as member function pointers, so one table can be run against both flip
    // buttons and covers border and title in their normal, hover and pressed colours.
    const std::vector<Colour> table = {
        {&ColoredBorderMouseOverButton::borderColor, "0x3364B9", "0x959595"},
        {&ColoredBorderMouseOverButton::onBorderColor, "0x3677E8", "0xCACACA"},
        {&ColoredBorderMouseOverButton::downBorderColor, "0x31518A", "0x6B6B6B"},
        {&ColoredBorderMouseOverButton::titleColor, "0x7FAAFF", "0xCCCCCC"},
        {&ColoredBorderMouseOverButton::onTitleColor, "0xB2D2FF", "0xFFFFFF"},
        {&ColoredBorderMouseOverButton::downTitleColor, "0x3364B9", "0x808080"},
    };
    // Only the vertical flip is on. Reading the horizontal button in the same pass shows that each
    // button is coloured by its own flip and not by either of them.
    for (const Colour& c : table) {
        EXPECT_EQ((module->verticalFlipButton()->*c.get)(), InspectorOptionsHex(c.flipped)) << c.flipped;
        EXPECT_EQ((module->horizontalFlipButton()->*c.get)(), InspectorOptionsHex(c.plain)) << c.plain;
    }
    EXPECT_FALSE(module->flipResetButton()->isHidden());
    QTest::mouseClick(module->verticalFlipButton(), Qt::LeftButton);
    module->reloadParams();
    EXPECT_FALSE(w->isVFlip());
    EXPECT_TRUE(module->flipResetButton()->isHidden());
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(TransformOption, ThePreviewDragIsRecordedWhenConfirmedAndRolledBackWhenNot) {
    auto w = MainF();
    auto module = Module(w);
    const QString start = QString::fromLatin1(TimelineVideoClip::kTransformStartChange);
    const QString end = QString::fromLatin1(TimelineVideoClip::kTransformEndChange);
    const QString key = QString::fromLatin1(TimelineVideoClip::kTransformIsConfirmChangeKey);
    NotificationCenter& centre = NotificationCenter::defaultCenter();

    // The clip is the sender of the notice, and the module goes by it to tell its own clip's drag
    // from another's.
    centre.post(start, clipF);
    w->setAngle(45.0);
    // An unconfirmed end takes the angle from 45 back to the 0 it had at the start notice, and
    // leaves nothing to undo.
    centre.post(end, clipF, {{key, false}});
    EXPECT_NEAR(w->angle(nullptr), 0.0, 1e-6);
    EXPECT_EQ(UndoSteps(), 0);

    centre.post(start, clipF);
    w->setAngle(30.0);
    centre.post(end, clipF, {{key, true}});
    EXPECT_NEAR(w->angle(nullptr), 30.0, 1e-6);
    // No reloadParams() is called here: the module has to refresh its field on the end notice by
    // itself.
    EXPECT_NEAR(module->rotateRow().field->value(), 30.0, 1e-6);
    EXPECT_EQ(UndoSteps(), 1);

    // Another clip's drag is not this module's.
    proptest::PropertyClip* other = PlaceFile(RedBlue(), kOverlayRow, 0.0);
    centre.post(start, other);
    centre.post(end, other, {{key, true}});
    EXPECT_EQ(UndoSteps(), 0);  // the place cleared the stack; nothing new
}

TEST_F(TransformOption, TheXFieldSendsTheYFieldAlongAndAnIdleFitRecordsNothing) {
    auto w = MainF();
    auto module = Module(w);
    // The 0.25 is only loaded into the Y field. When X is typed, both coordinates go to the clip
    // together, so finding 0.25 there afterwards shows that Y was taken from the field and not
    // from the clip's old position.
    module->centerYStepperField()->loadValue(0.25);
    Type(module->centerXStepperField(), QStringLiteral("0.7"));
    // Starts as true so that the check below passes only if pos() really sets it to false.
    bool isDefault = true;
    const QPointF centre = w->pos(&isDefault, nullptr, nullptr);
    EXPECT_NEAR(centre.x(), 0.7, 1e-3);
    EXPECT_NEAR(centre.y(), 0.25, 1e-3);
    EXPECT_FALSE(isDefault);
    EXPECT_EQ(UndoSteps(), 1);
    // Clearing the stack first makes the zero below cover the direct resetPos() as well as the
    // click, neither of which may leave a step.
    timeline->GetCommandManager().Clear();
    w->resetPos();
    QTest::mouseClick(module->adaptWidthButton(), Qt::LeftButton);  // F fills the canvas's width already
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(TransformOption, ADragCutShortByANewWrapperIsStillOneUndoStep) {
    auto w = MainF();
    // The second clip is placed before the drag begins, because PlaceFile() clears the undo stack
    // and would otherwise wipe the step being counted.
    auto next = VideoPropertyMgrWrapper::create(player, PlaceFile(RedBlue(), kOverlayRow, 0.0));
    auto module = Module(w);
    StepSlider* slider = module->rotateRow().slider;
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, {slider->width() / 4, y});
    QTest::mouseMove(slider, {slider->width() / 2, y});
    EXPECT_TRUE(module->bracketOpen());
    const double during = w->angle(nullptr);
    EXPECT_GT(during, 0.0);
    // The button is still down here. Changing the wrapper has to close the open bracket on the old
    // clip, so the part of the drag done so far becomes one step.
    module->setPropertyWrapper(next);
    EXPECT_FALSE(module->bracketOpen());
    EXPECT_EQ(UndoSteps(), 1);
    // This release belongs to a drag that has already been ended. It may neither move the old
    // clip's angle nor record a second step.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, {slider->width() / 2, y});
    EXPECT_NEAR(w->angle(nullptr), during, 1e-6);
    EXPECT_EQ(UndoSteps(), 1);
    // A single undo returns to the angle before the press, so the step covers the whole drag and
    // not only its last move.
    timeline->GetCommandManager().Undo();
    EXPECT_NEAR(w->angle(nullptr), 0.0, 1e-6);
}

// ---- the duration rules ----

class DurationRules : public InspectorTest {};

TEST_F(DurationRules, ATypedDurationPlaysTheClipSlowerAndItsResetBringsItBack) {
    auto w = MainF();
    DurationPreparation prep;
    // Only a raw pointer is handed over, so the wrapper has to outlive the preparation; declaring
    // it first ensures that, as locals are destroyed in reverse order.
    prep.setWrapper(w.get());
    prep.setMinimumDuration(33.0);
    prep.reloadOutside();
    EXPECT_FALSE(prep.rowEnabled(DurationPreparation::kStart));  // the main track's clips
    EXPECT_TRUE(prep.rowEnabled(DurationPreparation::kDuration));
    EXPECT_DOUBLE_EQ(prep.fieldValue(DurationPreparation::kDuration), 10000.0);
    EXPECT_FALSE(prep.modified());

    // Times are in milliseconds. The clip starts at 0, so a duration of 20000 puts the end at
    // 20000 too. The same 10 s of media spread over 20 s then plays at 10000 / 20000 = 0.5 of its
    // speed.
    prep.typed(DurationPreparation::kDuration, 20000.0);
    EXPECT_EQ(prep.tag(), DurationPreparation::kTagTyped);
    EXPECT_TRUE(prep.fieldGreen(DurationPreparation::kEnd));
    EXPECT_DOUBLE_EQ(prep.fieldValue(DurationPreparation::kEnd), 20000.0);
    EXPECT_TRUE(prep.applyEnabled());
    prep.apply();
    prep.reload();
    EXPECT_DOUBLE_EQ(w->timeValueForField(TIME_FIELD_DURATION), 20000.0);
    EXPECT_NEAR(w->averageSpeed(), 0.5, 1e-6);
    EXPECT_TRUE(prep.modified());
    EXPECT_TRUE(prep.resetVisible(DurationPreparation::kDuration));
    EXPECT_EQ(UndoSteps(), 1);

    // A row's reset reaches the clip without a call to apply() and is an undo step of its own,
    // which makes two with the typed change.
    prep.resetRow(DurationPreparation::kDuration);
    prep.reload();
    EXPECT_DOUBLE_EQ(w->timeValueForField(TIME_FIELD_DURATION), 10000.0);
    EXPECT_FALSE(prep.modified());
    EXPECT_FALSE(prep.resetVisible(DurationPreparation::kDuration));
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(DurationRules, TypedTimesAreClampedToAbsoluteBounds) {
    // An overlay clip from 2 s to 6 s: its start may go from 0 to end − m.
    clipF = PlaceFile(RedBlue(), kOverlayRow, 2000.0, 6000.0);
    auto w = VideoPropertyMgrWrapper::create(player, clipF);
    DurationPreparation prep;
    prep.setWrapper(w.get());
    prep.setMinimumDuration(33.0);
    prep.reloadOutside();
    ASSERT_TRUE(prep.rowEnabled(DurationPreparation::kStart));
    const TLWRange r0 = w->timeRangeForField(TIME_FIELD_START);
    const TLWRange r1 = w->timeRangeForField(TIME_FIELD_END);
    // A range is a location and a length, so its upper bound is their sum. The start may go no
    // further than that bound or 6000 - 33 = 5967, whichever comes first.
    const double latestStart = std::min(r0.location + r0.length, 6000.0 - 33.0);
    // The end has two lower bounds, the start of its own range and 2000 + 33 = 2033, and the later
    // one applies.
    const double earliestEnd = std::max(2000.0 + 33.0, r1.location);
    struct Case {
        int row;
        double typed;
        double start;
        double end;
    };
    const std::vector<Case> cases = {
        {DurationPreparation::kStart, 9000.0, latestStart, 6000.0},  // past end − m
        {DurationPreparation::kStart, -500.0, 0.0, 6000.0},
        {DurationPreparation::kEnd, 1000.0, 2000.0, earliestEnd},     // before start + m
        {DurationPreparation::kStart, 1000.0, 1000.0, 6000.0},
    };
    for (const Case& c : cases) {
        // typed() changes only the prepared values, so reloading from the clip brings back 2000 to
        // 6000 and each case starts from the same state.
        prep.reloadOutside();
        prep.typed(c.row, c.typed);
        EXPECT_DOUBLE_EQ(prep.fieldValue(DurationPreparation::kStart), c.start) << c.row << " " << c.typed;
        EXPECT_DOUBLE_EQ(prep.fieldValue(DurationPreparation::kEnd), c.end) << c.row << " " << c.typed;
        // The duration has to follow whichever end was moved: a start of 1000 with the end at 6000
        // gives 5000.
        EXPECT_NEAR(prep.fieldValue(DurationPreparation::kDuration), c.end - c.start, 1e-6);
        EXPECT_LE(prep.fieldValue(DurationPreparation::kStart), 6000.0 - 33.0);
    }
    // The start's range beginning above 0 (a clip before it leaves no room): still at most e − m.
    EXPECT_DOUBLE_EQ(DurationPreparation::validateValue(50.0, TLWMakeRange(100.0, 400.0)), 100.0);
    // This range runs from 100 to 100 + 400, so 900 is brought down to 500.
    EXPECT_DOUBLE_EQ(DurationPreparation::validateValue(900.0, TLWMakeRange(100.0, 400.0)), 500.0);
}

TEST_F(DurationRules, SlidersAddTheirOffsetsAndAFreshApplyKeepsThem) {
    clipF = PlaceFile(RedBlue(), kOverlayRow, 2000.0, 6000.0);
    auto w = VideoPropertyMgrWrapper::create(player, clipF);
    double now = 1000.0;
    // The clock is passed in and reads `now` by reference, so the test moves time forward by
    // adding milliseconds instead of waiting.
    DurationPreparation prep([&now] { return now; });
    prep.setWrapper(w.get());
    prep.reloadOutside();
    // A slider gives an offset from the clip's present time and not a new time: 6000 + 1000 puts
    // the end at 7000. The end slider's 500 is then added on top, giving 7500.
    prep.sliderMoved(DurationPreparation::kDuration, 1000.0);
    EXPECT_DOUBLE_EQ(prep.fieldValue(DurationPreparation::kEnd), 7000.0);
    prep.sliderMoved(DurationPreparation::kEnd, 500.0);
    EXPECT_DOUBLE_EQ(prep.fieldValue(DurationPreparation::kEnd), 7500.0);  // both offsets
    EXPECT_TRUE(prep.fieldGreen(DurationPreparation::kEnd));
    EXPECT_FALSE(prep.fieldGreen(DurationPreparation::kStart));
    prep.apply();
    // Once applied, the offset also shows up as the row's triangle, which goes back to 0 together
    // with the slider.
    EXPECT_DOUBLE_EQ(prep.triangle(DurationPreparation::kEnd), 500.0);
    now += 40.0;  // within 0.05 s: the sliders stay
    prep.reload();
    EXPECT_DOUBLE_EQ(prep.sliderValue(DurationPreparation::kEnd), 500.0);
    EXPECT_DOUBLE_EQ(prep.fieldValue(DurationPreparation::kEnd), 7500.0);
    // Now 60 ms have passed since the apply, beyond the 50 ms limit, so this reload counts as a
    // change from elsewhere and clears the offsets.
    now += 20.0;  // later: back to 0
    prep.reload();
    EXPECT_DOUBLE_EQ(prep.sliderValue(DurationPreparation::kEnd), 0.0);
    EXPECT_DOUBLE_EQ(prep.triangle(DurationPreparation::kEnd), 0.0);
    // Two slider moves followed by one apply() make one step, as only the apply touches the clip.
    EXPECT_EQ(UndoSteps(), 1);
}

// ---- the media panels over a real clip ----

class MediaPanel : public InspectorTest {
protected:
    // The panel is released first, while the clip and player it shows are still set up; the base
    // class takes its own state down after that.
    void TearDown() override {
        panel.reset();
        InspectorTest::TearDown();
    }
    std::unique_ptr<MediaAttFoldViewController> panel;
};

TEST_F(MediaPanel, ThePanelFollowsItsClipsNoticesByReason) {
    // Has to exist before the panel is made, so that the panel builds recording modules. The casts
    // to RecordingModule below are used without a null check and depend on it.
    RecordingModuleScope scope;
    auto w = MainF();
    panel.reset(MakeInspectorPanel(0, GetSubmodulesOrder(0)));
    panel->resize(360, 700);
    panel->setMediaProperty(w);
    panel->show();
    panel->reloadProperty(0);
    const QString name = QString::fromLatin1(TimelineWrapper::kClipPropertyDidChanged);
    const QString key = QString::fromLatin1(TimelineClipData::kPropertyReasonKey);
    auto reloads = [this] {
        std::vector<int> counts;
        for (StackDiscloseViewController* module : panel->optionsModules()) {
            counts.push_back(dynamic_cast<RecordingModule*>(module)->reloads);
        }
        return counts;
    };
    // The module is looked up by its code on each call instead of being kept, because a rebuild
    // replaces the module objects.
    auto duration = [this] { return dynamic_cast<RecordingModule*>(panel->moduleWithCode(MODULE_DURATION)); };
    const std::vector<int> before = reloads();
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    // Reasons 1 and 2 concern the clip's timing: the duration module reloads exactly once and the
    // audio module stays as it was.
    for (unsigned reason : {1u, 2u}) {
        const int durationBefore = duration()->reloads;
        const int audioBefore = dynamic_cast<RecordingModule*>(panel->moduleWithCode(MODULE_AUDIO))->reloads;
        centre.post(name, clipF, {{key, reason}});
        EXPECT_EQ(duration()->reloads, durationBefore + 1) << reason;
        EXPECT_EQ(dynamic_cast<RecordingModule*>(panel->moduleWithCode(MODULE_AUDIO))->reloads, audioBefore) << reason;
    }
    // A notice without a reason, or with one that has no special handling such as 7, falls back to
    // reloading every module once.
    for (const QVariantMap& info : {QVariantMap{}, QVariantMap{{key, 7u}}}) {
        const std::vector<int> prior = reloads();
        centre.post(name, clipF, info);
        const std::vector<int> after = reloads();
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i], prior[i] + 1);
        }
    }
    // Another clip's notice does nothing.
    proptest::PropertyClip* other = PlaceFile(RedBlue(), kOverlayRow, 0.0);
    // Counted after the other clip is placed, so anything the placing itself set off is left out
    // and only the notice is measured.
    const std::vector<int> prior = reloads();
    centre.post(name, other);
    EXPECT_EQ(reloads(), prior);
    // Reason 3 rebuilds the modules 10 ms later.
    StackDiscloseViewController* first = panel->optionsModules().front();
    centre.post(name, clipF, {{key, 3u}});
    // Straight after the post the old modules are still there. The rebuild waits for the event
    // loop, which only SpinUntil() runs.
    EXPECT_EQ(panel->optionsModules().front(), first);
    ASSERT_TRUE(SpinUntil([&] { return panel->optionsModules().front() != first; }, 2000));
    EXPECT_EQ(panel->optionsModules().size(), 12u);
    // A notice posted on another thread is handled on this one.
    RecordingModule* appearance = dynamic_cast<RecordingModule*>(panel->moduleWithCode(MODULE_APPEARANCE));
    // The appearance module was fetched after the rebuild, since those from before have been
    // replaced. Its count is read before the thread starts, so exactly one more reload is
    // expected.
    const int count = appearance->reloads;
    std::thread poster([&centre, &name, this] { centre.post(name, clipF); });
    // The posting thread has ended before the event loop runs, so the reload that follows must
    // have been queued to this thread.
    poster.join();
    ASSERT_TRUE(SpinUntil([&] { return appearance->reloads == count + 1; }, 2000));
    EXPECT_GT(before.size(), 0u);
}

TEST_F(MediaPanel, TheAppearanceRowFoldsExpandsAndResetsThePanel) {
    auto w = MainF();
    panel.reset(MakeInspectorPanel(0, GetSubmodulesOrder(0)));
    ScriptedAlerts alerts;
    panel->setAlertService(&alerts);
    panel->resize(360, 700);
    panel->setMediaProperty(w);
    panel->show();
    panel->reloadProperty(0);
    auto* appearance = dynamic_cast<AppearanceOpt*>(panel->moduleWithCode(MODULE_APPEARANCE));
    ASSERT_NE(appearance, nullptr);
    EXPECT_EQ(appearance->foldExpandButton()->state(), 0) << "off when loaded";
    EXPECT_EQ(appearance->foldExpandButton()->text(), QStringLiteral("Fold All"));
    const auto folded = [this] {
        int n = 0;
        for (StackDiscloseViewController* module : panel->optionsModules()) {
            // In these modules isDisclosed() is true for a folded one: after Fold All it holds for
            // all the others, after Expand All for none. The appearance module is left out because
            // it carries the button and does not fold with the rest.
            n += module->moduleCode() != MODULE_APPEARANCE && module->isDisclosed() ? 1 : 0;
        }
        return n;
    };
    const int others = static_cast<int>(panel->optionsModules().size()) - 1;
    const int foldedAtLoad = folded();

    QTest::mouseClick(appearance->foldExpandButton(), Qt::LeftButton);
    EXPECT_EQ(folded(), others) << "every other module folds";
    EXPECT_EQ(appearance->foldExpandButton()->text(), QStringLiteral("Expand All"));
    EXPECT_EQ(panel->foldExpandState(), 1) << "the panel's own button follows";
    QTest::mouseClick(appearance->foldExpandButton(), Qt::LeftButton);
    EXPECT_EQ(folded(), 0) << "every module opens (" << foldedAtLoad << " were folded at first)";
    EXPECT_EQ(panel->foldExpandState(), 0);
    EXPECT_EQ(appearance->foldExpandButton()->text(), QStringLiteral("Fold All"));

    // Reset: the panel's question, then every property back as one step.
    w->changeAttribute([&w] { w->setHflip(true); });
    alerts.answers = {1000};  // OK
    QTest::mouseClick(appearance->resetBtn(), Qt::LeftButton);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_FALSE(w->isHFlip());
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(MediaPanel, ResetAllAsksOnlyWhenSomethingChangedAndIsOneUndoStep) {
    auto w = MainF();
    panel.reset(MakeInspectorPanel(0, GetSubmodulesOrder(0)));
    ScriptedAlerts alerts;
    panel->setAlertService(&alerts);
    panel->setMediaProperty(w);
    panel->show();
    panel->reloadProperty(0);
    EXPECT_FALSE(panel->resetAllPropertyButton()->isHidden());
    // The numbers are module codes in display order, not positions.
    EXPECT_EQ(CodesOf(panel->optionsModules()), (std::vector<int>{0, 1, 24, 9, 2, 4, 5, 7, 3, 8, 6, 25}));

    // With nothing changed from the defaults there is nothing to lose, so the action ends without
    // asking.
    panel->resetAllPropertyAction();
    EXPECT_TRUE(alerts.texts.empty());

    // Both setters run inside one changeAttribute() call, so they count as a single step below.
    w->changeAttribute([&w] {
        w->setVolume(0.3);
        w->setHflip(true);
    });
    alerts.answers = {1001};  // Cancel
    panel->resetAllPropertyAction();
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], "This operation will reset all changed properties to defaults.");
    EXPECT_EQ(alerts.buttonSets[0], (std::vector<std::string>{"OK", "Cancel"}));
    // Cancel leaves the clip as it was and adds nothing to the stack, which still holds only the
    // change made above.
    EXPECT_TRUE(w->isHFlip());
    EXPECT_EQ(UndoSteps(), 1);

    alerts.answers = {1000};  // OK
    panel->resetAllPropertyAction();
    EXPECT_FALSE(w->isHFlip());
    EXPECT_NEAR(w->volume(), 1.0, 1e-6);
    // Volume and flip go back together in one step: one for the change and one for the reset.
    EXPECT_EQ(UndoSteps(), 2);
    auto* transform = dynamic_cast<TransformOpt*>(panel->moduleWithCode(MODULE_TRANSFORM));
    // The plain border colour shows that the reset also refreshed the modules, without a reload
    // asked for by the test.
    EXPECT_EQ(transform->horizontalFlipButton()->borderColor(), InspectorOptionsHex("0x959595"));
}

TEST_F(MediaPanel, TheAudioPanelsOwnResetActsAtOnce) {
    proptest::PropertyClip* clip = Place("a30", kAudioRow, 0.0);
    auto w = AudioPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(w, nullptr);
    panel.reset(MakeInspectorPanel(3, GetSubmodulesOrder(3)));
    ScriptedAlerts alerts;
    panel->setAlertService(&alerts);
    panel->setMediaProperty(w);
    panel->reloadProperty(0);
    w->setVolume(0.4);
    auto* audioPanel = dynamic_cast<AudioEditorViewController*>(panel.get());
    audioPanel->performOperation(panel->collapsePropertyButton());  // another sender: nothing
    EXPECT_NEAR(w->volume(), 0.4, 1e-6);
    // Unlike resetAllPropertyAction() on the video panel, this button resets without a question,
    // so the list of alerts stays empty even though the volume had changed.
    audioPanel->performOperation(panel->resetAllPropertyButton());
    EXPECT_NEAR(w->volume(), 1.0, 1e-6);
    EXPECT_TRUE(alerts.texts.empty());
    auto* audio = dynamic_cast<AudioOpt*>(panel->moduleWithCode(MODULE_AUDIO));
    ASSERT_NE(audio, nullptr);
    // The row has to show the restored volume as well, not only the clip.
    EXPECT_NEAR(audio->volumeRow().field->value(), 1.0, 1e-6);
}

TEST_F(MediaPanel, UndoRebuildsOnlyPanelsWhoseModulesDependOnTheClip) {
    RecordingModuleScope scope;
    auto w = MainF();
    panel.reset(MakeInspectorPanel(0, GetSubmodulesOrder(0)));
    panel->setMediaProperty(w);
    panel->reloadProperty(0);
    StackDiscloseViewController* first = panel->optionsModules().front();
    panel->reloadProperty(-1);  // a media clip: reload only
    EXPECT_EQ(panel->optionsModules().front(), first);
    panel->reloadProperty(1);
    // After the rebuild `first` may point to a module that no longer exists, so it is only
    // compared and must not be dereferenced.
    EXPECT_NE(panel->optionsModules().front(), first);
}

}  // namespace
}  // namespace inspectortest

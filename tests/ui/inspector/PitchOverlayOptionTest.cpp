// The pitch and overlay in/out options over the real clip property wrappers: presets and the free
// factor, the locked state of a clip without audio, and the overlay's durations, directions and
// fades on real clips of the overlay track.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "ClipOptionsSupport.h"
#include "InspectorFixture.h"
#include "controls/MouseOverButton.h"
#include "controls/StepSlider.h"
#include "inspector/OverlayInOutOpt.h"
#include "inspector/PitchOpt.h"
#include "support/SpinEventLoop.h"

namespace inspectortest {
namespace {

using proptest::kMainRow;
using proptest::kOverlayRow;

// 1.5 s of video at 50 frames a second (a whole number of frames; made once per run).
std::string ShortClip() {
    // The pointer is set on the first call and never deleted, so the folder object's destructor
    // does not run and each later call gets the same path.
    static fwtest::TempFolder* folder = new fwtest::TempFolder();  // kept to the end of the run
    const std::string path = folder->Path() + "/short15.mp4";
    // ffmpeg runs only while the file is missing. After the first success, the existence check
    // short-circuits and the same clip is reused.
    if (!std::filesystem::exists(path) && !fwtest::MakeVideoOnly(path, 1.5, "50")) {
        // A fatal ASSERT cannot be used in a function that returns a value, so this records the
        // failure and still returns the path.
        ADD_FAILURE() << "ffmpeg could not make the short clip";
    }
    return path;
}

// Builds the module the way the tests below need it: wrapper first, then show, then reloadParams,
// which fills the controls from that wrapper. The caller passes its own shared pointer by value,
// so it can go on reading and changing the same clip behind the module's back, as long as it calls
// reloadParams again before checking the controls.
template <typename Module>
std::unique_ptr<Module> PitchOverlayOptionShow(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    auto module = std::make_unique<Module>();
    module->resize(380, module->sizeHint().height());
    module->setPropertyWrapper(std::move(wrapper));
    module->show();
    module->reloadParams();
    return module;
}

// An empty subclass of the shared fixture. It only gives these tests their own suite name.
class PitchOption : public InspectorTest {};

// Pitch types count from 1 and grid positions from 0, so type 3 is checked at index 2. Type 0 is
// left for a factor set by hand.
TEST_F(PitchOption, APresetShowsItsFactorResetAndLabel) {
    auto w = MainF();
    w->setPitchType(3);
    auto module = PitchOverlayOptionShow<PitchOpt>(w);
    EXPECT_EQ(module->selectedPreset(), 2);
    EXPECT_EQ(PitchOpt::presetNameAtIndex(2), QStringLiteral("Woman"));
    EXPECT_EQ(PitchOpt::presetNameAtIndex(5), QStringLiteral("Cartoon"));
    EXPECT_EQ(module->pitchPresetValueLabel()->text(), QStringLiteral("(Current value 1.5)"));
    EXPECT_NEAR(module->pitchValueSlider()->doubleValue(), 1.5, 1e-6);
    EXPECT_NEAR(module->pitchValueStepperField()->doubleValue(), 1.5, 1e-6);
    EXPECT_FALSE(module->pitchValueResetButton()->isHidden());
    EXPECT_FALSE(module->modifiedLabel()->isHidden());
    // The path is section 0, item 2. A wrong item class gives null here, and the ASSERT stops the
    // test before the colour is read. The chosen preset has a white name, the others a grey one.
    auto* item = dynamic_cast<PitchPresetItem*>(module->presetCollectionView()->itemAtIndexPath({0, 2}));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->nameColor(), QColor(255, 255, 255));
    auto* other = dynamic_cast<PitchPresetItem*>(module->presetCollectionView()->itemAtIndexPath({0, 0}));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->nameColor(), QColor(0xb2, 0xb2, 0xb2));
}

TEST_F(PitchOption, HandSetFactorsShowNoPresetAndTheLabelOnlyAwayFromOne) {
    auto w = MainF();
    auto module = PitchOverlayOptionShow<PitchOpt>(w);
    struct Case {
        double factor;
        const char* line;
        bool changed;
    };
    for (const Case& c : {Case{1.04, "(Current value 1.0)", true}, Case{1.0, "(Current value 1.0)", false},
                          Case{0.8, "(Current value 0.8)", true}}) {
        // Setting a factor directly drops the preset. Even 1.0 gives type 0 and selection -1, not
        // the first preset.
        w->setPitch(c.factor);
        module->reloadParams();
        EXPECT_EQ(w->pitchType(), 0) << c.factor;
        EXPECT_EQ(module->selectedPreset(), -1) << c.factor;
        EXPECT_EQ(module->pitchPresetValueLabel()->text(), QString::fromLatin1(c.line)) << c.factor;
        EXPECT_EQ(module->pitchValueResetButton()->isHidden(), !c.changed) << c.factor;
        EXPECT_EQ(module->modifiedLabel()->isHidden(), !c.changed) << c.factor;
    }
}

TEST_F(PitchOption, ASliderDragAPresetClickAndTheResetAreOneUndoStepEach) {
    auto w = MainF();
    auto module = PitchOverlayOptionShow<PitchOpt>(w);
    DragSliderTo(module->pitchValueSlider(), 1.2);
    EXPECT_EQ(w->pitchType(), 0);
    // A drag lands on a pixel position, so the clip may be up to 0.1 away from 1.2. The next check
    // is tight because the field must show exactly what the clip received.
    EXPECT_NEAR(w->pitch(), 1.2, 0.1);
    EXPECT_NEAR(module->pitchValueStepperField()->doubleValue(), w->pitch(), 1e-6);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(module->selectedPreset(), -1);

    MouseTrackingCollectionView* grid = module->presetCollectionView();
    // Item 4 stands for type 5, whose factor is 0.5. The rectangle is in viewport coordinates, so
    // the click has to go to the grid's viewport and not to the grid.
    const QRect robot = grid->viewportRectForItem({0, 4});
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, robot.center());
    EXPECT_EQ(w->pitchType(), 5);
    EXPECT_NEAR(w->pitch(), 0.5, 1e-6);
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_EQ(module->selectedPreset(), 4);
    EXPECT_NEAR(module->pitchValueSlider()->doubleValue(), 0.5, 1e-6);

    // Reset goes to type 1, the preset at index 0, and not to type 0. That is why a preset is
    // selected afterwards while the button hides itself.
    QTest::mouseClick(module->pitchValueResetButton(), Qt::LeftButton);
    EXPECT_EQ(w->pitchType(), 1);
    EXPECT_EQ(module->selectedPreset(), 0);
    EXPECT_TRUE(module->pitchValueResetButton()->isHidden());
    EXPECT_EQ(UndoSteps(), 3);
}

// Typed values below the range are raised to kMinimumFactor instead of being refused. The three
// inputs cover zero, a negative number and a small positive one, and each must leave the clip at
// that same minimum, which is also the slider's lower end.
TEST_F(PitchOption, NoFactorAtOrBelowZeroReachesTheClip) {
    auto w = MainF();
    auto module = PitchOverlayOptionShow<PitchOpt>(w);
    EXPECT_DOUBLE_EQ(module->pitchValueSlider()->minValue(), PitchOpt::kMinimumFactor);
    for (const char* typed : {"0", "-1", "0.1"}) {
        TypeInto(module->pitchValueStepperField(), QString::fromLatin1(typed));
        EXPECT_NEAR(w->pitch(), PitchOpt::kMinimumFactor, 1e-6) << typed;
    }
}

// The zeros are for display only. Showing and reloading the module on a clip that cannot be
// pitched must not write to it, which the empty undo history at the end confirms.
TEST_F(PitchOption, AClipWithoutAudioIsLockedAtZero) {
    auto w = VideoPropertyMgrWrapper::create(player, Place("v4", kMainRow, 0.0));
    ASSERT_NE(w, nullptr);
    auto module = PitchOverlayOptionShow<PitchOpt>(w);
    EXPECT_FALSE(module->presetCollectionView()->isSelectable());
    EXPECT_EQ(module->selectedPreset(), -1);
    EXPECT_DOUBLE_EQ(module->pitchValueSlider()->doubleValue(), 0.0);
    EXPECT_DOUBLE_EQ(module->pitchValueStepperField()->doubleValue(), 0.0);
    EXPECT_FALSE(module->pitchValueSlider()->isEnabled());
    EXPECT_FALSE(module->pitchValueStepperField()->isEnabled());
    EXPECT_TRUE(module->pitchPresetValueLabel()->text().isEmpty());
    EXPECT_TRUE(module->pitchValueResetButton()->isHidden());
    EXPECT_EQ(UndoSteps(), 0);
}

// ---- overlay in/out ----

class OverlayInOutOption : public InspectorTest {};

// The two durations share the clip's length. With 1.5 s each end starts at 0.75 s, and lengthening
// one end shortens the other as far as needed.
TEST_F(OverlayInOutOption, DurationsDefaultToHalfAShortClipAndShareItsLength) {
    auto w = VideoPropertyMgrWrapper::create(player, PlaceFile(ShortClip(), kOverlayRow, 0.0));
    ASSERT_NE(w, nullptr);
    auto module = PitchOverlayOptionShow<OverlayInOutOpt>(w);
    // Index 0 is the in end and 1 the out end, here and in the other calls that take an end.
    // Either slider may reach the full 1.5 s, although the defaults split it.
    for (int end = 0; end < 2; ++end) {
        EXPECT_NEAR(module->durationRow(end).field->doubleValue(), 0.75, 1e-6) << end;
        EXPECT_NEAR(module->durationRow(end).slider->maxValue(), 1.5, 1e-6) << end;
        EXPECT_TRUE(module->durationRow(end).reset->isHidden()) << end;
    }
    // 1.2 s for the in end leaves 1.5 - 1.2 = 0.3 s, so the out end drops from 0.75 to 0.3. Both
    // changes belong to one undo step.
    TypeInto(module->durationRow(0).field, QStringLiteral("1.2"));
    EXPECT_NEAR(w->overlayAnimationDuration(0, nullptr), 1.2, 1e-6);
    EXPECT_NEAR(w->overlayAnimationDuration(1, nullptr), 0.3, 1e-6);
    EXPECT_NEAR(module->durationRow(1).field->doubleValue(), 0.3, 1e-6);
    EXPECT_FALSE(module->durationRow(0).reset->isHidden());
    EXPECT_TRUE(module->modifiedLabel()->isHidden());  // durations alone do not count
    EXPECT_EQ(UndoSteps(), 1);
    // Resetting brings this end back to 0.75 s and is an undo step of its own, hence two in total.
    QTest::mouseClick(module->durationRow(0).reset, Qt::LeftButton);
    EXPECT_NEAR(w->overlayAnimationDuration(0, nullptr), 0.75, 1e-6);
    EXPECT_TRUE(module->durationRow(0).reset->isHidden());
    EXPECT_EQ(UndoSteps(), 2);
}

// On a long clip the default is a fixed 1 s and no longer half the length, and the upper bound is
// 10 s and no longer the clip's length.
TEST_F(OverlayInOutOption, ALongClipDefaultsToOneSecondAndCapsAtTen) {
    auto w = VideoPropertyMgrWrapper::create(player, Place("av30", kOverlayRow, 0.0));
    ASSERT_NE(w, nullptr);
    auto module = PitchOverlayOptionShow<OverlayInOutOpt>(w);
    EXPECT_NEAR(module->durationRow(0).field->doubleValue(), 1.0, 1e-6);
    EXPECT_NEAR(module->durationRow(1).slider->maxValue(), 10.0, 1e-6);
    // 12 is over the bound, so the clip gets 10, and the field must replace the typed text with
    // the value really stored.
    TypeInto(module->durationRow(1).field, QStringLiteral("12"));
    EXPECT_NEAR(w->overlayAnimationDuration(1, nullptr), 10.0, 1e-6);
    EXPECT_NEAR(module->durationRow(1).field->doubleValue(), 10.0, 1e-6);
    EXPECT_NEAR(module->durationRow(1).slider->doubleValue(), 10.0, 1e-6);
}

TEST_F(OverlayInOutOption, FadesAndDirectionsMarkTheModuleAndKeepTheirDownImage) {
    auto w = VideoPropertyMgrWrapper::create(player, PlaceFile(RedBlue(), kOverlayRow, 0.0, 4000.0));
    ASSERT_NE(w, nullptr);
    auto module = PitchOverlayOptionShow<OverlayInOutOpt>(w);
    EXPECT_TRUE(module->modifiedLabel()->isHidden());
    // Switching the fade on and off again makes two undo steps, which is why the direction click
    // further down brings the count to 3.
    ClickSwitch(module->fadeButton(0));
    EXPECT_TRUE(w->fadeInOutOverlay(0));
    EXPECT_FALSE(module->modifiedLabel()->isHidden());
    EXPECT_EQ(UndoSteps(), 1);
    ClickSwitch(module->fadeButton(0));
    EXPECT_TRUE(module->modifiedLabel()->isHidden());

    // Button 0 of each end means no direction, so the buttons run one ahead of the direction
    // values: button 4 sets direction 3, right bottom.
    MouseOverButton* bottomRight = module->directionButton(1, 4);
    QTest::mouseClick(bottomRight, Qt::LeftButton);
    EXPECT_EQ(w->overlayAnimationDirection(1), 3);
    EXPECT_EQ(UndoSteps(), 3);
    EXPECT_FALSE(module->modifiedLabel()->isHidden());
    const QImage down = OverlayDirectionImage(QStringLiteral("VEOverlayFadeOutRightBottomDown")).toImage();
    // Without this check a missing image resource would let the comparisons below pass, as two
    // null images are equal.
    ASSERT_FALSE(down.isNull());
    EXPECT_EQ(bottomRight->normalImage().toImage(), down);
    // The chosen button carries its down image in the hover slot too. Otherwise moving the mouse
    // over it would make it look unselected.
    EXPECT_EQ(bottomRight->mouseoverImage().toImage(), down);
    QTest::mouseMove(bottomRight, bottomRight->rect().center());
    EXPECT_EQ(bottomRight->currentImage().toImage(), down);
    // The others show their normal and hover images.
    MouseOverButton* none = module->directionButton(1, 0);
    EXPECT_EQ(none->normalImage().toImage(), OverlayDirectionImage(QStringLiteral("VEOverlayFadeOutNoneNor")).toImage());
    EXPECT_EQ(none->mouseoverImage().toImage(), OverlayDirectionImage(QStringLiteral("VEOverlayFadeOutNoneOn")).toImage());
    // A direction outside the known ones gives an empty name. In the next line, direction 0 is
    // left top and state 1 the hover image.
    EXPECT_EQ(OverlayInOutOpt::dirImageName(7, true, 0), QString());
    EXPECT_EQ(OverlayInOutOpt::dirImageName(0, true, 1), QStringLiteral("VEOverlayFadeInLeftTopOn"));
}

// The notification is matched by its sender: posted for another clip it must be ignored, posted
// for the wrapper's own clip data it must redraw the preview.
TEST_F(OverlayInOutOption, OnlyItsOwnClipsPlayOutNoticeRedrawsThePreview) {
    auto w = VideoPropertyMgrWrapper::create(player, PlaceFile(RedBlue(), kOverlayRow, 0.0, 4000.0));
    proptest::PropertyClip* other = Place("v4", kMainRow, 0.0);
    ASSERT_NE(w, nullptr);
    auto module = PitchOverlayOptionShow<OverlayInOutOpt>(w);
    // Showing the module may itself cause redraws. They get time to finish before the count is
    // taken, so that they are not mistaken for an answer to the notification.
    QTest::qWait(50);
    const int before = Refreshes();
    NotificationCenter::defaultCenter().post(QString::fromLatin1(OverlayInOutOpt::kPlayoutRefreshNotification), other);
    // Proving that nothing happens needs a fixed wait, long enough for a wrong redraw to show up.
    // The positive case below returns as soon as the count rises and fails only after 3 s.
    QTest::qWait(100);
    EXPECT_EQ(Refreshes(), before);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(OverlayInOutOpt::kPlayoutRefreshNotification),
                                             w->clipData());
    EXPECT_TRUE(SpinUntil([&] { return Refreshes() > before; }, 3000));
}

}  // namespace
}  // namespace inspectortest

// The denoise and other options over the real clip property wrappers: locked rows while denoise is
// off, resets that show only for changed values, a drag as one undo step, the picture form of the
// deinterlacing switch, and which edits reload the timeline and which only redraw the preview.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "ClipOptionsSupport.h"
#include "InspectorFixture.h"
#include "controls/StepSlider.h"
#include "inspector/DenoiseOpt.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/OptionRows.h"
#include "support/SpinEventLoop.h"
#include "util/NSColorFromHex.h"

namespace inspectortest {
namespace {

using proptest::kMainRow;
using proptest::kOverlayRow;

QColor Hex(const char* hex) { return NSColorFromHex(QString::fromLatin1(hex)); }

// Builds a module as a panel would, but standing alone. The wrapper must be set before
// reloadParams, which fills the controls from it. The caller owns the module, while the wrapper is
// shared, so a test can go on reading the clip through its own pointer.
template <typename Module>
std::unique_ptr<Module> Show(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    auto module = std::make_unique<Module>();
    module->resize(360, module->sizeHint().height());
    module->setPropertyWrapper(std::move(wrapper));
    module->show();
    module->reloadParams();
    return module;
}

class DenoiseOption : public InspectorTest {};

TEST_F(DenoiseOption, ANewClipShowsLockedDefaultsAndTheSwitchUnlocksThem) {
    auto w = MainF();
    auto module = Show<DenoiseOpt>(w);
    EXPECT_FALSE(module->denoiseEnabledButton()->isChecked());
    // The three arrays are indexed by row, and each default lies strictly inside its range, as 5.0
    // does in 3.5 to 6.5, so a row stuck at either limit would be noticed.
    const double defaults[3] = {5.0, 2.0, 0.3};
    const double mins[3] = {3.5, 0.5, 0.01};
    const double maxs[3] = {6.5, 3.5, 2.0};
    for (int i = 0; i < 3; ++i) {
        const StepperOptionRow& row = module->row(i);
        EXPECT_NEAR(row.field->doubleValue(), defaults[i], 1e-6) << i;
        EXPECT_NEAR(row.slider->doubleValue(), defaults[i], 1e-6) << i;
        EXPECT_NEAR(row.slider->minValue(), mins[i], 1e-6) << i;
        EXPECT_NEAR(row.field->maxValue(), maxs[i], 1e-6) << i;
        EXPECT_FALSE(row.slider->isEnabled()) << i;
        EXPECT_FALSE(row.field->isEnabled()) << i;
        EXPECT_TRUE(row.reset->isHidden()) << i;
        EXPECT_EQ(CaptionColour(row.label), Hex("0x4d4d4d")) << i;
    }
    EXPECT_TRUE(module->modifiedLabel()->isHidden());

    ClickSwitch(module->denoiseEnabledButton());
    EXPECT_TRUE(w->enableDenoise());
    EXPECT_EQ(UndoSteps(), 1);
    // All parameters are still at their defaults, so the switch alone marks the module as
    // modified.
    EXPECT_FALSE(module->modifiedLabel()->isHidden());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(module->row(i).slider->isEnabled()) << i;
        EXPECT_EQ(CaptionColour(module->row(i).label), Hex("0xb2b2b2")) << i;
        // Unlocking a row does not count as changing it, so its reset stays hidden.
        EXPECT_TRUE(module->row(i).reset->isHidden()) << i;
    }
    // Off again: the label goes, a changed parameter keeps its value.
    w->setDenoiseParam(0, 6.0, nullptr);
    ClickSwitch(module->denoiseEnabledButton());
    EXPECT_FALSE(w->enableDenoise());
    // Row 0 now holds 6.0 instead of 5.0, yet the label hides: with denoise off, a changed
    // parameter does not mark the module.
    EXPECT_TRUE(module->modifiedLabel()->isHidden());
    // The 6.0 went in through the wrapper without a reload, so the field can show it only if
    // handling the click read the clip again.
    EXPECT_NEAR(module->row(0).field->doubleValue(), 6.0, 1e-6);
}

TEST_F(DenoiseOption, AChangedParameterShowsItsResetWhichRestoresTheDefault) {
    auto w = MainF();
    // Denoise has to be on before the module loads, or the rows would be locked against typing.
    // Setting it through the wrapper adds no undo step, as the count of 1 after the first edit
    // shows.
    w->setEnableDenoise(true);
    auto module = Show<DenoiseOpt>(w);
    TypeInto(module->row(0).field, QStringLiteral("6"));
    EXPECT_NEAR(w->denoiseParam(0, nullptr, nullptr), 6.0, 1e-6);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_FALSE(module->row(0).reset->isHidden());
    // Each row judges its own value, so an edit in row 0 leaves the reset of row 1 hidden.
    EXPECT_TRUE(module->row(1).reset->isHidden());
    QTest::mouseClick(module->row(0).reset, Qt::LeftButton);
    EXPECT_NEAR(w->denoiseParam(0, nullptr, nullptr), 5.0, 1e-6);
    // The reset is a step of its own on top of the typed edit, not an undo of it.
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_TRUE(module->row(0).reset->isHidden());
    EXPECT_NEAR(module->row(0).slider->doubleValue(), 5.0, 1e-6);
}

TEST_F(DenoiseOption, ACoefficientDragIsOneUndoStepAndTheFieldFollows) {
    auto w = MainF();
    w->setEnableDenoise(true);
    auto module = Show<DenoiseOpt>(w);
    StepSlider* slider = module->row(1).slider;
    // The drag starts at the default 2.0, stops halfway at about 2.5 and ends near 3.0, so several
    // values pass through the module before the release.
    DragSliderTo(slider, 3.0);
    const double stored = w->denoiseParam(1, nullptr, nullptr);
    // The mouse lands on whole pixels, so the result is only near 3.0. The field is then compared
    // with the stored value instead of the target.
    EXPECT_NEAR(stored, 3.0, 0.15);
    EXPECT_NEAR(module->row(1).field->doubleValue(), stored, 1e-6);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_FALSE(module->bracketOpen());
    EXPECT_FALSE(module->row(1).reset->isHidden());
    timeline->GetCommandManager().Undo();
    // One undo must go back to 2.0, the value before the press, and not to the halfway value.
    EXPECT_NEAR(w->denoiseParam(1, nullptr, nullptr), 2.0, 1e-6);
}

TEST_F(DenoiseOption, DeinterlacingReloadsTheTimelineWhileDenoiseAndLevelOnlyRedraw) {
    auto w = MainF();
    auto denoise = Show<DenoiseOpt>(w);
    auto other = Show<VideoOtherOptionsOpt>(w);
    ASSERT_NE(other->deinterlaceBtn(), nullptr);
    EXPECT_TRUE(other->deinterlaceBtn()->isEnabled());
    // Recording starts after both modules have loaded, so posts made while loading are not
    // counted.
    PostRecorder reloads(QStringLiteral("TimelineDataDidChanged"));
    const int refreshes = Refreshes();
    ClickSwitch(denoise->denoiseEnabledButton());
    ClickSwitch(other->autoLevelCheckButton());
    EXPECT_TRUE(w->enableAutoLevel());
    EXPECT_TRUE(reloads.posts.empty());
    // The redraw may come after the click returns, so the test runs the event loop for up to 3000
    // ms until the count passes the one taken before the clicks.
    EXPECT_TRUE(SpinUntil([&] { return Refreshes() > refreshes; }, 3000));
    EXPECT_FALSE(other->modifiedLabel()->isHidden());
    ClickSwitch(other->deinterlaceBtn());
    EXPECT_TRUE(w->deinterlace());
    // This has to be an ASSERT, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(reloads.posts.empty());
    EXPECT_EQ(reloads.posts.back().sender, clipF);
    // Three switches were clicked, and each is its own step whether it reloads or only redraws.
    EXPECT_EQ(UndoSteps(), 3);
}

TEST_F(DenoiseOption, ATypedLevelIsStoredAsTheNearestFloat) {
    auto w = MainF();
    w->setEnableAutoLevel(true);
    auto module = Show<VideoOtherOptionsOpt>(w);
    EXPECT_TRUE(module->autoLevelRow().reset->isHidden());
    EXPECT_NEAR(module->autoLevelRow().field->doubleValue(), 0.5, 1e-6);
    TypeInto(module->autoLevelRow().field, QStringLiteral("0.3"));
    // Starting from true makes the later check meaningful: a call that left the flag untouched
    // would fail it.
    bool isDefault = true;
    // The comparison is exact on purpose. 0.3f widened to double is about 0.300000012, so a level
    // kept as the double 0.3 would not match.
    EXPECT_EQ(w->autoLevelValue(&isDefault), static_cast<double>(0.3f));
    EXPECT_FALSE(isDefault);
    EXPECT_FALSE(module->autoLevelRow().reset->isHidden());
    EXPECT_EQ(UndoSteps(), 1);
    QTest::mouseClick(module->autoLevelRow().reset, Qt::LeftButton);
    EXPECT_NEAR(w->autoLevelValue(nullptr), 0.5, 1e-6);
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(DenoiseOption, APictureHasNoDeinterlacingAndThePicturePanelsGetTheFormWithout) {
    auto pic = VideoPropertyMgrWrapper::create(player, Place("pic", kOverlayRow, 0.0));
    ASSERT_NE(pic, nullptr);
    // The value is forced on in the wrapper to show that the switch goes by the kind of clip: it
    // must stay disabled and unchecked all the same.
    pic->setDeinterlace(true);
    // Made directly, this form still has the switch, only disabled. The form made for the picture
    // panels below has none, and deinterlaceBtn() returns null.
    auto module = Show<VideoOtherOptionsOpt>(pic);
    EXPECT_FALSE(module->deinterlaceBtn()->isEnabled());
    EXPECT_FALSE(module->deinterlaceBtn()->isChecked());
    EnsureBuiltinInspectorModules();
    struct Case {
        int panel;
        bool picture;
    };
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{4, true}, Case{5, true}}) {
        std::unique_ptr<StackDiscloseViewController> made(MakeInspectorModule(MODULE_OTHER_OPTIONS, c.panel));
        ASSERT_NE(made, nullptr);
        auto* other = dynamic_cast<VideoOtherOptionsOpt*>(made.get());
        ASSERT_NE(other, nullptr);
        // The picture form also passes the cast to VideoOtherOptionsOpt above, so that cast cannot
        // tell the two apart; this one can.
        EXPECT_EQ(dynamic_cast<PictureOtherOptionsOpt*>(made.get()) != nullptr, c.picture) << c.panel;
        EXPECT_EQ(other->deinterlaceBtn() == nullptr, c.picture) << c.panel;
    }
}

}  // namespace
}  // namespace inspectortest

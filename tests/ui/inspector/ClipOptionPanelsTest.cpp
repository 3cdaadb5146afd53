// The clip panels with the real option modules over real clips of each kind: each panel holds the
// modules of its kind in its order (the clip option modules in their places; the codes whose modules
// are not built yet are skipped), every module reads its clip, the picture panels get the form of the other options without deinterlacing, and the
// pure-video family folds audio and pitch when it first loads.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <typeinfo>

#include "InspectorFixture.h"
#include "RecordingModules.h"
#include "app/EditorRegistry.h"
#include "inspector/AppearanceOpt.h"
#include "inspector/DenoiseOpt.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
#include "inspector/OverlayInOutOpt.h"
#include "inspector/PitchOpt.h"
#include "inspector/PlaySpeedOpt.h"
#include "inspector/ReverseOpt.h"

namespace inspectortest {
namespace {

using proptest::kAudioRow;
using proptest::kMainRow;
using proptest::kOverlayRow;

// The panel is a member rather than a local of each test, so TearDown destroys it even when a
// failed ASSERT leaves the test body early.
class ClipPanels : public InspectorTest {
protected:
    void TearDown() override {
        // The panel goes before the base teardown because its modules hold a wrapper built on that
        // fixture's player and clip.
        panel.reset();
        InspectorTest::TearDown();
    }
    std::unique_ptr<MediaAttFoldViewController> panel;
};

TEST_F(ClipPanels, EachKindShowsItsModulesInOrderOverItsClip) {
    EnsureBuiltinInspectorModules();
    struct Case {
        const char* media;
        int row;
        int index;
        std::vector<int> codes;  // the modules built so far, in the panel's order
    };
    // The index picks the panel and its order. Against the main-row video list, the overlay list
    // adds 12, 11 and 10 and lacks 4 and 6; the main-row picture list lacks 3, 4, 5, 6 and 7.
    const Case cases[] = {
        {"av30", kMainRow, 0, {0, 1, 24, 9, 2, 4, 5, 7, 3, 8, 6, 25}},
        {"v4", kMainRow, 1, {0, 1, 24, 9, 2, 4, 5, 7, 3, 8, 6, 25}},
        {"av30", kOverlayRow, 2, {0, 1, 24, 9, 12, 2, 5, 7, 3, 8, 25, 11, 10}},
        {"a30", kAudioRow, 3, {0, 1, 4, 5, 13, 6}},
        {"pic", kMainRow, 4, {0, 1, 24, 9, 2, 8, 25}},
        {"pic", kOverlayRow, 5, {0, 1, 24, 9, 12, 2, 8, 25, 11, 10}},
    };
    double at = 0.0;
    for (const Case& c : cases) {
        proptest::PropertyClip* clip = Place(c.media, c.row, at);
        // The start moves on for every case, whatever its row, so clips sharing a row never share
        // a start: the main row gets 0, 40000 and 160000.
        at += 40000.0;
        auto wrapper = PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, clip);
        ASSERT_NE(wrapper, nullptr) << c.index;
        panel.reset(MakeInspectorPanel(c.index, GetSubmodulesOrder(c.index)));
        ASSERT_NE(panel, nullptr) << c.index;
        panel->resize(380, 800);
        panel->setMediaProperty(wrapper);
        panel->show();
        panel->reloadProperty(0);
        // Comparing whole vectors catches a missing, an extra and a misplaced module alike.
        EXPECT_EQ(CodesOf(panel->optionsModules()), c.codes) << "panel " << c.index;
        for (StackDiscloseViewController* module : panel->optionsModules()) {
            // This compares pointers, so a second wrapper over the same clip would not pass.
            EXPECT_EQ(module->propertyWrapper(), wrapper) << "panel " << c.index << " code " << module->moduleCode();
        }
        auto* appearance = dynamic_cast<AppearanceOpt*>(panel->moduleWithCode(MODULE_APPEARANCE));
        ASSERT_NE(appearance, nullptr);
        EXPECT_TRUE(appearance->infoBtn()->text().startsWith(QStringLiteral("Information: "))) << c.index;
        // A panel without this module gives null here, and the check is skipped instead of
        // failing.
        if (auto* speed = dynamic_cast<PlaySpeedOpt*>(panel->moduleWithCode(MODULE_PLAY_SPEED))) {
            EXPECT_EQ(speed->selectedSegment(), 2) << c.index;
        }
        if (auto* other = dynamic_cast<VideoOtherOptionsOpt*>(panel->moduleWithCode(MODULE_OTHER_OPTIONS))) {
            const bool picture = c.index == 4 || c.index == 5;
            // Both sides are bools, so the button must be absent in panels 4 and 5 and present in
            // the others that have this module.
            EXPECT_EQ(other->deinterlaceBtn() == nullptr, picture) << c.index;
        }
        if (c.index == 1) {
            EXPECT_TRUE(panel->moduleWithCode(MODULE_AUDIO)->isDisclosed());
            EXPECT_TRUE(panel->moduleWithCode(MODULE_PITCH)->isDisclosed());
            // Play speed is the counterexample: a load that put all modules in the same state
            // would fail here.
            EXPECT_FALSE(panel->moduleWithCode(MODULE_PLAY_SPEED)->isDisclosed());
        }
        panel.reset();
    }
}

TEST_F(ClipPanels, AWheelOverThePitchPresetsScrollsThePanel) {
    EnsureBuiltinInspectorModules();
    auto w = MainF();
    panel.reset(MakeInspectorPanel(0, GetSubmodulesOrder(0)));
    // The height of 300 is kept small so that the content overflows and the scroll bar has a range
    // to move in.
    panel->resize(380, 300);
    panel->setMediaProperty(w);
    panel->show();
    panel->reloadProperty(0);
    auto* pitch = dynamic_cast<PitchOpt*>(panel->moduleWithCode(MODULE_PITCH));
    ASSERT_NE(pitch, nullptr);
    pitch->disclosure(true);
    QScrollBar* bar = panel->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the panel is taller than its pane";
    panel->scrollArea()->ensureWidgetVisible(pitch->presetCollectionView());
    QCoreApplication::processEvents();
    // The value is read only after the presets are scrolled into view and pending events have run,
    // so that movement is not credited to the wheel. The bar must still be short of its maximum
    // here, or it could not grow.
    const int before = bar->value();
    QWidget* viewport = pitch->presetCollectionView()->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    // An angle delta of -120 is one notch towards the user, which scrolls down and so raises the
    // bar's value.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The event is delivered to the preset list's own viewport, so the panel's bar moves only if
    // the wheel gets past the list.
    QCoreApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(bar->value(), before);
}

}  // namespace
}  // namespace inspectortest

// The equaliser window over the audio editor's manager on a real lavfi tone (offscreen): the preset
// table, the first load, presets clicked and double clicked in the strip, slider moves, reset, the
// on/off switch, the strip's arrows, the items' looks and the state kept between showings. What the
// engine's equaliser holds is read back from the engine.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "AudioEditorFixture.h"
#include "audioeditor/AEEqualizerWindowController.h"
#include "audioeditor/AudioEditor.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/EQModifierViewController.h"
#include "controls/CellSlider.h"
#include "controls/ColorView.h"

using namespace aetest;
using fwtest::TempFolder;

namespace {

// Drives a real equaliser window over a loaded tone and compares three views of the same gains:
// the window's sliders, their text labels and the integers held by the engine. The tone is made
// once and shared through static members, while each fixture test gets a fresh manager and window,
// so no test sees another's preset or switch. Input goes in as clicks on the preset strip, on
// buttons or as slider actions, and Expected() turns gains into the numbers EngineBands() should
// read back. Bands count from 1 in the window's accessors but from 0 in the engine and in the gain
// vectors. Two plain tests need no fixture: they check the preset table and a window that was not
// loaded.
class EqualiserWindowTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, without a fixture object, so what it makes has
    // to live in static members. SetUp() reads the tone from this folder, which therefore has to
    // stay until the last test is over.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        tone_ = folder_->File("tone.wav");
        ASSERT_TRUE(MakeSteppedTone(tone_, 4.0, {0.5}));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // The manager is handed over before windowDidLoad(), so the load already has an engine to
    // switch on; the first-load test depends on this. Waiting for exposure lets the layout settle
    // before a test works out where to click.
    void SetUp() override {
        loaded = std::make_unique<LoadedManager>(tone_, 0.0, 0.0);
        ASSERT_TRUE(loaded->ok());
        window = std::make_unique<AEEqualizerWindowController>();
        window->setWaveManager(loaded->manager);
        window->windowDidLoad();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // GoogleTest calls this even when an assertion in SetUp() failed, so loaded or its manager may
    // be missing here. Playback stops first, then the window goes before the manager it was given.
    void TearDown() override {
        if (loaded && loaded->manager) {
            loaded->manager->stopPlay();
        }
        window.reset();
        loaded.reset();
    }

    AudioEqualizer* Engine() const { return loaded->manager->editor()->getEqualizer(); }
    // The engine's band values, band 1 first.
    std::vector<int> EngineBands() const {
        std::vector<int> bands;
        for (int i = 0; i < AudioEqualizer::kBandCount; ++i) {
            bands.push_back(Engine()->getBandValue(i));
        }
        return bands;
    }
    // Maps a gain of -20..20 onto the engine's 0..100 and cuts off the fraction. For 2.95 that is
    // 22.95 x 100 / 40 = 57.375, so 57; a flat 0 becomes 50. The comparison with the engine is
    // exact, so a switch from truncating to rounding would show: -0.91 gives 47.725, which would
    // round to 48.
    static std::vector<int> Expected(const std::vector<double>& gains) {
        std::vector<int> bands;
        for (double g : gains) {
            bands.push_back(static_cast<int>((g + 20.0) * 100.0 / 40.0));
        }
        return bands;
    }
    // Values in band order, so entry 0 is band 1 and lines up with entry 0 of a preset's gains and
    // of EngineBands().
    std::vector<double> Sliders() const {
        std::vector<double> values;
        for (int band = 1; band <= 10; ++band) {
            values.push_back(window->eqVC()->hzSlider(band)->doubleValue());
        }
        return values;
    }
    QStringList Labels() const {
        QStringList labels;
        for (int band = 1; band <= 10; ++band) {
            labels << window->eqVC()->hzValueLabel(band)->text();
        }
        return labels;
    }
    // The point is in the collection viewport's own coordinates, which is why the click helpers
    // send their events to that viewport and not to the window.
    QPoint ItemCentre(int item) const {
        return window->eqPresetiCollectionView()->viewportRectForItem({0, item}).center();
    }
    void ClickPreset(int item) {
        QTest::mouseClick(window->eqPresetiCollectionView()->viewport(), Qt::LeftButton, {},
                          ItemCentre(item));
    }
    void DoubleClickPreset(int item) {
        QTest::mouseDClick(window->eqPresetiCollectionView()->viewport(), Qt::LeftButton, {},
                           ItemCentre(item));
    }
    // The cast gives null when there is no item or it is of another class, so tests assert on an
    // index before reading its looks.
    EQPresetItem* Item(int index) const {
        return dynamic_cast<EQPresetItem*>(window->eqPresetiCollectionView()->itemAtIndexPath({0, index}));
    }

    static TempFolder* folder_;
    static std::string tone_;
    std::unique_ptr<LoadedManager> loaded;
    std::unique_ptr<AEEqualizerWindowController> window;
};
TempFolder* EqualiserWindowTest::folder_ = nullptr;
std::string EqualiserWindowTest::tone_;

// The gains of preset 6 written out by hand, so that the table and the window are checked against
// fixed numbers and not against themselves.
const std::vector<double> kRock = {-0.91, 2.95, 2.05, 2.95, -0.91, -0.91, 0, 2.05, 2.05, 4.09};

}  // namespace

TEST(EqualiserPresets, TheTableHoldsFifteenPresetsOfTenGains) {
    const std::vector<EQPresetRecord> table = AEEqualizerWindowController::PresetTable();
    // Fatal on purpose: the cases below index the table up to 14 and would read past the end of a
    // shorter one.
    ASSERT_EQ(table.size(), 15u);
    for (const EQPresetRecord& record : table) {
        EXPECT_EQ(record.values.size(), 10u) << record.name.toStdString();
        EXPECT_FALSE(AEEqualizerWindowController::PresetIcon(record.icon).isNull());
    }
    // Each icon pictures its own preset's curve; an unknown name gives an empty picture.
    const QImage rock =
        AEEqualizerWindowController::PresetIcon(QStringLiteral("AEEQPresetItemRock")).toImage();
    const QImage flat =
        AEEqualizerWindowController::PresetIcon(QStringLiteral("AEEQPresetItemCustom")).toImage();
    // Guards against one shared picture being returned for different names.
    EXPECT_NE(rock, flat);
    const QImage unknown = AEEqualizerWindowController::PresetIcon(QStringLiteral("NoSuchIcon")).toImage();
    // Stays true while each pixel seen is fully transparent. An image of zero size also counts as
    // empty, since the loops then have nothing to visit.
    bool empty = true;
    for (int y = 0; y < unknown.height(); ++y) {
        for (int x = 0; x < unknown.width(); ++x) {
            empty = empty && qAlpha(unknown.pixel(x, y)) == 0;
        }
    }
    EXPECT_TRUE(empty);
    struct Case {
        int index;
        const char* name;
        const char* icon;
        // One telling band is sampled per preset. Bass, for example, names band 9 and so reads
        // values[8], which must be -12.95.
        int band;  // 1-based
        double gain;
    };
    const Case cases[] = {
        {0, "Custom", "AEEQPresetItemCustom", 1, 0.0},
        {1, "Classic", "AEEQPresetItemClassic", 10, -10},
        {2, "Dance", "AEEQPresetItemDance", 3, 5},
        {3, "Bass", "AEEQPresetItemLow", 9, -12.95},
        {4, "Sparkle", "AEEQPresetItemPower", 8, 7.95},
        {5, "Pop", "AEEQPresetItemPop", 4, 5.91},
        {6, "Rock", "AEEQPresetItemRock", 10, 4.09},
        {7, "Piano", "AEEQPresetItemLightMusic", 10, 7.95},
        {8, "EDM", "AEEQPresetItemEDM", 1, -5.91},
        {9, "HardRock", "AEEQPresetItemHardRock", 10, 0.91},
        {10, "SKA", "AEEQPresetItemSKA", 6, 4.05},
        {11, "Country", "AEEQPresetItemCountry", 5, 2.05},
        {12, "Acoustic", "AEEQPresetItemVocal", 2, 0.91},
        {13, "Folk", "AEEQPresetItemNationalMusic", 3, 0.91},
        {14, "R&B", "AEEQPresetItemBlues", 10, -2.95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EQPresetRecord& record = table[static_cast<size_t>(c.index)];
        EXPECT_EQ(record.name, QString::fromLatin1(c.name));
        EXPECT_EQ(record.icon, QString::fromLatin1(c.icon));
        EXPECT_DOUBLE_EQ(record.values[static_cast<size_t>(c.band - 1)], c.gain);
    }
    EXPECT_EQ(table[6].values, kRock);
    EXPECT_EQ(table[0].values, std::vector<double>(10, 0.0));
}

TEST(EqualiserBeforeLoad, ActionsBeforeTheWindowIsBuiltDoNothing) {
    // Neither a manager nor windowDidLoad() here, so each action below meets a window with no
    // controls and no engine, and has to return without touching them.
    AEEqualizerWindowController window;
    window.eqEnabledButtonClicked(nullptr);
    window.eqResetAllButtonClicked();
    window.playControl();
    window.scrollCollectionView(nullptr);
    window.updateEqPreviewButtonState();
    // -1 means no preset chosen yet; loading moves it to 0.
    EXPECT_EQ(window.selectedPresetIndex(), -1);
    EXPECT_EQ(window.eqVC(), nullptr);
    EXPECT_EQ(window.presetDatas().size(), 15u) << "the table is built with the window";
}

// Performs no action before its first checks: they read what the load in SetUp() left behind.
TEST_F(EqualiserWindowTest, FirstLoadSwitchesTheEqualiserOnFlatWithTheFirstPreset) {
    EXPECT_TRUE(window->eqEnabledButton()->isChecked());
    EXPECT_EQ(window->selectedPresetIndex(), 0);
    EXPECT_TRUE(window->eqVC()->editable());
    EXPECT_TRUE(window->eqPresetiCollectionView()->isSelectable());
    EXPECT_EQ(Sliders(), std::vector<double>(10, 0.0));
    EXPECT_EQ(Labels(), QStringList(10, QStringLiteral("0.00")));
    EXPECT_TRUE(Engine()->isEnabled());
    EXPECT_FALSE(window->eqPreviewButton()->isChecked());
    EXPECT_EQ(window->eqVC()->parentWidget(), static_cast<QWidget*>(window->eqContainerView()));
    EXPECT_EQ(window->eqVC()->size(), window->eqContainerView()->size());
    // Loading once only: a second call builds nothing new.
    EQModifierViewController* editor = window->eqVC();
    // SetUp() has already loaded the window, so this is the second call. An unchanged pointer
    // shows that the editor, with its slider values, was not replaced.
    window->windowDidLoad();
    EXPECT_EQ(window->eqVC(), editor);
}

TEST_F(EqualiserWindowTest, ClickingAPresetShowsItAndSendsItToTheEngine) {
    // Taken before the click, so that a state report caused by choosing a preset shows up as a
    // difference.
    const int stateReports = static_cast<int>(loaded->agent.states.size());
    ClickPreset(6);
    EXPECT_EQ(window->selectedPresetIndex(), 6);
    EXPECT_EQ(window->eqPresetNameLabel()->text(), QStringLiteral("Rock"));
    EXPECT_EQ(Sliders(), kRock);
    EXPECT_EQ(Labels(), (QStringList{"-0.91", "2.95", "2.05", "2.95", "-0.91", "-0.91", "0.00", "2.05",
                                     "2.05", "4.09"}));
    EXPECT_EQ(EngineBands(), Expected(kRock));
    EXPECT_EQ(EngineBands()[0], 47) << "(-0.91 + 20) x 100 / 40, truncated";
    // Playback is not touched.
    SpinUntil([] { return false; }, 100);
    // The wait above has a condition that cannot become true, so it runs the event loop for its
    // full 100 ms. Without it, a report still on its way would be missed and the counts would
    // match too early.
    EXPECT_EQ(static_cast<int>(loaded->agent.states.size()), stateReports);
    EXPECT_FALSE(loaded->manager->isPlaying());

    // A slider moved by hand leaves the named preset for the flat item, keeps the name, and the
    // engine gets the ten values now on the sliders.
    CellSlider* slider = window->eqVC()->hzSlider(4);
    // The value is set before the action is sent, so whoever handles the action already finds -6.0
    // on the slider.
    slider->setDoubleValue(-6.0);
    slider->sendAction();
    EXPECT_EQ(window->selectedPresetIndex(), 0);
    EXPECT_EQ(window->eqPresetNameLabel()->text(), QStringLiteral("Rock"));
    std::vector<double> moved = kRock;
    // Band 4 sits at index 3. Its 2.95 becomes -6.0, which the engine holds as (14 x 100 / 40) =
    // 35; the other nine gains stay those of Rock.
    moved[3] = -6.0;
    EXPECT_EQ(Sliders(), moved);
    EXPECT_EQ(EngineBands(), Expected(moved));

    // Reset: flat, the first item, "Custom", zeros in the engine.
    QTest::mouseClick(window->resetAllButton(), Qt::LeftButton);
    EXPECT_EQ(Sliders(), std::vector<double>(10, 0.0));
    EXPECT_EQ(Labels(), QStringList(10, QStringLiteral("0.00")));
    EXPECT_EQ(window->selectedPresetIndex(), 0);
    EXPECT_EQ(window->eqPresetNameLabel()->text(), QStringLiteral("Custom"));
    // Flat is 50 in the engine, the middle of 0..100, and not 0.
    EXPECT_EQ(EngineBands(), std::vector<int>(10, 50));
}

TEST_F(EqualiserWindowTest, TheSwitchTurnsControlsPresetsAndEngineOffAndOn) {
    // Puts the selection and the name on Bass, so that later checks can tell an ignored click from
    // one that took effect.
    ClickPreset(3);
    ASSERT_EQ(window->selectedPresetIndex(), 3);
    QTest::mouseClick(window->eqEnabledButton(), Qt::LeftButton);
    EXPECT_FALSE(window->eqEnabledButton()->isChecked());
    EXPECT_FALSE(Engine()->isEnabled());
    EXPECT_FALSE(window->eqVC()->editable());
    for (int band = 1; band <= 10; ++band) {
        EXPECT_FALSE(window->eqVC()->hzSlider(band)->isEnabled());
        EXPECT_FALSE(window->eqVC()->hzValueLabel(band)->isEnabled());
    }
    // Item 3 is the selected one and the other two are not: the dim look must win over the
    // selection.
    for (int i : {0, 3, 6}) {
        SCOPED_TRACE(i);
        ASSERT_NE(Item(i), nullptr);
        EXPECT_DOUBLE_EQ(Item(i)->iconAlpha(), 0.4);
        EXPECT_EQ(Item(i)->nameColor(), QColor(0x66, 0x66, 0x66));
    }
    // Clicks and double clicks on presets do nothing now.
    const std::vector<int> bands = EngineBands();
    // With the switch off, the name and the engine's bands must stay those of Bass. The playing
    // check is there for the double click, which also starts playback when presets are active.
    ClickPreset(6);
    DoubleClickPreset(6);
    EXPECT_EQ(window->eqPresetNameLabel()->text(), QStringLiteral("Bass"));
    EXPECT_EQ(EngineBands(), bands);
    EXPECT_FALSE(loaded->manager->isPlaying());

    // A reset while off keeps the items dim.
    QTest::mouseClick(window->resetAllButton(), Qt::LeftButton);
    ASSERT_NE(Item(0), nullptr);
    // Reset has moved the selection to this item, which would be white with the switch on. Grey
    // shows that selecting an item does not undo the dimming.
    EXPECT_EQ(Item(0)->nameColor(), QColor(0x66, 0x66, 0x66));

    QTest::mouseClick(window->eqEnabledButton(), Qt::LeftButton);
    EXPECT_TRUE(Engine()->isEnabled());
    EXPECT_TRUE(window->eqVC()->hzSlider(1)->isEnabled());
    EXPECT_DOUBLE_EQ(Item(3)->iconAlpha(), 1.0);
    // No longer selected, because the reset made while off moved the selection to item 0; it
    // therefore returns to the ordinary grey and not to white.
    EXPECT_EQ(Item(3)->nameColor(), QColor(0xb3, 0xb3, 0xb3));
    EXPECT_EQ(Item(0)->nameColor(), QColor(0xff, 0xff, 0xff)) << "the selected item";
}

TEST_F(EqualiserWindowTest, ADoubleClickWhilePlayingStopsAppliesAndPlaysAgain) {
    loaded->manager->startPlay();
    ASSERT_TRUE(SpinUntil([this] { return loaded->manager->isPlaying(); }, 10000));
    // Drops the reports from starting playback, so that a 0 found later can only come after this
    // point, from the restart.
    loaded->agent.states.clear();
    DoubleClickPreset(10);
    EXPECT_EQ(window->eqPresetNameLabel()->text(), QStringLiteral("SKA"));
    EXPECT_DOUBLE_EQ(window->eqVC()->hertzValues()[5], 4.05);
    EXPECT_EQ(EngineBands(), Expected(window->presetDatas()[10].values));
    // The engine reports the stop, then playing again; the preview button follows the editor's
    // state reports, so here it reads the manager once playback is back.
    ASSERT_TRUE(SpinUntil(
        [this] {
            const auto& s = loaded->agent.states;
            // Needs a stop somewhere and playing as the latest report: 0, 1 passes, a lone 1 does
            // not, and a lone 0 keeps waiting.
            return std::find(s.begin(), s.end(), 0) != s.end() && !s.empty() && s.back() == 1;
        },
        10000))
        << "states seen: " << loaded->agent.states.size();
    EXPECT_TRUE(loaded->manager->isPlaying());
    window->updateEqPreviewButtonState();
    EXPECT_TRUE(window->eqPreviewButton()->isChecked());

    // The preview button pauses and plays.
    QTest::mouseClick(window->eqPreviewButton(), Qt::LeftButton);
    // The state is polled and not read right after the click, so the engine may take its time to
    // pause.
    ASSERT_TRUE(SpinUntil([this] { return !loaded->manager->isPlaying(); }, 10000));
    QTest::mouseClick(window->eqPreviewButton(), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([this] { return loaded->manager->isPlaying(); }, 10000));
}

TEST_F(EqualiserWindowTest, NamesAreCentredUnderTheirIconsAndWideOnesDrawSmaller) {
    for (int i = 0; i < AEEqualizerWindowController::kPresetCount; ++i) {
        EQPresetItem* item = Item(i);
        ASSERT_NE(item, nullptr) << i;
        const QString name = window->presetDatas()[static_cast<size_t>(i)].name;
        SCOPED_TRACE(name.toStdString());
        EXPECT_NEAR(item->nameFrame().center().x(), item->iconFrame().center().x(), 1e-9);
        // A name exactly as wide as the icon keeps size 10; only a wider one drops to 9.
        EXPECT_EQ(item->namePointSize(), item->nameFrame().width() > EQPresetItem::kIconSize ? 9.0 : 10.0);
        EXPECT_EQ(item->nameColor(), i == 0 ? QColor(0xff, 0xff, 0xff) : QColor(0xb3, 0xb3, 0xb3));
    }
    // The short and the long names take both sizes.
    EXPECT_EQ(Item(0 + 8)->namePointSize(), 10.0) << "EDM";
    EXPECT_EQ(Item(9)->namePointSize(), 9.0) << "HardRock";
    // Item sizes and insets as the strip asks for them.
    EXPECT_EQ(window->itemSizeForSection(window->eqPresetiCollectionView(), 0), QSizeF(64, 64));
    EXPECT_EQ(window->insetForSection(window->eqPresetiCollectionView(), 0), QMarginsF(0, 0, 0, 0));
    EXPECT_EQ(window->numberOfItemsInSection(window->eqPresetiCollectionView(), 0), 15);
}

TEST_F(EqualiserWindowTest, TheArrowsScrollTheStripToItsEndsAndTheScrollerStaysHidden) {
    QScrollBar* bar = window->presetScrollView()->horizontalScrollBar();
    // Without this the test would prove nothing: with a maximum of 0, both ends are the same value
    // and the waits below would succeed with no scrolling.
    ASSERT_GT(bar->maximum(), 0) << "the strip is wider than its view";
    EXPECT_FALSE(bar->isVisible());
    QTest::mouseClick(window->rightMoveButton(), Qt::LeftButton);
    // A single click has to reach the very end, not just move by a step. Polling leaves time for
    // the scroll to finish.
    EXPECT_TRUE(SpinUntil([bar] { return bar->value() == bar->maximum(); }, 3000));
    // The last preset is in view now.
    EXPECT_TRUE(window->presetScrollView()->viewport()->rect().contains(
        window->eqPresetiCollectionView()
            ->viewportRectForItem({0, 14})
            .translated(window->eqPresetiCollectionView()->pos())
            .center()));
    QTest::mouseClick(window->leftMoveButton(), Qt::LeftButton);
    EXPECT_TRUE(SpinUntil([bar] { return bar->value() == 0; }, 3000));
}

TEST_F(EqualiserWindowTest, ShowingAgainKeepsPresetSlidersAndSwitch) {
    ClickPreset(6);
    QTest::mouseClick(window->eqEnabledButton(), Qt::LeftButton);
    // SetUp() left the window visible; hiding it makes the first showing below a real one.
    window->hide();
    // Shown modally; Escape closes it, which ends the modal run.
    int runs = 0;
    for (int i = 0; i < 2; ++i) {
        // Set before showWindow(), which does not return until the window closes: the timer fires
        // inside that modal loop, and without it the test would hang. Tying it to the window
        // cancels it if the window is destroyed first.
        QTimer::singleShot(50, window.get(), [this, &runs] {
            ++runs;
            QTest::keyClick(window.get(), Qt::Key_Escape);
        });
        window->showWindow(nullptr);
        EXPECT_FALSE(window->isVisible());
    }
    // Confirms that Escape was sent in both rounds, so the second showing started from a window
    // closed in the same way.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(window->selectedPresetIndex(), 6);
    EXPECT_EQ(Sliders(), kRock);
    EXPECT_FALSE(window->eqEnabledButton()->isChecked());
    EXPECT_FALSE(Engine()->isEnabled()) << "closing leaves the engine's equaliser as it was";
    // The bands are kept apart from the on/off flag: the engine still holds Rock's values while it
    // is switched off.
    EXPECT_EQ(EngineBands(), Expected(kRock));
}

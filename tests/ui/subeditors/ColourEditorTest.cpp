// The colour editor and its window over the real bridge: a real clip, the real colour player on EGL,
// the sub-edit on the clip's property wrapper, the clip's real colour, vignette, sharpen, HSL and
// LUT filters and the main timeline's undo stack.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <thread>

#include "CropSubEditFixture.h"
#include "attr/CVideoAttribute.h"
#include "controls/CellSlider.h"
#include "controls/ColorUICustomSlider.h"
#include "controls/LiOSLikeSwitch.h"
#include "controls/MainProgressSilder.h"
#include "controls/Stepper.h"
#include "gl/ShaderCompiler.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/colour/VColorViewController.h"
#include "support/ScriptedAlerts.h"
#include "support/SpinEventLoop.h"
#include "support/UndoDepth.h"

namespace {

using Row = VColorViewController::Row;

// A user's drag of divider `index` to x = `position` of the split view.
void DragDivider(QSplitter* split, int position, int index) {
    // A splitter's handle 0 is hidden; handle 1 is the divider between the first and the second
    // pane.
    QSplitterHandle* handle = split->handle(index);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    // Mouse positions are relative to the handle, so the target is position - handle->x(). For a
    // handle at 600 and a target of 100 that is -500.
    QTest::mouseMove(handle, grip + QPoint(position - handle->x() - grip.x(), 0));
    // The handle has moved by now, so its x is read again. If it stopped at 381, the local target
    // becomes -281, which is still 100 in the split view; the earlier offset would point
    // elsewhere.
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(position - handle->x() - grip.x(), 0));
    QCoreApplication::processEvents();
}
// The numbers are the type argument of getColorValue and setColorValue. They are not row
// positions, and 5 is left out because these tests do not use it.
enum Colour : int { kTemperature = 0, kTint = 1, kExposure = 2, kBrightness = 3, kContrast = 4, kVibrance = 6 };

// Opens a colour editor window on the base fixture's clip for each test. The tests work its
// controls, then compare three places that must agree: the row's widgets, the sub-edit's undo
// stack and the value stored on the clip.
class ColourEditorTest : public CropSubEditTest {
protected:
    void SetUp() override {
        CropSubEditTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before its clip and wrapper are used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        video.reset();  // the editor makes its own
        // Brightness and vibrance have no rows: whatever the clip has stays.
        attribute->setColorValue(kBrightness, nullptr, 12.0);
        attribute->setColorValue(kVibrance, nullptr, -7.0);
        window = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 3);
        window->setAlertService(&alerts);
        window->setClosingRunMs(20);
        // The cast is not checked at run time: it relies on the 3 passed above yielding the colour
        // editor.
        editor = static_cast<VColorViewController*>(window->getViewController());
        ASSERT_NE(editor, nullptr);
        editor->setStartDelayMs(60000);  // stays paused: every change redraws at once
        window->windowDidLoad();
        window->show();
        // The property manager appears only some time after the window is shown. The helpers below
        // dereference it without a check, so no test body may start before it exists.
        ASSERT_TRUE(SpinUntil([&] { return editor->propertyMgr() != nullptr; }, 5000));
    }
    void TearDown() override {
        // Some tests close the window themselves, so only a window that still exists and is
        // visible is closed here.
        if (window != nullptr && window->isVisible()) {
            window->setQuitType(1);
            window->close();
        }
        // The window goes before the base fixture is torn down, because its editor was built over
        // that fixture's wrapper and clip.
        window.reset();
        CropSubEditTest::TearDown();
    }
    // Goes through the editor's current property manager on each call, so it needs a live editor.
    // After a close, tests read the fixture's own attribute instead.
    IVideoAttribute* Attr() const { return editor->propertyMgr()->c_videoAttribute(); }
    double ColourValue(int type) const { return Attr()->getColorValue(type, nullptr, nullptr, nullptr, nullptr); }
    CommandManager& SubStack() { return *editor->propertyMgr()->c_subCommandManager(); }
    int SubSteps() { return fwtest::UndoDepth(SubStack()); }
    // QLineEdit::setText does not emit editingFinished, so the signal is sent by hand. Neither
    // step looks at the enabled state, so this also enters values into a disabled field.
    static void Type(QLineEdit* field, const QString& text) {
        field->setText(text);
        Q_EMIT field->editingFinished();
    }
    // A left-button drag along the slider from fraction `from` to `to` of its width in `moves` moves;
    // `each` runs after every move.
    template <class Each>
    static void Drag(QWidget* slider, double from, double to, int moves, Each each) {
        // The callback runs once after the press and once after each move, but not after the
        // release, so a drag with 6 moves gives 7 calls. From 0.5 to 0.7 in 8 moves, the pointer
        // advances by 0.025 of the width each time.
        const int y = slider->height() / 2;
        auto at = [&](double f) { return QPoint(static_cast<int>(slider->width() * f), y); };
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at(from));
        each();
        for (int i = 1; i <= moves; ++i) {
            QTest::mouseMove(slider, at(from + (to - from) * i / moves));
            each();
        }
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at(to));
        QCoreApplication::processEvents();
    }
    // A click on a check box's indicator.
    static void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2)); }
    // Compares the two values that SetUp gave the clip. They have no rows, so a difference means
    // the editor wrote something its user never touched.
    void ExpectUntouched() {
        EXPECT_NEAR(ColourValue(kBrightness), 12.0, 1e-6);
        EXPECT_NEAR(ColourValue(kVibrance), -7.0, 1e-6);
    }

    // Declared before the window that is given its address. Members are destroyed in reverse
    // order, so the alerts outlive the window even without the reset in TearDown.
    ScriptedAlerts alerts;
    std::unique_ptr<VESubWindowController> window;
    // Not owned: it points into the window and dangles once the window is reset or replaced.
    VColorViewController* editor = nullptr;
};

TEST_F(ColourEditorTest, AnUngradedClipLoadsEveryListWithResetsHiddenRedSelectedSharpenOffAndNoStep) {
    EXPECT_EQ(editor->colorPropertyList().size(), 11);
    EXPECT_EQ(editor->vignetteList().size(), 5);
    EXPECT_EQ(editor->hslList().size(), 7);
    EXPECT_EQ(editor->selectedHslRange(), 0);
    EXPECT_FALSE(editor->sharpenEnableButton()->isChecked());
    EXPECT_FALSE(editor->strengthRow().slider->isEnabled()) << "no LUT: strength disabled";
    EXPECT_EQ(editor->selectedLutIndex(), 0) << "\"None\" is chosen";
    for (int tag = 0; tag < 2; ++tag) {
        EXPECT_TRUE(editor->whiteBalanceRow(tag).reset->isHidden());
    }
    // The rows of the separate groups are gathered so that one loop checks them; the label's text
    // in the message tells which one failed.
    std::vector<const Row*> rows;
    for (int i = 0; i < VColorViewController::kLightRows; ++i) rows.push_back(&editor->lightRow(i));
    for (int i = 0; i < VColorViewController::kVignetteRows; ++i) rows.push_back(&editor->vignetteRow(i));
    for (int i = 0; i < VColorViewController::kSharpenRows; ++i) rows.push_back(&editor->sharpenRow(i));
    for (int i = 0; i < VColorViewController::kHslRows; ++i) rows.push_back(&editor->hslRow(i));
    rows.push_back(&editor->strengthRow());
    for (const Row* row : rows) {
        EXPECT_TRUE(row->reset->isHidden()) << row->label->text().toStdString();
    }
    // The filter's own ranges and defaults reach the rows.
    EXPECT_EQ(editor->vignetteRow(1).field->text(), QStringLiteral("100"));
    // Fresh vignette rows do not all rest at zero: row 1 shows 100 and row 3 shows 50. Their reset
    // buttons are hidden all the same, so "unchanged" means equal to the filter's default.
    EXPECT_EQ(editor->vignetteRow(3).field->text(), QStringLiteral("50"));
    EXPECT_EQ(editor->sharpenRow(0).slider->maxValue(), 500.0);
    EXPECT_EQ(editor->sharpenRow(1).slider->minValue(), 1.0);
    EXPECT_EQ(editor->strengthRow().field->text(), QStringLiteral("1.00"));
    // Reloading records nothing.
    editor->makeInit();
    // Filling the controls during a reload must not count as a user's change, or simply opening
    // the editor would enable undo and make it ask about saving.
    EXPECT_EQ(SubSteps(), 0);
    EXPECT_FALSE(editor->haveSubChanges());
    EXPECT_FALSE(editor->undoButton()->isEnabled());
    ExpectUntouched();
}

TEST_F(ColourEditorTest, AnExposureDragIsOneStepWithEveryPositionOnTheClipAndUndoGivesZero) {
    // Looked up by colour type, not by position, because brightness and vibrance have no row and
    // the two numberings differ.
    const Row& row = *editor->lightRowOfEntry(kExposure);
    std::vector<double> seen;
    int mismatches = 0;
    Drag(row.slider, 0.5, 0.7, 8, [&] {
        // The slider can stand between whole numbers while the clip gets the rounded value: 20.4
        // on the slider is compared as 20.
        const double shown = std::lround(row.slider->doubleValue());
        seen.push_back(shown);
        // Counted instead of asserted at each position, so a broken drag gives one failure with
        // the number of wrong positions.
        if (std::abs(ColourValue(kExposure) - shown) > 1e-6) {
            ++mismatches;
        }
    });
    EXPECT_EQ(mismatches, 0) << "every position reached the clip";
    ASSERT_GE(seen.size(), 2u);
    // On a scale from -100 to 100, 0.7 of the width is about 40. The bound of 20 leaves room for
    // the slider's margins.
    EXPECT_GT(seen.back(), 20.0);
    const double reached = ColourValue(kExposure);
    EXPECT_EQ(row.field->text(), QString::number(static_cast<int>(reached)));
    EXPECT_FALSE(row.reset->isHidden());
    // The step is not expected at the moment of release, so the test waits for the undo button
    // before it counts steps.
    ASSERT_TRUE(SpinUntil([&] { return editor->undoButton()->isEnabled(); }, 2000));
    EXPECT_EQ(SubSteps(), 1);
    QTest::mouseClick(editor->undoButton(), Qt::LeftButton);
    EXPECT_NEAR(ColourValue(kExposure), 0.0, 1e-6);
    EXPECT_EQ(row.field->text(), QStringLiteral("0"));
    EXPECT_TRUE(row.reset->isHidden());
    ExpectUntouched();
}

// Slider moves reach the clip at once, but the colour player's redraws are paced to the display: a
// move in an idle editor redraws at once; the moves within the frame after that redraw give one
// redraw at the frame's end, which shows the last value (the same picture as a fresh redraw of it).
// The frame is long here so that the moves surely fall within it.
TEST_F(ColourEditorTest, MovesWithinOneDisplayFrameGiveOneRedrawThatShowsTheLastValue) {
    // The clip chain's filters draw with the built-in programs.
    ShaderCompiler::instance().makeCurrent();
    // Compiling shader programs needs a current GL context, hence the makeCurrent before it. The
    // context is released afterwards so that it does not stay bound to this thread.
    CVideoAttribute::createBuiltinPrograms();
    ShaderCompiler::instance().doneCurrent();
    MediaPlayerWrapper* player = editor->colorPlayer();
    ASSERT_NE(player, nullptr);
    const Row& exposure = *editor->lightRowOfEntry(kExposure);
    // The condition is never true, so this runs the event loop for the whole time. A plain sleep
    // would hold back the timers and queued redraws being measured.
    const auto spinFor = [](int ms) { SpinUntil([] { return false; }, ms); };
    // Sets the slider and then calls its handler directly, so that one move is exactly one handler
    // call, without a press or a release.
    const auto move = [&](double value) {
        exposure.slider->setDoubleValue(value);
        editor->onColorSlider(exposure);
        QCoreApplication::processEvents();
    };
    // Waits until the player shows no new frame for 300 ms; the count then.
    const auto settled = [&] {
        // Each new frame restarts the quiet time, so the returned count is one that stood still
        // for 300 ms. This works because the editor is paused and frames come only from redraws.
        uint64_t count = player->framesShown();
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 300) {
            spinFor(20);
            if (player->framesShown() != count) {
                count = player->framesShown();
                quiet.restart();
            }
        }
        return count;
    };
    // The mean level of the shown frame's middle (a read-back redraws the view once more).
    const auto level = [&] {
        const QImage shot = player->takeScreenshot(QSizeF(-1, -1)).convertToFormat(QImage::Format_RGB32);
        double sum = 0.0;
        int n = 0;
        // Samples the middle half in each direction: in a 400 x 200 picture, x runs from 100 to
        // 299 and y from 50 to 149. Borders around the picture thus weigh less or not at all.
        for (int y = shot.height() / 4; y < shot.height() * 3 / 4; ++y) {
            for (int x = shot.width() / 4; x < shot.width() * 3 / 4; ++x) {
                sum += qGray(shot.pixel(x, y));
                ++n;
            }
        }
        // -1 cannot be a real grey level. If each picture were empty, the last comparison would
        // see a difference of 0 and fail.
        return n > 0 ? sum / n : -1.0;
    };
    ASSERT_TRUE(SpinUntil([&] { return player->framesShown() > 0; }, 10000)) << "the player shows its frame";
    // Lengthened only after the first picture is up, so the start itself does not depend on the
    // long frame.
    editor->setRedrawFrameMs(500.0);
    settled();
    // 600 ms is longer than the 500 ms frame. The 300 ms of quiet in settled() would not be
    // enough, and the next move could still be held back to a frame's end.
    spinFor(600);  // a frame since the last paced redraw: the editor is idle
    const uint64_t before = settled();
    // Two counters are kept because they measure different things: the player counts each frame it
    // shows, read-backs included, while the pacer counts the redraws it let through.
    const int pacedBefore = editor->redrawPacer().redraws();
    QElapsedTimer clock;
    clock.start();
    move(-80.0);
    // The limit of 400 ms is shorter than the frame, so a redraw that waited for the frame's end
    // would fail here.
    ASSERT_TRUE(SpinUntil([&] { return player->framesShown() == before + 1; }, 400)) << "an idle move redraws at once";
    // The last value differs from the first move (-80) and from the brightest one (90), so the
    // picture can reveal a redraw that shows an older value.
    for (double value : {90.0, 60.0, 30.0, 0.0, -40.0}) {
        move(value);
    }
    EXPECT_NEAR(ColourValue(kExposure), -40.0, 1e-6) << "every move reached the clip at once";
    // On a slow machine the moves may outlast the frame, and the second redraw would then be
    // legitimate. The check is made only while the frame is surely still open.
    if (clock.elapsed() < 400) {
        EXPECT_EQ(player->framesShown(), before + 1) << "no redraw before the frame ends";
    }
    // Waits for at least one more frame; the exact count is checked after things settle, so a
    // surplus redraw that comes late is caught too.
    ASSERT_TRUE(SpinUntil([&] { return player->framesShown() >= before + 2; }, 3000));
    EXPECT_EQ(settled(), before + 2) << "the five moves gave one redraw";
    // One redraw for the idle move to -80 and one for the five that followed.
    EXPECT_EQ(editor->redrawPacer().redraws(), pacedBefore + 2);
    const double trailing = level();
    // A fresh redraw of the same value, and one of the first move's value.
    settled();
    // The read-back in level() has just shown another frame, so the editor is left idle once more
    // before the next move.
    spinFor(600);
    move(-40.0);
    settled();
    const double fresh = level();
    settled();
    spinFor(600);
    // 90 is the first of the five held-back moves, the value a redraw would show if it kept the
    // oldest one.
    move(90.0);
    settled();
    const double bright = level();
    // The two checks belong together: equal pictures differ by at most 2 levels of 255, while the
    // wrong value would be more than 20 away.
    EXPECT_NEAR(trailing, fresh, 2.0) << "the paced redraw showed the last value";
    EXPECT_GT(bright - fresh, 20.0) << "the values differ on screen";
}

TEST_F(ColourEditorTest, TypedValuesOutOfRangeOrNotNumbersAreRefusedAndEachAcceptedEntryIsOneStep) {
    const Row& exposure = *editor->lightRowOfEntry(kExposure);
    // The entries build on each other, since shown and steps describe the state after all the
    // earlier rows. A refused entry repeats the previous step count, as "101" does after "60" with
    // 4.
    struct Case {
        const Row* row;
        const char* text;
        const char* shown;
        int steps;  // sub steps after the entry
    };
    const Case cases[] = {
        {&exposure, "20", "20", 1},
        {&exposure, "150", "20", 1},  // the slider stands at 20: stays 20
        {&exposure, "abc", "20", 1},
        {&exposure, "-100", "-100", 2},
        {&editor->vignetteRow(0), "30", "30", 3},
        {&editor->vignetteRow(1), "60", "60", 4},
        {&editor->vignetteRow(1), "101", "60", 4},
        {&editor->sharpenRow(1), "0", "2", 4},  // radius starts at 1
        {&editor->sharpenRow(1), "5", "5", 5},
        {&editor->hslRow(2), "150", "0", 5},
        {&editor->hslRow(2), "10", "10", 6},  // a typed HSL value is a step of its own
        {&editor->hslRow(2), "x", "10", 6},
    };
    for (const Case& c : cases) {
        Type(c.row->field, QString::fromLatin1(c.text));
        // After a refusal the field must return to the value in force, not keep the rejected text.
        EXPECT_EQ(c.row->field->text(), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(SubSteps(), c.steps) << c.text;
    }
    EXPECT_NEAR(ColourValue(kExposure), -100.0, 1e-6);
    EXPECT_EQ(exposure.slider->doubleValue(), -100.0);
    EXPECT_EQ(Attr()->getVignetteParam(1, nullptr, nullptr, nullptr), 60);
    EXPECT_EQ(Attr()->getSharpenValue(1, nullptr, nullptr, nullptr), 5);
    // No range button was clicked, so the HSL rows edit range 0, which is red.
    EXPECT_EQ(Attr()->getHSL(0, 2, nullptr), 10);
    EXPECT_TRUE(editor->haveSubChanges());
    ExpectUntouched();
}

TEST_F(ColourEditorTest, TemperatureStoresTheSliderValueAndResetsAndHeldSteppersAreOneStep) {
    ColorUICustomSlider* temperature = editor->whiteBalanceSlider(0);
    // Setting the value and calling the handler stands in for a move without press or release. The
    // clip follows at once, but going to 37 and back leaves no step.
    temperature->setValue(37);
    editor->onWhiteBalanceSlider(0);
    EXPECT_NEAR(ColourValue(kTemperature), 37.0, 1e-6) << "not 0.37";
    EXPECT_FALSE(editor->whiteBalanceRow(0).reset->isHidden());
    temperature->setValue(0);
    editor->onWhiteBalanceSlider(0);
    EXPECT_TRUE(editor->whiteBalanceRow(0).reset->isHidden());
    EXPECT_EQ(SubSteps(), 0);
    // A real drag of the tint slider: every position on the clip, one step.
    ColorUICustomSlider* tint = editor->whiteBalanceSlider(1);
    int off = 0;
    Drag(tint, 0.5, 0.2, 6, [&] { off += std::abs(ColourValue(kTint) - std::lround(tint->value())) > 1e-6 ? 1 : 0; });
    EXPECT_EQ(off, 0);
    // On a scale from -100 to 100, 0.2 of the width is about -60, so -30 is passed even with wide
    // margins.
    EXPECT_LT(ColourValue(kTint), -30.0);
    EXPECT_FALSE(editor->whiteBalanceRow(1).reset->isHidden());
    ASSERT_TRUE(SpinUntil([&] { return SubSteps() == 1; }, 2000));

    const Row& contrast = *editor->lightRowOfEntry(kContrast);
    Type(contrast.field, QStringLiteral("45"));
    // Read after the typed 45 has made its own step, so the difference below belongs to the reset
    // alone.
    const int before = SubSteps();
    QTest::mouseClick(contrast.reset, Qt::LeftButton);
    EXPECT_NEAR(ColourValue(kContrast), 0.0, 1e-6);
    EXPECT_EQ(contrast.field->text(), QStringLiteral("0"));
    EXPECT_EQ(contrast.slider->doubleValue(), 0.0);
    // The field, slider and stepper are separate widgets for one value. A stepper left at 45 would
    // jump back there on its next press.
    EXPECT_EQ(contrast.stepper->doubleValue(), 0.0);
    EXPECT_TRUE(contrast.reset->isHidden());
    EXPECT_EQ(SubSteps(), before + 1);

    // A real press on the stepper's upper arrow, held until it has repeated ten times.
    const Row& exposure = *editor->lightRowOfEntry(kExposure);
    const int steps = SubSteps();
    // Three pixels from the top is inside the upper arrow. The button stays down while the event
    // loop runs, which lets the stepper's repeat timer fire.
    QTest::mousePress(exposure.stepper, Qt::LeftButton, Qt::NoModifier, QPoint(exposure.stepper->width() / 2, 3));
    ASSERT_TRUE(SpinUntil([&] { return exposure.stepper->doubleValue() >= 10.0; }, 10000));
    QTest::mouseRelease(exposure.stepper, Qt::LeftButton, Qt::NoModifier, QPoint(exposure.stepper->width() / 2, 3));
    // Read after the release, because further repeats may have passed 10 by then.
    const double held = exposure.stepper->doubleValue();
    EXPECT_NEAR(ColourValue(kExposure), held, 1e-6);
    EXPECT_EQ(exposure.field->text(), QString::number(static_cast<int>(held)));
    EXPECT_EQ(SubSteps(), steps + 1) << "one press with its repeats";
    ExpectUntouched();
}

TEST_F(ColourEditorTest, VignetteAmountEnablesTheOtherRowsAndResetsGoToTheFilterDefaults) {
    // The level of the label's painted text (its darkest pixels over the light grab background), as a
    // fraction of white.
    auto grey = [](QWidget* w) {
        // Edge pixels of smoothed text blend with the background, so the darkest pixel comes
        // closest to the real text colour. Red alone is enough for a grey.
        const QImage image = w->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                darkest = std::min(darkest, qRed(image.pixel(x, y)));
            }
        }
        return darkest / 255.0;
    };
    // Starts at 1 because row 0 is the amount, which controls the others.
    for (int i = 1; i < 5; ++i) {
        EXPECT_FALSE(editor->vignetteRow(i).slider->isEnabled());
        // 0.333 is level 85 of 255 and 0.698, further down, is level 178. The tolerance of 0.03 is
        // about 8 levels, far less than the gap between the two states.
        EXPECT_NEAR(grey(editor->vignetteRow(i).label), 0.333, 0.03);
    }
    // 1 is the smallest whole amount above zero, so the rows must come on for any such value and
    // not from some threshold upwards.
    Type(editor->vignetteRow(0).field, QStringLiteral("1"));
    for (int i = 1; i < 5; ++i) {
        EXPECT_TRUE(editor->vignetteRow(i).slider->isEnabled());
        EXPECT_TRUE(editor->vignetteRow(i).field->isEnabled());
        EXPECT_NEAR(grey(editor->vignetteRow(i).label), 0.698, 0.03);
    }
    Type(editor->vignetteRow(3).field, QStringLiteral("20"));
    Type(editor->vignetteRow(1).field, QStringLiteral("70"));
    EXPECT_TRUE(editor->vignetteRow(2).slider->isEnabled()) << "other rows decide nothing";
    Type(editor->vignetteRow(0).field, QStringLiteral("0"));
    EXPECT_FALSE(editor->vignetteRow(3).slider->isEnabled());
    // Turning the amount to 0 only disables the row; the 20 typed before stays on the clip and is
    // there again when the amount returns.
    EXPECT_EQ(Attr()->getVignetteParam(3, nullptr, nullptr, nullptr), 20) << "values kept while disabled";
    // The amount leaves zero again, this time on the negative side, so the resets below are
    // clicked with the effect in use.
    Type(editor->vignetteRow(0).field, QStringLiteral("-40"));
    QTest::mouseClick(editor->vignetteRow(3).reset, Qt::LeftButton);
    QTest::mouseClick(editor->vignetteRow(1).reset, Qt::LeftButton);
    // Here a reset means the filter's default, 50 and 100, and not zero as in the light rows.
    EXPECT_EQ(Attr()->getVignetteParam(3, nullptr, nullptr, nullptr), 50);
    EXPECT_EQ(Attr()->getVignetteParam(1, nullptr, nullptr, nullptr), 100);
    EXPECT_EQ(editor->vignetteRow(3).field->text(), QStringLiteral("50"));
    EXPECT_TRUE(editor->vignetteRow(3).reset->isHidden());
    EXPECT_TRUE(editor->vignetteRow(1).reset->isHidden());
}

TEST_F(ColourEditorTest, TheSharpenSwitchIsOneStepAndKeepsTheValuesAndAnAmountDragIsOneStep) {
    QCheckBox* sharpen = editor->sharpenEnableButton();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(editor->sharpenRow(i).slider->isEnabled());
    }
    ClickBox(sharpen);
    EXPECT_TRUE(Attr()->isSharpenEnabled());
    EXPECT_EQ(SubSteps(), 1) << "the switch is a step of its own";
    EXPECT_TRUE(editor->sharpenRow(0).slider->isEnabled());
    const Row& amount = editor->sharpenRow(0);
    int redrawn = 0;
    // Starts near the right end and moves down. With a maximum of 500, 0.4 of the width is about
    // 200, which the bound of 300 below allows for.
    Drag(amount.slider, 0.99, 0.4, 6, [&] {
        if (Attr()->getSharpenValue(0, nullptr, nullptr, nullptr) == std::lround(amount.slider->doubleValue())) {
            ++redrawn;
        }
    });
    // Seven is the press plus six moves.
    EXPECT_EQ(redrawn, 7) << "every position reached the clip";
    const int dragged = Attr()->getSharpenValue(0, nullptr, nullptr, nullptr);
    EXPECT_LT(dragged, 300);
    ASSERT_TRUE(SpinUntil([&] { return SubSteps() == 2; }, 2000)) << "the drag is one step";
    Type(editor->sharpenRow(2).field, QStringLiteral("9"));
    ClickBox(sharpen);
    EXPECT_FALSE(Attr()->isSharpenEnabled());
    EXPECT_FALSE(editor->sharpenRow(0).field->isEnabled());
    EXPECT_EQ(Attr()->getSharpenValue(0, nullptr, nullptr, nullptr), dragged);
    EXPECT_EQ(Attr()->getSharpenValue(2, nullptr, nullptr, nullptr), 9);
    // The four steps are switching on, the drag, the typed 9 and switching off.
    EXPECT_EQ(SubSteps(), 4);
    ClickBox(sharpen);
    // The rows are filled from the values the clip kept while sharpening was off, so switching it
    // on again brings back the earlier look.
    EXPECT_EQ(editor->sharpenRow(0).field->text(), QString::number(dragged));
    EXPECT_EQ(editor->sharpenRow(2).field->text(), QStringLiteral("9"));
    EXPECT_TRUE(editor->haveSubChanges());
}

TEST_F(ColourEditorTest, HslRangesKeepTheirValuesUndoShowsRedAndAResetTouchesOneComponent) {
    QTest::mouseClick(editor->hslButton(3), Qt::LeftButton);  // green
    EXPECT_EQ(editor->selectedHslRange(), 3);
    const Row& hue = editor->hslRow(0);
    // On a scale from -100 to 100, 0.65 of the width is about 30, so a hue above 15 is surely
    // reached.
    Drag(hue.slider, 0.5, 0.65, 4, [] {});
    // getHSL takes the range first and the component second: 3 is green and 0 the hue, matching
    // hslButton(3) and hslRow(0).
    const int greenHue = Attr()->getHSL(3, 0, nullptr);
    EXPECT_GT(greenHue, 15);
    EXPECT_EQ(Attr()->getHSL(0, 0, nullptr), 0) << "red untouched";
    ASSERT_TRUE(SpinUntil([&] { return SubSteps() == 1; }, 2000));
    QTest::mouseClick(editor->hslButton(0), Qt::LeftButton);
    // The three rows are shared by the colour ranges and refilled when another is chosen, so red
    // must show its own 0 and not green's hue.
    EXPECT_EQ(hue.field->text(), QStringLiteral("0"));
    QTest::mouseClick(editor->hslButton(3), Qt::LeftButton);
    EXPECT_EQ(hue.field->text(), QString::number(greenHue));
    EXPECT_FALSE(hue.reset->isHidden());

    Type(editor->hslRow(1).field, QStringLiteral("-30"));
    Type(editor->hslRow(2).field, QStringLiteral("25"));
    // One step from the drag and one from each typed value.
    EXPECT_EQ(SubSteps(), 3);
    QTest::mouseClick(editor->hslRow(1).reset, Qt::LeftButton);
    EXPECT_EQ(Attr()->getHSL(3, 1, nullptr), 0);
    EXPECT_EQ(Attr()->getHSL(3, 0, nullptr), greenHue);
    EXPECT_EQ(Attr()->getHSL(3, 2, nullptr), 25);
    EXPECT_TRUE(editor->hslRow(1).reset->isHidden());
    EXPECT_FALSE(editor->hslRow(0).reset->isHidden());
    EXPECT_FALSE(editor->hslRow(2).reset->isHidden());
    EXPECT_EQ(editor->hslRow(1).field->text(), QStringLiteral("0"));

    editor->onUndoAction();
    EXPECT_EQ(editor->selectedHslRange(), 0) << "every reload shows red";
    // Undo takes back the reset, so the -30 returns. It is read from the clip with range 3 named,
    // because the rows now show red.
    EXPECT_EQ(Attr()->getHSL(3, 1, nullptr), -30);
    editor->onRedoAction();
    EXPECT_EQ(editor->selectedHslRange(), 0);

    QTest::mouseClick(editor->hslButton(1), Qt::LeftButton);
    const QString orange = editor->saturationTrackName();
    QTest::mouseClick(editor->hslButton(2), Qt::LeftButton);
    // Ranges 1 and 2 share one saturation track, while range 5 has another, so equal names here
    // are intended.
    EXPECT_EQ(editor->saturationTrackName(), orange);
    QTest::mouseClick(editor->hslButton(5), Qt::LeftButton);
    EXPECT_NE(editor->saturationTrackName(), orange);
}

TEST_F(ColourEditorTest, StrengthIsClampedByTheFilterAndFollowsTheChosenLut) {
    const Row& strength = editor->strengthRow();
    EXPECT_FALSE(strength.field->isEnabled());
    // This changes only the row and puts no LUT on the clip. That is why the field is enabled now
    // but disabled again after the first typed value refreshes it.
    editor->resetStrengthUiWithLut(QStringLiteral("SomeLut"));
    EXPECT_TRUE(strength.field->isEnabled()) << "a chosen LUT enables the row";
    EXPECT_EQ(strength.field->text(), QStringLiteral("1.00"));
    struct Case {
        const char* text;
        const char* shown;
    };
    // Unlike the other rows, strength is clamped and not refused: 1.5 becomes 1.00 and -3 becomes
    // 0.00, where an exposure of 150 leaves the old value.
    for (const Case& c : {Case{"0.4", "0.40"}, Case{"1.5", "1.00"}, Case{"-3", "0.00"}, Case{"abc", "0.00"}}) {
        // From the second case on the row may already be disabled; Type still works because it
        // sets the text and sends the signal itself.
        Type(strength.field, QString::fromLatin1(c.text));
        EXPECT_EQ(strength.field->text(), QString::fromLatin1(c.shown)) << c.text;
    }
    EXPECT_FALSE(strength.reset->isHidden());
    EXPECT_FALSE(strength.field->isEnabled()) << "the clip has no LUT: the refresh disables the row again";
    bool isDefault = true;
    EXPECT_NEAR(editor->propertyMgr()->getStrength(&isDefault), 0.0, 1e-6);
    editor->onStrengthReset();
    EXPECT_NEAR(editor->propertyMgr()->getStrength(&isDefault), 1.0, 1e-6);
    EXPECT_TRUE(strength.reset->isHidden());
}

TEST_F(ColourEditorTest, ResetAllIsOneStepThatOneUndoBringsBackWithEveryControl) {
    // One or more changes in each group, so that a group missing from the reset or from its undo
    // would show up below.
    Type(editor->lightRowOfEntry(kExposure)->field, QStringLiteral("33"));
    Type(editor->vignetteRow(0).field, QStringLiteral("40"));
    QTest::mouseClick(editor->hslButton(4), Qt::LeftButton);
    Type(editor->hslRow(0).field, QStringLiteral("12"));
    ClickBox(editor->sharpenEnableButton());
    Type(editor->sharpenRow(0).field, QStringLiteral("120"));
    Type(editor->strengthRow().field, QStringLiteral("0.5"));
    // Taken after the entries, so the test does not depend on how many steps they made.
    const int steps = SubSteps();

    QTest::mouseClick(editor->resetAllButton(), Qt::LeftButton);
    EXPECT_EQ(SubSteps(), steps + 1);
    EXPECT_NEAR(ColourValue(kExposure), 0.0, 1e-6);
    EXPECT_EQ(Attr()->getVignetteParam(0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Attr()->getHSL(4, 0, nullptr), 0);
    EXPECT_FALSE(Attr()->isSharpenEnabled());
    // "None" is the name that stands for no LUT, the same one the late notices use.
    EXPECT_EQ(editor->propertyMgr()->getLut(), QStringLiteral("None"));
    bool isDefault = false;
    EXPECT_NEAR(editor->propertyMgr()->getStrength(&isDefault), 1.0, 1e-6);
    EXPECT_FALSE(editor->sharpenEnableButton()->isChecked());
    EXPECT_EQ(editor->lightRowOfEntry(kExposure)->field->text(), QStringLiteral("0"));
    EXPECT_TRUE(editor->vignetteRow(0).reset->isHidden());

    editor->onUndoAction();
    EXPECT_NEAR(ColourValue(kExposure), 33.0, 1e-6);
    // Range 4 is named outright, since a reload puts the rows back on red and they would not show
    // this value.
    EXPECT_EQ(Attr()->getHSL(4, 0, nullptr), 12);
    EXPECT_TRUE(Attr()->isSharpenEnabled());
    EXPECT_EQ(Attr()->getSharpenValue(0, nullptr, nullptr, nullptr), 120);
    EXPECT_EQ(editor->lightRowOfEntry(kExposure)->field->text(), QStringLiteral("33"));
    EXPECT_EQ(editor->vignetteRow(0).field->text(), QStringLiteral("40"));
    EXPECT_TRUE(editor->sharpenEnableButton()->isChecked());
    EXPECT_EQ(editor->sharpenRow(0).field->text(), QStringLiteral("120"));
    // The undo has to restore the rows' enabled state as well as their values: the amount is 40
    // again, so the rest of the vignette group must be usable.
    EXPECT_TRUE(editor->vignetteRow(2).slider->isEnabled());
    ExpectUntouched();
}

TEST_F(ColourEditorTest, DoneKeepsTheVisitAsOneMainStepAndDontSaveLeavesTheClipAlone) {
    // CanUndo is asked about the main timeline, whereas SubSteps counts inside the editor. The two
    // stacks are separate until Done.
    EXPECT_FALSE(CanUndo());
    Type(editor->lightRowOfEntry(kContrast)->field, QStringLiteral("25"));
    Type(editor->lightRowOfEntry(kExposure)->field, QStringLiteral("10"));
    QTest::mouseClick(editor->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 5000));
    // Read from the fixture's attribute to show that the value reached the clip itself; the editor
    // that Attr() goes through has closed.
    EXPECT_NEAR(attribute->getColorValue(kContrast, nullptr, nullptr, nullptr, nullptr), 25.0, 1e-6);
    ASSERT_TRUE(CanUndo());
    timeline->GetCommandManager().Undo();
    // Two values were typed, so two sub steps must have been merged into a single main step. One
    // undo takes back both.
    EXPECT_FALSE(CanUndo()) << "the whole visit was one step";
    EXPECT_NEAR(attribute->getColorValue(kContrast, nullptr, nullptr, nullptr, nullptr), 0.0, 1e-6);
    EXPECT_NEAR(attribute->getColorValue(kExposure, nullptr, nullptr, nullptr, nullptr), 0.0, 1e-6);

    // A second visit closed without saving.
    window = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 3);
    window->setAlertService(&alerts);
    window->setClosingRunMs(20);
    // Assigning the new window destroyed the first one with its editor, so the old pointer must
    // not be used and is fetched anew.
    editor = static_cast<VColorViewController*>(window->getViewController());
    window->windowDidLoad();
    window->show();
    ASSERT_TRUE(SpinUntil([&] { return editor->propertyMgr() != nullptr; }, 5000));
    Type(editor->lightRowOfEntry(kContrast)->field, QStringLiteral("-60"));
    // The answer is queued before the close, because the question comes during it. No quit type is
    // set here, so the editor does ask.
    alerts.answers.push_back(SubWindowClosing::DontSave);
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 5000));
    // One text for the whole test also shows that Done, earlier on, closed without asking.
    EXPECT_EQ(alerts.texts.size(), 1u) << "the close asked";
    EXPECT_NEAR(attribute->getColorValue(kContrast, nullptr, nullptr, nullptr, nullptr), 0.0, 1e-6);
    EXPECT_FALSE(CanUndo());
}

TEST_F(ColourEditorTest, SplitLimitsLayoutPassLoopAndSeekWhilePaused) {
    // Wide enough for the dividers to stop at the panes' own limits and not for lack of room.
    window->resize(1900, 800);
    QCoreApplication::processEvents();
    QSplitter* split = editor->splitView();
    ASSERT_GE(split->width(), 1800) << window->width();
    DragDivider(split, 100, 1);
    // The drag aims for 100 but stops at the first pane's lower limit of 381; the next one aims
    // for 900 and stops at the upper limit of 550.
    EXPECT_EQ(split->sizes()[0], 381);
    DragDivider(split, 900, 1);
    EXPECT_EQ(split->sizes()[0], 550);
    EXPECT_EQ(split->sizes()[2], 368);
    window->resize(1800, 800);
    QCoreApplication::processEvents();
    // The 100 pixels lost are taken from the middle pane, while the right one keeps its width.
    EXPECT_EQ(split->sizes()[2], 368) << "a resize goes to the middle pane";
    EXPECT_GE(split->sizes()[0], 381);

    // The slider rows of a group start at their labels' common right edge + 11, end 2 before the field.
    const int labelEnd = editor->vignetteRow(0).label->geometry().right() + 1;
    for (int i = 0; i < 5; ++i) {
        const Row& row = editor->vignetteRow(i);
        EXPECT_EQ(row.label->width(), editor->vignetteRow(0).label->width());
        EXPECT_EQ(row.slider->x(), labelEnd + 11);
        EXPECT_EQ(row.slider->geometry().right() + 1, row.field->x() - 2);
    }

    // Loop: the end of the stream restarts playback only with the switch on and a position past the start.
    ASSERT_FALSE(editor->isPlaying());
    // The switch is still off, so even the far end does not start playback.
    editor->checkNeedRestartPlayback(100.0);
    EXPECT_FALSE(editor->isPlaying());
    editor->loopPlackback()->setChecked(true);
    // With the switch on, 0.5 still counts as the start. Without this limit, an end notice at the
    // very beginning would start playback over again.
    editor->checkNeedRestartPlayback(0.5);
    EXPECT_FALSE(editor->isPlaying());
    editor->checkNeedRestartPlayback(99.0);
    EXPECT_TRUE(editor->isPlaying());
    // The same action starts and stops playback. Here it stops it, so the seek below really runs
    // while paused.
    editor->onPlaybackAction();
    EXPECT_FALSE(editor->isPlaying());

    editor->onSeekAction(50.0, false);
    // The seek position is a percentage: 50 of a 4 s clip is 2 s.
    EXPECT_EQ(editor->progressValueField()->text(), QStringLiteral("00:00:02.000"));
    EXPECT_EQ(editor->durationValueField()->text(), QStringLiteral("00:00:04.000"));
}

TEST_F(ColourEditorTest, ClosingAtOnceLeavesNoPlayerAndALateLutNoticeTouchesNothing) {
    editor->setCompileLut(true);
    // A copy of the callback is kept so that it can still be called after the window and its
    // editor are gone.
    VideoPropertyMgrWrapper::LutChangedBlock block = editor->propertyMgr()->lutChangedBlock();
    ASSERT_TRUE(static_cast<bool>(block));
    // A notice on the preparation thread while editing: the flag clears there, the redraw is queued.
    std::thread([&] { block(QStringLiteral("None")); }).join();
    // Checked before any events are processed, which shows the flag was cleared on the calling
    // thread itself. The join makes that write visible here.
    EXPECT_FALSE(editor->compileLut());
    // Lets the queued redraw run while the editor still exists, so it cannot be confused with the
    // late notice below.
    QCoreApplication::processEvents();

    window->setQuitType(1);
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 5000));
    // Closing already releases the player, although the editor object lives on until the window is
    // reset.
    EXPECT_EQ(editor->colorPlayer(), nullptr);
    EXPECT_FALSE(editor->isPlaying());
    window.reset();  // the editor is gone
    std::thread([&] { block(QStringLiteral("None")); }).join();
    // Gives anything the late notice may have queued a chance to run. The callback has to notice
    // that its editor is gone, or it would touch freed memory here.
    QTest::qWait(20);
    QCoreApplication::processEvents();

    // With the ordinary half-second start: closed at once, nothing plays afterwards.
    auto quick = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 3);
    quick->setClosingRunMs(20);
    // No start delay is set on this editor, so the ordinary one applies, unlike in SetUp.
    auto* second = static_cast<VColorViewController*>(quick->getViewController());
    quick->windowDidLoad();
    quick->show();
    // The player must exist before the close; otherwise the null check at the end would hold
    // without the close having removed anything.
    ASSERT_TRUE(SpinUntil([&] { return second->colorPlayer() != nullptr; }, 5000));
    quick->setQuitType(1);
    quick->close();
    ASSERT_TRUE(SpinUntil([&] { return !quick->isVisible(); }, 5000));
    // 800 ms goes past the half-second start, so a delayed start that still took effect would have
    // shown itself.
    QTest::qWait(800);
    EXPECT_EQ(second->colorPlayer(), nullptr);
    EXPECT_FALSE(second->isPlaying()) << "the delayed start found no player";
}

}  // namespace

namespace {

// Real playback to the end of the 4 s clip: with the loop switch on it starts again from the start;
// switched off, it stays stopped at 0.
TEST_F(ColourEditorTest, PlaybackReachingTheEndRestartsOnlyWithTheLoopSwitchOn) {
    MainProgressSilder* slider = editor->progressSlider();
    editor->loopPlackback()->setChecked(true);
    editor->onPlaybackAction();
    ASSERT_TRUE(editor->isPlaying());
    // The slider runs in percent, so 60 is 2.4 s into the 4 s clip.
    ASSERT_TRUE(SpinUntil([&] { return slider->doubleValue() > 60.0; }, 20000)) << "playing towards the end";
    // Both bounds are needed: below 30 shows the jump back, and above 0 shows that playback moves
    // again, since a stopped player also stands at 0.
    ASSERT_TRUE(SpinUntil([&] { return slider->doubleValue() < 30.0 && slider->doubleValue() > 0.0; }, 20000))
        << "played again from the start";
    EXPECT_TRUE(editor->isPlaying());
    // Switched off early in the second round, well before its end is reached, so that end is the
    // first one met without the loop.
    editor->loopPlackback()->setChecked(false);
    ASSERT_TRUE(SpinUntil([&] { return slider->doubleValue() > 60.0; }, 20000));
    ASSERT_TRUE(SpinUntil([&] { return !editor->isPlaying(); }, 20000)) << "stopped at the end";
    // A restart could come a little after the stop, so the state is looked at again after half a
    // second.
    QTest::qWait(500);
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(slider->doubleValue(), 0.0);
    EXPECT_TRUE(editor->progressValueField()->text().startsWith(QStringLiteral("00:00:00")))
        << editor->progressValueField()->text().toStdString();
}

}  // namespace

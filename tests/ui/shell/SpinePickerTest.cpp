// The project resolution picker and the custom canvas size dialog: the initial state from the
// project, custom sizes with their titles and limits, the frame rates offered, the colour menu, what
// counts as a change, and the canvas dialog's answer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "bridge/VideoEditorAppWrapper.h"
#include "controls/JCocoaColorPanel.h"
#include "controls/ModalRunner.h"
#include "controls/MouseTrackingCollectionView.h"
#include "shell/VEResolutionPickWindowController.h"

namespace {

using namespace ResolutionPick;

// The defaults of 30 frames per second and black let each test name just the values it is about.
ResolutionPicker::Input Input(QSize size, int fps = 30, QColor color = Qt::black) {
    ResolutionPicker::Input input;
    input.size = size;
    input.fps = fps;
    input.color = color;
    return input;
}

// The colour is read from the palette's Disabled group, so the result does not depend on whether
// the label is enabled at that moment.
QColor TextColour(QWidget* widget) {
    return widget->palette().color(QPalette::Disabled, QPalette::WindowText);
}

// The rules behind the picker are plain functions and are checked here without a window, against
// the built-in presets.
TEST(SpinePickerRules, TitlesRatiosAndLimits) {
    const QList<QVariantMap> presets = VideoEditorAppWrapper::buildinResolutions(1);
    ASSERT_EQ(presets.size(), 12);
    // CalRatio gives the greatest common divisor, by which both sides are divided for the title:
    // 1000 and 500 share 500, which makes 2 : 1. For 1001 and 999 it is 1, so nothing can be
    // shortened.
    EXPECT_EQ(CalRatio(1000, 500), 500);
    EXPECT_EQ(CalRatio(1001, 999), 1);
    // Dimensions are held between 100 and 8000, and a value outside is moved to the nearer limit.
    EXPECT_EQ(ClampDimension(20000), 8000);
    EXPECT_EQ(ClampDimension(50), 100);
    EXPECT_EQ(ResolutionPick::ParseResolution("1000 x 500"), QSize(1000, 500));
    // One bad side discards the whole size. The valid 500 is not kept, and the answer is 1920 x
    // 1080 for text as well as for zero.
    EXPECT_EQ(ResolutionPick::ParseResolution("abc x 500"), QSize(1920, 1080));
    EXPECT_EQ(ResolutionPick::ParseResolution("0 x 500"), QSize(1920, 1080));
    // The widths and heights of the presets go into one falling list without duplicates: 1080
    // occurs in 1920 x 1080 and in 1080 x 1080 but is listed once.
    EXPECT_EQ(ComboValues(presets), (QList<int>{3840, 2772, 2560, 2532, 2400, 2160, 1920, 1620, 1440, 1344, 1280, 1170,
                                                1080, 720, 480}));
    EXPECT_EQ(CustomTitle(presets, QSize(1920, 1080)), "Resolution : 1920 x 1080 (16 : 9) 1080P");
    EXPECT_EQ(CustomTitle(presets, QSize(1080, 1920)), "Resolution : 1080 x 1920 (9 : 16)");
    EXPECT_EQ(CustomTitle(presets, QSize(1000, 500)), "Resolution : 1000 x 500 (2 : 1)");
    // With a divisor of 1 the title would read 1001 : 999, so it shows the quotient instead: 1001
    // / 999 is about 1.002, printed as 1.00 against 1.0.
    EXPECT_EQ(CustomTitle(presets, QSize(1001, 999)), "Resolution : 1001 x 999 (1.00 : 1.0)");
    EXPECT_EQ(SizeTag(presets, QSize(1280, 720)), "720P");
    // A size without a tag of its own is named by its height, so 720 x 1280 gives 1280 and 1000 x
    // 500 gives 500.
    EXPECT_EQ(SizeTag(presets, QSize(720, 1280)), "1280");
    EXPECT_EQ(SizeTag(presets, QSize(1000, 500)), "500");
    // The project's own rate is added at its place in the rising order. 30 is already among the
    // five, so it does not appear twice; 48 goes between 30 and 50.
    EXPECT_EQ(FrameRates(30), (QList<int>{24, 25, 30, 50, 60}));
    EXPECT_EQ(FrameRates(48), (QList<int>{24, 25, 30, 48, 50, 60}));
}

// The same window is opened once with a size found among the presets and once with one that is
// not. The second is then taken through typing, clamping and a return to the presets.
TEST(SpinePicker, APresetOrACustomSize) {
    VEResolutionPickWindowController preset(Input(QSize(1920, 1080)));
    // The position in the preset list serves as the selection: 2 is 1920 x 1080, and -1 below
    // means that a custom size is in use.
    EXPECT_EQ(preset.selectedPresetIndex(), 2);
    EXPECT_EQ(preset.resolutionTitleLabel()->text(), "Resolution : 1920 x 1080 (16 : 9) 1080P");
    EXPECT_FALSE(preset.customCheckButton()->isChecked());
    EXPECT_FALSE(preset.widthComboBox()->isEnabled());
    // The name labels follow the custom box: dark grey while the combos are disabled, lighter once
    // they can be used.
    EXPECT_EQ(TextColour(preset.widthNameLabel()), QColor(0x4d, 0x4d, 0x4d));
    EXPECT_EQ(preset.videoSize(), QSize(1920, 1080));
    EXPECT_EQ(preset.videoSizeTag(), "1080P");

    VEResolutionPickWindowController custom(Input(QSize(1000, 500)));
    EXPECT_TRUE(custom.customCheckButton()->isChecked());
    EXPECT_TRUE(custom.widthComboBox()->isEnabled());
    EXPECT_EQ(TextColour(custom.widthNameLabel()), QColor(0x99, 0x99, 0x99));
    EXPECT_EQ(custom.selectedPresetIndex(), -1);
    EXPECT_EQ(custom.resolutionTitleLabel()->text(), "Resolution : 1000 x 500 (2 : 1)");
    // The title follows each change of the text at once, while the limits are applied later, when
    // editing ends. A half-typed number is therefore not replaced under the user's hands.
    custom.widthComboBox()->setEditText("1001");
    custom.heightComboBox()->setEditText("999");
    EXPECT_EQ(custom.resolutionTitleLabel()->text(), "Resolution : 1001 x 999 (1.00 : 1.0)");
    // Out of range when editing ends.
    custom.widthComboBox()->setEditText("20000");
    // The end of editing is reported by a direct call, since the test moves no keyboard focus.
    custom.controlTextDidEndEditing(custom.widthComboBox());
    EXPECT_EQ(custom.widthComboBox()->currentText(), "8000");
    custom.heightComboBox()->setEditText("50");
    custom.controlTextDidEndEditing(custom.heightComboBox());
    EXPECT_EQ(custom.heightComboBox()->currentText(), "100");
    EXPECT_EQ(custom.videoSize(), QSize(8000, 100));
    // Unchecking after a custom opening selects 1920 x 1080.
    custom.customCheckButton()->setChecked(false);
    // setChecked() changes the box without emitting clicked(), so the click handler has to be
    // called by hand after it.
    custom.customCheckButtonClicked();
    EXPECT_EQ(custom.selectedPresetIndex(), 2);
    EXPECT_EQ(custom.videoSize(), QSize(1920, 1080));
    EXPECT_FALSE(custom.widthComboBox()->isEnabled());
    // Choosing a preset in the grid: its size, the combos showing it, the custom box unchecked.
    custom.customCheckButton()->setChecked(true);
    custom.customCheckButtonClicked();
    // Turning the custom box on clears the selection in the grid, so a preset and a custom size
    // are not in force together.
    EXPECT_EQ(custom.selectedPresetIndex(), -1);
    custom.show();
    // The window is shown and its events are handled first, so that the grid is laid out before
    // the cell's rectangle is used for the click.
    QApplication::processEvents();
    MouseTrackingCollectionView* grid = custom.resolutionCollectionView();
    // The click is sent to the viewport because that is the widget which receives the mouse in a
    // scrolling view, and the rectangle is given in its coordinates.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewportRectForItem(CVIndexPath{0, 7}).center());
    EXPECT_EQ(custom.selectedPresetIndex(), 7);
    EXPECT_FALSE(custom.customCheckButton()->isChecked());
    EXPECT_EQ(custom.videoSizeTag(), "Instagram");
    EXPECT_EQ(custom.widthComboBox()->currentText(), "1080");
    EXPECT_EQ(custom.resolutionTitleLabel()->text(), "Resolution : 1080 x 1080 (1 : 1) Instagram");
}

// The grid's cells: one per preset in the presets' order, with the size, the ratio and a picture
// of the ratio; the background follows the pointer and the selection.
TEST(SpinePicker, TheGridOfPresetPictures) {
    VEResolutionPickWindowController window(Input(QSize(1920, 1080)));
    MouseTrackingCollectionView* grid = window.resolutionCollectionView();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 12);
    // The window gets its size and is shown before the cells are fetched, so the grid has laid
    // them out by then.
    window.resize(720, 560);
    window.show();
    QApplication::processEvents();
    struct Cell {
        int index;
        const char* size;
        const char* ratio;
        bool wide;  // the picture is wider than high
    };
    // The ratio label is the customary name of the format and not a shortened fraction: 2532 x
    // 1170 would shorten to 422 : 195, yet the cell says 19.5 x 9.
    const Cell cells[] = {{0, "3840 x 2160", "16 x 9", true},
                          {4, "1080 x 1920", "9 x 16", false},
                          {7, "1080 x 1080", "1 x 1", false},
                          {8, "2532 x 1170", "19.5 x 9", true}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.size);
        // The cast yields null both for a missing cell and for one of another type, and the ASSERT
        // below stops before it is used.
        auto* item = dynamic_cast<VEResolutionPickItem*>(grid->itemAtIndexPath(CVIndexPath{0, c.index}));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->resolutionLabel(), c.size);
        EXPECT_EQ(item->resolutionRatioLabel(), c.ratio);
        // The picture's drawn screen: its light outline spans more columns than rows or fewer.
        const QImage picture = item->image().toImage();
        ASSERT_FALSE(picture.isNull());
        // The bounds start inside out, so the first bright pixel sets all four. If none is found,
        // right stays at -1 and the ASSERT_GE below fails.
        int left = picture.width();
        int right = -1;
        int top = picture.height();
        int bottom = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // A pixel counts when it is both light and mostly opaque, which keeps transparent
                // surroundings and dark areas out of the measured outline.
                if (qGray(picture.pixel(x, y)) > 180 && qAlpha(picture.pixel(x, y)) > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(right, left);
        // For the square preset wide is false, so its outline may not be wider than high; the
        // check below also limits the difference to 2 pixels.
        EXPECT_EQ(right - left > bottom - top, c.wide);
        if (std::string(c.ratio) == "1 x 1") {
            EXPECT_NEAR(right - left, bottom - top, 2);
        }
        // The selected preset is 2, which is not in this table, so every cell looked at here has
        // to be unselected.
        EXPECT_EQ(item->isSelected(), c.index == 2);
    }
    auto* selected = dynamic_cast<VEResolutionPickItem*>(grid->itemAtIndexPath(CVIndexPath{0, 2}));
    auto* other = dynamic_cast<VEResolutionPickItem*>(grid->itemAtIndexPath(CVIndexPath{0, 3}));
    ASSERT_TRUE(selected && other);
    EXPECT_TRUE(selected->isSelected());
    // The colour of a cell that is neither selected nor under the pointer is the reference. The
    // three states have to differ from one another, and leaving the cell must bring back exactly
    // this colour.
    const QColor normal = other->backgroundColour();
    EXPECT_NE(selected->backgroundColour(), normal);
    other->setEntered(true);
    EXPECT_NE(other->backgroundColour(), normal);
    EXPECT_NE(other->backgroundColour(), selected->backgroundColour());
    other->setEntered(false);
    EXPECT_EQ(other->backgroundColour(), normal);
    // A cell can be used again for another preset, so its texts are emptied and cannot show the
    // previous one.
    other->prepareForReuse();
    EXPECT_TRUE(other->resolutionLabel().isEmpty());
    EXPECT_TRUE(other->resolutionRatioLabel().isEmpty());
}

// Each block opens a fresh window, so an earlier choice cannot count as a change in a later one.
TEST(SpinePicker, WhatCountsAsAChange) {
    {
        VEResolutionPickWindowController window(Input(QSize(1280, 720), 25));
        // Preset 0 differs from the project's 1280 x 720, so this selection would count as a
        // change if it were saved instead of cancelled.
        window.selectPreset(0);
        window.canceSave();
        EXPECT_FALSE(window.changedSomething()) << "cancelled";
    }
    {
        VEResolutionPickWindowController window(Input(QSize(1280, 720), 25));
        // Saving alone is no change: the values are compared with those the window was opened
        // with.
        window.saveResolution();
        EXPECT_FALSE(window.changedSomething()) << "saved unchanged";
    }
    {
        // A 30000/1001 project starts at its rounded 30, which is offered: unchanged, so its exact
        // rate is kept.
        VEResolutionPickWindowController window(Input(QSize(1280, 720), 30));
        EXPECT_EQ(window.fpsPopup()->currentText(), "30");
        window.saveResolution();
        EXPECT_FALSE(window.changedSomething());
    }
    {
        VEResolutionPickWindowController window(Input(QSize(1280, 720), 48));
        EXPECT_EQ(window.fpsPopup()->currentText(), "48") << "the project's own rate is offered";
        window.fpsPopup()->setCurrentText("60");
        window.saveResolution();
        EXPECT_TRUE(window.changedSomething());
        EXPECT_EQ(window.videoFPS(), 60);
    }
    {
        VEResolutionPickWindowController window(Input(QSize(1280, 720)));
        // The rate and the colour stay as they were, so a different size by itself is enough for a
        // change.
        window.selectPreset(0);
        window.saveResolution();
        EXPECT_TRUE(window.changedSomething());
        EXPECT_EQ(window.videoSize(), QSize(3840, 2160));
        EXPECT_EQ(window.videoSizeTag(), "4K");
    }
}

// Runs the picker by choosing "Other" in its colour menu and saving.
struct ActingRunnerForColour : ModalRunner {
    // The work is done in place of an event loop, and saveResolution() sets the result that is
    // returned. The cast holds because the dialog run while this runner is installed is the
    // picker.
    int runModal(QDialog& dialog) override {
        auto& window = static_cast<VEResolutionPickWindowController&>(dialog);
        window.menuItemAction(window.colorMenu()->actions().last());
        window.saveResolution();
        return dialog.result();
    }
};

// The menu is used through menuItemAction(), the handler that receives the chosen action, so no
// popup has to be opened.
TEST(SpinePicker, TheColourMenu) {
    VEResolutionPickWindowController window(Input(QSize(1280, 720), 30, Qt::black));
    QList<QAction*> items = window.colorMenu()->actions();
    ASSERT_EQ(items.size(), 9);  // seven colours, a separator, "Other"
    EXPECT_TRUE(items[7]->isSeparator());
    EXPECT_EQ(items[8]->text(), "Other");
    window.menuItemAction(items[1]);
    EXPECT_EQ(window.backgroundColor(), QColor(0xff, 0, 0));
    // "Other" opens the colour panel at the current colour; cancelling it keeps the colour.
    QColor started;
    // An empty optional stands for a cancelled panel. The panel function refers to this variable,
    // so resetting it later changes the answer to the next call.
    std::optional<QColor> answer = QColor(0x12, 0x34, 0x56);
    window.setColorPanel([&](QWidget*, const QColor& start) {
        started = start;
        return answer;
    });
    window.menuItemAction(window.colorMenu()->actions()[8]);
    // The panel starts from the red chosen just before and not from the project's black.
    EXPECT_EQ(started, QColor(0xff, 0, 0));
    EXPECT_EQ(window.backgroundColor(), QColor(0x12, 0x34, 0x56));
    answer.reset();
    window.menuItemAction(window.colorMenu()->actions()[8]);
    EXPECT_EQ(window.backgroundColor(), QColor(0x12, 0x34, 0x56));
    window.saveResolution();
    // The window opened with black, so the colour taken from the panel counts as a change although
    // the size and rate are the same.
    EXPECT_TRUE(window.changedSomething());
}

// Without a panel of its own, "Other" asks the kit's colour dialog (through its chooser seam),
// and so does the editor's picker.
TEST(SpinePicker, OtherOpensTheKitsColourDialog) {
    // The chooser notes the colour it was started with and gives the answer set by the test, so no
    // dialog has to appear.
    struct Chooser : ColorChooser {
        std::optional<QColor> chooseColor(const QColor& start) override {
            starts.push_back(start);
            return answer;
        }
        std::vector<QColor> starts;
        std::optional<QColor> answer;
    } chooser;
    // The chooser is installed for the whole process and lives on this test's stack, so the
    // previous one is kept and put back before the test ends.
    ColorChooser* previous = InstallColorChooser(&chooser);
    {
        VEResolutionPickWindowController window(Input(QSize(1280, 720), 30, QColor(0x00, 0x80, 0x00)));
        chooser.answer = QColor(0xab, 0xcd, 0xef);
        window.menuItemAction(window.colorMenu()->actions().last());
        ASSERT_EQ(chooser.starts.size(), 1u);
        EXPECT_EQ(chooser.starts[0], QColor(0x00, 0x80, 0x00));
        EXPECT_EQ(window.backgroundColor(), QColor(0xab, 0xcd, 0xef));
        chooser.answer.reset();  // cancelled
        window.menuItemAction(window.colorMenu()->actions().last());
        EXPECT_EQ(window.backgroundColor(), QColor(0xab, 0xcd, 0xef));
    }
    // The editor's picker makes its own window inside pick(), out of the test's reach. The
    // installed runner is what gets hold of it and chooses "Other" there.
    ActingRunnerForColour runner;
    ModalRunner* previousRunner = InstallModalRunner(&runner);
    chooser.answer = QColor(0x11, 0x22, 0x33);
    ResolutionPickerWindow picker;
    const ResolutionPicker::Choice choice = picker.pick(nullptr, Input(QSize(1920, 1080), 25));
    InstallModalRunner(previousRunner);
    InstallColorChooser(previous);
    // The size and the rate were left alone, so the changed flag here comes from the colour.
    EXPECT_TRUE(choice.changedSomething);
    EXPECT_EQ(choice.backgroundColor, QColor(0x11, 0x22, 0x33));
}

// Runs a modal window by doing `act` on it instead of waiting for a person; notes what was modal.
struct SpinePickerActingRunner : ModalRunner {
    int runModal(QDialog& dialog) override {
        // Modality is noted before acting, because the action may close the dialog. Either sign is
        // accepted: the dialog is the active modal widget, or it is marked as application-modal.
        modal = QApplication::activeModalWidget() == &dialog || dialog.windowModality() == Qt::ApplicationModal;
        act(dialog);
        return dialog.result();
    }
    // This has to be set before a dialog is run, since calling an empty std::function throws.
    std::function<void(QDialog&)> act;
    bool modal = false;
};

// The choice returned by pick() must carry what was selected inside the window, with the untouched
// frame rate of 25 passed through.
TEST(SpinePicker, TheEditorsPickerRunsItModally) {
    SpinePickerActingRunner runner;
    runner.act = [](QDialog& dialog) {
        auto& window = static_cast<VEResolutionPickWindowController&>(dialog);
        window.selectPreset(3);
        window.saveResolution();
    };
    ModalRunner* previous = InstallModalRunner(&runner);
    ResolutionPickerWindow picker;
    const ResolutionPicker::Choice choice = picker.pick(nullptr, Input(QSize(1920, 1080), 25));
    InstallModalRunner(previous);
    EXPECT_TRUE(runner.modal);
    EXPECT_TRUE(choice.changedSomething);
    EXPECT_EQ(choice.videoSize, QSize(1280, 720));
    EXPECT_EQ(choice.videoSizeTag, "720P");
    EXPECT_EQ(choice.videoFPS, 25);
}

TEST(SpineCanvas, TheAnswer) {
    // The frame is centred on the window, its offset included: 100 + (800 - 200) / 2 is 400, and
    // 100 + (600 - 100) / 2 is 350.
    EXPECT_EQ(CustomCanvasSizeWindowController::CentredFrame(QRect(100, 100, 800, 600), QSize(200, 100)),
              QRect(400, 350, 200, 100));
    SpinePickerActingRunner runner;
    ModalRunner* previous = InstallModalRunner(&runner);
    QWidget window;
    window.setGeometry(100, 100, 800, 600);
    struct Case {
        const char* width;
        const char* height;
        bool confirm;
        std::optional<QString> answer;
    };
    // Text that is no number ends at the lower limit of 100, and 20000 x 50 is moved to 8000 x
    // 100. The last row has a valid size but is cancelled, so the answer is empty and not
    // "1280x720".
    const Case cases[] = {{"1280", "720", true, QString("1280x720")},
                          {"abc", "720", true, QString("100x720")},
                          {"20000", "50", true, QString("8000x100")},
                          {"1280", "720", false, std::nullopt}};
    for (const Case& c : cases) {
        // A new dialog for each row keeps the answer of one case from showing up in the next.
        CustomCanvasSizeWindowController dialog;
        runner.act = [&c](QDialog& d) {
            auto& canvas = static_cast<CustomCanvasSizeWindowController&>(d);
            canvas.widthField()->setText(c.width);
            canvas.heightField()->setText(c.height);
            c.confirm ? canvas.confirmCustom() : canvas.cancelCustom();
        };
        // The runner acts and returns inside this call, so the answer is ready on the next line,
        // and the row captured by reference is still alive.
        dialog.showWindow(&window);
        EXPECT_EQ(dialog.customSizeString(), c.answer) << c.width << " " << c.height;
    }
    // Closed with its close box: the answer stays as it was (none).
    CustomCanvasSizeWindowController closed;
    runner.act = [](QDialog& d) { d.close(); };
    closed.showWindow(&window);
    EXPECT_FALSE(closed.customSizeString().has_value());
    // The runner is a local object, so the previous one is installed again before it goes out of
    // scope.
    InstallModalRunner(previous);
}

}  // namespace

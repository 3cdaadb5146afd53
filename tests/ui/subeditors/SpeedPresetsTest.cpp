// The ready-made speed curves: the two tables, the strip's arithmetic, the tiles' looks, and the
// strip and constant-speed picker inside the speed-curve editor over a real 4 s clip.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "CropSubEditFixture.h"
#include "attr/CubicBezierUtil.h"
#include "base/CommandManager.h"
#include "bridge/CurveEditorWrapper.h"
#include "model/BlockBase.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/speed/SpeedCurveViewController.h"
#include "subeditors/speed/SpeedPresets.h"
#include "support/SpinEventLoop.h"

namespace {

// Checks the speed presets from the data up to the screen. The plain tests compare the two tables
// with literal rows and with the curve library, then the strip's spacing, tile count and lookup,
// then a single tile painted without a window. The fixture further down opens the speed-curve
// editor on a clip, clicks tiles in the strip and the picker, and follows the choice to the
// curve's preset number, the clip's length and the strip's selection. A tile's index and its
// preset number are different things: strip tile 3 holds preset 11. Undo steps are counted last in
// a test, because counting them undoes them.
TEST(SpeedPresetTables, EntriesPointAtTheLibrarysPresets) {
    const auto& constants = SpeedPresets::constantPresetData();
    ASSERT_EQ(constants.size(), 7u);
    struct Row {
        const char* title;
        int preset;
        double speed;
        const char* drawn;  // null: no drawn text
    };
    // Rows stand in table order, from slow to fast, which is not the order of the preset numbers:
    // "2X" is at index 4 but is preset 1.
    const Row rows[] = {{"1/8", 6, 0.125, "1/8"}, {"1/4", 5, 0.25, "1/4"}, {"1/2", 4, 0.5, nullptr},
                        {"Normal", 0, 1, "1X"},   {"2X", 1, 2, nullptr},   {"4X", 2, 4, "4X"},
                        {"8X", 3, 8, "8X"}};
    for (size_t i = 0; i < constants.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(constants[i].title, QString::fromLatin1(rows[i].title));
        EXPECT_EQ(constants[i].preset, rows[i].preset);
        EXPECT_DOUBLE_EQ(constants[i].speed, rows[i].speed);
        EXPECT_EQ(constants[i].drawTitle.has_value(), rows[i].drawn != nullptr);
        if (rows[i].drawn != nullptr) {
            EXPECT_EQ(*constants[i].drawTitle, QString::fromLatin1(rows[i].drawn));
        }
        // Each constant entry really is that speed in the curve library.
        CubicCurve* curve = CreateSpeedCurve(4000, 25.0F);
        // A result of 0 means that the library accepted the preset number.
        ASSERT_EQ(SetCurvePreset(curve, constants[i].preset), 0);
        // A constant curve has the same speed throughout; it is sampled in the middle of its 4000
        // ms.
        EXPECT_NEAR(GetCurveSpeedAt(curve, 2000), rows[i].speed, 1e-6);
        FreeSpeedCurve(curve);
    }
    EXPECT_EQ(constants[0].icon, QStringLiteral("VESpeedEditorSpeedPreset1_16x"))
        << "the icon names stand as given";

    const auto& curves = SpeedPresets::curvePresetData();
    std::vector<int> numbers;
    for (const auto& entry : curves) {
        numbers.push_back(entry.preset);
        EXPECT_FALSE(entry.drawTitle.has_value());
    }
    // The order matters as much as the numbers, because tiles are clicked by index: index 1 is 7,
    // index 3 is 11 and index 15 is 23.
    EXPECT_EQ(numbers, (std::vector<int>{999, 7, 8, 11, 12, 19, 21, 17, 18, 20, 15, 16, 13, 14, 22, 23}));
    EXPECT_EQ(curves[0].title, QStringLiteral("Constant"));
    EXPECT_EQ(curves[9].title, QStringLiteral("Ups Downs"));
}

TEST(SpeedPresetStrip, SpacingTilesAndLookups) {
    struct Spacing {
        double width;
        double gap;
    };
    // Sixteen tiles take 1344, and the rest is shared among 17 gaps, but a gap is never under 6. A
    // width of 2000 leaves 656, about 38.6 each; 1446 leaves 102, exactly 6 each; narrower widths
    // would give less and are held at 6.
    for (const Spacing& c : {Spacing{1000, 6}, Spacing{1344, 6}, Spacing{2000, (2000 - 1344) / 17.0},
                             Spacing{1446, 6}, Spacing{0, 6}}) {
        EXPECT_DOUBLE_EQ(SpeedPresets::lineSpacing(c.width, 16), c.gap) << c.width;
    }
    struct Height {
        double height;
        int tiles;
    };
    // Tiles appear only at the full height of 112, give or take a little: 112.09 still counts and
    // 111.8 does not. The collapsed height of 10 gives none.
    for (const Height& c :
         {Height{10, 0}, Height{112, 16}, Height{112.09, 16}, Height{111.8, 0}, Height{0, 0}}) {
        EXPECT_EQ(SpeedPresets::tileCount(c.height), c.tiles) << c.height;
    }
    EXPECT_EQ(SpeedPresets::indexOfPreset(SpeedPresets::curvePresetData(), 7), 1);
    EXPECT_EQ(SpeedPresets::indexOfPreset(SpeedPresets::curvePresetData(), 999), 0);
    EXPECT_EQ(SpeedPresets::indexOfPreset(SpeedPresets::curvePresetData(), 9), std::nullopt) << "not offered";
    EXPECT_EQ(SpeedPresets::indexOfPreset(SpeedPresets::curvePresetData(), 1), std::nullopt)
        << "a constant speed is no strip tile";
    // The same number that is missing from the strip's table is found among the constant speeds,
    // so a lookup only makes sense together with its table.
    EXPECT_EQ(SpeedPresets::indexOfPreset(SpeedPresets::constantPresetData(), 1), 4);
    // Two entries with preset 5 make the answer ambiguous, and the lookup then returns nothing
    // instead of the first one.
    std::vector<SpeedPresetEntry> twice = {{QStringLiteral("a"), {}, 5, 0, {}},
                                           {QStringLiteral("b"), {}, 5, 0, {}}};
    EXPECT_EQ(SpeedPresets::indexOfPreset(twice, 5), std::nullopt) << "only exactly one match counts";
}

// Counts the bright pixels, those with a grey value above 200. The bottom and right of a QRect are
// its last row and column, so the loops include them.
int InkPixels(const QImage& image, const QRect& area) {
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) > 200) {
                ++ink;
            }
        }
    }
    return ink;
}

TEST(SpeedPresetTile, NameColourBackgroundAndDrawing) {
    SpeedPresetViewItem bullet(SpeedPresets::curvePresetData()[3]);
    EXPECT_EQ(bullet.nameColor().name(), QStringLiteral("#808080"));
    // Either state alone turns the name white: first the pointer being over the tile, then the
    // selection.
    bullet.setEntered(true);
    EXPECT_EQ(bullet.nameColor().name(), QStringLiteral("#ffffff"));
    bullet.setEntered(false);
    EXPECT_EQ(bullet.nameColor().name(), QStringLiteral("#808080"));
    bullet.setSelected(true);
    EXPECT_EQ(bullet.nameColor().name(), QStringLiteral("#ffffff"));
    bullet.setEntered(false);
    EXPECT_EQ(bullet.nameColor().name(), QStringLiteral("#ffffff")) << "selected stays white after a leave";
    EXPECT_EQ(bullet.backgroundColor().name(), QStringLiteral("#0196ff"));

    SpeedPresetViewItem constant(SpeedPresets::curvePresetData()[0], true);
    // Taken before any state is set, so that the comparison below is with the untouched look.
    const QColor normal = constant.backgroundColor();
    constant.setSelected(true);
    constant.setEntered(true);
    EXPECT_EQ(constant.backgroundColor(), normal) << "the Constant tile looks the same in every state";

    // The tile draws its curve's shape: a Speed Up curve rises to the right.
    QImage image(84, 96, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; without the black fill, stray bright ones could be
    // counted as ink.
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        SpeedPresetViewItem up(SpeedPresets::curvePresetData()[10]);
        up.paint(painter, QRectF(0, 0, 84, 96));
    }
    const QRect picture(12, 10, 60, 56);
    EXPECT_GT(InkPixels(image, picture), 30);
    // y grows downwards. The left column keeps its last bright row, its lowest point, and the
    // right column its first, its highest. A rising curve therefore gives the larger number on the
    // left; if the left column has no ink, the 0 stays and the check fails.
    int leftLow = 0;
    int rightHigh = 0;
    for (int y = 10; y < 66; ++y) {
        if (qGray(image.pixel(14, y)) > 200) {
            leftLow = y;
        }
        // The rows start at 10, so 0 can mean that nothing has been found yet.
        if (qGray(image.pixel(70, y)) > 200 && rightHigh == 0) {
            rightHigh = y;
        }
    }
    EXPECT_GT(leftLow, rightHigh) << "slow at the start (lower), fast at the end (higher)";
}

// Opens the editor for the tests below in a window of fixed size, and adds helpers that click
// tiles and read the result from the curve, the clip and the strip. The window is closed without
// saving after each test unless the test has already closed it.
class SpeedPresetEditorTest : public CropSubEditTest {
protected:
    void SetUp() override {
        CropSubEditTest::SetUp();
        // The base SetUp can skip or fail without ending this function, and what follows needs the
        // wrapper and the clip it prepares.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        video.reset();
        window = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 4);
        window->setClosingRunMs(20);
        editor = dynamic_cast<SpeedCurveViewController*>(window->getViewController());
        ASSERT_NE(editor, nullptr);
        window->windowDidLoad();
        // Sixteen tiles at the smallest gap need 1344 + 17 * 6 = 1446, so at 1100 the strip has to
        // scroll, which the arrow test depends on.
        window->resize(1100, 760);
        window->show();
        ASSERT_TRUE(SpinUntil([&] { return editor->propertyMgr() != nullptr; }, 5000));
        strip = editor->speedPresetCollectionView();
    }
    void TearDown() override {
        if (window != nullptr && window->isVisible()) {
            window->setQuitType(1);
            window->close();
        }
        // Takes the editor and the strip with it; both are borrowed pointers.
        window.reset();
        CropSubEditTest::TearDown();
    }
    double ClipDuration() const {
        // Reads the length from the model's block, so it shows what the clip received and not what
        // the editor displays.
        auto* block = dynamic_cast<BlockBase*>(clip->c_pointer());
        return block != nullptr ? block->GetEnd() - block->GetStart() : -1;
    }
    // Reads the number from the curve itself, so a strip that marks the wrong tile is noticed.
    int CurvePreset() const { return GetCurvePreset(editor->curveCanvasView()->curve()); }
    std::optional<int> StripSelection() const {
        const auto paths = strip->selectionIndexPaths();
        // No selection gives an empty result, which differs from index 0, the Constant tile.
        return paths.empty() ? std::nullopt : std::optional<int>(paths.begin()->item);
    }
    void ClickTile(MouseTrackingCollectionView* view, int index) {
        // The tile may be scrolled out of sight, so it is brought into view before its rectangle
        // is taken; a rectangle read earlier would be out of date. The click goes to the viewport,
        // whose coordinates the rectangle uses.
        view->scrollToItem(CVIndexPath{0, index});
        const QRect r = view->viewportRectForItem(CVIndexPath{0, index});
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Counts by undoing, so the curve ends at the bottom of its stack; call it last. The limit of
    // 50 ends the loop if the stack never reports that it is empty.
    int SubSteps() {
        CommandManager* undo = editor->curveCanvasView()->curveEditor()->undoManager();
        int steps = 0;
        while (undo->CanUndo() && steps < 50) {
            undo->Undo();
            ++steps;
        }
        return steps;
    }

    std::unique_ptr<VESubWindowController> window;
    SpeedCurveViewController* editor = nullptr;
    MouseTrackingCollectionView* strip = nullptr;
};

TEST_F(SpeedPresetEditorTest, TheConstantTileOpensThePickerAndAConstantSpeedLightsIt) {
    EXPECT_TRUE(editor->quickSpeedDisplayButton()->isChecked());
    EXPECT_DOUBLE_EQ(editor->currentHeightOfQuickSpeedContainerView(), 112);
    ASSERT_EQ(strip->numberOfItemsInSection(0), 16);
    EXPECT_EQ(CurvePreset(), 7) << "a clip without a curve of its own has the flat custom curve";
    EXPECT_EQ(StripSelection(), 1) << "the strip marks Custom";

    ClickTile(strip, 0);
    QWidget* popover = editor->constantPopover();
    ASSERT_TRUE(SpinUntil([&] { return popover->isVisible(); }, 2000));
    EXPECT_EQ(popover->size(), QSize(644, 111));
    ASSERT_NE(editor->constantPicker(), nullptr);
    // The curve is preset 7, which is not in the table of constant speeds, so no entry is marked.
    EXPECT_EQ(editor->constantPicker()->selectedIndex(), -1) << "the flat custom curve is no constant speed";
    EXPECT_EQ(StripSelection(), 1) << "a click on Constant selects nothing by itself";

    // "2X" in the picker: a constant 2x curve, the clip half as long, and the strip lights Constant.
    MouseTrackingCollectionView* picker = editor->constantPicker()->speedCollectionView();
    ASSERT_EQ(picker->numberOfItemsInSection(0), 7);
    // Index 4 is "2X", preset 1, and 4000 / 2 = 2000 ms. Index 6 further down is "8X", preset 3,
    // and 4000 / 8 = 500 ms.
    ClickTile(picker, 4);
    EXPECT_EQ(CurvePreset(), 1);
    EXPECT_NEAR(ClipDuration(), 2000, 45);
    EXPECT_EQ(StripSelection(), 0) << "a constant speed is the Constant tile's";
    EXPECT_TRUE(popover->isVisible()) << "several speeds can be tried in a row";
    ClickTile(picker, 6);
    EXPECT_EQ(CurvePreset(), 3);
    EXPECT_NEAR(ClipDuration(), 500, 45);

    // A second click on the (now lit) Constant tile closes the picker (and does not reopen it).
    popover->close();
    ClickTile(strip, 0);
    // Gives a delayed reopening time to show itself before the check that the picker stayed
    // closed.
    QTest::qWait(300);
    EXPECT_FALSE(popover->isVisible()) << "the click that closed the picker does not reopen it";
    ClickTile(strip, 0);
    ASSERT_TRUE(SpinUntil([&] { return popover->isVisible(); }, 2000));
    EXPECT_EQ(editor->constantPicker()->selectedIndex(), 6) << "reopened on the current constant speed";
    // Hands the choice to the editor directly, without a mouse click, so the closing seen here
    // comes from this method.
    editor->shouldSelectItems(strip, {CVIndexPath{0, 0}});
    EXPECT_FALSE(popover->isVisible()) << "Constant while open closes";

    // While Constant is lit a click on it still opens and closes the picker.
    editor->constantPopover()->close();
    // A click straight after closing is expected not to reopen the picker, as checked above, so
    // the test waits before the click that should.
    QTest::qWait(300);
    ClickTile(strip, 0);
    ASSERT_TRUE(SpinUntil([&] { return popover->isVisible(); }, 2000)) << "the lit Constant tile opens the picker";
    QTest::qWait(300);
    ClickTile(strip, 0);
    EXPECT_TRUE(SpinUntil([&] { return !popover->isVisible(); }, 2000)) << "and closes it";
    EXPECT_EQ(StripSelection(), 0);
    // A shaped curve lights its own tile again.
    ClickTile(strip, 3);
    EXPECT_EQ(StripSelection(), 3);

    // Two picker choices and the shaped curve are three steps of the curve's own undo stack.
    EXPECT_EQ(SubSteps(), 3);
}

TEST_F(SpeedPresetEditorTest, ACurveTileIsOneStepAndTheArrowsFollowTheChoice) {
    ClickTile(strip, 3);  // Bullet
    EXPECT_EQ(CurvePreset(), 11);
    EXPECT_EQ(StripSelection(), 3);
    EXPECT_TRUE(editor->presetGoLeft()->isEnabled());
    EXPECT_TRUE(editor->presetGoRight()->isEnabled());
    const double shaped = ClipDuration();
    // A difference of more than 100 ms, in either direction, is well outside the 45 ms allowed
    // elsewhere for an unchanged length.
    EXPECT_GT(std::abs(shaped - 4000), 100) << "the shaped curve retimes the clip";

    ClickTile(strip, 1);  // Custom: the flat curve again
    EXPECT_EQ(CurvePreset(), 7);
    EXPECT_NEAR(ClipDuration(), 4000, 45);
    // Custom is tile 1, not the first one, so there is still a tile to the left.
    EXPECT_TRUE(editor->presetGoLeft()->isEnabled());
    EXPECT_TRUE(editor->presetGoRight()->isEnabled());

    // The arrows scroll the strip to its ends.
    QScrollBar* bar = editor->presetScrollView()->horizontalScrollBar();
    editor->presetGoLeft()->click();
    // The scroll bar is given time to arrive, as the click need not move it at once.
    ASSERT_TRUE(SpinUntil([&] { return bar->value() == bar->minimum(); }, 2000));
    // Without this check a strip with nothing to scroll would pass the next step trivially, its
    // minimum and maximum being the same.
    ASSERT_GT(bar->maximum(), 0) << "the sixteen tiles do not fit in 1100 points";
    {
        editor->presetGoRight()->click();
        EXPECT_TRUE(SpinUntil([&] { return bar->value() == bar->maximum(); }, 2000))
            << bar->value() << " of " << bar->minimum() << "-" << bar->maximum();
    }

    ClickTile(strip, 15);  // Show Time, the last tile
    EXPECT_EQ(CurvePreset(), 23);
    // Tile 15 has nothing after it, so only the left arrow stays usable.
    EXPECT_FALSE(editor->presetGoRight()->isEnabled());
    EXPECT_TRUE(editor->presetGoLeft()->isEnabled());

    // An undo in the editor gives the previous curve, and the strip follows it.
    editor->undoBtn()->click();
    EXPECT_EQ(CurvePreset(), 7);
    EXPECT_EQ(StripSelection(), 1);
    // Three tiles were chosen and one choice was undone, which leaves two.
    EXPECT_EQ(SubSteps(), 2) << "Bullet and Custom remain, one step each";
}

TEST_F(SpeedPresetEditorTest, ACollapsedPanelShowsNoTilesAndTheGapFollowsTheWidth) {
    editor->quickSpeedDisplayButton()->click();
    // The reported height changes at once, while the widget may take a while to reach it; that is
    // why the widget's own height is waited for.
    EXPECT_DOUBLE_EQ(editor->currentHeightOfQuickSpeedContainerView(), 10);
    EXPECT_EQ(strip->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(SpinUntil([&] { return editor->quickSpeedContainerView()->height() == 10; }, 2000));
    editor->quickSpeedDisplayButton()->click();
    EXPECT_EQ(strip->numberOfItemsInSection(0), 16);
    // With no tiles there was nothing to mark in between, so the mark has to be set again when the
    // sixteen come back.
    EXPECT_EQ(StripSelection(), 1) << "the selection survives the reload";
    EXPECT_TRUE(SpinUntil([&] { return editor->quickSpeedContainerView()->height() == 112; }, 2000));

    // The gap follows the visible width: 6 when the sixteen tiles do not fit, wider when they do.
    const int visible = editor->presetScrollView()->viewport()->width();
    EXPECT_DOUBLE_EQ(editor->presetLineSpacing(), SpeedPresets::lineSpacing(visible, 16));
    // The gap starts to grow above a visible width of 1446. Waiting for more than 1500 guarantees
    // over (1500 - 1344) / 17, about 9.2, clearly more than 6.
    window->resize(1900, 760);
    ASSERT_TRUE(SpinUntil([&] { return editor->presetScrollView()->viewport()->width() > 1500; }, 2000));
    const double wide = editor->presetLineSpacing();
    EXPECT_GT(wide, 6);
    const auto frame1 = strip->frameForItem(CVIndexPath{0, 1});
    const auto frame2 = strip->frameForItem(CVIndexPath{0, 2});
    // Both lookups can come back empty, so they are checked before being dereferenced.
    ASSERT_TRUE(frame1 && frame2);
    // Measured between two neighbouring tiles, so it shows that the layout uses the gap and not
    // merely that the editor computes it.
    EXPECT_NEAR(frame2->left() - frame1->right(), wide, 1.0) << "the tiles are laid out with that gap";
}

}  // namespace

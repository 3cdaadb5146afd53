// The transform control on the main preview: selection by pressing, snapping of moves and resizes,
// and drags recorded as one undoable edit of the clip's attribute.

#include <gtest/gtest.h>

#include <optional>

#include "ControlBench.h"
#include "edit/AttributeEditGuard.h"
#include "model/GraphicItemStatus.h"
#include "preview/CGLTransformCtrl.h"

namespace {

class TransformCtrl : public ControlBench {
protected:
    CGLTransformCtrl& control() { return *mgr->getTransformCtrl(); }

    bool press(double x, double y, MouseButton button = LeftButton) {
        shape = DragArea::Crosshair;
        return control().onMouseDown(button, 0, shape, PairF{x, y});
    }
    bool move(double x, double y) { return control().onMouseMove(LeftButton, 0, shape, PairF{x, y}); }
    bool release(double x, double y, MouseButton button = LeftButton) {
        return control().onMouseUp(button, 0, shape, PairF{x, y});
    }

    DragArea::MouseShape shape = DragArea::Crosshair;
};

}  // namespace

TEST_F(TransformCtrl, PressingSelectsTheTopClipAndEmptyCanvasDeselects) {
    open(64, 36);
    MediaFileBlock* clip = addClip(0.5, 0.5, 0.5, 0.5);
    show({clip});

    EXPECT_TRUE(control().onKey(Escape)) << "Escape is consumed even with nothing selected";
    EXPECT_TRUE(selections.empty()) << "and tells nobody";

    ASSERT_TRUE(press(0.5, 0.5));
    EXPECT_EQ(shape, DragArea::Move);
    EXPECT_EQ(control().getSelectedBlock(), clip);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0], std::make_pair(static_cast<BlockResource*>(clip), false));
    EXPECT_TRUE(release(0.5, 0.5));

    ASSERT_TRUE(press(0.05, 0.05)) << "a press on empty canvas is consumed";
    EXPECT_EQ(shape, DragArea::Arrow);
    EXPECT_EQ(control().getSelectedBlock(), nullptr);
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_EQ(selections[1], std::make_pair(static_cast<BlockResource*>(nullptr), false));
    release(0.05, 0.05);
}

TEST_F(TransformCtrl, ATrackOutOfSelectionPassesThePressToTheClipBelowAndRightPressesReportOnRelease) {
    open(64, 36);
    MediaFileBlock* below = addClip(0.5, 0.5, 0.5, 0.5);
    MediaFileBlock* above = addClip(0.5, 0.5, 0.4, 0.4, true);
    show({below, above});
    overlayTrack()->SetStatusFlag(GIS_NO_SELECT_ALL);
    press(0.5, 0.5);
    release(0.5, 0.5);
    EXPECT_EQ(control().getSelectedBlock(), below);

    overlayTrack()->ClearStatusFlag(GIS_NO_SELECT_ALL);
    selections.clear();
    ASSERT_TRUE(press(0.5, 0.5, RightButton));
    EXPECT_EQ(control().getSelectedBlock(), above);
    EXPECT_TRUE(selections.empty()) << "a right press selects silently";
    ASSERT_TRUE(release(0.5, 0.5, RightButton));
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0], std::make_pair(static_cast<BlockResource*>(above), true));
}

TEST_F(TransformCtrl, MovesSnapToTheFirstLineInReachAndResizesToTheLast) {
    // 1080 high at scale 1 over a 16:9 canvas: 12 units of height are 0.0111 in y and 0.00625 in x.
    open(1920, 1080);
    MediaFileBlock* clip = addClip(0.5, 0.5, 0.5, 0.3);
    show({clip});
    CVideoTransformer* transformer = videoOf(clip)->getTransformer();
    struct Case {
        const char* what;
        std::optional<double> line;  // a vertical reference line
        double cornerX;              // where the move puts the left corners
        double cornerY;              // and the bottom ones
        double expectX;
        double expectY;
    };
    const Case cases[] = {
        {"x in reach of the left edge", {}, 0.006, 0.2, 0.0, 0.2},
        {"x out of reach", {}, 0.007, 0.2, 0.007, 0.2},
        {"y in reach of the bottom edge", {}, 0.2, 0.011, 0.2, 0.0},
        {"y out of reach", {}, 0.2, 0.0112, 0.2, 0.0112},
        {"a line before the edge", 0.004, 0.006, 0.2, 0.004, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mgr->setRefLines(c.line ? std::vector<RefLine>{{false, *c.line, 255, 0, 0}} : std::vector<RefLine>{});
        transformer->setPos(0.5, 0.5);
        ASSERT_TRUE(press(0.5, 0.5));
        ASSERT_EQ(shape, DragArea::Move);
        move(0.5 + (c.cornerX - 0.25), 0.5 + (c.cornerY - 0.35));
        release(0.5, 0.5);
        EXPECT_NEAR(transformer->dragAreas[0].x, c.expectX, 1e-9);
        EXPECT_NEAR(transformer->dragAreas[0].y, c.expectY, 1e-9);
    }

    // Resizing by corner 0 towards the same line and edge: the last line in reach (the edge) wins,
    // and the corner stays on the clip's diagonal.
    mgr->setRefLines({{false, 0.004, 255, 0, 0}});
    transformer->setPos(0.5, 0.5);
    ASSERT_TRUE(press(0.25, 0.35));
    EXPECT_EQ(control().getTransformer(), transformer);
    move(0.006, 0.65 - 0.6 * 0.744);
    release(0.006, 0.2);
    EXPECT_NEAR(transformer->dragAreas[0].x, 0.0, 1e-6);
    EXPECT_NEAR(transformer->dragAreas[0].y, 0.65 - 0.6 * 0.75, 1e-6);
    EXPECT_NEAR(transformer->dragAreas[4].x, 0.75, 1e-9) << "the anchor stays";

    // An edge handle moves straight: its snap has no diagonal to follow and does nothing.
    transformer->setSize(0.5, 0.3);
    transformer->setPos(0.5, 0.5);
    ASSERT_TRUE(press(0.5, 0.65));
    move(0.5, 0.995);
    release(0.5, 0.995);
    EXPECT_LT(transformer->dragAreas[3].y, 0.999) << "not snapped to the top edge";
}

TEST_F(TransformCtrl, ADragIsOneUndoStepAndEscapePutsTheClipBack) {
    open(1920, 1080);
    MediaFileBlock* clip = addClip(0.5, 0.5, 0.5, 0.5);
    show({clip});
    CVideoTransformer* transformer = videoOf(clip)->getTransformer();
    // The edit callbacks as the bridge installs them: a drag opens an attribute edit and commits it,
    // or cancels it when nothing changed.
    AttributeEditGuard guard;
    auto installCallbacks = [&] {
        videoOf(clip)->setTransformCallbacks(
            this, [](void*) {}, [&](void*) { guard = timeline.BeginChangeAttribute(clip); },
            [&](void*, bool changed) { timeline.EndChangeAttribute(guard, !changed); });
    };
    installCallbacks();
    CommandManager& history = timeline.GetCommandManager();

    // Escape in the middle of a drag: the clip returns and nothing is recorded.
    ASSERT_TRUE(press(0.5, 0.5));
    move(0.55, 0.5);
    move(0.6, 0.55);
    ASSERT_NEAR(transformer->getCenter().first, 0.6, 1e-9);
    EXPECT_TRUE(control().onKey(Escape));
    EXPECT_NEAR(transformer->getCenter().first, 0.5, 1e-9);
    EXPECT_NEAR(transformer->getCenter().second, 0.5, 1e-9);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(guard.IsOpen());
    EXPECT_FALSE(timeline.IsLocked());

    // A whole drag of three steps is one undo step, which puts the clip back. (Giving the clip back
    // its attribute dropped the callbacks; the bridge installs them again.)
    installCallbacks();
    ASSERT_TRUE(press(0.5, 0.5));
    move(0.52, 0.5);
    move(0.56, 0.5);
    move(0.6, 0.52);
    release(0.6, 0.52);
    ASSERT_TRUE(history.CanUndo());
    EXPECT_NEAR(transformer->getCenter().first, 0.6, 1e-9);
    timeline.Undo();
    EXPECT_NEAR(transformer->getCenter().first, 0.5, 1e-9);
    EXPECT_NEAR(transformer->getCenter().second, 0.5, 1e-9);
    EXPECT_FALSE(history.CanUndo()) << "the drag was one step";
    timeline.Redo();
    EXPECT_NEAR(transformer->getCenter().first, 0.6, 1e-9);
}

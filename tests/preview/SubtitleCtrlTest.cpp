// The title control: what it tells the title (recorded by a double of the subtitle entry points) for
// presses, drags, keys and text, its snapping, and refreshes arriving from another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ControlBench.h"
#include "preview/CGLSubtitleCtrl.h"
#include "preview/CGLTransformCtrl.h"

namespace {

using Calls = std::vector<std::string>;

// Fixture that targets the control at one title and its box. The press, drag and release helpers
// feed pointer events straight to the control; the tests then compare the calls the double
// recorded, drained with take(), and the box itself. With centre (0.5, 0.5) and size (0.5, 0.3),
// the box spans x 0.25 to 0.75 and y 0.35 to 0.65, which is where the press points in the tests
// come from.
class SubtitleCtrl : public ControlBench {
protected:
    // A 1920x1080 view; the title's box is centred, half the view wide and 0.3 high.
    void SetUp() override {
        ControlBench::SetUp();
        // When the base set-up leaves current_ false, no view is opened and both attributes stay
        // null.
        if (!current_) {
            return;
        }
        open(1920, 1080);
        title = addClip(0.5, 0.5, 0.5, 0.5)->GetAttribute();  // stands for a title attribute
        other = addClip(0.5, 0.5, 0.5, 0.5)->GetAttribute();
        box.setBaseInfo(false, 1920, 1080, {1920, 1080}, true);
        box.setSize(0.5, 0.3);
        box.setPos(0.5, 0.5);
        box.setViewSize(1920, 1080, 1.0);
        // The control works on this very box through the pointer, so the tests can read the
        // outcome of a drag directly from the member.
        control().setTarget(title, &box);
    }
    CGLSubtitleCtrl& control() { return *mgr->getSubtitleCtrl(); }
    bool press(double x, double y) { return control().onMouseDown(LeftButton, 0, shape, PairF{x, y}); }
    bool drag(double x, double y) { return control().onMouseMove(LeftButton, 0, shape, PairF{x, y}); }
    bool release(double x, double y) { return control().onMouseUp(LeftButton, 0, shape, PairF{x, y}); }
    // The assertions here return only from this helper, not from the calling test. The final
    // take() drops what the double click recorded, so a test's next take() holds just its own
    // calls.
    void startTextEditing() {
        ASSERT_TRUE(control().onDoubleClick(LeftButton, 0, shape, PairF{0.5, 0.5}));
        ASSERT_TRUE(control().isTextEditing());
        subtitles->take();
    }

    ObjectAttribute* title = nullptr;
    ObjectAttribute* other = nullptr;
    CVideoTransformer box;
    DragArea::MouseShape shape = DragArea::Crosshair;
};

}  // namespace

TEST_F(SubtitleCtrl, CornersZoomTheTextEdgesSetTheFrameWithItsAngle) {
    // Corner 4 (top right, at (0.75, 0.65)): zoom begin, a frame edit opens, zoom updates, zoom end.
    ASSERT_TRUE(press(0.75, 0.65));
    ASSERT_TRUE(drag(0.8, 0.7));
    ASSERT_TRUE(release(0.8, 0.7));
    EXPECT_EQ(subtitles->take(),
              (Calls{"zoom 0", "mouse 0 text 0 flag 1", "zoom 1", "zoom 2", "mouse 2 text 0 flag 1"}));
    ASSERT_EQ(subtitles->zooms.size(), 3u);
    // Index 1 is the update sent during the drag, between the begin and the end of the zoom.
    const SubtitleFrame zoomed = subtitles->zooms[1];
    EXPECT_NEAR(zoomed.x + zoomed.width, box.dragAreas[4].x, 1e-6) << "the frame is the box";
    EXPECT_NEAR(zoomed.y, box.getCenter().second - box.getSize().second / 2.0, 1e-6);

    // Edge 5 of a box turned by 30 degrees: the frame comes with the angle.
    box.setAngle(30.0);
    box.setViewSize(1920, 1080, 1.0);
    // The handle is read back from the box because the turn has moved it away from its unturned
    // place.
    const DragArea edge = box.dragAreas[5];
    ASSERT_TRUE(press(edge.x, edge.y));
    ASSERT_TRUE(drag(edge.x + 0.02, edge.y + 0.01));
    ASSERT_TRUE(release(edge.x + 0.02, edge.y + 0.01));
    EXPECT_EQ(subtitles->take(), (Calls{"mouse 0 text 0 flag 1", "frame", "mouse 2 text 0 flag 1"}));
    ASSERT_EQ(subtitles->frames.size(), 1u);
    EXPECT_NEAR(subtitles->frames[0].angle, 30.0, 1e-4);
}

TEST_F(SubtitleCtrl, ACornerDragNeverFlipsAndStopsAtTheTitlesMinimum) {
    struct Case {
        std::pair<float, float> minimum;
        double diagonal;
    };
    // Starting diagonal, with the width scaled by 16/9 to count in view heights: hypot(0.889,
    // 0.3), about 0.938. The drag must shrink it to 0.2 in the first case; a title without a
    // minimum still stops at 0.001, so the size never reaches zero.
    for (const Case& c : {Case{{0.2f, 0.1f}, 0.2}, Case{{0.0f, 0.0f}, 0.001}}) {
        subtitles->minimum = c.minimum;
        // Each pass needs the full box again, since the previous drag left it at its smallest size
        // and corner 0 would no longer lie at (0.25, 0.35).
        box.setSize(0.5, 0.3);
        box.setPos(0.5, 0.5);
        box.setViewSize(1920, 1080, 1.0);
        ASSERT_TRUE(press(0.25, 0.35)) << "corner 0";
        ASSERT_TRUE(drag(0.95, 0.9)) << "far past the opposite corner";
        ASSERT_TRUE(release(0.95, 0.9));
        const auto [sx, sy] = box.getSize();
        EXPECT_GT(sx, 0.0);
        EXPECT_GT(sy, 0.0);
        EXPECT_NEAR(std::hypot(sx * 16.0 / 9.0, sy), c.diagonal, 1e-6);
    }
}

TEST_F(SubtitleCtrl, AtScaleTwoATitleSnapsWithinTwelveUnitsAndAClipWithinTwentyFour) {
    mgr->setScale(2.0);
    // 12 units of a 1080-high view over a 16:9 canvas are 0.00625 in x.
    struct Case {
        double cornerX;
        double expected;
    };
    // 12 / 1080 * 9 / 16 = 0.00625, so a corner brought to 0.006 snaps to the view's edge at 0,
    // while one at 0.010 stays where it was dragged.
    for (const Case& c : {Case{0.006, 0.0}, Case{0.010, 0.010}}) {
        box.setSize(0.5, 0.3);
        box.setPos(0.5, 0.5);
        ASSERT_TRUE(press(0.5, 0.5));
        // Corner 0 starts at x 0.25, so moving the pointer by cornerX - 0.25 brings that corner to
        // cornerX before snapping.
        ASSERT_TRUE(drag(0.5 + c.cornerX - 0.25, 0.5));
        // The release is back at the press point, yet the box must keep the place the last move
        // gave it.
        ASSERT_TRUE(release(0.5, 0.5));
        EXPECT_NEAR(box.dragAreas[0].x, c.expected, 1e-9) << "title corner at " << c.cornerX;
    }
    // The clip has the title's size, so the same pointer path brings its corner to 0.010. Its
    // reach is 24 units, or 0.0125, and there it does snap.
    MediaFileBlock* clip = addClip(0.5, 0.5, 0.5, 0.3);
    show({clip});
    CGLTransformCtrl& transform = *mgr->getTransformCtrl();
    ASSERT_TRUE(transform.onMouseDown(LeftButton, 0, shape, PairF{0.5, 0.5}));
    transform.onMouseMove(LeftButton, 0, shape, PairF{0.5 + 0.010 - 0.25, 0.5});
    transform.onMouseUp(LeftButton, 0, shape, PairF{0.5, 0.5});
    EXPECT_NEAR(videoOf(clip)->getTransformer()->dragAreas[0].x, 0.0, 1e-9) << "a clip snaps from 0.010";
}

TEST_F(SubtitleCtrl, TextEditingTakesKeysAndTextAndEndsOnAPressOutside) {
    startTextEditing();
    struct Case {
        KeyValue key;
        Calls calls;
    };
    const Case cases[] = {
        {ArrowUp, {"cursor 2"}},        {ArrowDown, {"cursor 3"}},      {ArrowLeft, {"cursor 0"}},
        {ArrowRight, {"cursor 1"}},     {DeleteForward, {"delete 0"}}, {DeleteBackward, {"delete 1"}},
        {static_cast<KeyValue>(6), {}},
    };
    // Every key is consumed while text is edited, even value 6, which reaches the title as no call
    // at all.
    for (const Case& c : cases) {
        EXPECT_TRUE(control().onKey(c.key)) << c.key;
        EXPECT_EQ(subtitles->take(), c.calls) << c.key;
    }
    EXPECT_TRUE(control().isTextEditing());
    EXPECT_TRUE(control().onText(u"hi"));
    EXPECT_TRUE(control().onText(u"\n"));
    EXPECT_EQ(subtitles->take(), (Calls{"insert hi", "insert \n"}));

    EXPECT_TRUE(control().onKey(static_cast<KeyValue>(7)));
    EXPECT_FALSE(control().isTextEditing()) << "key 7 ends editing like Escape";
    EXPECT_EQ(subtitles->take(), Calls{"end editing"});
    EXPECT_FALSE(control().onText(u"x")) << "no text without editing";

    startTextEditing();
    EXPECT_FALSE(press(0.05, 0.05)) << "a press outside the box goes on to the transform control";
    EXPECT_FALSE(control().isTextEditing());
    EXPECT_EQ(subtitles->take(), Calls{"end editing"});
}

TEST_F(SubtitleCtrl, ANewTargetEndsTextEditingTheSameOneKeepsIt) {
    struct Case {
        bool same;
        bool null;
        bool keeps;
    };
    for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, false}}) {
        // The previous pass may have left another target or none, and the double click that starts
        // editing needs the title back.
        control().setTarget(title, &box);
        startTextEditing();
        control().setTarget(c.null ? nullptr : (c.same ? title : other), &box);
        EXPECT_EQ(control().isTextEditing(), c.keeps);
        // Ends the editing that the same-target case kept, so that the next pass starts afresh.
        control().endTextEditing();
    }
}

TEST_F(SubtitleCtrl, EscapeMidDragPutsTheBoxBackAndTheTitleHearsNoChange) {
    ASSERT_TRUE(press(0.5, 0.5));
    ASSERT_TRUE(drag(0.6, 0.55));
    // Without this check, a drag that moved nothing would make the restored centre below
    // meaningless.
    ASSERT_NE(box.getCenter().first, 0.5);
    EXPECT_TRUE(control().onKey(Escape));
    EXPECT_DOUBLE_EQ(box.getCenter().first, 0.5);
    EXPECT_DOUBLE_EQ(box.getCenter().second, 0.5);
    const Calls calls = subtitles->take();
    ASSERT_GE(calls.size(), 2u);
    // The closing call carries flag 0, where a completed drag ends with flag 1.
    EXPECT_EQ(calls.back(), "mouse 2 text 0 flag 0");
    ASSERT_FALSE(subtitles->frames.empty());
    EXPECT_NEAR(subtitles->frames.back().x, 0.25, 1e-6) << "the title got its box back";
    EXPECT_FALSE(box.isEditing());
}

TEST_F(SubtitleCtrl, ARefreshFromAnotherThreadIsPostedToTheMainThread) {
    subtitles->frame = SubtitleFrame{0.1, 0.2, 0.3, 0.4, 0.0};
    std::thread renderer([&] { CGLSubtitleCtrl::refreshAll(title); });
    // Joining first means the refresh call has returned while the main queue has not run, so an
    // unchanged box shows that the update was only posted.
    renderer.join();
    EXPECT_NEAR(box.getCenter().first, 0.5, 1e-9) << "nothing changed on the other thread";
    MainQueue::runPending();
    // The frame gives the lower corner and the size, the box its centre: 0.1 + 0.3 / 2 = 0.25 and
    // 0.2 + 0.4 / 2 = 0.4.
    EXPECT_NEAR(box.getCenter().first, 0.1 + 0.15, 1e-6);
    EXPECT_NEAR(box.getCenter().second, 0.2 + 0.2, 1e-6);

    // A control gone before the posted refresh runs is left alone.
    std::thread late([&] { CGLSubtitleCtrl::refreshAll(title); });
    // The join comes before the reset so that the refresh is posted while the control still exists
    // and runs after it is gone.
    late.join();
    resetManager();
    EXPECT_GE(MainQueue::runPending(), 1);
}

TEST_F(SubtitleCtrl, RefreshesFromAnotherThreadMeetControlsComingAndGoing) {
    subtitles->frame = SubtitleFrame{0.1f, 0.2f, 0.3f, 0.4f, 0.0f};
    std::atomic<bool> done{false};
    std::thread renderer([&] {
        for (int i = 0; i < 200; ++i) {
            CGLSubtitleCtrl::refreshAll(title);
        }
        done.store(true);
    });
    // Controls of the main thread come and go while the refreshes arrive: a refresh finds only the
    // controls that still exist when it runs.
    while (!done.load()) {
        // Declared before the control that points to it, so the box outlives the control.
        CVideoTransformer passingBox;
        auto passing = std::make_unique<CGLSubtitleCtrl>(mgr.get());
        passing->setTarget(title, &passingBox);
        MainQueue::runPending();
        passing.reset();
        // Runs refreshes that arrived since the previous run, now that the passing control is
        // gone.
        MainQueue::runPending();
    }
    renderer.join();
    // Delivers refreshes posted after the loop's last run; the fixture's own control has the same
    // title and must end at the refreshed frame.
    MainQueue::runPending();
    EXPECT_NEAR(box.getCenter().first, 0.25, 1e-6);
    EXPECT_NEAR(box.getCenter().second, 0.4, 1e-6);
}

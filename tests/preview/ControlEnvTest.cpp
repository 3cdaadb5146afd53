// Routing of a preview's input through its control environment: the main preview's priorities and
// title coupling, the single environment of the editor previews, the manager's binding of the
// device's callbacks, and the support operations that find what lies under the pointer.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PreviewTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "frame/FrameNode.h"
#include "model/MediaFileBlock.h"
#include "model/TextEffectBlock.h"
#include "preview/CGLCtrlMgr.h"
#include "preview/CGLMainEnv.h"
#include "preview/CGLSingleEnv.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/ModelDoubles.h"
#include "vfilter/CVideoCropper.h"

namespace {

using Calls = std::vector<std::string>;

// A main environment over recording controls, on a manager without GL.
struct MainRig {
    // Registers one recording control of each kind, all writing to the same log, so the log shows
    // the order across controls. The title and the clip get the same type of attribute, which
    // leaves the type of the block as the difference the environment can act on.
    MainRig() {
        env.registerCtrl(&transform);
        env.registerCtrl(&subtitle);
        env.registerCtrl(&lines);
        env.registerCtrl(&crop);
        title.SetAttribute(new FakeMediaAttribute(nullptr, 1.0));
        clip.SetAttribute(new FakeMediaAttribute(nullptr, 1.0));
    }
    // The transform control selects `block` whenever it is offered `event`.
    void selectOn(const std::string& event, BlockResource* block) {
        // The hook runs while the control handles an event, before its answer is settled, so it
        // can change the selection or even what the control consumes for that same event. It
        // captures this, so the rig must stay where it was built.
        transform.after = [this, event, block](Recording<CGLTransformCtrl>&, const std::string& seen) {
            if (seen == event) {
                transform.select(block, block != nullptr ? &rect : nullptr);
            }
        };
    }

    // Declared before the controls because they take its address in their initialisers; members
    // are destroyed in reverse order, so the manager also outlives them.
    CGLCtrlMgr mgr{nullptr, new NullDevice()};
    EventLog log;
    RecordingTransform transform{&mgr, "T", log};
    RecordingSubtitle subtitle{&mgr, "S", log};
    RecordingRefLines lines{&mgr, "R", log};
    RecordingCrop crop{&mgr, "C", log};
    CGLMainEnv env;
    TextEffectBlock title{nullptr};
    MediaFileBlock clip{nullptr};
    CVideoTransformer rect;
};

TEST(MainEnvironment, RoutesEachEventByThePrioritiesOfTheMainPreview) {
    const PairF at{0.5, 0.5};
    struct Case {
        const char* name;
        std::function<void(MainRig&)> setup;
        std::function<DragArea::MouseShape(MainRig&)> event;
        // The whole log in order, each entry being the control's letter and the event. A missing
        // call, an additional call and a swapped pair all fail the comparison.
        Calls calls;
        DragArea::MouseShape cursor;
    };
    // All four cursor events use the same button and point. What the controls are set to consume
    // decides the route, not where the pointer is.
    const auto down = [at](MainRig& r) { return r.env.onMouseDown(LeftButton, 0, at); };
    const auto move = [at](MainRig& r) { return r.env.onMouseMove(LeftButton, 0, at); };
    const auto up = [at](MainRig& r) { return r.env.onMouseUp(LeftButton, 0, at); };
    const auto dbl = [at](MainRig& r) { return r.env.onDoubleClick(LeftButton, 0, at); };
    const auto none = [](MainRig&) {};
    // Wraps events that return nothing so that they fit the table. The arrow is a constant here,
    // so for these cases only the list of calls tells anything.
    const auto noCursor = [](std::function<void(MainRig&)> fn) {
        return [fn](MainRig& r) {
            fn(r);
            return DragArea::Arrow;
        };
    };
    // For presses, moves and double clicks the order is reference lines (R), subtitle (S),
    // transform (T), and the first control that consumes the event ends the route and supplies the
    // cursor. The cases below also pin the exceptions: releases, drags, keys, text, resize and
    // drawing each have their own route.
    const std::vector<Case> cases = {
        {"a press on a line and a clip goes to the line",
         [](MainRig& r) {
             r.lines.consumes = {"down"};
             r.lines.shape = DragArea::LineMoveVertical;
             // The transform would take the press as well; that neither S:down nor T:down is
             // logged shows that the line was asked first and ended the route.
             r.transform.consumes = {"down"};
         },
         down,
         {"R:down"},
         DragArea::LineMoveVertical},
        {"a press the subtitle takes never reaches the transform",
         [](MainRig& r) {
             r.subtitle.consumes = {"down"};
             r.subtitle.shape = DragArea::TextCursor;
         },
         down,
         {"R:down", "S:down"},
         DragArea::TextCursor},
        {"a press on a clip gives the transform's cursor",
         [](MainRig& r) {
             r.transform.consumes = {"down"};
             r.transform.shape = DragArea::Move;
             // Selecting a clip, unlike selecting a title, does not bring a second S:down: the
             // transform's answer is final and its Move cursor is returned.
             r.selectOn("down", &r.clip);
         },
         down,
         {"R:down", "S:down", "T:down"},
         DragArea::Move},
        {"a press nobody takes gives the arrow", none, down, {"R:down", "S:down", "T:down"}, DragArea::Arrow},
        {"a press that selects a title is offered to the subtitle again",
         [](MainRig& r) {
             r.transform.consumes = {"down"};
             r.transform.shape = DragArea::Move;
             r.selectOn("down", &r.title);
             // The first S:down finds no attribute and is refused. The transform then selects the
             // title, the environment attaches it to the subtitle, and at the second S:down this
             // hook sees the attribute and makes the control consume the press. Its ClosedHand
             // then replaces the transform's Move.
             r.subtitle.after = [](Recording<CGLSubtitleCtrl>& s, const std::string&) {
                 if (s.getAttribute() != nullptr) {  // now it has a title under the pointer
                     s.consumes = {"down"};
                     s.shape = DragArea::ClosedHand;
                 }
             };
         },
         down,
         {"R:down", "S:down", "T:down", "S:down"},
         DragArea::ClosedHand},
        {"a move goes to the first that takes it",
         [](MainRig& r) {
             r.subtitle.consumes = {"move"};
             r.subtitle.shape = DragArea::ResizeVertical;
             // Set to consume the move too, so a missing T:move proves that the route ended at the
             // subtitle.
             r.transform.consumes = {"move"};
         },
         move,
         {"R:move", "S:move"},
         DragArea::ResizeVertical},
        {"a move nobody takes gives the arrow", none, move, {"R:move", "S:move", "T:move"}, DragArea::Arrow},
        {"a release reaches all three; the transform's cursor counts",
         [](MainRig& r) {
             // Unlike a press, a release is not ended by the control that consumes it: the line
             // takes it here, and the subtitle and the transform are still told.
             r.lines.consumes = {"up"};
             r.transform.consumes = {"up"};
             r.transform.shape = DragArea::OpenHand;
         },
         up,
         {"R:up", "S:up", "T:up"},
         DragArea::OpenHand},
        {"a release only the line takes gives the arrow",
         [](MainRig& r) {
             r.lines.consumes = {"up"};
             // The line has a cursor to offer, but a release returns only the transform's, and the
             // transform did not consume it; hence the arrow.
             r.lines.shape = DragArea::LineMoveVertical;
         },
         up,
         {"R:up", "S:up", "T:up"},
         DragArea::Arrow},
        {"a double click on a line stays there",
         [](MainRig& r) {
             r.lines.consumes = {"double"};
             r.lines.shape = DragArea::LineMoveHorizontal;
         },
         dbl,
         {"R:double"},
         DragArea::LineMoveHorizontal},
        {"a double click nobody takes gives the arrow",
         none,
         dbl,
         {"R:double", "S:double", "T:double"},
         DragArea::Arrow},
        {"a double click that selects a title is the subtitle's double click (it edits the text)",
         [](MainRig& r) {
             r.transform.consumes = {"double"};
             r.transform.shape = DragArea::Move;
             r.selectOn("double", &r.title);
             // Same two-step offer as for a press: refused without an attribute, consumed once the
             // transform has selected the title. Because the second S:double is taken, no S:down
             // follows.
             r.subtitle.after = [](Recording<CGLSubtitleCtrl>& s, const std::string&) {
                 if (s.getAttribute() != nullptr) {
                     s.consumes = {"double"};
                     s.shape = DragArea::TextCursor;
                 }
             };
         },
         dbl,
         {"R:double", "S:double", "T:double", "S:double"},
         DragArea::TextCursor},
        {"a double click that selects a title outside its box presses the subtitle",
         [](MainRig& r) {
             r.transform.consumes = {"double"};
             r.transform.shape = DragArea::Move;
             r.selectOn("double", &r.title);
             // The subtitle takes presses but not double clicks. It refuses S:double before and
             // after the transform selects the title, and the environment then falls back to
             // S:down, whose cursor wins over the transform's Move.
             r.subtitle.consumes = {"down"};
             r.subtitle.shape = DragArea::ResizeVertical;
         },
         dbl,
         {"R:double", "S:double", "T:double", "S:double", "S:down"},
         DragArea::ResizeVertical},
        {"drag events go to the lines only",
         [](MainRig& r) {
             r.lines.consumes = {"dragEnter", "dragMove"};
             r.lines.shape = DragArea::LineMoveVertical;
             // Would show up as S:dragExit if drag events were offered to the subtitle; the
             // expected log has none.
             r.subtitle.consumes = {"dragExit"};
         },
         [](MainRig& r) {
             // The table compares one cursor per case, so the first three drag events are checked
             // here and only the drop's cursor is returned. The line keeps its shape throughout,
             // yet the exit and the drop give the arrow because it does not consume them.
             EXPECT_EQ(r.env.onDragEnter({}), DragArea::LineMoveVertical);
             EXPECT_EQ(r.env.onDragMove({0.2, 0.2}), DragArea::LineMoveVertical);
             EXPECT_EQ(r.env.onDragExit(), DragArea::Arrow);
             return r.env.onDrop();
         },
         {"R:dragEnter", "R:dragMove", "R:dragExit", "R:drop"},
         DragArea::Arrow},
        {"a key the subtitle takes stays there",
         [](MainRig& r) { r.subtitle.consumes = {"key"}; },
         noCursor([](MainRig& r) { r.env.onKey(ArrowLeft); }),
         {"S:key"},
         DragArea::Arrow},
        {"a key the subtitle leaves goes to the transform",
         none,
         noCursor([](MainRig& r) { r.env.onKey(DeleteForward); }),
         {"S:key", "T:key"},
         DragArea::Arrow},
        {"the second key reaches nobody",
         none,
         noCursor([](MainRig& r) { r.env.onAuxKey(Escape); }),
         {},
         DragArea::Arrow},
        {"text goes to the subtitle only",
         [](MainRig& r) { r.transform.consumes = {"text"}; },
         noCursor([](MainRig& r) { r.env.onText(u"a"); }),
         {"S:text"},
         DragArea::Arrow},
        {"cancel the subtitle takes stays there",
         [](MainRig& r) { r.subtitle.consumes = {"cancel"}; },
         noCursor([](MainRig& r) { r.env.onCancel(); }),
         {"S:cancel"},
         DragArea::Arrow},
        {"cancel the subtitle leaves goes to the transform",
         none,
         noCursor([](MainRig& r) { r.env.onCancel(); }),
         {"S:cancel", "T:cancel"},
         DragArea::Arrow},
        {"resize: transform, then subtitle",
         none,
         noCursor([](MainRig& r) { r.env.onResize(64, 36); }),
         {"T:resize", "S:resize"},
         DragArea::Arrow},
        {"draw: transform, then lines; the crop is not part of the main preview",
         none,
         noCursor([](MainRig& r) { r.env.draw(1.5); }),
         {"T:draw", "R:draw"},
         DragArea::Arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case: the log, the hooks, the consumed events and the selection would
        // otherwise carry over into the next one.
        MainRig rig;
        c.setup(rig);
        // The event has to run before the log is compared, since it is what fills the log.
        EXPECT_EQ(c.event(rig), c.cursor);
        EXPECT_EQ(rig.log.calls, c.calls);
    }
}

TEST(MainEnvironment, TheSubtitleControlFollowsTheSelectedTitle) {
    MainRig rig;
    // A press that selects a title hands it with the transform's rectangle to the subtitle control.
    rig.transform.consumes = {"down"};
    rig.selectOn("down", &rig.title);
    rig.env.onMouseDown(LeftButton, 0, {0.5, 0.5});
    // The subtitle control is handed the attribute of the block, not the block itself.
    EXPECT_EQ(rig.subtitle.getAttribute(), rig.title.GetAttribute());
    // Compared by address: the control works on the transform's own rectangle, not on a copy of
    // it.
    EXPECT_EQ(rig.subtitle.getTransformer(), &rig.rect);

    // Escape that deselects in the transform control detaches the subtitle control.
    rig.transform.consumes = {"key"};
    // Replaces the hook set by selectOn. The subtitle consumes no key, so Escape goes on to the
    // transform, which drops its selection; the environment must notice that afterwards and let go
    // of the attribute and the rectangle together.
    rig.transform.after = [&rig](Recording<CGLTransformCtrl>&, const std::string& event) {
        if (event == "key") {
            rig.transform.select(nullptr, nullptr);
        }
    };
    rig.env.onKey(Escape);
    EXPECT_EQ(rig.subtitle.getAttribute(), nullptr);
    EXPECT_EQ(rig.subtitle.getTransformer(), nullptr);

    // Selection from outside: a title attaches, a clip or nothing detaches.
    rig.transform.select(&rig.title, &rig.rect);
    // selectBlock is passed the block alone, so the transform control has been given the block and
    // its rectangle beforehand.
    rig.env.selectBlock(&rig.title);
    EXPECT_EQ(rig.subtitle.getAttribute(), rig.title.GetAttribute());
    // The clip carries an attribute too, so this shows that the type of the block decides, not
    // whether there is an attribute.
    rig.env.selectBlock(&rig.clip);
    EXPECT_EQ(rig.subtitle.getAttribute(), nullptr);
    // Attached again first; otherwise the check after selecting nothing would pass on what the
    // clip left behind.
    rig.env.selectBlock(&rig.title);
    rig.env.selectBlock(nullptr);
    EXPECT_EQ(rig.subtitle.getAttribute(), nullptr);

    // A key the transform consumes while a block stays selected keeps the title.
    rig.transform.select(&rig.title, &rig.rect);
    rig.env.selectBlock(&rig.title);
    // Without the hook the transform still consumes the key, as set above, but its selection
    // stays. Consuming a key must therefore not be enough to detach the title.
    rig.transform.after = nullptr;
    rig.env.onKey(ArrowUp);
    EXPECT_EQ(rig.subtitle.getAttribute(), rig.title.GetAttribute());
}

TEST(MainEnvironment, KeepsControlsByTypeAndIgnoresTheCrop) {
    MainRig rig;
    EXPECT_EQ(rig.env.getTransform(), &rig.transform);
    EXPECT_EQ(rig.env.getSubtitle(), &rig.subtitle);
    EXPECT_EQ(rig.env.getReferenceLines(), &rig.lines);
    // Neither a null control nor one of the base kind may displace a registered control. The rig
    // has registered the crop control as well, and the other three are still in place.
    rig.env.registerCtrl(nullptr);
    CGLCtrlBase plain(&rig.mgr);
    rig.env.registerCtrl(&plain);
    EXPECT_EQ(rig.env.getTransform(), &rig.transform);
    EXPECT_EQ(rig.env.getReferenceLines(), &rig.lines);
}

TEST(SingleEnvironment, KeepsOnlyTheControlOfItsKindAndPassesItEverything) {
    CGLCtrlMgr mgr(nullptr, new NullDevice());
    EventLog log;
    RecordingTransform transform(&mgr, "T", log);
    RecordingSubtitle subtitle(&mgr, "S", log);
    RecordingRefLines lines(&mgr, "R", log);
    RecordingCrop crop(&mgr, "C", log);

    // No control of its kind has been registered, so cursor events must give the arrow, and keys
    // and drawing must do nothing rather than go through a null pointer.
    CGLSingleEnv empty(CGLCtrlBase::kCrop);
    EXPECT_EQ(empty.onMouseDown(LeftButton, 0, {}), DragArea::Arrow);
    empty.onKey(Escape);
    empty.draw(0.0);

    CGLSingleEnv env(CGLCtrlBase::kCrop);
    // The casts give the braced list one element type. Only the crop control matches the kind the
    // environment was made for; the other three are offered and must be passed over.
    for (CGLCtrlBase* control : {static_cast<CGLCtrlBase*>(&transform), static_cast<CGLCtrlBase*>(&subtitle),
                                 static_cast<CGLCtrlBase*>(&lines), static_cast<CGLCtrlBase*>(&crop)}) {
        env.registerCtrl(control);
    }
    EXPECT_EQ(env.getControl(), &crop);
    crop.consumes = {"down", "dragMove"};
    // The shape stays set for the rest of the test, but only the press and the drag move are
    // consumed. The other events must answer with the arrow, so a control's shape counts only when
    // it took the event.
    crop.shape = DragArea::ResizeDiagonalUp;
    EXPECT_EQ(env.onMouseDown(LeftButton, 0, {}), DragArea::ResizeDiagonalUp);
    EXPECT_EQ(env.onMouseMove(NoButton, 0, {}), DragArea::Arrow);
    EXPECT_EQ(env.onMouseUp(LeftButton, 0, {}), DragArea::Arrow);
    EXPECT_EQ(env.onDoubleClick(LeftButton, 0, {}), DragArea::Arrow);
    EXPECT_EQ(env.onDragEnter({}), DragArea::Arrow);
    EXPECT_EQ(env.onDragMove({}), DragArea::ResizeDiagonalUp);
    EXPECT_EQ(env.onDragExit(), DragArea::Arrow);
    EXPECT_EQ(env.onDrop(), DragArea::Arrow);
    env.onKey(Escape);
    env.onAuxKey(Escape);
    env.onText(u"x");
    env.onCancel();
    env.onResize(10, 10);
    env.draw(0.0);
    // Leaves no entry: the log below ends with C:draw, although this call comes after it.
    env.selectBlock(nullptr);
    EXPECT_EQ(log.calls,
              (Calls{"C:down", "C:move", "C:up", "C:double", "C:dragEnter", "C:dragMove", "C:dragExit",
                     "C:drop", "C:key", "C:auxKey", "C:text", "C:cancel", "C:resize", "C:draw"}));
}

TEST(EnvironmentBase, AnswersWithTheArrowAndFilesOneControlPerKind) {
    // Overrides nothing but draw, so the other events are answered by the base class itself.
    struct Plain : CGLEnvBase {
        void draw(double) override {}
    } env;
    CGLCtrlMgr mgr(nullptr, new NullDevice());
    CGLCropCtrl first(&mgr);
    CGLCropCtrl second(&mgr);
    env.registerCtrl(&first);
    env.registerCtrl(&second);
    env.registerCtrl(nullptr);
    // A later control of the same kind takes the place of the earlier one, and the null registered
    // after it changes nothing. A kind that was never registered gives null.
    EXPECT_EQ(env.ctrlOfKind(CGLCtrlBase::kCrop), &second);
    EXPECT_EQ(env.ctrlOfKind(CGLCtrlBase::kTransform), nullptr);
    EXPECT_EQ(env.onMouseDown(LeftButton, 0, {}), DragArea::Arrow);
    EXPECT_EQ(env.onDoubleClick(LeftButton, 0, {}), DragArea::Arrow);
    EXPECT_EQ(env.onDragEnter({}), DragArea::Arrow);
    EXPECT_EQ(env.onDrop(), DragArea::Arrow);
}

TEST(ControlKinds, EachControlHasItsKindAndTheBaseConsumesNothing) {
    CGLCtrlMgr mgr(nullptr, new NullDevice());
    // The kinds are pinned as numbers. Environments file controls by them, so two controls sharing
    // a number would push each other out; the base has a number of its own, 4, which no real
    // control uses.
    EXPECT_EQ(CGLTransformCtrl(&mgr).getKind(), 0);
    EXPECT_EQ(CGLCropCtrl(&mgr).getKind(), 1);
    EXPECT_EQ(CGLSubtitleCtrl(&mgr).getKind(), 2);
    EXPECT_EQ(CGLRefLineCtrl(&mgr).getKind(), 3);
    CGLCtrlBase base(&mgr);
    EXPECT_EQ(base.getKind(), 4);
    EXPECT_TRUE(base.isActive());
    EXPECT_FALSE(base.isLocked());
    // Starts as something other than the arrow, so that a handler writing to it without consuming
    // the event would be caught by the last check.
    DragArea::MouseShape shape = DragArea::Move;
    EXPECT_FALSE(base.onMouseDown(LeftButton, 0, shape, {}));
    EXPECT_FALSE(base.onDoubleClick(LeftButton, 0, shape, {}));
    EXPECT_FALSE(base.onDragEnter({}, shape));
    EXPECT_FALSE(base.onKey(Escape));
    EXPECT_FALSE(base.onText(u"a"));
    EXPECT_FALSE(base.onCancel());
    EXPECT_EQ(shape, DragArea::Move);
}

// ---- the manager's binding --------------------------------------------------------------------

TEST(ManagerInput, WithoutEnvironmentEveryCursorEventGivesTheArrow) {
    // The raw pointer is kept to fire the callbacks by hand. The test never deletes the device and
    // uses it only while the manager exists.
    auto* device = new NullDevice();
    CGLCtrlMgr mgr(nullptr, device);
    // The constructor installs no environment; that takes setEnvMode. The callbacks are bound
    // already, so each of them must cope with having no environment.
    ASSERT_EQ(mgr.getEnv(), nullptr);
    EXPECT_EQ(device->onMousePress({0.5, 0.5}, LeftButton, 0), DragArea::Arrow);
    EXPECT_EQ(device->onMouseMove({0.5, 0.5}, LeftButton, 0), DragArea::Arrow);
    EXPECT_EQ(device->onMouseRelease({0.5, 0.5}, LeftButton, 0), DragArea::Arrow);
    EXPECT_EQ(device->onMouseDoubleClick({0.5, 0.5}, LeftButton, 0), DragArea::Arrow);
    EXPECT_EQ(device->onDragEnter({}), DragArea::Arrow);
    EXPECT_EQ(device->onDragMove({0.5, 0.5}), DragArea::Arrow);
    EXPECT_EQ(device->onDragExit(), DragArea::Arrow);
    EXPECT_EQ(device->onDragEnd(), DragArea::Arrow);
    // These return nothing, so the check is that they and the drawing get through without an
    // environment.
    device->onKey(Escape);
    device->onText(u"x");
    device->onCancel();
    device->onResize(10, 10);
    mgr.drawControls(0.0);
}

TEST(ManagerInput, TheDevicesCallbacksReachTheEnvironment) {
    auto* device = new NullDevice();
    CGLCtrlMgr mgr(nullptr, device);
    // Has to come first: it creates the environment and registers the manager's own controls,
    // which the recording ones then displace by kind. Calling it again after that would put the
    // manager's controls back.
    mgr.setEnvMode(0);
    EventLog log;
    RecordingTransform transform(&mgr, "T", log);
    RecordingSubtitle subtitle(&mgr, "S", log);
    RecordingRefLines lines(&mgr, "R", log);
    mgr.getEnv()->registerCtrl(&transform);
    mgr.getEnv()->registerCtrl(&subtitle);
    mgr.getEnv()->registerCtrl(&lines);
    // Only the press and the drag enter are consumed. The other events run down their whole route,
    // which makes the expected log show every control they can reach.
    transform.consumes = {"down"};
    transform.shape = DragArea::Move;
    lines.consumes = {"dragEnter"};
    lines.shape = DragArea::LineMoveVertical;

    // The device passes the position first, while the environment takes the button first and the
    // position last; the binding reorders them.
    EXPECT_EQ(device->onMousePress({0.5, 0.5}, LeftButton, ModShift), DragArea::Move);
    device->onMouseMove({0.5, 0.5}, NoButton, 0);
    device->onMouseRelease({0.5, 0.5}, LeftButton, 0);
    device->onMouseDoubleClick({0.5, 0.5}, LeftButton, 0);
    EXPECT_EQ(device->onDragEnter({1, 0xff0000}), DragArea::LineMoveVertical);
    device->onDragMove({0.1, 0.1});
    device->onDragExit();
    device->onDragEnd();
    device->onKey(ArrowLeft);
    // Reaches no control: in the log, T:key is followed directly by S:text.
    device->onSecondKey(ArrowLeft);
    device->onText(u"a");
    device->onCancel();
    device->onResize(64, 36);
    mgr.drawControls(0.0);
    // The double click appears only once for the subtitle, as the transform selects no title and
    // there is nothing to offer again. Resize goes to the transform before the subtitle, and
    // drawing to the transform before the lines.
    EXPECT_EQ(log.calls, (Calls{"R:down",   "S:down",   "T:down",      "R:move",     "S:move",
                                "T:move",   "R:up",     "S:up",        "T:up",       "R:double",
                                "S:double", "T:double", "R:dragEnter", "R:dragMove", "R:dragExit",
                                "R:drop",   "S:key",    "T:key",       "S:text",     "S:cancel",
                                "T:cancel", "T:resize", "S:resize",    "T:draw",     "R:draw"}));
}

TEST(ManagerEnvironment, ModesInstallKeepOrSkipTheEnvironment) {
    CGLCtrlMgr mgr(nullptr, new NullDevice());
    // With no environment yet, a mode that names none leaves it null.
    mgr.setEnvMode(7);
    EXPECT_EQ(mgr.getEnv(), nullptr);

    mgr.setEnvMode(0);
    auto* main = dynamic_cast<CGLMainEnv*>(mgr.getEnv());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getTransform(), mgr.getTransformCtrl());
    EXPECT_EQ(main->getSubtitle(), mgr.getSubtitleCtrl());
    EXPECT_EQ(main->getReferenceLines(), mgr.getRefLineCtrl());
    // Another mode keeps the environment and registers the controls with it again.
    CGLTransformCtrl stranger(&mgr);
    // Displaces the manager's transform control, so that the check after the next mode change
    // fails unless the controls really are registered again.
    main->registerCtrl(&stranger);
    mgr.setEnvMode(7);
    EXPECT_EQ(mgr.getEnv(), main);
    EXPECT_EQ(main->getTransform(), mgr.getTransformCtrl());

    // Unlike mode 7, mode 1 installs another environment in place of the first, so main must not
    // be used from here on.
    mgr.setEnvMode(1);
    auto* single = dynamic_cast<CGLSingleEnv*>(mgr.getEnv());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getKind(), CGLCtrlBase::kCrop);
    EXPECT_EQ(single->getControl(), mgr.getCropCtrl());
}

TEST(ManagerControls, SwitchesAndLinesReachTheirControls) {
    auto* device = new NullDevice();
    CGLCtrlMgr mgr(nullptr, device);
    EXPECT_TRUE(mgr.isTransformEnabled());
    // Drops whatever was requested before, so the count below covers setTransformRectVisible
    // alone.
    device->updates.clear();
    // One switch for two controls: the transform and the subtitle go inactive together.
    mgr.setTransformRectVisible(false);
    EXPECT_FALSE(mgr.getTransformCtrl()->isActive());
    EXPECT_FALSE(mgr.getSubtitleCtrl()->isActive());
    EXPECT_FALSE(mgr.isEditorVisible());
    // A redraw of the controls, without compositing the frame again.
    ASSERT_EQ(device->updates.size(), 1u);
    // The value is a marker, compared as an address and not to be read through.
    EXPECT_EQ(device->updates[0], reinterpret_cast<void*>(-1));

    mgr.setRefLinesEnabled(false);
    EXPECT_FALSE(mgr.getRefLineCtrl()->isActive());
    EXPECT_FALSE(mgr.isRefLinesEnabled());
    // Locked while already disabled: the two flags are held separately, and setting one leaves the
    // other as it was.
    mgr.setRefLinesLocked(true);
    EXPECT_TRUE(mgr.getRefLineCtrl()->isLocked());
    EXPECT_TRUE(mgr.isRefLinesLocked());
    RefLine line;
    line.isHorizontal = false;
    line.value = 0.25;
    line.r = 255;
    // The lines are both disabled and locked at this point, and the list is still taken over; the
    // flags do not hold back lines set through the manager.
    mgr.setRefLines({line});
    ASSERT_EQ(mgr.getRefLines().size(), 1u);
    EXPECT_EQ(mgr.getRefLines()[0].value, 0.25);
    EXPECT_EQ(mgr.getRefLineCtrl()->getLines().size(), 1u);

    mgr.beginTextInput();
    EXPECT_TRUE(mgr.isTextInputActive());
    mgr.endTextInput();
    // Read from the device itself, which shows that ending text input goes through to it and not
    // just to the manager.
    EXPECT_FALSE(device->textInput);
}

TEST(ManagerSelection, ReleasingAnAttributeDeselectsItsBlock) {
    CGLCtrlMgr mgr(nullptr, new NullDevice());
    TextEffectBlock title(nullptr);
    title.SetAttribute(new FakeMediaAttribute(nullptr, 1.0));
    TextEffectBlock other(nullptr);
    other.SetAttribute(new FakeMediaAttribute(nullptr, 1.0));
    mgr.setEnvMode(0);
    mgr.setSelectedBlock(&title);
    ASSERT_EQ(mgr.getTransformCtrl()->getSelectedBlock(), &title);
    // Selecting through the manager reaches both controls, so a release has two references to
    // clear.
    ASSERT_EQ(mgr.getSubtitleCtrl()->getAttribute(), title.GetAttribute());

    // Releasing is matched by attribute: one that belongs to a block not selected leaves the
    // selection alone.
    mgr.releaseAttribute(other.GetAttribute());
    EXPECT_EQ(mgr.getTransformCtrl()->getSelectedBlock(), &title);
    mgr.releaseAttribute(title.GetAttribute());
    EXPECT_EQ(mgr.getTransformCtrl()->getSelectedBlock(), nullptr);
    EXPECT_EQ(mgr.getSubtitleCtrl()->getAttribute(), nullptr);
}

TEST(ManagerSelection, AProbedClipWithoutPictureIsNeverSelected) {
    fwtest::TempFolder folder;
    ASSERT_TRUE(fwtest::MakeAudioOnly(folder.File("tone.wav"), 0.2));
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder.File("clip.mp4"), 0.2));
    std::unique_ptr<MediaFileResource> tone(
        CreateMediaFileResource(nullptr, folder.File("tone.wav").c_str(), nullptr));
    std::unique_ptr<MediaFileResource> movie(
        CreateMediaFileResource(nullptr, folder.File("clip.mp4").c_str(), nullptr));
    ASSERT_NE(tone, nullptr);
    ASSERT_NE(movie, nullptr);
    struct Case {
        MediaFileResource* resource;
        bool pictureOff;
        bool selected;
    };
    // Three ways for a clip to have a picture or not: a file without video, a file with video, and
    // that same file with its video switched off. Only the second may be selected.
    for (const Case& c :
         {Case{tone.get(), false, false}, Case{movie.get(), false, true}, Case{movie.get(), true, false}}) {
        SCOPED_TRACE(c.resource->GetTitle() + (c.pictureOff ? " with its picture off" : ""));
        MediaFileBlock block(c.resource);
        block.SetAttribute(c.resource->GetAttribute());
        auto* media = dynamic_cast<CMediaAttribute*>(block.GetAttribute());
        ASSERT_NE(media, nullptr);
        if (c.pictureOff) {
            ASSERT_TRUE(media->setVideoEnabled(false));
        }
        CGLCtrlMgr mgr(nullptr, new NullDevice());
        mgr.setEnvMode(0);
        TextEffectBlock title(nullptr);
        // Gives the subtitle control an attribute to lose; without it, the last check of the loop
        // would hold even if the second choice were ignored.
        mgr.chooseBlock(&title);
        mgr.chooseBlock(&block);
        // A clip that cannot be selected does not leave the title selected: choosing it clears the
        // old selection, so the result is null.
        EXPECT_EQ(mgr.getTransformCtrl()->getSelectedBlock(), c.selected ? &block : nullptr);
        // The environment hears of the same choice: the title is let go either way.
        EXPECT_EQ(mgr.getSubtitleCtrl()->getAttribute(), nullptr);
    }
}

TEST(ManagerAspect, ACropPreviewShowsTheShapeOfTheSourceOrOfItsStaticCrop) {
    CVideoCropper cropper(false, 25.0);
    cropper.initBaseInfo(1920, 1080);
    cropper.startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, true);
    // 960 of 1920 pixels is a static width of 0.5. The height is not set and stays at 1.0 of 1080,
    // so the cropped shape is 960 / 1080 = 0.8889, against 1920 / 1080 = 1.7778 for the whole
    // source.
    cropper.setCropWidth(960.0, -1.0);
    cropper.stopCrop();
    // Checks the set-up itself, so that a cropper that did not take the width is not mistaken for
    // a wrong ratio later.
    ASSERT_DOUBLE_EQ(cropper.getStaticSize().first, 0.5);
    ASSERT_DOUBLE_EQ(cropper.getStaticSize().second, 1.0);

    struct Case {
        const char* name;
        int32_t mask;
        bool child;
        bool withCropper;
        double ratio;
    };
    // The answer depends on the mask and on whether the manager is a child: mask 4 gives the
    // cropped shape on a root but the whole source on a child, which needs 12 for the crop. Mask
    // 0xffff, or having no cropper, gives the canvas, 1280 / 1024 = 1.25.
    const Case cases[] = {
        {"crop preview root, mask 4", 4, false, true, 0.8889},
        {"its child, mask 12", 12, true, true, 0.8889},
        {"a child with mask 4 shows the whole source", 4, true, true, 1.7778},
        {"root with mask 1", 1, false, true, 1.7778},
        {"the main preview shows the canvas", 0xffff, false, true, 1280.0 / 1024.0},
        {"no cropper: the canvas", 4, false, false, 1280.0 / 1024.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGLCtrlMgr root(nullptr, new NullDevice());
        auto* child = new CGLCtrlMgr(&root, new NullDevice());
        CGLCtrlMgr& mgr = c.child ? *child : root;
        mgr.setCanvasSize(1280, 1024);
        mgr.setCtrlMask(c.mask);
        struct Seen {
            int calls = 0;
            double ratio = 0.0;
        } seen;
        // Set after the canvas size and the mask, so the count covers what the crop target
        // reports. The lambda captures nothing and reaches its state through the user pointer, and
        // seen is new in each round.
        mgr.setAspectRatioCallback(&seen, [](void* user, int64_t, double ratio) {
            static_cast<Seen*>(user)->calls++;
            static_cast<Seen*>(user)->ratio = ratio;
        });
        mgr.setCropTarget(c.withCropper ? &cropper : nullptr);
        EXPECT_NEAR(mgr.getAspectRatio(), c.ratio, 1e-4);
        // Handing over a cropper reports the new shape; taking it away reports nothing.
        EXPECT_EQ(seen.calls, c.withCropper ? 1 : 0);
        if (c.withCropper) {
            EXPECT_NEAR(seen.ratio, c.ratio, 1e-4);
        }
        // The child goes first, while the root it was made with still exists.
        delete child;
    }
}

// ---- what lies under the pointer ----------------------------------------------------------------

TEST(ControlSupport, LeafNodesComeInDrawingOrder) {
    CGLCtrlMgr mgr(nullptr, new NullDevice());
    CGLCtrlBase base(&mgr);
    std::vector<FrameNode*> leaves;
    // A null root is accepted and adds nothing to the list.
    CGLCtrlBase::collectLeafNodes(nullptr, leaves);
    EXPECT_TRUE(leaves.empty());

    std::unique_ptr<FrameNode> root(FrameNode::create(0.0));
    root->isGroup = true;
    FrameNode* bottom = FrameNode::create(0.0);
    FrameNode* inner = FrameNode::create(0.0);
    inner->isGroup = true;
    FrameNode* middle = FrameNode::create(0.0);
    FrameNode* emptyGroup = FrameNode::create(0.0);
    emptyGroup->isGroup = true;
    inner->children = {middle, emptyGroup};
    FrameNode* top = FrameNode::create(0.0);
    root->children = {bottom, inner, top};
    // Depth first, children in list order: bottom, then into inner for middle, then top. isGroup
    // decides what counts as a leaf, so emptyGroup is left out even though it has no children.
    CGLCtrlBase::collectLeafNodes(root.get(), leaves);
    EXPECT_EQ(leaves, (std::vector<FrameNode*>{bottom, middle, top}));

    // The manager's current frame.
    EXPECT_TRUE(base.getLeafNodes().empty());
    mgr.postFrame(root.get(), nullptr);
    // Held while the nodes are read, so that the displayed frame cannot change meanwhile. It is
    // taken only after postFrame has returned.
    std::lock_guard<std::mutex> guard(mgr.getDisplayMutex());
    EXPECT_EQ(base.getLeafNodes(), leaves);
}

TEST(ControlSupport, TransformerOfANodeIsTheClipsOrAnEditableTitlesFittedBox) {
    CGLCtrlMgr mgr(nullptr, new NullDevice());  // 64 x 36
    auto entryPoints = std::make_shared<OneTitleEntryPoints>();
    mgr.setSubtitleEntryPoints(entryPoints);
    CGLCtrlBase base(&mgr);
    FakeMediaAttribute editable(nullptr, 1.0);
    FakeMediaAttribute fixed(nullptr, 1.0);
    entryPoints->editable = &editable;
    // Left, top, width, height and angle, as the checks on the box below bear out.
    entryPoints->frame = SubtitleFrame{0.25, 0.5, 0.5, 0.25, 30.0};

    CVideoAttribute video(nullptr, 0);
    FrameNode clip;
    clip.videoAttribute = &video;
    EXPECT_EQ(base.transformerOfNode(&clip), video.getTransformer());
    // A skipped node offers no rectangle even though its video attribute is still set.
    clip.skip = true;
    EXPECT_EQ(base.transformerOfNode(&clip), nullptr);
    EXPECT_EQ(base.transformerOfNode(nullptr), nullptr);

    // A title node: its source stands for the text; its attribute is the title.
    FrameNode title;
    // Any non-null address will do to mark a title node. It does not point to a TextSource, so
    // nothing called here may read through it.
    title.textSource = reinterpret_cast<TextSource*>(&title);
    title.titleAttribute = &fixed;
    EXPECT_EQ(base.transformerOfNode(&title), nullptr);  // not editable: never hit-tested
    title.titleAttribute = &editable;
    CVideoTransformer* box = base.transformerOfNode(&title);
    ASSERT_NE(box, nullptr);
    // A title's frame is given by its corner, the box by its centre: 0.25 + 0.5 / 2 = 0.5 across
    // and 0.5 + 0.25 / 2 = 0.625 down. Size and angle carry over unchanged.
    EXPECT_DOUBLE_EQ(box->getCenter().first, 0.5);
    EXPECT_DOUBLE_EQ(box->getCenter().second, 0.625);
    EXPECT_DOUBLE_EQ(box->getSize().first, 0.5);
    EXPECT_DOUBLE_EQ(box->getSize().second, 0.25);
    EXPECT_DOUBLE_EQ(box->getAngle(), 30.0);
    int w = 0;
    int h = 0;
    // A title has no picture size of its own, so the box takes the size of the view as its source
    // size.
    box->getSrcSize(w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 36);
    // Each control has its own box.
    CGLCtrlBase other(&mgr);
    EXPECT_NE(other.transformerOfNode(&title), box);
}

}  // namespace

// The effect options over the real parts: the real video-effect library's items ("border": Size
// 0-100 and four colour doubles; "hand_drawing": one int 1-100; "denoise": three doubles and a bool;
// "Fade": one transition type) in blocks of a real timeline with lavfi clips, the real
// commands and undo, and the modules on the offscreen platform.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <vector>

#include "CUniversalItemVideoEffect.h"
#include "CVideoEffectFilter.h"
#include "InspectorFixture.h"
#include "controls/LStepperField.h"
#include "controls/MouseOverButton.h"
#include "controls/StepSlider.h"
#include "edit/VideoEffectConnectSwap.h"
#include "edit/VideoEffectConnectUtil.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVEProperty.h"
#include "inspector/EffectPropertyWrapper.h"
#include "inspector/EffectScopeOpt.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/TransitionOpt.h"
#include "inspector/VideoEffectOpt.h"
#include "model/GraphicItemStatus.h"
#include "model/ImageFileBlock.h"
#include "model/MediaFileBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectConnectInfo.h"
#include "model/VideoTrack.h"
#include "support/VideoEffectLibrary.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/NotificationCenter.h"

namespace {

using proptest::PropertyClip;

// Shared ground for the effect tests. A test puts effects, transitions and clips on the base
// fixture's timeline, links them where scope matters, wraps the mirrored clip with Wrap(), and
// then drives either the wrapper's items directly or a panel made by Module(). Undo steps, redraws
// and timeline reloads are counted by the base fixture, so tests compare against a count taken
// just before the action.
class EffectOptionsTest : public inspectortest::InspectorTest {
protected:
    // Prefixes the short name, so "border" looks up "basic_border". The folder is a function
    // static made on the first call and shared by later tests in the process. A missing entry is
    // reported but still returned as null, so the test runs on after the failure.
    VideoEffectResource* Entry(const std::string& name) {
        const std::string id = "basic_" + name;
        static fwtest::TempFolder* folder = new fwtest::TempFolder();  // the library stays loaded
        VideoEffectResource* entry = fwtest::VideoEffectLibraryEntry(folder->Path(), id);
        EXPECT_NE(entry, nullptr) << id;
        return entry;
    }

    // A block of the library effect `id` on the effect track from `startMs`, `durationMs` long.
    PropertyClip* PlaceEffect(const std::string& id, double startMs = 0.0, double durationMs = 3000.0) {
        // The attribute and the duration are set before the block joins the track; the start time
        // is given by AddBlock() itself. With the defaults the block covers 0 to 3000 ms.
        auto* block = new VideoEffectBlock(Entry(id));
        EXPECT_TRUE(block->InitAttribute());
        block->SetDuration(durationMs);
        auto* track = dynamic_cast<TrackBase*>(timeline->GetChild(proptest::kEffectRow));
        // The null test comes first in the same expression, so a row of an unexpected type shows
        // up as a failed expectation and not as a crash inside AddBlock().
        EXPECT_TRUE(track != nullptr && track->AddBlock(block, startMs));
        PropertyClip* clip = Mirror(block, proptest::kEffectRow);
        // The kind is written on the mirror by hand, and has to be there before Wrap() passes the
        // clip to the wrapper factory.
        clip->kind = CLIP_KIND_VIDEO_EFFECT;
        return clip;
    }

    // Links the effect to the clips it overlaps, as the timeline's edits do.
    void Link(BlockBase* effect) {
        // The swap is stored before it is filled and applied, because the scope tests later call
        // Revert() and Apply() on swaps.back() to take these same links out and put them back.
        swaps.push_back(std::make_unique<VideoEffectConnectSwap>());
        CollectNewVideoEffectConnects(timeline.get(), effect, swaps.back()->Added());
        swaps.back()->Apply(timeline.get());
    }

    // A transition of `id` between two clips of the main track.
    PropertyClip* PlaceTransition(const std::string& id, BlockBase* from, BlockBase* to) {
        auto* transition = new TransitionBlock(Entry(id));
        EXPECT_TRUE(transition->InitAttribute());
        transition->SetDuration(1000);
        // Together with the 1000 ms duration this centres the transition on the joint: a second
        // clip starting at 4000 gives a transition from 3500 to 4500.
        transition->SetStart(to->GetStart() - 500);
        // One object is registered in three places: as the way out of the first clip, the way in
        // of the second, and in the track's own list. Both clips must be AbleVideoTrackBlock, as
        // the cast results are used directly.
        dynamic_cast<AbleVideoTrackBlock*>(from)->SetOutTransition(transition);
        dynamic_cast<AbleVideoTrackBlock*>(to)->SetInTransition(transition);
        MainTrack()->AddTransition(transition);
        PropertyClip* clip = Mirror(transition, proptest::kMainRow);
        clip->kind = CLIP_KIND_TRANS;
        return clip;
    }

    VideoTrack* MainTrack() { return dynamic_cast<VideoTrack*>(timeline->GetChild(proptest::kMainRow)); }

    // Goes through the general factory and then narrows the result, so it depends on the
    // registration done in SetUp(). If the factory picks another wrapper type the cast gives null,
    // which is reported here and returned to the caller.
    std::shared_ptr<EffectPropertyWrapper> Wrap(PropertyClip* clip) {
        auto wrapped = std::dynamic_pointer_cast<EffectPropertyWrapper>(
            PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, clip));
        EXPECT_NE(wrapped, nullptr);
        return wrapped;
    }

    // An item without a value reads as -1. No test expects -1, so a value that is unexpectedly
    // missing fails the comparison. The index is not range checked and must be below the number of
    // items.
    double Value(const EffectPropertyWrapper& w, int index) {
        return w.propertyItems()[static_cast<size_t>(index)]->propertyItemValue().value_or(-1.0);
    }

    void SetUp() override {
        // The base goes first, then the module table and the wrapper factory are filled. This runs
        // before each test, so both registrations have to stand being repeated within one process.
        InspectorTest::SetUp();
        EnsureBuiltinInspectorModules();
        EffectPropertyWrapper::registerWithFactory();
    }
    void TearDown() override {
        // The panels hold wrappers over clips of the fixture's timeline, so they are destroyed
        // while the base fixture has not yet been torn down. Swapping these two lines would leave
        // live widgets pointing at a project being dismantled.
        modules.clear();
        InspectorTest::TearDown();
    }

    // Builds the module for `code`, keeps it in `modules` and returns a borrowed pointer that is
    // good until TearDown(). A second call in the same test does not invalidate the first pointer,
    // since growing the vector moves the owning pointers and not the widgets. T must be the class
    // the table makes for that code.
    template <typename T>
    T* Module(const std::shared_ptr<PropertyMgrBaseWrapper>& w, int code) {
        modules.emplace_back(MakeInspectorModule(code, 6));
        auto* module = dynamic_cast<T*>(modules.back().get());
        EXPECT_NE(module, nullptr);
        // The wrapper is set before reloadParams(), which fills the controls from it. The size and
        // show() come before the reload as well, and the final processEvents() delivers pending
        // layout and paint events, so that tests can read settled geometry.
        module->setPropertyWrapper(w);
        module->resize(320, 600);
        module->show();
        module->reloadParams();
        QCoreApplication::processEvents();
        return module;
    }

    // Holds the link sets made by Link(); the last one is the one the scope tests revert and apply
    // again.
    std::vector<std::unique_ptr<VideoEffectConnectSwap>> swaps;
    // Owns the panels handed out by Module().
    std::vector<std::unique_ptr<StackDiscloseViewController>> modules;
};

// First checks types, titles and defaults for three library effects, then what a write does for a
// double, an int and a switch. The three kinds differ on purpose in the checks: the double clamps,
// the int truncates and ignores values outside its range, and the switch takes 1.0 as on.
TEST_F(EffectOptionsTest, ParameterItemsReadWriteAndClampAsTheLibrarySays) {
    struct Case {
        const char* id;
        std::vector<int> types;
        std::vector<QString> titles;
    };
    // The type codes are written as plain numbers, which pins their values: 2 is a double, 1 an
    // int and 0 a switch. The colour of "border" is therefore four separate doubles and not one
    // colour parameter.
    const Case cases[] = {
        {"border", {2, 2, 2, 2, 2}, {"Size", "R", "G", "B", "Alpha"}},
        {"hand_drawing", {1}, {"Size:"}},
        {"denoise", {2, 2, 2, 0}, {"Deviation:", "Coefficient:", "Threshold:", "Auto Levels:"}},
    };
    for (const Case& c : cases) {
        auto w = Wrap(PlaceEffect(c.id));
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->propertyItems().size(), c.types.size()) << c.id;
        for (size_t i = 0; i < c.types.size(); ++i) {
            const EPropertyItem& item = *w->propertyItems()[i];
            EXPECT_EQ(item.propertyType(), c.types[i]) << c.id << i;
            EXPECT_EQ(item.title(), c.titles[i]) << c.id << i;
            EXPECT_TRUE(item.isDefaultValue());
            // A switch has no range of its own and reports 0 to 0, so the limits of an item cannot
            // be used to clamp it.
            if (c.types[i] == 0) {
                EXPECT_EQ(item.minValue(), 0.0);
                EXPECT_EQ(item.maxValue(), 0.0);
            }
        }
        EXPECT_TRUE(w->hasPropertyItems());
    }

    // Double: past its maximum it holds the maximum; a redraw, no timeline reload.
    auto border = Wrap(PlaceEffect("border", 3000));
    EXPECT_EQ(border->propertyItems()[0]->minValue(), 0.0);
    EXPECT_EQ(border->propertyItems()[0]->maxValue(), 100.0);
    // Both counters are sampled before the write, so the checks measure its effect alone: the
    // redraw count must rise while the timeline reload count stays where it was.
    const int refreshes = Refreshes();
    const int changes = dataChanged;
    border->propertyItems()[0]->setPropertyItemValue(150.0);
    EXPECT_EQ(Value(*border, 0), 100.0);
    EXPECT_FALSE(border->propertyItems()[0]->isDefaultValue());
    EXPECT_GT(Refreshes(), refreshes);
    EXPECT_EQ(dataChanged, changes);

    // Int: 2.7 stores 2; outside the range nothing changes.
    auto drawing = Wrap(PlaceEffect("hand_drawing", 6000));
    EXPECT_EQ(drawing->propertyItems()[0]->minValue(), 1.0);
    EXPECT_EQ(drawing->propertyItems()[0]->maxValue(), 100.0);
    drawing->propertyItems()[0]->setPropertyItemValue(2.7);
    EXPECT_EQ(Value(*drawing, 0), 2.0);
    // The item drops 500 and keeps 2. In the panel test further down the same input ends as 100,
    // because there the stepper field holds the number to the range before the item ever sees it.
    drawing->propertyItems()[0]->setPropertyItemValue(500.0);
    EXPECT_EQ(Value(*drawing, 0), 2.0);
    // Reset goes back to the library's default of 9, not to the 2 that was stored before.
    drawing->propertyItems()[0]->reset();
    EXPECT_EQ(Value(*drawing, 0), 9.0);

    // Bool.
    auto denoise = Wrap(PlaceEffect("denoise", 9000));
    denoise->propertyItems()[3]->setPropertyItemValue(1.0);
    EXPECT_EQ(Value(*denoise, 3), 1.0);
}

// An item of the library's universal kind with a parameter of every type, in the library's order.
class EveryKindFilter : public CVideoEffectFilter {
public:
    EveryKindFilter() : CVideoEffectFilter(VE_TYPE_FILTER, "every_kind", "", "void main() {}", nullptr) {}
    // The order of the add calls fixes each parameter's index, and the test below relies on it:
    // switch 0, int 1, double 2, transition type 3, vector 4, colour 5, picture 6. A new parameter
    // in the middle would shift the expected table and the widget tags. The item is built with a
    // pointer to this filter, which must outlive it.
    IItemVideoEffect* createItemVideoEffect() override {
        auto* item = new CUniversalItemVideoEffect(this);
        item->addBool("Invert", "", false, "uInvert");
        // The numbers after the empty string are the start value, a second component that matters
        // for the vector (0.25 and 0.75 below), and the range, here 1 to 9. The last number does
        // not set the panel's step: "Amount" passes 0.1, yet its stepper moves by 0.01.
        item->addValue(VE_PROPERTY_INT, "Count", "", 3, 0, 1, 9, 1, "uCount");
        item->addValue(VE_PROPERTY_DOUBLE, "Amount", "", 0.5, 0.0, 0.0, 1.0, 0.1, "uAmount");
        item->addTransi("Transition type", "");
        item->addValue(VE_PROPERTY_VEC2, "Centre", "", 0.25, 0.75, 0.0, 1.0, 0.1, "uCentre");
        item->addColor("Colour", "", 51, 102, 204, "uColour");
        item->addPic("Picture", "", "", "uPicture");
        return item;
    }
};

// Swaps a hand-made instance with all seven parameter kinds onto a placed block, then checks what
// the wrapper makes of it and which parameters get a row in the panel.
TEST_F(EffectOptionsTest, EveryParameterKindGetsAnItemAndOnlyNumbersAndSwitchesHoldValues) {
    static EveryKindFilter filter;  // its items refer to it
    PropertyClip* clip = PlaceEffect("border");
    auto* block = dynamic_cast<BlockResource*>(clip->c_pointer());
    // Takes ownership of the instance about to be replaced. It has to be fetched before
    // ChangeResource(), because afterwards GetAttribute() returns the new one and the old one
    // could no longer be freed.
    std::unique_ptr<ObjectAttribute> old(block->GetAttribute());
    // Resource and instance are deliberately unrelated: the block names "gradient" but carries the
    // filter's item. The seven items found next show that the wrapper reads the instance on the
    // block and not the named resource.
    block->ChangeResource(Entry("gradient"), filter.createItemVideoEffect());
    auto w = Wrap(clip);
    ASSERT_EQ(w->propertyItems().size(), 7u);
    // Expected reading of one item; an empty `value` means the item reports no value at all, which
    // differs from reporting 0.
    struct Case {
        int type;
        double min, max;
        std::optional<double> value;
    };
    // The rows follow the parameter order, while the type codes do not: index 3 is the transition
    // type with code 5, and the vector, colour and picture after it have codes 3, 4 and 6. The
    // transition type also shows a 0 to 0 range although its value is 1.
    const Case cases[] = {{0, 0, 0, 0.0},         {1, 1, 9, 3.0},          {2, 0, 1, 0.5},
                          {5, 0, 0, 1.0},         {3, 0, 0, std::nullopt}, {4, 0, 0, std::nullopt},
                          {6, 0, 0, std::nullopt}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EPropertyItem& item = *w->propertyItems()[i];
        EXPECT_EQ(item.propertyType(), cases[i].type) << i;
        EXPECT_EQ(item.minValue(), cases[i].min) << i;
        EXPECT_EQ(item.maxValue(), cases[i].max) << i;
        EXPECT_EQ(item.propertyItemValue(), cases[i].value) << i;
    }
    // Vectors, colours and pictures take nothing and are never at their default for the panel;
    // a write only redraws.
    const int refreshes = Refreshes();
    const int changes = dataChanged;
    for (size_t i : {4u, 5u, 6u}) {
        w->propertyItems()[i]->setPropertyItemValue(0.9);
        EXPECT_FALSE(w->propertyItems()[i]->isDefaultValue());
    }
    double x = 0.0;
    double y = 0.0;
    // The vector's item reports no value, so the instance itself is asked. Still finding 0.25 and
    // 0.75 proves that the write of 0.9 did not reach either component.
    ASSERT_TRUE(w->effectInstance()->getUniversalProperties()[4]->getVec2(&x, &y, nullptr, nullptr, nullptr,
                                                                          nullptr));
    EXPECT_EQ(x, 0.25);
    EXPECT_EQ(y, 0.75);
    EXPECT_GE(Refreshes(), refreshes + 3);
    EXPECT_EQ(dataChanged, changes);

    // The panel has rows for the first four only: 52 + 52 + 52 + 60.
    auto* panel = Module<VideoEffectOpt>(w, MODULE_VIDEO_EFFECT);
    EXPECT_EQ(panel->rows().size(), 4u);
    EXPECT_EQ(panel->contentView()->height(), 216);
    // A control's tag is a base plus the parameter's index: the bare index for a check box, 10000
    // for a slider, 20000 for a stepper, 30000 for a reset button and 40000 for a segment group.
    // So 20002 is the stepper of parameter 2, and 40003 the segments of parameter 3.
    EXPECT_NE(panel->viewWithTag(0), nullptr);
    EXPECT_NE(panel->viewWithTag(10001), nullptr);
    EXPECT_NE(panel->viewWithTag(20002), nullptr);
    EXPECT_NE(panel->segmentGroup(40003), nullptr);
    // This would be the slider of the vector at index 4, which gets no row.
    EXPECT_EQ(panel->viewWithTag(10004), nullptr);
    // The double of 0-1 at 0.5 shows two decimals and steps by 0.01; the int whole numbers by 1.
    auto* amount = qobject_cast<LStepperField*>(panel->viewWithTag(20002));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->stepperValueField()->text(), QStringLiteral("0.50"));
    EXPECT_EQ(amount->stepValue(), 0.01);
    auto* count = qobject_cast<LStepperField*>(panel->viewWithTag(20001));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->stepperValueField()->text(), QStringLiteral("3"));
    EXPECT_EQ(count->stepValue(), 1.0);
    EXPECT_TRUE(panel->viewWithTag(30003)->isHidden()) << "the transition type is at its default";
}

TEST_F(EffectOptionsTest, TransitionTypeReloadsTheTimelineAndResets) {
    PropertyClip* a = Place("v4", proptest::kMainRow, 0.0);
    PropertyClip* b = Place("v4", proptest::kMainRow, 4000.0);
    // The "v4" clips are 4000 ms long, so they meet at 4000 and the transition lies across that
    // joint.
    auto w = Wrap(PlaceTransition("Fade", a->c_pointer(), b->c_pointer()));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->propertyItems().size(), 1u);
    EPropertyItem& type = *w->propertyItems()[0];
    EXPECT_EQ(type.propertyType(), VE_PROPERTY_TRANSI_TYPE);
    EXPECT_EQ(type.minValue(), 0.0);
    EXPECT_EQ(type.maxValue(), 0.0);
    EXPECT_EQ(Value(*w, 0), 1.0);
    EXPECT_TRUE(type.isDefaultValue());
    const int changes = dataChanged;
    type.setPropertyItemValue(2.0);
    EXPECT_EQ(Value(*w, 0), 2.0);
    EXPECT_FALSE(type.isDefaultValue());
    // Unlike the double in the earlier test, which causes redraws without a reload, a change of
    // transition type announces changed timeline data exactly once, with the wrapper's own clip as
    // the sender.
    EXPECT_EQ(dataChanged, changes + 1);
    EXPECT_EQ(lastDataSender, w->clipData());
    type.reset();
    EXPECT_EQ(Value(*w, 0), 1.0);
    EXPECT_FALSE(w->hasScopeTracks());
}

// An item must find the block's current instance at each access and may not keep the one it was
// made with. The first parameter is followed through the changes: 60 is written to "border",
// "gradient" then reads 1, a fresh "border" reads its default 5, and the final 30 must land in
// that last instance.
TEST_F(EffectOptionsTest, ItemsWriteIntoTheInstanceThatReplacedTheirs) {
    PropertyClip* clip = PlaceEffect("border");
    auto w = Wrap(clip);
    // The write is wrapped in changeAttribute(), which is what turns it into one undo step.
    w->changeAttribute([&] { w->propertyItems()[0]->setPropertyItemValue(60.0); });
    EXPECT_EQ(UndoSteps(), 1);
    // A resource change and its undo put another instance on the block; the old ones are freed.
    auto* block = dynamic_cast<BlockResource*>(clip->c_pointer());
    // ChangeResource() leaves the replaced instance to its caller, so each one is taken over
    // before the change that displaces it: `first` is the original border, `between` the gradient.
    std::unique_ptr<ObjectAttribute> first(w->effectInstance());
    block->ChangeResource(Entry("gradient"), Entry("gradient")->GetAttribute());
    std::unique_ptr<ObjectAttribute> between(block->GetAttribute());
    EXPECT_EQ(w->propertyItems()[0]->propertyItemValue(), std::optional<double>(1.0)) << "gradient's radius";
    block->ChangeResource(Entry("border"), Entry("border")->GetAttribute());
    // Both old instances are freed before the items are used again. An item still tied to one of
    // them would now touch freed memory, where otherwise it could read a plausible stale number.
    first.reset();
    between.reset();
    ASSERT_NE(w->effectInstance(), nullptr);
    EXPECT_EQ(Value(*w, 0), 5.0);
    w->propertyItems()[0]->setPropertyItemValue(30.0);
    double size = 0.0;
    // Reads the parameter from the instance on the block and not through the item, so an item that
    // merely remembered 30 would not pass.
    ASSERT_TRUE(
        w->effectInstance()->getUniversalProperties()[0]->getDbl(&size, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(size, 30.0);
}

TEST_F(EffectOptionsTest, ScopeListOrdersTracksAndClipsAndTicksAreUndoSteps) {
    // The three heights fit 49 plus 22 for each clip row, with no more than four rows counted: one
    // row gives 71, two and one give 93 + 71 = 164, and six give 49 + 88 = 137.
    EXPECT_EQ(ScopeListHeight({1}), 71.0);
    EXPECT_EQ(ScopeListHeight({2, 1}), 164.0);
    EXPECT_EQ(ScopeListHeight({6}), 137.0);

    PropertyClip* mainClip = Place("v4", proptest::kMainRow, 0.0);
    // The last argument is where the clip ends, so the two overlay clips run from 0 to 400 and
    // from 500 to 900. Both overlap the effect, which covers 0 to 3000.
    PropertyClip* early = Place("v4", proptest::kOverlayRow, 0.0, 400.0);
    PropertyClip* late = Place("v4", proptest::kOverlayRow, 500.0, 900.0);
    PropertyClip* fx = PlaceEffect("border", 0.0, 3000.0);
    // Overlapping in time is not enough: until the links exist the wrapper lists nothing, not even
    // the canvas entry.
    auto bare = Wrap(fx);
    EXPECT_FALSE(bare->hasScopeTracks());
    EXPECT_TRUE(bare->scopeTracks().empty());
    Link(fx->c_pointer());
    auto w = Wrap(fx);
    ASSERT_TRUE(w->hasScopeTracks());
    // Expected order: the overlay track, the main track, and the canvas entry last. For the list
    // height the canvas counts as one item, hence 71 for it as well as for the main track.
    std::vector<EffectScopeEntry> list = w->scopeTracks();
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(list[0].items.size(), 2u);
    EXPECT_EQ(list[0].items[0]->c_scope(), late->c_pointer()) << "latest start first";
    EXPECT_EQ(list[0].items[1]->c_scope(), early->c_pointer());
    EXPECT_EQ(list[0].items[0]->scopeStart(), 500.0);
    EXPECT_NEAR(list[0].items[0]->scopeEnd(), 900.0, 1.0);
    ASSERT_EQ(list[1].items.size(), 1u);
    EXPECT_EQ(list[1].items[0]->c_scope(), mainClip->c_pointer());
    EXPECT_TRUE(list[2].canvas);
    EXPECT_EQ(list[2].key, QStringLiteral("Apply to Canvas"));
    EXPECT_EQ(w->propertyWrapperItemHeight(), 93.0 + 71.0 + 71.0);

    // The canvas switch is the block's flag 128, one undo step each way.
    CommandManager& commands = timeline->GetCommandManager();
    // Clears the history so that the step count further down covers the ticks alone.
    commands.Clear();
    EScopeNewItem& canvas = *list[2].items[0];
    EXPECT_TRUE(canvas.enabled());
    ASSERT_TRUE(canvas.state()) << "a new effect applies to the canvas";
    const int changes = dataChanged;
    canvas.setState(false);
    EXPECT_FALSE(fx->c_pointer()->HasStatusFlag(GIS_TICKED));
    EXPECT_FALSE(canvas.state());
    EXPECT_EQ(dataChanged, changes + 1);
    commands.Undo();
    // The flag is tested here as the bare bit 0x80 and above by its name, which ties the name to
    // that bit.
    EXPECT_TRUE(fx->c_pointer()->HasStatusFlag(0x80));
    EXPECT_TRUE(canvas.state());

    // A clip switch is its link's check flag; a link that has gone leaves the switch inert.
    EScopeNewItem& row = *list[1].items[0];
    ASSERT_FALSE(row.state());
    EXPECT_TRUE(row.enabled());
    row.setState(true);
    EXPECT_TRUE(row.state());
    // One and not two: the canvas step was undone before, and the undone step is not counted.
    EXPECT_EQ(UndoSteps(), 1);
    commands.Undo();
    EXPECT_FALSE(row.state());
    auto* link = dynamic_cast<VideoEffectScopeItem&>(row).videoEffectConnectInfo();
    ASSERT_NE(link, nullptr);
    // Disabling the link locks the switch but leaves the link in place; the next lines enable it
    // again so that the case of a link that is really gone starts from a working one.
    link->Disable();
    EXPECT_FALSE(row.enabled());
    link->Enable();
    // Takes the links off the timeline while the row object lives on. The row then finds no link,
    // so the tick that follows changes nothing and the switch reads as off and locked.
    swaps.back()->Revert(timeline.get());
    EXPECT_EQ(dynamic_cast<VideoEffectScopeItem&>(row).videoEffectConnectInfo(), nullptr);
    row.setState(true);
    EXPECT_FALSE(row.state());
    EXPECT_FALSE(row.enabled());
    // Puts the links back, so teardown meets the timeline in its linked state.
    swaps.back()->Apply(timeline.get());
}

// ---- the parameter panel ----

TEST_F(EffectOptionsTest, ParameterPanelRowsSlidersAndSteppers) {
    auto w = Wrap(PlaceEffect("border"));
    auto* panel = Module<VideoEffectOpt>(w, MODULE_VIDEO_EFFECT);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->rows().size(), 5u);
    EXPECT_EQ(panel->contentView()->height(), 5 * 52);
    EXPECT_EQ(panel->closingHeight(), 5 * 52);
    // -1 marks that no slider has been seen yet; the first row sets the position the others are
    // compared with.
    int sliderX = -1;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(panel->rows()[static_cast<size_t>(i)]->geometry(),
                  QRect(0, 52 * i, panel->contentView()->width(), 52));
        auto* slider = qobject_cast<StepSlider*>(panel->viewWithTag(i + 10000));
        ASSERT_NE(slider, nullptr);
        // A 15 pixel margin, the widest title of the effect and an 8 pixel gap, rounded once.
        // Using the widest title and not the row's own is what lines the sliders up.
        EXPECT_EQ(slider->x(), static_cast<int>(std::round(15 + panel->maxEffectTitleWidth() + 8)));
        sliderX = sliderX < 0 ? slider->x() : sliderX;
        EXPECT_EQ(slider->x(), sliderX) << "every slider starts at the same x";
    }
    auto* field = qobject_cast<LStepperField*>(panel->viewWithTag(20000));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->stepValue(), 0.01);
    EXPECT_EQ(field->stepperValueField()->text(), QStringLiteral("5.00"));
    QWidget* reset = panel->viewWithTag(30000);
    ASSERT_NE(reset, nullptr);
    // isHidden() tells whether the widget itself was hidden, apart from whether the windows around
    // it are on screen.
    EXPECT_TRUE(reset->isHidden());
    EXPECT_TRUE(panel->modifiedLabel()->isHidden());

    // A drag to the right end: the value's maximum, one undo step at the release.
    auto* slider = qobject_cast<StepSlider*>(panel->viewWithTag(10000));
    const QPoint middle(slider->width() / 2, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, middle);
    // The pointer goes 40 pixels past the right edge, so the value must stop at the maximum. The
    // bracket opened by the press stays open through the move and closes at the release, which is
    // why the whole drag makes one undo step.
    QTest::mouseMove(slider, QPoint(slider->width() + 40, middle.y()));
    EXPECT_TRUE(panel->bracketOpen());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() + 40, middle.y()));
    EXPECT_FALSE(panel->bracketOpen());
    EXPECT_EQ(Value(*w, 0), 100.0);
    EXPECT_EQ(field->stepperValueField()->text(), QStringLiteral("100.00"));
    EXPECT_FALSE(reset->isHidden());
    EXPECT_FALSE(panel->modifiedLabel()->isHidden());
    EXPECT_EQ(UndoSteps(), 1);

    // A step of the stepper is one undo step too; reset brings the default back.
    QTest::mouseClick(field->stepperDownButton(), Qt::LeftButton);
    // One click down takes one step of 0.01 from 100. The slider has to follow the stepper, so
    // both are compared.
    EXPECT_DOUBLE_EQ(Value(*w, 0), 99.99);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 99.99);
    EXPECT_EQ(UndoSteps(), 2);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(Value(*w, 0), 5.0);
    EXPECT_EQ(UndoSteps(), 3);
    EXPECT_TRUE(reset->isHidden());
    EXPECT_TRUE(panel->modifiedLabel()->isHidden());
    EXPECT_EQ(field->stepperValueField()->text(), QStringLiteral("5.00"));
}

// The image view the panel can make for a picture: at its frame, a sunken bezel around the picture
// scaled into it, no input; the rows of an effect without picture parameters hold none.
TEST_F(EffectOptionsTest, AnImageViewShowsItsPictureInsideABezel) {
    auto w = Wrap(PlaceEffect("border"));
    auto* panel = Module<VideoEffectOpt>(w, MODULE_VIDEO_EFFECT);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->findChildren<QLabel*>(QStringLiteral("imageView")).isEmpty()) << "the rows use none";

    QWidget host;
    host.resize(100, 80);
    // Declared after `host`, so it is destroyed first and takes itself off its parent. In the
    // opposite order the host would delete its child and the smart pointer would then delete it
    // again.
    std::unique_ptr<QLabel> view(VideoEffectOpt::imageViewWithFrame(QRect(10, 12, 60, 40), &host));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &host);
    EXPECT_EQ(view->geometry(), QRect(10, 12, 60, 40));
    EXPECT_EQ(view->frameShape(), QFrame::Panel);
    EXPECT_EQ(view->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(view->acceptDrops());
    QPixmap red(8, 8);
    red.fill(Qt::red);
    view->setPixmap(red);
    const QImage shot = view->grab().toImage();
    // The picture is measured in device pixels, so this holds at a device pixel ratio of 1.
    ASSERT_EQ(shot.size(), QSize(60, 40));
    EXPECT_EQ(shot.pixelColor(30, 20), QColor(Qt::red)) << "the picture fills the inside";
    // The pixmap is just 8 by 8. Unscaled, wherever it were aligned, it could not be red both here
    // and at the centre point checked above, so the two samples together prove the scaling.
    EXPECT_EQ(shot.pixelColor(55, 35), QColor(Qt::red)) << "scaled to the inside";
    EXPECT_NE(shot.pixelColor(0, 0), QColor(Qt::red)) << "the bezel";
    EXPECT_NE(shot.pixelColor(59, 39), QColor(Qt::red));
    // Without a parent nobody else deletes the view, so the caller has to own it.
    const std::unique_ptr<QLabel> alone(VideoEffectOpt::imageViewWithFrame(QRect(0, 0, 5, 5)));
    EXPECT_EQ(alone->parentWidget(), nullptr);
}

TEST_F(EffectOptionsTest, ParameterPanelIntAndBoolRows) {
    auto drawing = Wrap(PlaceEffect("hand_drawing"));
    auto* panel = Module<VideoEffectOpt>(drawing, MODULE_VIDEO_EFFECT);
    auto* field = qobject_cast<LStepperField*>(panel->viewWithTag(20000));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->stepValue(), 1.0);
    EXPECT_EQ(field->stepperValueField()->text(), QStringLiteral("9"));
    QTest::mouseClick(field->stepperUpButton(), Qt::LeftButton);
    EXPECT_EQ(Value(*drawing, 0), 10.0);
    EXPECT_EQ(UndoSteps(), 1);
    // A typed value past the range is held to it by the field and stored as held.
    field->stepperValueField()->setText(QStringLiteral("500"));
    // setText() alone does not finish the edit; the Return key makes the field clamp 500 to 100
    // and hand the result on.
    QTest::keyClick(field->stepperValueField(), Qt::Key_Return);
    EXPECT_EQ(Value(*drawing, 0), 100.0);
    EXPECT_EQ(field->stepperValueField()->text(), QStringLiteral("100"));

    // Three doubles and a bool stack to 208; the bool box follows undo at the next reload.
    auto denoise = Wrap(PlaceEffect("denoise", 3000));
    auto* stacked = Module<VideoEffectOpt>(denoise, MODULE_VIDEO_EFFECT);
    ASSERT_EQ(stacked->rows().size(), 4u);
    // Four rows of 52: a switch row is as high as a number row, while the transition type row in
    // the next test takes 60.
    EXPECT_EQ(stacked->contentView()->height(), 208);
    // A check box is tagged with the bare parameter index, here the switch at index 3.
    auto* box = qobject_cast<QCheckBox*>(stacked->viewWithTag(3));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    timeline->GetCommandManager().Clear();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(Value(*denoise, 3), 1.0);
    EXPECT_EQ(UndoSteps(), 1);
    timeline->GetCommandManager().Undo();
    stacked->reloadParams();
    EXPECT_FALSE(box->isChecked());
}

// The segment ids are the stored values themselves, so the default 1 selects the middle button and
// a click on button 2 stores 2.
TEST_F(EffectOptionsTest, TransitionTypeRowSegmentsAndReset) {
    PropertyClip* a = Place("v4", proptest::kMainRow, 0.0);
    PropertyClip* b = Place("v4", proptest::kMainRow, 4000.0);
    auto w = Wrap(PlaceTransition("Fade", a->c_pointer(), b->c_pointer()));
    auto* panel = Module<VideoEffectOpt>(w, MODULE_VIDEO_EFFECT);
    ASSERT_EQ(panel->rows().size(), 1u);
    EXPECT_EQ(panel->contentView()->height(), 60);
    QButtonGroup* segments = panel->segmentGroup(40000);
    ASSERT_NE(segments, nullptr);
    EXPECT_EQ(segments->checkedId(), 1);
    // Whole, or shortened where the row is narrow: the tooltip holds the whole title.
    const QString shown = segments->button(1)->text();
    // Accepts two forms: the full title, or a beginning of it followed by the ellipsis character.
    // chopped(1) removes that character before the prefix is compared, so a wrongly shortened text
    // still fails.
    EXPECT_TRUE(shown == QStringLiteral("Retrieve Frame") ||
                (shown.endsWith(QChar(0x2026)) && QStringLiteral("Retrieve Frame").startsWith(shown.chopped(1))))
        << shown.toStdString();
    EXPECT_EQ(segments->button(1)->toolTip(), QStringLiteral("Retrieve Frame"));
    QWidget* reset = panel->viewWithTag(30000);
    EXPECT_TRUE(reset->isHidden());

    QTest::mouseClick(segments->button(2), Qt::LeftButton);
    EXPECT_EQ(Value(*w, 0), 2.0);
    EXPECT_FALSE(reset->isHidden());
    EXPECT_EQ(UndoSteps(), 1);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(Value(*w, 0), 1.0);
    EXPECT_EQ(segments->checkedId(), 1);
    EXPECT_TRUE(reset->isHidden());

    w->propertyItems()[0]->setPropertyItemValue(7.0);
    panel->reloadParams();
    EXPECT_EQ(segments->checkedId(), 2) << "any other value reads as the third segment";
}

// ---- the scope option ----

TEST_F(EffectOptionsTest, ScopeSectionsGeometry) {
    // Times are milliseconds shown as hours, minutes, seconds and thousandths: 65000 becomes 1
    // minute and 5 seconds.
    EXPECT_EQ(ScopeItemView::timeRangeText(1500.0, 65000.0), QStringLiteral("00:00:01.500-00:01:05.000"));
    // One section to lay out and the geometry expected of it; -1 for `separatorUp` skips the
    // separator and label checks, as for the canvas section.
    struct Case {
        int items;
        bool canvas;
        int height;
        int separatorUp;  // from the section's bottom
    };
    // A track section is 33 high plus 22 for each visible row, up to four: two items give 77 and
    // five give 33 + 88 = 121. With items the separator sits 30 below the top, so 77 - 30 = 47;
    // without items it sits 8 below, so 33 - 8 = 25.
    for (const Case& c :
         {Case{1, true, 40, -1}, Case{2, false, 77, 47}, Case{0, false, 33, 25}, Case{5, false, 121, 91}}) {
        std::vector<std::shared_ptr<EScopeNewItem>> items;
        for (int i = 0; i < c.items; ++i) {
            // The items have no clip behind them, which is enough here since the section's
            // geometry depends on their number alone.
            items.push_back(std::make_shared<VideoEffectScopeItem>(nullptr));
        }
        ScopeSectionView section(c.canvas ? QStringLiteral("Apply to Canvas") : QStringLiteral("Track"), 300,
                                 items);
        EXPECT_EQ(section.height(), c.height) << c.items;
        EXPECT_EQ(section.canvasButton() != nullptr, c.canvas);
        if (c.separatorUp >= 0) {
            // QRect::bottom() is the last row inside the rectangle, one less than its lower edge,
            // hence the extra -1 when distances are measured up from the section's bottom.
            EXPECT_EQ(c.height - section.separator()->geometry().bottom() - 1, c.separatorUp) << c.items;
            EXPECT_EQ(c.height - section.label()->geometry().bottom() - 1,
                      c.separatorUp + 7 - (c.items >= 4 ? 3 : 0));
        }
        if (c.items == 2) {
            // Item 0 at the bottom.
            EXPECT_EQ(section.sectionItemViews()[0]->geometry(), QRect(0, 55, 300, 22));
            EXPECT_EQ(section.sectionItemViews()[1]->geometry(), QRect(0, 33, 300, 22));
        }
        if (c.items == 5) {
            // Five rows of 22 make 110 of content in a window of 88, so the last row needs
            // scrolling. A scroll value of 0 means the list opens at its top, where item 4 stands.
            ASSERT_NE(section.scrollView(), nullptr);
            EXPECT_EQ(section.scrollView()->geometry(), QRect(0, 33, 300, 88));
            EXPECT_EQ(section.scrollView()->verticalScrollBar()->value(), 0);
            EXPECT_EQ(section.scrollView()->widget()->height(), 110);
            EXPECT_EQ(section.sectionItemViews()[4]->y(), 0) << "the last item heads the list";
        }
    }

    // A long title is elided in the middle and ends before the time range.
    PropertyClip* clip = Place("v4", proptest::kMainRow, 0.0);
    // 203 characters, far too wide for the row. The distinct ending shows that the elision drops
    // the middle and keeps both ends, while the tooltip still carries all 203.
    clip->c_pointer()->SetTitle(std::string(200, 'x') + "END");
    ScopeItemView row(std::make_shared<VideoEffectScopeItem>(clip->c_pointer()), 600);
    EXPECT_TRUE(row.titleText().contains(QChar(0x2026)));
    EXPECT_TRUE(row.titleText().startsWith(QLatin1Char('x')));
    EXPECT_TRUE(row.titleText().endsWith(QStringLiteral("END"))) << row.titleText().toStdString();
    // At least 5 pixels stay free between the title and the time range. The range itself ends 10
    // pixels before the row's right edge, which is pixel 589 as right() is inclusive.
    EXPECT_LE(row.titleRect().right(), row.timeRect().x() - 5);
    EXPECT_EQ(row.timeRect().right(), 600 - 10 - 1);
    EXPECT_EQ(row.timeText(), QStringLiteral("00:00:00.000-00:00:04.000"));
    EXPECT_EQ(row.toolTip().size(), 203);
}

TEST_F(EffectOptionsTest, ScopeOptionBuildsOnceAndTicksAreUndoable) {
    Place("v4", proptest::kMainRow, 0.0);
    Place("v4", proptest::kOverlayRow, 0.0, 400.0);
    Place("v4", proptest::kOverlayRow, 500.0, 900.0);
    PropertyClip* fx = PlaceEffect("border", 0.0, 3000.0);
    // The links have to exist before the wrapper and its panel are made, or there would be no
    // sections to build.
    Link(fx->c_pointer());
    auto w = Wrap(fx);
    auto* scope = Module<EffectScopeOpt>(w, MODULE_EFFECT_SCOPE);
    ASSERT_NE(scope, nullptr);
    // Module() has already loaded the panel once; this second reload must reuse or replace the
    // sections and not stack another set on top.
    scope->reloadParams();
    QCoreApplication::processEvents();
    const int H = 93 + 71 + 71;
    EXPECT_EQ(scope->box()->height(), H);
    EXPECT_EQ(scope->closingHeight(), H);
    ASSERT_EQ(scope->sections().size(), 3u) << "a second reload leaves one stack";
    // Counts the widgets really placed in the box, not the module's own list, so a leftover
    // section from the first load would be found.
    EXPECT_EQ(scope->box()->findChildren<ScopeSectionView*>(Qt::FindDirectChildrenOnly).size(), 3);
    // From the bottom: the overlay's section at 15, the main track's above it, the canvas on top.
    EXPECT_EQ(H - scope->sections()[0]->geometry().bottom() - 1, 15);
    // Measured from the bottom: 15, then 77 for the two overlay clips and a gap of 16 make 108;
    // another 55 for the main clip and 16 make 179. The canvas section of 40 ends at 219, which
    // leaves 16 of the 235 above it.
    EXPECT_EQ(H - scope->sections()[1]->geometry().bottom() - 1, 15 + 77 + 16);
    EXPECT_EQ(H - scope->sections()[2]->geometry().bottom() - 1, 15 + 77 + 16 + 55 + 16);
    EXPECT_NE(scope->sections()[2]->canvasButton(), nullptr);
    EXPECT_TRUE(scope->sections()[2]->canvasButton()->isChecked());

    // A row tick is one undo step; undo shows at the next refresh.
    ScopeItemView* mainRow = scope->sections()[1]->sectionItemViews()[0];
    CommandManager& commands = timeline->GetCommandManager();
    commands.Clear();
    QTest::mouseClick(mainRow->stateButton(), Qt::LeftButton);
    EXPECT_TRUE(mainRow->scopItem()->state());
    EXPECT_EQ(UndoSteps(), 1);
    commands.Undo();
    // Undo changes the link but not the box, which still shows the tick; refreshControlStatus() is
    // what brings the row back in line with its item.
    EXPECT_TRUE(mainRow->stateButton()->isChecked());
    scope->refreshControlStatus();
    EXPECT_FALSE(mainRow->stateButton()->isChecked());
    // The module's own handler of a row's box does the same: the item takes the box's state.
    mainRow->stateButton()->setChecked(true);
    // setChecked() does not emit clicked(), so the handler is called directly with the box as its
    // sender argument.
    scope->itemViewBtnClicked(mainRow->stateButton());
    EXPECT_TRUE(mainRow->scopItem()->state());
    EXPECT_EQ(UndoSteps(), 1);
    commands.Undo();
    scope->refreshControlStatus();

    // The canvas box: one undo step, and its box follows the undo.
    QTest::mouseClick(scope->sections()[2]->canvasButton(), Qt::LeftButton);
    EXPECT_FALSE(fx->c_pointer()->HasStatusFlag(GIS_TICKED));
    commands.Undo();
    scope->refreshControlStatus();
    EXPECT_TRUE(scope->sections()[2]->canvasButton()->isChecked());

    // A link whose track is hidden is locked.
    dynamic_cast<VideoEffectScopeItem&>(*mainRow->scopItem()).videoEffectConnectInfo()->Disable();
    // The refresh is caused by the notification and not by a direct call to
    // refreshControlStatus(), so the check fails if the module stops listening to it.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(TimelineTrackWrapper::kTrackVisibleAttributeChanged));
    EXPECT_FALSE(mainRow->stateButton()->isEnabled()) << "a track's visibility change refreshes the rows";
}

// ---- transitions ----

TEST_F(EffectOptionsTest, BatchTransitionsFromTheTransitionOption) {
    // Segments and modes are numbered differently: the first segment fills the places before the
    // selected transition (2), the second all places (1), the third those after it (3). An unknown
    // segment such as 5 falls back to all.
    EXPECT_EQ(TransitionOpt::modeForSegment(0), 2);
    EXPECT_EQ(TransitionOpt::modeForSegment(1), 1);
    EXPECT_EQ(TransitionOpt::modeForSegment(2), 3);
    EXPECT_EQ(TransitionOpt::modeForSegment(5), 1);

    // Five clips of 4000 ms, end to end from 0 to 20000. The selected transition goes to the joint
    // of clips 1 and 2 at 8000, which leaves the start and one joint before it, and two joints and
    // the end after it.
    std::vector<BlockBase*> clips;
    for (int i = 0; i < 5; ++i) {
        clips.push_back(Place("v4", proptest::kMainRow, 4000.0 * i)->c_pointer());
    }
    PropertyClip* selected = PlaceTransition("Fade", clips[1], clips[2]);
    auto w = Wrap(selected);
    auto* option = Module<TransitionOpt>(w, MODULE_TRANSITION);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->batchDirectionSegment()->checkedId(), 0);
    EXPECT_FALSE(option->batchRandomCheckBox()->isChecked());
    CommandManager& commands = timeline->GetCommandManager();
    commands.Clear();

    // Before it, copies: the track start and the joint of the first two clips.
    QTest::mouseClick(option->applybatchButton(), Qt::LeftButton);
    EXPECT_EQ(UndoSteps(), 1);
    // Both helpers look the transition up at each call, so the same calls show the state after a
    // batch, an undo or another batch.
    const auto in = [&](int i) {
        return dynamic_cast<AbleVideoTrackBlock*>(clips[static_cast<size_t>(i)])->GetInTransition();
    };
    const auto out = [&](int i) {
        return dynamic_cast<AbleVideoTrackBlock*>(clips[static_cast<size_t>(i)])->GetOutTransition();
    };
    ASSERT_NE(in(0), nullptr);
    ASSERT_NE(out(0), nullptr);
    EXPECT_EQ(in(0)->GetResource(), Entry("Fade"));
    EXPECT_EQ(out(0)->GetResource(), Entry("Fade"));
    EXPECT_EQ(out(1), selected->c_pointer()) << "the selected transition stays";
    EXPECT_EQ(out(2), nullptr);
    EXPECT_EQ(out(4), nullptr);
    commands.Undo();
    EXPECT_EQ(in(0), nullptr);
    EXPECT_EQ(out(0), nullptr);
    EXPECT_EQ(MainTrack()->GetTransitions().size(), 1u);

    // After it, at random with two favourites: the favourites at joints 3-4 and 4-5, a library
    // transition at the end.
    VideoEffectResource* wipe = Entry("FadeColor");
    std::vector<Resource*> favourites{Entry("Fade"), wipe};
    // Called on the wrapper with explicit candidates, the pool first and the favourites second,
    // since the outcome of a random choice can be checked just when its candidates are known.
    // Three places lie after the selection but there are two favourites, so the third place draws
    // from the pool.
    w->batchChangeTransition(TransitionOpt::modeForSegment(2), BatchTransitionCandidates{{wipe}, favourites});
    ASSERT_NE(out(2), nullptr);
    ASSERT_NE(out(3), nullptr);
    ASSERT_NE(out(4), nullptr);
    EXPECT_NE(out(2)->GetResource(), out(3)->GetResource()) << "each favourite once";
    for (int i : {2, 3, 4}) {
        const Resource* r = out(i)->GetResource();
        // The pool holds `wipe` alone, which is also a favourite, so both resources are accepted
        // at each of the three places.
        EXPECT_TRUE(r == favourites[0] || r == favourites[1]) << i;
    }
    EXPECT_EQ(in(0), nullptr);
    // Random without favourites: every joint from the pool.
    commands.Undo();
    VideoEffectResource* luma = Entry("Luma");
    // Mode 1 reaches both sides of the selection. Joint 1 is left out of the loop because the
    // selected transition keeps it, as checked below.
    w->batchChangeTransition(1, BatchTransitionCandidates{{luma}, {}});
    for (int i : {0, 2, 3, 4}) {
        ASSERT_NE(out(i), nullptr) << i;
        EXPECT_EQ(out(i)->GetResource(), luma) << i;
    }
    EXPECT_EQ(in(0)->GetResource(), luma);
    EXPECT_EQ(out(1), selected->c_pointer());

    // Moves both controls away from their defaults; the reload has to put them back, as they are
    // settings for the next batch and not values of the clip.
    option->batchRandomCheckBox()->setChecked(true);
    option->batchDirectionSegment()->button(2)->setChecked(true);
    option->reloadParams();
    EXPECT_EQ(option->batchDirectionSegment()->checkedId(), 0);
    EXPECT_FALSE(option->batchRandomCheckBox()->isChecked());
    EXPECT_TRUE(option->modifiedLabel()->isHidden());
}

TEST_F(EffectOptionsTest, BatchTransitionWindow) {
    AVTransitionUpdateController window;
    // Without a wrapper there is no track to look at, so the window opens on its defaults and the
    // picture duration stays locked.
    window.configureWindowWithWrapper(nullptr);
    for (QDoubleSpinBox* box : {window.transitionDurationStepper(), window.photoSlideDurationStepper()}) {
        EXPECT_EQ(box->minimum(), 0.1);
        EXPECT_EQ(box->maximum(), 10.0);
        EXPECT_EQ(box->singleStep(), 0.1);
    }
    EXPECT_EQ(window.transitionDurationStepper()->value(), 3.0);
    EXPECT_EQ(window.photoSlideDurationStepper()->value(), 5.0);
    EXPECT_FALSE(window.photoSlideDurationStepper()->isEnabled()) << "no pictures on the first track";
    EXPECT_EQ(window.transitionStylePopup()->count(), 1);
    // Choosing removal locks the style and the duration of new transitions, and a second click
    // frees them again.
    window.removeCheckbox()->click();
    EXPECT_FALSE(window.transitionStylePopup()->isEnabled());
    EXPECT_FALSE(window.transitionDurationStepper()->isEnabled());
    window.removeCheckbox()->click();
    EXPECT_TRUE(window.transitionStylePopup()->isEnabled());
    std::optional<BatchTransitionSettings> done;
    window.doneBlock = [&](const BatchTransitionSettings& s) { done = s; };
    window.transitionDurationStepper()->setValue(1.5);
    // Shown without blocking, so the test can press Done itself and then see that the window has
    // closed. The untouched single style entry is handed on as index -1.
    window.show();
    window.doneButton()->click();
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->styleIndex, -1);
    EXPECT_EQ(done->transitionDuration, 1.5);
    EXPECT_FALSE(window.isVisible());

    // Run modally: closing the window ends the run as Cancel does, and hands nothing on.
    done.reset();
    // Scheduled before showWindow(), because that call does not return until the dialog ends; the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(50, &window, [&window] { window.close(); });
    EXPECT_EQ(window.showWindow(), QDialog::Rejected);
    EXPECT_FALSE(done.has_value());
    QTimer::singleShot(50, &window, [&window] { window.doneButton()->click(); });
    EXPECT_EQ(window.showWindow(), QDialog::Accepted);
    EXPECT_TRUE(done.has_value()) << "the same window serves the next showing";
}


// The timeline as JSON with the selection bit taken out (commands select what they touch).
void Unselect(rapidjson::Value& value) {
    if (value.IsObject()) {
        for (auto& member : value.GetObject()) {
            // Clears the bit where a member called "status" holds an unsigned integer. Other
            // members are searched further down, and plain values are left as they are.
            if (std::string(member.name.GetString()) == "status" && member.value.IsUint64()) {
                // The flag is widened to 64 bits before it is inverted, so the upper half of the
                // mask is all ones and high status bits survive.
                member.value.SetUint64(member.value.GetUint64() & ~uint64_t{GIS_SELECTED});
            } else {
                Unselect(member.value);
            }
        }
    } else if (value.IsArray()) {
        for (auto& element : value.GetArray()) {
            Unselect(element);
        }
    }
}

std::string TimelineJson(MainTimeline& timeline) {
    // Declared before `value`, so it is destroyed after it: a rapidjson value can refer to memory
    // that belongs to the document's allocator.
    rapidjson::Document doc;
    rapidjson::Value value = timeline.Serialization(doc);
    Unselect(value);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// The window's Done over a real main track of picture, video, picture, video with the selected
// "Fade" between the video and the second picture and a "Luma" after that picture: the pictures
// take the picture duration and the later clips follow; then either every other place gets a new
// transition asking for the transition duration, or every transition goes. One undo step gives
// the project back exactly, and redo the same result again.
TEST_F(EffectOptionsTest, BatchWindowSettingsApplyToTheMainTrackInOneUndoStep) {
    // Durations here are in seconds, as in the window's settings, while blocks count in
    // milliseconds; the checks below convert with a factor of 1000.
    struct Case {
        const char* name;
        double transitionSeconds;
        double pictureSeconds;
        bool remove;
    };
    const Case cases[] = {
        {"transitions of 2 s, pictures of 2.5 s", 2.0, 2.5, false},
        {"remove transitions, pictures of 6 s", 3.0, 6.0, true},
    };
    // The clips are laid end to end by starting each at the end of the one before, whatever length
    // a picture gets by default.
    std::vector<BlockBase*> clips;
    double at = 0.0;
    for (const char* media : {"pic", "v4", "pic", "v4"}) {
        PropertyClip* placed = Place(media, proptest::kMainRow, at);
        ASSERT_NE(placed, nullptr);
        clips.push_back(placed->c_pointer());
        at = clips.back()->GetEnd();
    }
    ASSERT_NE(dynamic_cast<ImageFileBlock*>(clips[0]), nullptr);
    const double pictureBefore = clips[0]->GetDuration();
    PropertyClip* selected = PlaceTransition("Fade", clips[1], clips[2]);
    PlaceTransition("Luma", clips[2], clips[3]);
    auto w = Wrap(selected);
    auto* option = Module<TransitionOpt>(w, MODULE_TRANSITION);
    ASSERT_NE(option, nullptr);
    const auto in = [&](size_t i) { return dynamic_cast<AbleVideoTrackBlock*>(clips[i])->GetInTransition(); };
    const auto out = [&](size_t i) { return dynamic_cast<AbleVideoTrackBlock*>(clips[i])->GetOutTransition(); };
    // Each case starts from the same project: the undo of the case before gives it back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the test itself: if a setting came within 100 ms of the picture's present length,
        // the checks on changed lengths would prove nothing.
        ASSERT_GT(std::fabs(pictureBefore - c.pictureSeconds * 1000.0), 100.0) << "the setting changes them";
        CommandManager& commands = timeline->GetCommandManager();
        commands.Clear();
        // Taken after the setup and before the change, this is the text that a single undo has to
        // reproduce character for character.
        const std::string before = TimelineJson(*timeline);

        BatchTransitionSettings settings;
        settings.styleIndex = -1;
        settings.transitionDuration = c.transitionSeconds;
        settings.pictureDuration = c.pictureSeconds;
        settings.removeTransitions = c.remove;
        option->applyBatchSettings(settings);
        const std::string after = TimelineJson(*timeline);
        EXPECT_NE(after, before);

        // The pictures' new length; every clip starts where the one before it ends.
        for (int i : {0, 2}) {
            EXPECT_NEAR(clips[static_cast<size_t>(i)]->GetDuration(), c.pictureSeconds * 1000.0, 1.0) << i;
        }
        EXPECT_NEAR(clips[1]->GetDuration(), 4000.0, 1.0) << "a video keeps its length";
        for (size_t i = 1; i < clips.size(); ++i) {
            EXPECT_NEAR(clips[i]->GetStart(), clips[i - 1]->GetEnd(), 1.0) << i;
        }

        if (c.remove) {
            EXPECT_TRUE(MainTrack()->GetTransitions().empty()) << "the selected transition goes too";
            for (size_t i = 0; i < clips.size(); ++i) {
                EXPECT_EQ(in(i), nullptr) << i;
                EXPECT_EQ(out(i), nullptr) << i;
            }
        } else {
            // The track's start (half the first picture at most), the three joints, the end.
            ASSERT_EQ(MainTrack()->GetTransitions().size(), 5u);
            EXPECT_EQ(out(1), selected->c_pointer()) << "the selected transition stays";
            // The kept transition stays at 1000 ms although 2000 were asked for. With pictures of
            // 2500 its joint moves to 2500 + 4000 = 6500, so it must now start at 6000.
            EXPECT_NEAR(out(1)->GetDuration(), 1000.0, 1.0);
            EXPECT_NEAR(out(1)->GetStart() + 500.0, clips[1]->GetEnd(), 1.0) << "it follows its joint";
            ASSERT_NE(in(0), nullptr);
            // At the track's start there is one clip to draw on, so the duration is limited to
            // half of it: min(2000, 2.5 * 500) = 1250.
            EXPECT_NEAR(in(0)->GetDuration(), std::min(2000.0, c.pictureSeconds * 500.0), 1.0);
            // Joint 1 is missing because the selection holds it. Index 3 is the way out of the
            // last clip, where the full 2000 ms are expected.
            for (size_t i : {size_t{0}, size_t{2}, size_t{3}}) {
                ASSERT_NE(out(i), nullptr) << i;
                EXPECT_NEAR(out(i)->GetDuration(), c.transitionSeconds * 1000.0, 1.0) << i;
                EXPECT_EQ(out(i)->GetResource(), Entry("Fade")) << "without a library: the selected kind";
            }
            // The same object serves both sides of a joint, so a replacement has to be entered on
            // both clips.
            EXPECT_EQ(out(0), in(1));
            EXPECT_EQ(out(2), in(3)) << "the Luma between them was replaced";
            // A joint's transition sits across it.
            EXPECT_NEAR(out(0)->GetStart() + out(0)->GetDuration() / 2.0, clips[0]->GetEnd(), 1.0);
        }

        EXPECT_EQ(UndoSteps(), 1);
        commands.Undo();
        EXPECT_EQ(TimelineJson(*timeline), before) << "one undo gives the project back";
        EXPECT_NEAR(clips[0]->GetDuration(), pictureBefore, 1.0);
        // The "Fade" and the "Luma" of the setup are back, and the selected one is the same object
        // as before, so the wrapper over it stays usable for the next case.
        EXPECT_EQ(MainTrack()->GetTransitions().size(), 2u);
        EXPECT_EQ(out(1), selected->c_pointer());
        commands.Redo();
        EXPECT_EQ(TimelineJson(*timeline), after) << "redo gives the same result";
        // Leaves the original project for the next case, and the clearing drops the step that
        // could still be redone.
        commands.Undo();
        commands.Clear();
    }

    // A picture length below the kept transition's share: the first picture takes it, the picture
    // after the selected transition keeps room for the transition's half inside it.
    const std::string before = TimelineJson(*timeline);
    // Sets the picture duration alone, to 0.1 s or 100 ms, and leaves the other settings at their
    // defaults.
    BatchTransitionSettings tiny;
    tiny.pictureDuration = 0.1;
    option->applyBatchSettings(tiny);
    EXPECT_NEAR(clips[0]->GetDuration(), 100.0, 1.0);
    EXPECT_LT(clips[2]->GetDuration(), pictureBefore) << "shortened as far as it may go, not refused";
    EXPECT_GT(clips[2]->GetDuration(), 150.0);
    // The transition reaches half its length into the second picture, so that picture cannot
    // become shorter than this: about 500 ms for the transition of 1000. The 1 ms is slack for
    // rounding.
    EXPECT_GE(clips[2]->GetDuration(), out(1)->GetDuration() / 2.0 - 1.0);
    EXPECT_LE(out(1)->GetEnd(), clips[2]->GetEnd() + 1.0) << "the selected transition stays inside its clips";
    // Even with the two pictures cut to different lengths the track has to stay closed up, with no
    // gap or overlap.
    for (size_t i = 1; i < clips.size(); ++i) {
        EXPECT_NEAR(clips[i]->GetStart(), clips[i - 1]->GetEnd(), 1.0) << i;
    }
    timeline->GetCommandManager().Undo();
    EXPECT_EQ(TimelineJson(*timeline), before);
}

}  // namespace

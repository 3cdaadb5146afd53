// The duration option's widget over clips that are not media: the timeline's own clip data (the
// real mirror factory), a transition of the real video-effect library between two lavfi clips and a
// subtitle file clip over an ASS file. A transition offers only its duration, which grows and
// shrinks about its centre within the range its two clips allow and is one undo step when applied;
// a subtitle file offers nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include <memory>
#include <string>

#include "InspectorFixture.h"
#include "SubtitleClipFixture.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "controls/LStepperTimeField.h"
#include "controls/StepSlider.h"
#include "effectapi/IItemVideoEffect.h"
#include "inspector/EffectPropertyWrapper.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/StackDiscloseViewController.h"
#include "model/MediaFileBlock.h"
#include "model/StrFileBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "support/VideoEffectLibrary.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineObjectFactory.h"
#include "timeline/TimelineTrackWrapper.h"

namespace {

using proptest::kMainRow;
using proptest::kSubtitleRow;

// The subtitle clip fixture with the timeline's real clip data in place of the recording mirrors.
class DurationKinds : public proptest::SubtitleClipTest {
protected:
    void SetUp() override {
        SetTimelineMirrorFactory(&objects);
        SubtitleClipTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        EnsureBuiltinInspectorModules();
        EffectPropertyWrapper::registerWithFactory();
    }
    void TearDown() override {
        module.reset();
        SubtitleClipTest::TearDown();
        SetTimelineMirrorFactory(nullptr);
    }

    // The timeline's clip data of `block` on `row`.
    TimelineClipData* ClipOf(int row, const GraphicItem* block) {
        QCoreApplication::processEvents();
        auto* track = dynamic_cast<TimelineTrackWrapper*>(wrapper->tracks()[static_cast<size_t>(row)].get());
        return track != nullptr ? track->clipOfBlock(block) : nullptr;
    }

    // The duration option on `clip`'s wrapper, loaded as a panel loads it.
    void Open(TimelineClipData* clip) {
        w = PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, clip);
        ASSERT_NE(w, nullptr);
        module.reset(MakeInspectorModule(MODULE_DURATION, 0));
        ASSERT_NE(module, nullptr);
        module->resize(400, module->sizeHint().height());
        module->setPropertyWrapper(w);
        module->show();
        module->reloadParamOutSide();
        fields = module->findChildren<LStepperTimeField*>();
        sliders = module->findChildren<TriangleTagStepSlider*>();
        apply = module->findChild<QPushButton*>(QStringLiteral("applyButton"));
        ASSERT_EQ(fields.size(), 3);
        ASSERT_EQ(sliders.size(), 3);
        ASSERT_NE(apply, nullptr);
    }

    // A time typed into the field of `row` and committed, as Return does.
    void Type(int row, double ms) {
        fields[row]->setTimeValue(ms);
        fields[row]->delegate()->stepperTimerFieldValueDidChange(fields[row]);
    }

    TimelineObjectFactory objects;
    std::shared_ptr<PropertyMgrBaseWrapper> w;
    std::unique_ptr<StackDiscloseViewController> module;
    QList<LStepperTimeField*> fields;
    QList<TriangleTagStepSlider*> sliders;
    QPushButton* apply = nullptr;
};

TEST_F(DurationKinds, ATransitionOffersOnlyItsDurationAndKeepsItsCentreWithinItsClips) {
    static fwtest::TempFolder* library = new fwtest::TempFolder();  // the library stays loaded
    VideoEffectResource* fade = fwtest::VideoEffectLibraryEntry(library->Path(), "basic_Fade");
    ASSERT_NE(fade, nullptr);
    // Two 4 s clips on the main track, a 1 s transition over their joint at 4 s.
    proptest::PropertyClip* first = Place("v4", kMainRow, 0.0);
    proptest::PropertyClip* second = Place("v4", kMainRow, 4000.0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* transition = new TransitionBlock(fade);
    ASSERT_TRUE(transition->InitAttribute());
    transition->SyncAttributeDuration(1000.0);
    transition->SetStart(3500.0);
    ASSERT_TRUE(dynamic_cast<AbleVideoTrackBlock*>(first->c_pointer())->SetOutTransition(transition));
    ASSERT_TRUE(dynamic_cast<AbleVideoTrackBlock*>(second->c_pointer())->SetInTransition(transition));
    ASSERT_TRUE(timeline->GetMainVideoTrack()->AddTransition(transition));
    timeline->GetCommandManager().Clear();
    TimelineClipData* clip = ClipOf(kMainRow, transition);
    ASSERT_NE(clip, nullptr) << "the track made clip data for the transition";
    ASSERT_EQ(clip->clipKind(), CLIP_KIND_TRANS);
    ASSERT_NO_FATAL_FAILURE(Open(clip));

    for (int row : {0, 1}) {
        EXPECT_FALSE(fields[row]->isEnabled()) << row;
        EXPECT_FALSE(sliders[row]->isEnabled()) << row;
    }
    EXPECT_TRUE(fields[2]->isEnabled());
    EXPECT_TRUE(sliders[2]->isEnabled());
    // The fields show whole frames (25 fps).
    EXPECT_NEAR(fields[0]->timeValue(), 3500.0, 20.0);
    EXPECT_NEAR(fields[2]->timeValue(), 1000.0, 1.0);

    // Typed longer: start and end move away from the centre alike; Apply is one undo step.
    Type(2, 2000.0);
    EXPECT_NEAR(fields[0]->timeValue(), 3000.0, 1.0);
    EXPECT_NEAR(fields[1]->timeValue(), 5000.0, 1.0);
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    module->reloadParams();
    EXPECT_NEAR(transition->GetStart(), 3000.0, 1.0);
    EXPECT_NEAR(transition->GetDuration(), 2000.0, 1.0);
    EXPECT_NEAR(fields[2]->timeValue(), 2000.0, 1.0);
    ASSERT_TRUE(CanUndo());
    timeline->GetCommandManager().Undo();
    EXPECT_NEAR(transition->GetStart(), 3500.0, 1.0);
    EXPECT_NEAR(transition->GetDuration(), 1000.0, 1.0);
    EXPECT_FALSE(CanUndo()) << "one step";
    module->reloadParamOutSide();

    // Beyond what the two clips allow, and below the shortest: held at the duration row's limits,
    // still about the centre, and the timeline takes the held value.
    const TLWRange range = w->timeRangeForField(TIME_FIELD_DURATION);
    ASSERT_GT(range.length, 0.0);
    ASSERT_LE(range.location + range.length, 8000.0) << "no longer than the two clips";
    struct Case {
        double typed;
        double held;
    };
    const Case cases[] = {{60000.0, range.location + range.length}, {1.0, range.location}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(2, c.typed);
        EXPECT_NEAR(fields[2]->timeValue(), c.held, 20.0) << "to the frame";
        EXPECT_NEAR((fields[0]->timeValue() + fields[1]->timeValue()) / 2.0, 4000.0, 20.0) << "about the centre";
        apply->click();
        module->reloadParams();
        EXPECT_NEAR(transition->GetDuration(), c.held, 1.0);
        EXPECT_NEAR(transition->GetStart() + transition->GetDuration() / 2.0, 4000.0, 1.0);
        EXPECT_GE(transition->GetStart(), 0.0);
        EXPECT_LE(transition->GetEnd(), 8000.0);
        timeline->GetCommandManager().Undo();
        module->reloadParamOutSide();
    }
    EXPECT_NEAR(transition->GetDuration(), 1000.0, 1.0);
}

TEST_F(DurationKinds, ASubtitleFileOffersNothingToChange) {
    const std::string ass =
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 1280\nPlayResY: 720\n\n[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:00.50,0:00:02.00,Default,,0,0,0,,One\n"
        "Dialogue: 0,0:00:02.00,0:00:03.00,Default,,0,0,0,,Two\n";
    proptest::PropertyClip* placed = PlaceSubtitleFile(ass, 2000.0);
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(dynamic_cast<StrFileBlock*>(placed->c_pointer()), nullptr);
    TimelineClipData* clip = ClipOf(kSubtitleRow, placed->c_pointer());
    ASSERT_NE(clip, nullptr) << "the track made clip data for the subtitle file";
    ASSERT_NO_FATAL_FAILURE(Open(clip));
    const double start = placed->c_pointer()->GetStart();
    const double duration = placed->c_pointer()->GetDuration();
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(fields[row]->isEnabled()) << row;
        EXPECT_FALSE(sliders[row]->isEnabled()) << row;
    }
    EXPECT_NEAR(fields[0]->timeValue(), start, 1.0);
    EXPECT_NEAR(fields[2]->timeValue(), duration, 1.0);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(module->modifiedLabel()->isHidden());
    EXPECT_FALSE(CanUndo());
}

}  // namespace

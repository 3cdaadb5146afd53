// The speed, curve-editor, audio and video property wrappers over real clips, real attributes and
// the real preview player (a counting player interposed).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PropertyWrapperFixture.h"
#include "attr/CVideoAttribute.h"
#include "attr/CubicBezierUtil.h"
#include "attr/ISpeedAttribute.h"
#include "base/BuildPlace.h"
#include "base/CommandManager.h"
#include "bridge/AudioPropertyMgrWrapper.h"
#include "bridge/CurveEditorWrapper.h"
#include "bridge/SpeedPropertyMgrWrapper.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "gl/CVideoFilterMgr.h"
#include "vfilter/CLensCorrection.h"
#include "vfilter/CVideoTransformer.h"

namespace proptest {
namespace {

// The digest is returned by value, so one taken before an edit can be compared with one taken
// after it, although the editor changes the curve in place behind the same pointer.
std::array<uint8_t, 16> Hash(const CubicCurve* curve) {
    std::array<uint8_t, 16> digest{};
    GetSpeedCurveHash(curve, digest.data());
    return digest;
}

// The transformer of a video wrapper's clip, where the stored angle and size live.
CVideoTransformer* Transformer(const std::shared_ptr<VideoPropertyMgrWrapper>& w) {
    // The cast gives null both for a missing attribute and for one of another class, so a caller
    // gets null instead of a wrongly typed transformer.
    auto* video = dynamic_cast<CVideoAttribute*>(w->c_videoAttribute());
    return video != nullptr ? video->getTransformer() : nullptr;
}

// Every test here starts from the base fixture's fresh timeline, player and zeroed notification
// counters. Tests compare counter values before and after a call, because placing clips and
// earlier setters may already have moved them.
class MediaWrappers : public PropertyWrapperTest {
protected:
    // A video wrapper over 5 s of video with audio on the overlay track.
    std::shared_ptr<VideoPropertyMgrWrapper> Video5() {
        // The source runs 30 s, so a clip placed at 1000 ms first ends near 31000 ms and is
        // trimmed by about -25000 ms to end at 6000 ms. Place clears the undo stack after the
        // trim, so a later CanUndo() reports only what the test itself did.
        clip5 = Place("av30", kOverlayRow, 1000.0, 6000.0);
        auto w = VideoPropertyMgrWrapper::create(player, clip5);
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Null until Video5() runs. The fixture's `clips` owns the object, so the pointer holds until
    // TearDown.
    PropertyClip* clip5 = nullptr;
};

// ---- speed ----

TEST_F(MediaWrappers, DurationsAndTheDurationChangeTest) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    // At speed 1 both models 1 and 2 give the clip's own 5000 ms. The values 0 and 3 name no model
    // with a duration and read as 0 instead of failing.
    EXPECT_DOUBLE_EQ(w->durationInSpeedModel(1), 5000.0);
    EXPECT_DOUBLE_EQ(w->durationInSpeedModel(2), 5000.0);
    EXPECT_DOUBLE_EQ(w->durationInSpeedModel(3), 0.0);
    EXPECT_DOUBLE_EQ(w->durationInSpeedModel(0), 0.0);
    EXPECT_FALSE(w->testChanges(PROPERTY_TEST_DURATION));

    // The played duration set apart from the speed model's by a hair and by a little more.
    struct Case {
        // In seconds, while the wrapper's own durations are in milliseconds. The first two cases
        // bracket the tolerance: 0.000005 s is still equal, 0.00002 s is a change.
        double deltaSec;
        bool changed;
    };
    for (const Case& c : {Case{5e-6, false}, Case{2e-5, true}, Case{0.5, true}}) {
        ISpeedAttribute* speed = w->c_speedAttribute();
        // The offset is added to the speed model's duration, not to the last played one, so the
        // cases do not add up. The last case leaves 5.5 s played against 5 s in the model, which
        // the reset below then has to take back.
        ASSERT_TRUE(speed->SetPlayDuration(speed->durationInSpeedModel() + c.deltaSec));
        EXPECT_EQ(w->testChanges(PROPERTY_TEST_DURATION), c.changed) << c.deltaSec;
        EXPECT_EQ(w->canResetTimeField(TIME_FIELD_DURATION), c.changed) << c.deltaSec;
        // A changed duration also moves the clip's end, yet only the duration field offers a
        // reset.
        EXPECT_FALSE(w->canResetTimeField(TIME_FIELD_END)) << c.deltaSec;
        EXPECT_FALSE(w->canResetTimeField(TIME_FIELD_START)) << c.deltaSec;
    }
    // The reset brings the clip back to the speed model's duration as one undoable edit.
    w->resetTimeField(TIME_FIELD_DURATION);
    EXPECT_FALSE(w->testChanges(PROPERTY_TEST_DURATION));
    EXPECT_NEAR(clip5->duration(), 5000.0, 1.0);
    EXPECT_TRUE(CanUndo());
    // Emptied so that an undo step seen after the next call could only come from the start field's
    // reset.
    timeline->GetCommandManager().Clear();
    w->resetTimeField(TIME_FIELD_START);
    EXPECT_FALSE(CanUndo()) << "the start field has nothing to reset";
}

// A refusal has to be complete: it returns false, keeps speed and duration, and posts nothing to
// the views.
TEST_F(MediaWrappers, ConstantSpeedIsRefusedWhenTheClipWouldBeTooShort) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->testChanges(PROPERTY_TEST_PLAY_SPEED));
    // 200 times the speed would leave 5000 / 200 = 25 ms of clip. Zero and a negative speed give
    // no usable duration at all.
    for (double refused : {200.0, 0.0, -1.0}) {
        const int posts = dataChanged;
        EXPECT_FALSE(w->setConstantSpeed(refused)) << refused;
        EXPECT_NEAR(w->constantSpeed(), 1.0, 1e-9) << refused;
        EXPECT_NEAR(clip5->duration(), 5000.0, 1.0) << refused;
        EXPECT_EQ(dataChanged, posts) << refused;
    }
    ASSERT_TRUE(w->setConstantSpeed(2.0));
    EXPECT_NEAR(w->constantSpeed(), 2.0, 1e-6);
    EXPECT_NEAR(w->averageSpeed(), 2.0, 1e-6);
    // 5000 ms played at double speed takes 2500 ms.
    EXPECT_NEAR(clip5->duration(), 2500.0, 1.0);
    // The notification names the clip mirror as its sender, not the wrapper, and carries no info
    // entries. Views that listen for it can rely on both.
    EXPECT_EQ(lastDataSender, clip5);
    EXPECT_TRUE(lastDataInfo.isEmpty());
    EXPECT_TRUE(w->testChanges(PROPERTY_TEST_PLAY_SPEED));
    // The result tells whether the speed is in force, not whether something changed.
    EXPECT_TRUE(w->setConstantSpeed(2.0)) << "the same speed again is no refusal";
}

TEST_F(MediaWrappers, ReverseNeedsForceAwayFromSpeedOne) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->setConstantSpeed(2.0));
    const int posts = dataChanged;
    // Without force, a clip at speed 2 keeps its direction and no notification goes out.
    EXPECT_FALSE(w->setReversePlayingStatus(true, false));
    EXPECT_FALSE(w->reversePlaying());
    EXPECT_FALSE(w->testChanges(PROPERTY_TEST_REVERSE));
    EXPECT_EQ(dataChanged, posts);
    // Force gives up the speed to get the reversal: the clip drops from 2 back to 1 and plays
    // backwards. Both changes together post a single notification.
    EXPECT_TRUE(w->setReversePlayingStatus(true, true));
    EXPECT_TRUE(w->reversePlaying());
    EXPECT_NEAR(w->constantSpeed(), 1.0, 1e-6);
    EXPECT_EQ(dataChanged, posts + 1);
    EXPECT_TRUE(w->testChanges(PROPERTY_TEST_REVERSE));
    // Unlike setConstantSpeed, repeating the current state returns false here, so a caller must
    // not read false as "not reversed".
    EXPECT_FALSE(w->setReversePlayingStatus(true, true)) << "already reversed";
    // The speed reset asks for forward playback too.
    w->resetSpeed();
    EXPECT_FALSE(w->reversePlaying());
}

TEST_F(MediaWrappers, AudioToneIsAStepOfTheCurveEditor) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    // The second argument hands the copied curve to the editor, which is why this test never frees
    // it.
    auto editor = CurveEditorWrapper::curveEditorWithCurve(w->speedCurveCopy(), true);
    ASSERT_NE(editor, nullptr);
    std::vector<int> statuses;
    editor->setUndoRedoObserver([&statuses](int status) { statuses.push_back(status); });
    // Read from the clip instead of assumed, so the test holds whichever way the flag starts.
    const bool before = w->enableAudioTone();
    // Asking for the flag it already has records nothing.
    w->changeAudioTone(before, editor.get());
    EXPECT_FALSE(editor->haveChanges());
    EXPECT_TRUE(statuses.empty());

    // Each change, its undo and its redo reach the clip's views.
    const int posts = dataChanged;
    // The flag lives on the clip, but the step goes onto the editor's undo stack. Undo and redo
    // therefore have to reach back through the wrapper, and each of the three moves posts exactly
    // once.
    w->changeAudioTone(!before, editor.get());
    EXPECT_EQ(w->enableAudioTone(), !before);
    EXPECT_TRUE(editor->haveChanges());
    EXPECT_FALSE(statuses.empty());
    EXPECT_EQ(dataChanged, posts + 1);
    editor->undo();
    EXPECT_EQ(w->enableAudioTone(), before);
    // With its only step undone the editor counts as unchanged again, even though a redo is still
    // available.
    EXPECT_FALSE(editor->haveChanges());
    EXPECT_EQ(dataChanged, posts + 2);
    editor->redo();
    EXPECT_EQ(w->enableAudioTone(), !before);
    EXPECT_EQ(dataChanged, posts + 3);
}

TEST_F(MediaWrappers, CurveEditorRecordsAWholeDragAsOneStep) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    CubicCurve* curve = w->speedCurveCopy();
    ASSERT_NE(curve, nullptr);
    auto editor = CurveEditorWrapper::curveEditorWithCurve(curve, true);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->curve(), curve);
    ASSERT_TRUE(editor->addPointAtTime(2500.0));
    // Adding the point was a step of its own. Clearing it makes haveChanges() and the single undo
    // below speak only of the drag.
    editor->undoManager()->Clear();
    const auto start = Hash(curve);
    const int point = 1;
    for (int i = 0; i < 5; ++i) {
        // The last argument says that the drag is still going on. It is true for the first four
        // moves, to 0.2, 0.4, 0.6 and 0.8, and false for the final one to 1.0, which closes the
        // step. One undo then returns to the digest taken before the first move.
        EXPECT_TRUE(editor->movePointY(point, 0.2 * (i + 1), i < 4)) << i;
    }
    EXPECT_NE(Hash(curve), start);
    EXPECT_TRUE(editor->haveChanges());
    editor->undo();
    EXPECT_EQ(Hash(curve), start) << "one undo takes the whole drag back";
    EXPECT_FALSE(editor->haveChanges());
    // An index past the last point is turned down with false instead of being clamped to a
    // neighbouring point.
    EXPECT_FALSE(editor->movePointX(57, 100.0, false)) << "no such point";
    EXPECT_FALSE(editor->removePoint(57));

    ASSERT_TRUE(editor->changePreset(3));
    // The preset is read from the curve itself, not through the editor, which shows that the edit
    // landed in the object the test holds.
    EXPECT_EQ(GetCurvePreset(curve), 3);
    ASSERT_TRUE(editor->resetCurve());
    // A reset does not return to the preset chosen before it; the curve is marked as custom again.
    EXPECT_EQ(GetCurvePreset(curve), kSpeedCurveCustomPreset);
    EXPECT_FALSE(editor->changePreset(-1));
    // The low 32 bits of this value are all zero, so narrowing it to an int before the range check
    // would turn it into 0 and hide that it is out of range.
    EXPECT_FALSE(editor->changePreset(1L << 40));

    // The edited curve goes back to the clip, and the preview binds the clip again.
    const int binds = counting->setTimelines.load();
    w->syncSpeedCurve(curve);
    EXPECT_EQ(counting->setTimelines.load(), binds + 1);
    // A null curve yields no editor even when ownership is offered, so callers have to check the
    // result.
    EXPECT_EQ(CurveEditorWrapper::curveEditorWithCurve(nullptr, true), nullptr);
}

TEST_F(MediaWrappers, CurveOutlivesAnEditorThatDoesNotOwnIt) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    CubicCurve* curve = w->speedCurveCopy();
    ASSERT_NE(curve, nullptr);
    {
        // Passing false leaves the curve with the caller. The inner scope destroys the editor
        // first, so the reads after it prove that the curve survived.
        auto editor = CurveEditorWrapper::curveEditorWithCurve(curve, false);
        ASSERT_TRUE(editor->changePreset(5));
    }
    EXPECT_EQ(GetCurvePreset(curve), 5);
    w->syncSpeedCurve(curve);
    EXPECT_TRUE(w->testChanges(PROPERTY_TEST_PLAY_SPEED));
    // The test still owns the copy, and it is freed only after its last use in syncSpeedCurve.
    // Under an owning editor this call would free it twice.
    FreeSpeedCurve(curve);
}

// ---- audio ----

TEST_F(MediaWrappers, FadeMaximumIsTheClipCappedAtTenSeconds) {
    struct Case {
        double startMs;
        double endMs;
        double max;
    };
    // The first clip lasts 4 s and may fade over its whole length. The second lasts 35 - 10 = 25 s
    // and is cut to the 10 s limit. It starts after the first one ends, since both lie on the same
    // audio track.
    for (const Case& c : {Case{0.0, 4000.0, 4.0}, Case{10000.0, 35000.0, 10.0}}) {
        auto w = AudioPropertyMgrWrapper::create(player, Place("a30", kAudioRow, c.startMs, c.endMs));
        ASSERT_NE(w, nullptr);
        EXPECT_DOUBLE_EQ(w->fadeInMax(), c.max) << c.endMs;
        EXPECT_DOUBLE_EQ(w->fadeOutMax(), c.max) << c.endMs;
    }
}

TEST_F(MediaWrappers, PitchTypesAndFreePitch) {
    auto w = AudioPropertyMgrWrapper::create(player, Place("a30", kAudioRow, 0.0, 5000.0));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->c_audioAttribute(), nullptr);
    EXPECT_TRUE(w->audioEnabled());
    EXPECT_EQ(w->audioClip(), w->clipData());
    EXPECT_FALSE(w->testChanges(PROPERTY_TEST_PITCH));
    // A pitch type brings its own pitch value; type 4 stands at 1.6.
    w->setPitchType(4);
    EXPECT_NEAR(w->pitch(), 1.6, 1e-6);
    EXPECT_TRUE(w->testChanges(PROPERTY_TEST_PITCH));
    w->setPitch(1.2);
    // Setting a pitch directly drops the chosen type to 0. That differs from type 1, the unchanged
    // state which the reset returns to with a pitch of 1.0.
    EXPECT_EQ(w->pitchType(), 0);
    EXPECT_NEAR(w->pitch(), 1.2, 1e-6);
    w->resetPitch();
    EXPECT_EQ(w->pitchType(), 1);
    EXPECT_DOUBLE_EQ(w->pitch(), 1.0);
    EXPECT_FALSE(w->testChanges(PROPERTY_TEST_PITCH));
}

TEST_F(MediaWrappers, AudioChangeTestAndFadesThatShareTheClip) {
    auto w = AudioPropertyMgrWrapper::create(player, Place("a30", kAudioRow, 0.0, 5000.0));
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changed;
    };
    // The two volume rows bracket the tolerance around 1.0: an offset of 0.0002 counts as a
    // change, 0.00005 does not.
    const Case cases[] = {
        {"volume 1.0002", [&] { w->setVolume(1.0002); }, true},
        {"volume 1.00005", [&] { w->setVolume(1.00005); }, false},
        {"muted", [&] { w->setMute(true); }, true},
        {"fade-in", [&] { w->setFadeIn(0.5); }, true},
        {"fade-out", [&] { w->setFadeOut(0.5); }, true},
        {"speed 2 (the speed module's business)", [&] { w->setConstantSpeed(2.0); }, false},
    };
    for (const Case& c : cases) {
        // Each row starts from a reset clip, and the assert stops the test if something of the
        // previous row were left, so a reported change belongs to this row's setter alone.
        w->resetAudio();
        ASSERT_FALSE(w->testChanges(PROPERTY_TEST_AUDIO)) << c.what;
        c.change();
        EXPECT_EQ(w->testChanges(PROPERTY_TEST_AUDIO), c.changed) << c.what;
    }

    w->resetAudio();
    // The clip lasts 5 s. Fading out over 3 s and then in over 4 s would need 7 s, so the fade-in
    // keeps its 4 s and the fade-out shrinks to 5 - 4 = 1 s.
    w->setFadeOut(3.0);
    w->setFadeIn(4.0);
    EXPECT_DOUBLE_EQ(w->fadeIn(), 4.0);
    EXPECT_NEAR(w->fadeOut(), 1.0, 1e-9) << "the fade-out gives way to the fade-in";

    w->setMute(true);
    w->setVolume(0.5);
    w->setPitchType(6);
    w->resetAudio();
    EXPECT_FALSE(w->mute());
    EXPECT_DOUBLE_EQ(w->volume(), 1.0);
    EXPECT_DOUBLE_EQ(w->fadeIn(), 0.0);
    EXPECT_DOUBLE_EQ(w->fadeOut(), 0.0);
    EXPECT_EQ(w->pitchType(), 1);
}

TEST_F(MediaWrappers, ClipWithoutAudioReadsSilentDefaultsAndStillResetsItsSpeed) {
    // Without an end time the clip keeps its full 4 s.
    PropertyClip* clip = Place("v4", kOverlayRow, 0.0);
    auto w = VideoPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(w, nullptr);
    // There is no audio attribute to read or write. Setters leave the values alone, and getters
    // answer with zeros, not with the defaults of an audible clip, where volume and pitch are 1
    // and the pitch type is 1.
    EXPECT_EQ(w->c_audioAttribute(), nullptr);
    EXPECT_FALSE(w->enableAudio());
    EXPECT_TRUE(w->enableVideo());
    w->setMute(true);
    w->setPitch(1.5);
    EXPECT_FALSE(w->mute());
    EXPECT_DOUBLE_EQ(w->volume(), 0.0);
    EXPECT_DOUBLE_EQ(w->pitch(), 0.0);
    EXPECT_EQ(w->pitchType(), 0);
    EXPECT_FALSE(w->testChanges(PROPERTY_TEST_AUDIO));
    EXPECT_FALSE(w->testChanges(PROPERTY_TEST_PITCH));
    // Counted only after the mute and pitch setters, so the difference below belongs to the volume
    // setter.
    int refreshes = Refreshes();
    w->setVolume(0.5);
    EXPECT_EQ(Refreshes(), refreshes + 1) << "the volume setter refreshes even without audio";

    ASSERT_TRUE(w->setConstantSpeed(2.0));
    refreshes = Refreshes();
    const int posts = dataChanged;
    // The audio reset covers the speed as well, so it still has work to do on a silent clip: back
    // from 2 to 1, with one preview refresh and one notification.
    w->resetAudio();
    EXPECT_NEAR(w->constantSpeed(), 1.0, 1e-6);
    EXPECT_EQ(Refreshes(), refreshes + 1);
    EXPECT_EQ(dataChanged, posts + 1);
    EXPECT_EQ(lastDataSender, clip);
}

// ---- video ----

TEST_F(MediaWrappers, AngleIsMirroredIntoTheTransformer) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(Transformer(w), nullptr);
    w->setAngle(90.0);
    // The transformer holds the angle turned the other way, 360 - 90 = 270, and the wrapper's
    // getter converts it back to 90.
    EXPECT_NEAR(Transformer(w)->getAngle(), 270.0, 1e-9);
    bool isDefault = true;
    EXPECT_NEAR(w->angle(&isDefault), 90.0, 1e-9);
    EXPECT_FALSE(isDefault);
    EXPECT_TRUE(w->testChanges(PROPERTY_TEST_TRANSFORM));
    // A full turn reads back as 0 and counts as the default. The flag is set to false before each
    // read, so a getter that failed to write it would be caught.
    for (double angle : {0.0, 360.0}) {
        w->setAngle(angle);
        isDefault = false;
        EXPECT_NEAR(w->angle(&isDefault), 0.0, 1e-9) << angle;
        EXPECT_TRUE(isDefault) << angle;
    }
    EXPECT_FALSE(w->testChanges(PROPERTY_TEST_TRANSFORM));
}

TEST_F(MediaWrappers, ScaleGrowsBothSidesAndKeepsFlips) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    // The size before any scaling is the reference that the later sizes are measured against.
    const auto fit = Transformer(w)->getSize();
    // The scale is a factor of area: 4 times the area makes each side sqrt(4) = 2 times as long.
    w->setScale(4.0);
    auto size = Transformer(w)->getSize();
    EXPECT_NEAR(size.first, 2.0 * fit.first, 1e-9);
    EXPECT_NEAR(size.second, 2.0 * fit.second, 1e-9);
    bool isDefault = true;
    EXPECT_NEAR(w->scale(&isDefault), 4.0, 1e-9);
    EXPECT_FALSE(isDefault);
    w->setHflip(true);
    // Zero is raised to a floor of 0.000001, so the size never collapses to nothing and the scale
    // can still be read back.
    w->setScale(0.0);
    EXPECT_NEAR(w->scale(nullptr), 1e-6, 1e-12);
    EXPECT_TRUE(w->isHFlip()) << "the flip survives the scale";
    w->resetScale();
    EXPECT_NEAR(w->scale(&isDefault), 1.0, 1e-9);
    EXPECT_TRUE(isDefault);
    EXPECT_TRUE(w->isHFlip());
}

TEST_F(MediaWrappers, FlipTogglesNeverRefresh) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    const int refreshes = Refreshes();
    // These toggles leave the redraw to the caller, while setHflip and setVflip refresh the
    // preview themselves. Two toggles of each side bring the clip back to its default.
    w->hflip();
    EXPECT_TRUE(w->isHFlip());
    w->vflip();
    EXPECT_TRUE(w->isVFlip());
    w->hflip();
    w->vflip();
    EXPECT_FALSE(w->isHFlip());
    EXPECT_FALSE(w->isVFlip());
    EXPECT_EQ(Refreshes(), refreshes);
    EXPECT_FALSE(w->testChanges(PROPERTY_TEST_TRANSFORM));
}

TEST_F(MediaWrappers, NamesRangesAndTruncations) {
    struct BlendName {
        int mode;
        const char* name;
    };
    for (const BlendName& c : {BlendName{0, "Normal"}, BlendName{4, "Linear Burn"}, BlendName{19, "Divid"},
                               BlendName{22, "Luminosity"}, BlendName{23, ""}, BlendName{-1, ""}}) {
        const QString name = VideoPropertyMgrWrapper::nameOfBlendMode(c.mode);
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.mode;
        // Qt compares a null string equal to an empty one, so the line above cannot tell them
        // apart. For an unknown blend mode the name has to be empty but not null.
        EXPECT_FALSE(name.isNull()) << c.mode;
    }
    struct Direction {
        int direction;
        const char* name;  // null: none
    };
    for (const Direction& c : {Direction{0, "Top Left"}, Direction{3, "Bottom Right"}, Direction{255, "None"},
                               Direction{4, nullptr}, Direction{-1, nullptr}}) {
        const QString name = VideoPropertyMgrWrapper::nameForOverlayAnimationDirection(c.direction);
        // Unlike the blend names, an unknown direction gives a null string. 255 is a valid value
        // of its own, named "None".
        if (c.name == nullptr) {
            EXPECT_TRUE(name.isNull()) << c.direction;
        } else {
            EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.direction;
        }
    }

    auto w = Video5();
    ASSERT_NE(w, nullptr);
    for (int type : {0, 4, 10}) {
        EXPECT_EQ(w->videoColorRange(type), TLWMakeRange(-100.0, 100.0)) << type;
    }
    EXPECT_EQ(w->chromaKeyParamRange(2), TLWMakeRange(0.0, 100.0));
    EXPECT_DOUBLE_EQ(w->chromaKeyParam(0), 26.0);
    // Values are cut to whole numbers, not rounded: 26.9 becomes 26. The reset then shows that
    // parameter 1 has its own default, 23.
    w->setChromaKeyParam(26.9, 1);
    EXPECT_DOUBLE_EQ(w->chromaKeyParam(1), 26.0);
    w->resetChromaKeyParam(1);
    EXPECT_DOUBLE_EQ(w->chromaKeyParam(1), 23.0);
    EXPECT_EQ(w->chromaKeyColor(), QColor(0, 255, 0));
    // Channels are cut as well: 0.5 * 255 = 127.5 gives 127 and 0.999 * 255 = 254.7 gives 254,
    // where rounding would give 128 and 255.
    w->setChromaKeyColor(QColor::fromRgbF(0.5f, 0.999f, 0.2f));
    EXPECT_EQ(w->chromaKeyColor(), QColor(127, 254, 51));
    w->resetChromaKeyColor();
    EXPECT_EQ(w->chromaKeyColor(), QColor(0, 255, 0));

    // A 30 s clip's overlay animation may last 10 s; a 5 s clip's 5 s.
    EXPECT_DOUBLE_EQ(w->overlayAnimationMaxDuration(0), 5.0);
    // Placed at 10000 ms, clear of the 5 s clip that ends at 6000 ms on the same track.
    auto whole = VideoPropertyMgrWrapper::create(player, Place("av30", kOverlayRow, 10000.0));
    ASSERT_NE(whole, nullptr);
    EXPECT_DOUBLE_EQ(whole->overlayAnimationMaxDuration(0), 10.0);
    EXPECT_DOUBLE_EQ(whole->overlayAnimationMaxDuration(1), 10.0);
    bool isDefault = false;
    EXPECT_DOUBLE_EQ(whole->overlayAnimationDuration(0, &isDefault), 1.0);
    EXPECT_TRUE(isDefault);
    // The fade-in and the fade-out are separate sides.
    whole->setOverlayAnimationDirection(2, 0);
    whole->setOverlayAnimationDuration(3.0, 1);
    // The setters take the value first and the side second, with 0 for the fade-in and 1 for the
    // fade-out. Direction 2 went to side 0 and 3 s to side 1; each other side still holds its
    // default, 255 and 1 s.
    EXPECT_EQ(whole->overlayAnimationDirection(0), 2);
    EXPECT_EQ(whole->overlayAnimationDirection(1), 255);
    EXPECT_DOUBLE_EQ(whole->overlayAnimationDuration(1, nullptr), 3.0);
    EXPECT_DOUBLE_EQ(whole->overlayAnimationDuration(0, nullptr), 1.0);
}

TEST_F(MediaWrappers, LensIndexesOutsideTheirListsChangeNothing) {
    // The cameras come from the installed table of the build tree (its prefix holds share/framewick).
    const std::string share = FW_SHARE_DIR_BUILD;
    const std::string suffix = "/share/framewick";
    // The subtraction below relies on this: a path shorter than the suffix would wrap around to a
    // huge length.
    ASSERT_TRUE(share.ends_with(suffix));
    CVideoFilterMgr::instance().setApplicationPaths(share.substr(0, share.size() - suffix.size()), "", "");
    // A table loaded earlier would hide the new path, so it is dropped and the cameras are read
    // again.
    CLensCorrection::unloadCameraTable();
    // The filter manager and the camera table are shared by the whole process. Restoring them in a
    // destructor also covers an early return from a failed ASSERT, so later tests do not inherit
    // these paths.
    struct Restore {
        ~Restore() {
            CVideoFilterMgr::instance().setApplicationPaths("", "", "");
            CLensCorrection::unloadCameraTable();
        }
    } restore;
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    const QStringList cameras = w->fishEyeCameraList();
    ASSERT_GE(cameras.size(), 2);
    const int camera = w->selectedIndexOfFishEyeCamera();
    const int fov = w->selectedIndexOfFishEyeFOV();
    const int refreshes = Refreshes();
    // One below the list, the first index past its end, and one far beyond. The field-of-view list
    // has its own length, so its end is tried separately.
    for (int index : {-1, static_cast<int>(cameras.size()), 1 << 20}) {
        w->setSelectedIndexOfFishEyeCamera(index);
        w->setSelectedIndexOfFishEyeFOV(index);
        w->setSelectedIndexOfFishEyeFOV(static_cast<int>(w->fishEyeFOVList().size()));
    }
    EXPECT_EQ(w->selectedIndexOfFishEyeCamera(), camera);
    EXPECT_EQ(w->selectedIndexOfFishEyeFOV(), fov);
    EXPECT_EQ(Refreshes(), refreshes);

    // Picks an index that differs from the current one, so that the setter really changes
    // something: 1 turns into 0 and anything else into 1. The check for at least two cameras makes
    // both valid.
    const int other = camera == 1 ? 0 : 1;
    w->setSelectedIndexOfFishEyeCamera(other);
    EXPECT_EQ(w->selectedIndexOfFishEyeCamera(), other);
    EXPECT_EQ(Refreshes(), refreshes + 1);
    // Fetched after the camera switch, and it may be empty, in which case there is no index to
    // choose.
    const QStringList fovs = w->fishEyeFOVList();
    if (!fovs.isEmpty()) {
        w->setSelectedIndexOfFishEyeFOV(static_cast<int>(fovs.size()) - 1);
        EXPECT_EQ(w->selectedIndexOfFishEyeFOV(), static_cast<int>(fovs.size()) - 1);
    }
    bool isDefault = true;
    w->fishEyeSetAdjustValue(0.05, isDefault);
    EXPECT_FALSE(isDefault);
    EXPECT_NEAR(w->fishEyeGetAdjustValue(isDefault), 0.05, 1e-9);
    w->fishEyeResetAdjustValue();
    EXPECT_NEAR(w->fishEyeGetAdjustValue(isDefault), 0.022, 1e-9);
    EXPECT_TRUE(isDefault);
}

TEST_F(MediaWrappers, EachModuleSeesItsOwnChanges) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* what;
        unsigned kind;
        std::function<void()> change;
        bool changed;
    };
    // Each row pairs a setter with the module asked about it. Temperature and tint, color types 0
    // and 1, are stored but not reported by the colors test, and an opacity change is not reported
    // as a video effect.
    const Case cases[] = {
        {"position", PROPERTY_TEST_TRANSFORM, [&] { w->setPos(QPointF(0.3, 0.5)); }, true},
        {"vertical flip", PROPERTY_TEST_TRANSFORM, [&] { w->setVflip(true); }, true},
        {"chroma key", PROPERTY_TEST_GREEN_SCREEN, [&] { w->setChromaKeyEnable(true); }, true},
        {"contrast", PROPERTY_TEST_COLORS, [&] { w->setVideoColor(20.0, 4); }, true},
        {"exposure", PROPERTY_TEST_COLORS, [&] { w->setVideoColor(-20.0, 2); }, true},
        {"temperature", PROPERTY_TEST_COLORS, [&] { w->setVideoColor(50.0, 0); }, false},
        {"tint", PROPERTY_TEST_COLORS, [&] { w->setVideoColor(50.0, 1); }, false},
        {"lens", PROPERTY_TEST_FISH_EYE, [&] { w->setFishEyeEnabled(true); }, true},
        {"fade-in direction", PROPERTY_TEST_OVERLAY_IN_OUT, [&] { w->setOverlayAnimationDirection(1, 0); }, true},
        {"fade-out", PROPERTY_TEST_OVERLAY_IN_OUT, [&] { w->setFadeInOutOverlay(true, 1); }, true},
        {"opacity", PROPERTY_TEST_TRANSPARENCY, [&] { w->setBlendOpacity(0.5); }, true},
        {"blend mode", PROPERTY_TEST_COMPOSITING, [&] { w->setBlendMode(3); }, true},
        {"denoise", PROPERTY_TEST_DENOISE, [&] { w->setEnableDenoise(true); }, true},
        {"auto level", PROPERTY_TEST_OTHER_OPTIONS, [&] { w->setEnableAutoLevel(true); }, true},
        {"deinterlace", PROPERTY_TEST_OTHER_OPTIONS, [&] { w->setDeinterlace(true); }, true},
        {"speed", PROPERTY_TEST_PLAY_SPEED, [&] { w->setConstantSpeed(2.0); }, true},
        {"volume", PROPERTY_TEST_AUDIO, [&] { w->setVolume(0.5); }, true},
        {"opacity is no effect change", PROPERTY_TEST_VIDEO_EFFECT, [&] { w->setBlendOpacity(0.5); }, false},
    };
    for (const Case& c : cases) {
        w->resetVideo();
        w->resetAudio();
        // The colors test does not see types 0 and 1, so the assert below could not notice them
        // left over from an earlier row; they are reset by hand.
        w->resetColor(0);
        w->resetColor(1);
        ASSERT_FALSE(w->testChanges(c.kind)) << c.what;
        c.change();
        EXPECT_EQ(w->testChanges(c.kind), c.changed) << c.what;
    }
}

TEST_F(MediaWrappers, ResetsKeepWhatTheyLeaveAlone) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    // Shared by both halves, so each reset starts from the same settings and their differences
    // stand out.
    const auto dirty = [&] {
        w->setAngle(45.0);
        w->setVideoColor(30.0, 5);
        w->setVideoColor(30.0, 7);  // highlights: neither reset touches it
        w->setBlendMode(6);
        w->setBlendOpacity(0.4);
        w->setChromaKeyEnable(true);
        w->setFishEyeEnabled(true);
        w->setFadeInOutOverlay(true, 0);
        w->setEnableDenoise(true);
        w->setEnableAutoLevel(true);
        w->setDeinterlace(true);
        w->setVolume(0.3);
        w->setConstantSpeed(2.0);
    };
    dirty();
    // This reset leaves the blend mode, the chroma key and the overlay fade as they were, while it
    // does restore opacity, lens, denoise, volume and speed.
    w->resetVideoNAudio();
    EXPECT_NEAR(w->angle(nullptr), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(w->videoColorValueOfType(5), 0.0);
    EXPECT_DOUBLE_EQ(w->videoColorValueOfType(7), 30.0);
    EXPECT_EQ(w->blendMode(), 6) << "the blend mode stays";
    EXPECT_DOUBLE_EQ(w->blendOpacity(), 1.0);
    EXPECT_TRUE(w->chromaKeyEnable());
    EXPECT_TRUE(w->fadeInOutOverlay(0));
    EXPECT_FALSE(w->fishEyeEnabled());
    EXPECT_FALSE(w->enableDenoise());
    EXPECT_FALSE(w->enableAutoLevel());
    EXPECT_FALSE(w->deinterlace());
    EXPECT_DOUBLE_EQ(w->volume(), 1.0);
    EXPECT_NEAR(w->constantSpeed(), 1.0, 1e-6);

    dirty();
    // Taken after dirty(), whose setters refresh the preview themselves.
    const int refreshes = Refreshes();
    w->resetVideo();
    EXPECT_GT(Refreshes(), refreshes);
    EXPECT_EQ(w->blendMode(), 0);
    EXPECT_DOUBLE_EQ(w->blendOpacity(), 1.0);
    EXPECT_FALSE(w->chromaKeyEnable());
    EXPECT_FALSE(w->fadeInOutOverlay(0));
    EXPECT_FALSE(w->fishEyeEnabled());
    EXPECT_FALSE(w->deinterlace());
    EXPECT_NEAR(w->constantSpeed(), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(w->videoColorValueOfType(7), 30.0);
    EXPECT_NEAR(w->volume(), 0.3, 1e-6) << "the audio is not the video reset's";
}

// Each setter's refresh: the preview redraws (preview), the timeline reloads too (full), or the
// caller refreshes (none).
TEST_F(MediaWrappers, RefreshOfEverySetter) {
    auto w = Video5();
    ASSERT_NE(w, nullptr);
    // A preview row expects one frame refresh and no notification. Full and posting rows are
    // checked alike, with one notification and no frame refresh, and a row without refresh expects
    // neither.
    enum Refresh { kNoRefresh, kPreview, kFull, kPosts };
    struct Case {
        const char* what;
        std::function<void()> call;
        Refresh refresh;
    };
    bool isDefault = false;
    // The rows run in order on one clip with no reset between them, so each setter meets the state
    // left by the earlier ones. The forced reversal, for example, starts from speed 1.5. Inserting
    // or moving a row can change what the later ones do.
    const Case cases[] = {
        {"setHflip", [&] { w->setHflip(true); }, kPreview},
        {"setVflip", [&] { w->setVflip(true); }, kPreview},
        {"hflip", [&] { w->hflip(); }, kNoRefresh},
        {"setAngle", [&] { w->setAngle(30.0); }, kPreview},
        {"setScale", [&] { w->setScale(2.0); }, kPreview},
        {"setPos", [&] { w->setPos(QPointF(0.4, 0.4)); }, kPreview},
        {"adaptWidth", [&] { w->adaptWidth(); }, kPreview},
        {"resetAngle", [&] { w->resetAngle(); }, kPreview},
        {"resetPos", [&] { w->resetPos(); }, kPreview},
        {"setBlendMode", [&] { w->setBlendMode(2); }, kPreview},
        {"setBlendOpacity", [&] { w->setBlendOpacity(0.7); }, kPreview},
        {"resetBlend", [&] { w->resetBlend(); }, kPreview},
        {"resetBlend_Opacity", [&] { w->resetBlend_Opacity(); }, kNoRefresh},
        {"resetBlend_Compositing", [&] { w->resetBlend_Compositing(); }, kNoRefresh},
        {"setChromaKeyEnable", [&] { w->setChromaKeyEnable(true); }, kPreview},
        {"setChromaKeyParam", [&] { w->setChromaKeyParam(40.0, 0); }, kPreview},
        {"setVideoColor", [&] { w->setVideoColor(10.0, 3); }, kPreview},
        {"resetColor", [&] { w->resetColor(3); }, kPreview},
        {"setFadeInOutOverlay", [&] { w->setFadeInOutOverlay(true, 0); }, kNoRefresh},
        {"setOverlayAnimationDuration", [&] { w->setOverlayAnimationDuration(2.0, 0); }, kNoRefresh},
        {"setOverlayAnimationDirection", [&] { w->setOverlayAnimationDirection(1, 1); }, kNoRefresh},
        {"setFishEyeEnabled", [&] { w->setFishEyeEnabled(true); }, kPreview},
        {"fishEyeChangeDegree", [&] { w->fishEyeChangeDegree(100.0, 60.0, 120.0, isDefault); }, kPreview},
        {"fishEyeResetAll", [&] { w->fishEyeResetAll(); }, kPreview},
        {"setEnableDenoise", [&] { w->setEnableDenoise(true); }, kPreview},
        {"setDenoiseParam", [&] { w->setDenoiseParam(0, 4.0, nullptr); }, kPreview},
        {"setEnableAutoLevel", [&] { w->setEnableAutoLevel(true); }, kPreview},
        {"setAutoLevelValue", [&] { w->setAutoLevelValue(0.7, nullptr); }, kPreview},
        {"setDeinterlace", [&] { w->setDeinterlace(true); }, kFull},
        {"setVolume", [&] { w->setVolume(0.8); }, kPreview},
        {"setFadeIn", [&] { w->setFadeIn(1.0); }, kPreview},
        {"setFadeOut", [&] { w->setFadeOut(1.0); }, kPreview},
        {"setMute", [&] { w->setMute(true); }, kNoRefresh},
        {"setPitch", [&] { w->setPitch(1.3); }, kNoRefresh},
        {"setPitchType", [&] { w->setPitchType(3); }, kNoRefresh},
        {"setConstantSpeed", [&] { w->setConstantSpeed(1.5); }, kPosts},
        {"setReversePlayingStatus", [&] { w->setReversePlayingStatus(true, true); }, kPosts},
        {"label", [&] { w->setLabel(QStringLiteral("x")); }, kNoRefresh},
    };
    for (const Case& c : cases) {
        // Both counters are read again for each row, so a surplus refresh is blamed on the setter
        // that caused it.
        const int refreshes = Refreshes();
        const int posts = dataChanged;
        c.call();
        EXPECT_EQ(Refreshes() - refreshes, c.refresh == kPreview ? 1 : 0) << c.what;
        EXPECT_EQ(dataChanged - posts, c.refresh == kFull || c.refresh == kPosts ? 1 : 0) << c.what;
        if (c.refresh == kFull || c.refresh == kPosts) {
            EXPECT_EQ(lastDataSender, clip5) << c.what;
            EXPECT_TRUE(lastDataInfo.isEmpty()) << c.what << ": no reason code";
        }
    }
    // The speed reset does both.
    const int refreshes = Refreshes();
    const int posts = dataChanged;
    w->resetSpeed();
    EXPECT_EQ(Refreshes() - refreshes, 1);
    EXPECT_EQ(dataChanged - posts, 1);
}

}  // namespace
}  // namespace proptest

// The clip property wrappers' common part over a real timeline, real clips and the real preview
// player: which wrapper a clip gets, the edit bracket, the sub-editor transaction and the time fields.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PropertyWrapperFixture.h"
#include "bridge/AudioPropertyMgrWrapper.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoTrack.h"
#include "support/ModelDoubles.h"

namespace proptest {
namespace {

// A wrapper of the base class alone, as the effect clips' registered wrapper would be.
class PlainWrapper : public PropertyMgrBaseWrapper {
public:
    // Overrides nothing, so tests that build it directly see the base class's own time field and
    // edit behaviour, whatever kind the clip claims to be.
    PlainWrapper(std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip)
        : PropertyMgrBaseWrapper(std::move(player), clip) {}
};

// A media attribute that cannot change the clip's speed: its clip is trimmed instead.
class FixedSpeedAttribute : public FakeMediaAttribute {
public:
    using FakeMediaAttribute::FakeMediaAttribute;
    bool CanAdjustSpeed() override { return false; }
    // A copy has to stay of this type, or a cloned attribute would fall back to the base's answer
    // on speed. The copy carries the flag along, and the caller receives a raw pointer from new.
    ObjectAttribute* Clone() override { return new FixedSpeedAttribute(*this); }
    // The flag is set before forwarding, so it records the attempt even if the base refuses the
    // duration.
    bool SetPlayDuration(double seconds) override {
        playDurationSet = true;
        return FakeMediaAttribute::SetPlayDuration(seconds);
    }
    bool playDurationSet = false;
};

// Hands out attributes for a five-second source that can be trimmed but not stretched. The time
// change test needs it to reach the trimming path.
class FixedSpeedResource : public FakeResource {
public:
    FixedSpeedResource() : FakeResource("FIXED", 5.0) {}
    ObjectAttribute* GetAttribute() override {
        // The limits are in seconds: either edge may move inwards by up to 4.9, which leaves 5.0 -
        // 4.9 = 0.1 of the source when one edge is used alone.
        auto* a = new FixedSpeedAttribute(this, 5.0);
        a->startMinSec = 0.0;
        a->startMaxSec = 4.9;
        a->endMinSec = -4.9;
        a->endMaxSec = 0.0;
        return a;
    }
};

// A sub-editor that follows its transaction's undo state.
class RecordingSubEditor : public QObject, public PropertySubEditorProtocol {
public:
    // Statuses are appended in order of arrival and not cleared, so a test can check both the
    // exact opening sequence and that more came later.
    void propertyUndoStatusChanged(int status) override { statuses.push_back(status); }
    std::vector<int> statuses;
};

double Opacity(const std::shared_ptr<VideoPropertyMgrWrapper>& w) {
    return w->blendOpacity();
}

using PropertyWrapperBase = PropertyWrapperTest;

TEST_F(PropertyWrapperBase, FactoryChoosesByTheClipsExactKind) {
    // No row of the table expects kPlain; its case in the switch just completes the enum.
    enum Expect { kNone, kVideo, kAudio, kPlain };
    struct Case {
        const char* media;
        int row;
        int kind;  // -1: the kind of the engine block
        bool mark;
        Expect expect;
    };
    const Case cases[] = {
        {"av30", kMainRow, -1, false, kVideo},
        {"av30", kOverlayRow, -1, false, kVideo},
        {"pic", kOverlayRow, -1, false, kVideo},
        {"a30", kAudioRow, -1, false, kAudio},
        {"pic", kMainRow, CLIP_KIND_FREEZE_FRAME, false, kNone},
        {"av30", kOverlayRow, CLIP_KIND_TEMP, false, kNone},
        // Text, title and effect clips get the wrappers registered for them; none is registered.
        {"av30", kOverlayRow, CLIP_KIND_TRANS, false, kNone},
        {"av30", kOverlayRow, CLIP_KIND_TEXT, true, kNone},
    };
    // Clips are placed 40000 apart. An av30 clip lasts 30000, so the next one starts 10000 after
    // its end and several can share a row without overlapping.
    double start = 0.0;
    for (const Case& c : cases) {
        PropertyClip* clip = Place(c.media, c.row, start);
        start += 40000.0;
        ASSERT_NE(clip, nullptr);
        // The kind is overwritten on the mirror after placing, so the engine block stays an
        // ordinary media block. The factory is thereby shown to go by the mirror's kind and not by
        // the block's type.
        clip->kind = c.kind;
        clip->markType = c.mark;
        auto w = PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, clip);
        const std::string where = std::string(c.media) + " row " + std::to_string(c.row) + " kind " +
                                  std::to_string(c.kind);
        switch (c.expect) {
            case kNone:
                EXPECT_EQ(w, nullptr) << where;
                break;
            case kVideo:
                ASSERT_NE(std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(w), nullptr) << where;
                EXPECT_EQ(w->clipData(), clip);
                EXPECT_EQ(w->mediaPlayer(), player);
                break;
            case kAudio:
                EXPECT_NE(std::dynamic_pointer_cast<AudioPropertyMgrWrapper>(w), nullptr) << where;
                // The second cast rules out a video wrapper that would also pass as an audio one.
                EXPECT_EQ(std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(w), nullptr) << where;
                break;
            case kPlain:
                break;
        }
    }
    EXPECT_EQ(PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, nullptr), nullptr);
}

TEST_F(PropertyWrapperBase, RegisteredWrappersServeTextTitleAndEffectClips) {
    std::vector<std::string> made;
    // Builds one maker per label. The inner lambda holds a reference to made, so the makers must
    // not stay registered after this test returns.
    const auto maker = [&made](const char* what) {
        return [&made, what](std::shared_ptr<MediaPlayerWrapper> p, TimelineClipMirror* c) {
            made.emplace_back(what);
            return std::make_shared<PlainWrapper>(std::move(p), c);
        };
    };
    SetExternalPropertyWrapperMaker(ExternalPropertyWrapper::Mark, maker("mark"));
    SetExternalPropertyWrapperMaker(ExternalPropertyWrapper::SubtitleDoc, maker("doc"));
    SetExternalPropertyWrapperMaker(ExternalPropertyWrapper::Effect, maker("effect"));
    struct Case {
        int kind;
        bool mark;
        const char* expect;
    };
    // Text and opener clips appear with the mark flag both on and off: the flag takes precedence
    // over the kind, so a marked opener goes to "mark" and an unmarked one to "doc".
    const Case cases[] = {{CLIP_KIND_TEXT, true, "mark"},   {CLIP_KIND_TEXT, false, "doc"},
                          {CLIP_KIND_OPENER, false, "doc"}, {CLIP_KIND_OPENER, true, "mark"},
                          {CLIP_KIND_TRANS, false, "effect"},
                          {CLIP_KIND_VIDEO_EFFECT, false, "effect"}};
    PropertyClip* clip = Place("av30", kOverlayRow, 0.0);
    for (const Case& c : cases) {
        clip->kind = c.kind;
        clip->markType = c.mark;
        made.clear();
        EXPECT_NE(PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, clip), nullptr);
        // Comparing the whole vector also checks the number of calls: a second maker run for the
        // same clip would add another label and fail.
        EXPECT_EQ(made, std::vector<std::string>{c.expect}) << c.kind;
    }
    // The registrations outlive the fixture's objects. Left in place they would refer to the
    // destroyed made vector, and the factory test, which expects null for unregistered kinds,
    // would depend on the order of the tests.
    for (auto which : {ExternalPropertyWrapper::Mark, ExternalPropertyWrapper::SubtitleDoc,
                       ExternalPropertyWrapper::Effect}) {
        SetExternalPropertyWrapperMaker(which, nullptr);
    }
}

TEST_F(PropertyWrapperBase, ClipWithoutSpeedAttributeGetsNoWrapper) {
    const std::string path = Media("av30");
    std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
    ASSERT_NE(resource, nullptr);
    // The block lives on the stack and is on no track. It is declared after its resource, so it is
    // destroyed first and does not outlive what it points to.
    MediaFileBlock bare(resource.get());  // its attribute never made
    PropertyClip* clip = Mirror(&bare, kOverlayRow);
    // The kind is a valid video overlay, so the null results below come from the absent attribute
    // and not from an unsupported kind.
    EXPECT_EQ(clip->clipKind(), CLIP_KIND_VIDEO_OVERLAY);
    EXPECT_EQ(PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, clip), nullptr);
    EXPECT_EQ(SpeedPropertyMgrWrapper::create(player, clip), nullptr);
    EXPECT_EQ(AudioPropertyMgrWrapper::create(player, clip), nullptr);
    // The mirror refers to bare, a local, while clips belongs to the fixture and lives longer. It
    // has to be dropped before bare goes out of scope.
    clips.pop_back();
}

// A bracket opens with applyAttributeChanged(false) and closes with applyAttributeChanged(true).
// The second argument, true when left out, decides whether the change is kept or taken back.
TEST_F(PropertyWrapperBase, BracketLeavesOneUndoStepOrNone) {
    PropertyClip* clip = Place("av30", kOverlayRow, 1000.0);
    auto w = VideoPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(CanUndo());

    // Cancelled: the clip is as before and nothing is recorded.
    w->applyAttributeChanged(false);
    w->setBlendOpacity(0.5);
    w->applyAttributeChanged(true, false);
    EXPECT_DOUBLE_EQ(Opacity(w), 1.0);
    EXPECT_FALSE(CanUndo());

    // Confirmed: exactly one step, whose undo restores the clip.
    w->applyAttributeChanged(false);
    w->setBlendOpacity(0.5);
    w->applyAttributeChanged(true);
    EXPECT_DOUBLE_EQ(Opacity(w), 0.5);
    ASSERT_TRUE(CanUndo());
    wrapper->undo();
    EXPECT_DOUBLE_EQ(Opacity(w), 1.0);
    // After a single undo nothing is left to take back, which shows that the bracket made one step
    // and not one for the opening and another for the closing.
    EXPECT_FALSE(CanUndo());
    wrapper->redo();
    EXPECT_DOUBLE_EQ(Opacity(w), 0.5);

    // A block of changes is one step too.
    timeline->GetCommandManager().Clear();
    w->changeAttribute([&] {
        w->setBlendOpacity(0.25);
        w->setBlendMode(2);
    });
    ASSERT_TRUE(CanUndo());
    wrapper->undo();
    // Undo returns to 0.5, the value in force when the block began, and not to the clip's first
    // value of 1.0. The blend mode comes back with it in the same step.
    EXPECT_DOUBLE_EQ(Opacity(w), 0.5);
    EXPECT_EQ(w->blendMode(), 0);
    EXPECT_FALSE(CanUndo());
    // The timeline is free again after every bracket.
    ASSERT_TRUE(timeline->TryLock());
    timeline->Unlock();
}

TEST_F(PropertyWrapperBase, OnlyTheForegroundColourIsBracketed) {
    PropertyClip* clip = Place("av30", kOverlayRow, 0.0);
    auto w = VideoPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> applied;
        bool undoable;
    };
    const QColor red(200, 10, 20);
    // The label row also checks that the text reaches the engine block as its title. The lambdas
    // capture by reference and run in the loop below, while w, clip and red are still in scope.
    const Case cases[] = {
        {"label", [&] { w->setLabel(QStringLiteral("Beach")); },
         [&] { return w->label() == QStringLiteral("Beach") && clip->c_pointer()->GetTitle() == "Beach"; }, false},
        {"background", [&] { w->setBackgroundColor(red); }, [&] { return w->backgroundColor() == red; }, false},
        {"foreground", [&] { w->setForegroundColor(red); }, [&] { return w->foregroundColor() == red; }, true},
    };
    for (const Case& c : cases) {
        // The history is emptied before each change, so an undoable row cannot make a later one
        // look undoable.
        timeline->GetCommandManager().Clear();
        c.change();
        EXPECT_TRUE(c.applied()) << c.what;
        EXPECT_EQ(CanUndo(), c.undoable) << c.what;
    }
    EXPECT_EQ(w->propertyUIIns(), nullptr) << "no inspector panel is registered for the clip's attribute";
}

// The foreground colour is no part of the attribute, yet each way an edit is taken back gives the
// colour back with it: the timeline's undo and redo, a transaction's own undo and redo, a cancelled
// transaction and the undo of a confirmed one.
TEST_F(PropertyWrapperBase, ForegroundColourComesBackWithEveryUndo) {
    PropertyClip* clip = Place("av30", kOverlayRow, 0.0);
    auto w = VideoPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(w, nullptr);
    const QColor first = w->foregroundColor();
    const QColor red(200, 10, 20);
    const QColor blue(10, 20, 200);
    // If the starting colour were already red, the checks for its return would pass without any
    // undo taking place.
    ASSERT_NE(first, red);

    // A bracket of the timeline, with another change in the same step.
    w->changeAttribute([&] {
        w->setForegroundColor(red);
        w->setBlendOpacity(0.5);
    });
    ASSERT_TRUE(CanUndo());
    wrapper->undo();
    EXPECT_EQ(w->foregroundColor(), first);
    EXPECT_DOUBLE_EQ(Opacity(w), 1.0);
    wrapper->redo();
    EXPECT_EQ(w->foregroundColor(), red);
    wrapper->undo();
    EXPECT_EQ(w->foregroundColor(), first);

    // A transaction: its own steps, then cancelled.
    w->beginEditPropertyInSubEditor(nullptr);
    // Neither call is inside an explicit bracket, yet each is a step of its own: one subUndo()
    // goes from blue back to red and not to the first colour.
    w->setForegroundColor(red);
    w->setForegroundColor(blue);
    w->subUndo();
    EXPECT_EQ(w->foregroundColor(), red);
    w->subRedo();
    EXPECT_EQ(w->foregroundColor(), blue);
    // Two steps are applied at this point. Cancelling has to go behind both of them to the colour
    // from before the transaction.
    w->endEditPropertyInSubEditor(nullptr, false);
    EXPECT_EQ(w->foregroundColor(), first);

    // Confirmed, then the timeline's step undone.
    timeline->GetCommandManager().Clear();
    w->beginEditPropertyInSubEditor(nullptr);
    w->setForegroundColor(blue);
    w->endEditPropertyInSubEditor(nullptr, true);
    EXPECT_EQ(w->foregroundColor(), blue);
    ASSERT_TRUE(CanUndo());
    wrapper->undo();
    EXPECT_EQ(w->foregroundColor(), first);
    wrapper->redo();
    EXPECT_EQ(w->foregroundColor(), blue);
    // The wrapper's getter could answer from a copy of its own, so the block is asked directly.
    // The alpha of 255 comes from QColor, which is opaque unless told otherwise.
    EXPECT_EQ(GraphicColor(10, 20, 200, 255), clip->c_pointer()->GetForegroundColor()) << "the block holds it";
}

TEST_F(PropertyWrapperBase, TransactionRecordsEachEditAndEndsAsOneTimelineStep) {
    PropertyClip* clip = Place("av30", kOverlayRow, 0.0);
    auto w = VideoPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(w, nullptr);
    RecordingSubEditor editor;
    EXPECT_EQ(w->c_subCommandManager(), nullptr);
    EXPECT_FALSE(w->haveSubChanges());
    w->subUndo();  // harmless outside a transaction

    w->beginEditPropertyInSubEditor(&editor);
    // Both notices arrive during the begin call, before any edit, and the comparison fixes their
    // order as well as their number.
    EXPECT_EQ(editor.statuses, (std::vector<int>{5, 1}));
    EXPECT_NE(w->c_subCommandManager(), nullptr);
    EXPECT_TRUE(wrapper->subEditorOpened());
    EXPECT_FALSE(timeline->TryLock()) << "the transaction holds the timeline's edit lock";
    // An empty change is refused even while a transaction is open.
    EXPECT_FALSE(w->performSubChange({}, 0));

    // Three brackets make three steps, starting from 1.0. Undoing them gives 0.6, 0.8 and 1.0 in
    // turn, after which the transaction has no changes left.
    for (double opacity : {0.8, 0.6, 0.4}) {
        w->applyAttributeChanged(false);
        w->setBlendOpacity(opacity);
        w->applyAttributeChanged(true);
    }
    EXPECT_TRUE(w->haveSubChanges());
    EXPECT_GT(editor.statuses.size(), 2u) << "the editor hears every change of the transaction's stack";
    for (double expected : {0.6, 0.8, 1.0}) {
        w->subUndo();
        EXPECT_NEAR(Opacity(w), expected, 1e-9);
    }
    EXPECT_FALSE(w->haveSubChanges());
    // Two of the three steps are redone, 0.8 and then 0.6, so the block below starts from 0.6 with
    // the step to 0.4 still undone.
    w->subRedo();
    w->subRedo();
    EXPECT_NEAR(Opacity(w), 0.6, 1e-9);
    // A change run as a block is one more step of the transaction.
    w->changeAttribute([&] { w->setBlendOpacity(0.3); });
    w->subUndo();
    EXPECT_NEAR(Opacity(w), 0.6, 1e-9);
    w->subRedo();

    // Until the transaction ends, its steps live on its own stack and the timeline's history stays
    // empty.
    EXPECT_FALSE(CanUndo());
    w->endEditPropertyInSubEditor(&editor, true);
    EXPECT_EQ(w->c_subCommandManager(), nullptr);
    EXPECT_EQ(w->subPropertyEditor(), nullptr);
    EXPECT_FALSE(wrapper->subEditorOpened());
    // The clip and the listeners are told once, at the end, however many edits, undos and redos
    // the transaction went through.
    EXPECT_EQ(clip->frameUpdates, 1);
    EXPECT_EQ(propertyChanged, 1);
    ASSERT_TRUE(CanUndo());
    wrapper->undo();
    // The confirmed value was 0.3. One undo goes straight to 1.0 without stopping at 0.8 or 0.6.
    EXPECT_DOUBLE_EQ(Opacity(w), 1.0);
    EXPECT_FALSE(CanUndo()) << "the whole transaction was one step";
}

TEST_F(PropertyWrapperBase, CancelledTransactionRestoresTheClipAndPostsNothing) {
    PropertyClip* clip = Place("av30", kOverlayRow, 0.0);
    auto w = VideoPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(w, nullptr);
    w->beginEditPropertyInSubEditor(nullptr);
    w->applyAttributeChanged(false);
    w->setBlendOpacity(0.4);
    w->applyAttributeChanged(true);
    // A YES without its NO records nothing.
    w->applyAttributeChanged(true);
    w->subUndo();
    EXPECT_FALSE(w->haveSubChanges());
    // The edit is brought back before cancelling, so that the opacity is 0.4 and the cancel has
    // something to restore.
    w->subRedo();
    w->endEditPropertyInSubEditor(nullptr, false);
    EXPECT_DOUBLE_EQ(Opacity(w), 1.0);
    EXPECT_EQ(propertyChanged, 0);
    EXPECT_EQ(clip->frameUpdates, 0);
    EXPECT_FALSE(CanUndo());
    ASSERT_TRUE(timeline->TryLock());
    timeline->Unlock();
}

TEST_F(PropertyWrapperBase, CancelledTransactionRestoresTheClipWhenTheTimelineWasBusy) {
    PropertyClip* clip = Place("av30", kOverlayRow, 0.0);
    auto w = VideoPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(w, nullptr);
    // Another edit holds the timeline's lock as the transaction begins: no snapshot is taken.
    ASSERT_TRUE(timeline->TryLock());
    w->beginEditPropertyInSubEditor(nullptr);
    timeline->Unlock();
    // Two edits are needed here: taking back the last one alone would leave 0.7, so a result of
    // 1.0 proves that both were undone.
    for (double opacity : {0.7, 0.2}) {
        w->applyAttributeChanged(false);
        w->setBlendOpacity(opacity);
        w->applyAttributeChanged(true);
    }
    w->endEditPropertyInSubEditor(nullptr, false);
    EXPECT_DOUBLE_EQ(Opacity(w), 1.0);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(propertyChanged, 0);
}

// Brackets nest: an inner one neither records nor restores by itself, and the outermost close
// decides for all changes made since it opened.
TEST_F(PropertyWrapperBase, ABracketInsideAnOpenOneJoinsItsStep) {
    PropertyClip* clip = Place("av30", kOverlayRow, 0.0);
    auto w = VideoPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(w, nullptr);
    // The cancelled pass runs first and leaves opacity 1.0 and blend mode 0, so the confirmed pass
    // starts from the same state.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        timeline->GetCommandManager().Clear();
        w->applyAttributeChanged(false);
        w->setBlendOpacity(0.5);
        // A setter that brackets itself, called inside the caller's bracket.
        w->applyAttributeChanged(false);
        w->setBlendMode(2);
        // This close confirms by default, yet it records nothing and the edit remains open, as the
        // CanUndo() check before the outer close shows.
        w->applyAttributeChanged(true);
        w->changeAttribute([&] { w->setBlendOpacity(0.4); });
        EXPECT_DOUBLE_EQ(Opacity(w), 0.4) << "the inner brackets left the outer change alone";
        EXPECT_FALSE(CanUndo()) << "nothing recorded before the outer bracket closes";
        w->applyAttributeChanged(true, confirm);
        if (!confirm) {
            EXPECT_DOUBLE_EQ(Opacity(w), 1.0);
            EXPECT_EQ(w->blendMode(), 0);
            EXPECT_FALSE(CanUndo());
            continue;
        }
        EXPECT_DOUBLE_EQ(Opacity(w), 0.4);
        EXPECT_EQ(w->blendMode(), 2);
        ASSERT_TRUE(CanUndo());
        wrapper->undo();
        EXPECT_DOUBLE_EQ(Opacity(w), 1.0);
        EXPECT_EQ(w->blendMode(), 0);
        EXPECT_FALSE(CanUndo()) << "one step for the whole bracket";
    }
    ASSERT_TRUE(timeline->TryLock());
    timeline->Unlock();
}

// Destroying a wrapper has to end an open bracket or transaction as a cancel: the value goes back,
// the lock is released and no step is recorded. Otherwise the timeline would stay locked with
// nobody left to unlock it.
TEST_F(PropertyWrapperBase, DroppedWrapperCancelsWhatItLeftOpen) {
    PropertyClip* clip = Place("av30", kOverlayRow, 0.0);
    for (const bool inTransaction : {false, true}) {
        // The wrapper goes with the edit open; or first the clip's mirror goes (the row was
        // rebuilt), then the wrapper.
        for (const bool mirrorGoesFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "transaction " << inTransaction << ", mirror gone " << mirrorGoesFirst);
            // The extra mirror shows the same engine block and is last in clips, so pop_back()
            // removes it alone. The mirror in clip survives and serves the check at the end of the
            // pass.
            PropertyClip* edited = mirrorGoesFirst ? Mirror(clip->c_pointer(), kOverlayRow) : clip;
            auto w = VideoPropertyMgrWrapper::create(player, edited);
            ASSERT_NE(w, nullptr);
            if (inTransaction) {
                w->beginEditPropertyInSubEditor(nullptr);
            }
            // In the transaction passes this leaves two things open at once, the transaction and a
            // bracket inside it, and dropping the wrapper must close both.
            w->applyAttributeChanged(false);
            w->setBlendOpacity(0.3);
            if (mirrorGoesFirst) {
                clips.pop_back();
            }
            w.reset();
            EXPECT_FALSE(wrapper->subEditorOpened());
            ASSERT_TRUE(timeline->TryLock()) << "the timeline stays editable";
            timeline->Unlock();
            EXPECT_FALSE(CanUndo());
            // A new wrapper reads the value from the block, so 1.0 shows that the 0.3 was taken
            // back there and did not just vanish with the old wrapper.
            auto again = VideoPropertyMgrWrapper::create(player, clip);
            EXPECT_DOUBLE_EQ(Opacity(again), 1.0);
        }
    }
}

TEST_F(PropertyWrapperBase, TimeFieldsFollowTheClipsKindAndTrack) {
    PropertyClip* main = Place("av30", kMainRow, 0.0);
    PropertyClip* overlay = Place("av30", kOverlayRow, 1000.0);
    // Several mirrors share one engine block here. Changing the kind on a mirror affects that
    // mirror alone, which gives every kind without building real titles or transitions.
    PropertyClip* trans = Mirror(overlay->c_pointer(), kOverlayRow);
    trans->kind = CLIP_KIND_TRANS;
    PropertyClip* opener = Mirror(overlay->c_pointer(), kOverlayRow);
    opener->kind = CLIP_KIND_OPENER;
    PropertyClip* mainOpener = Mirror(main->c_pointer(), kMainRow);
    mainOpener->kind = CLIP_KIND_OPENER;
    PropertyClip* localText = Mirror(overlay->c_pointer(), kOverlayRow);
    localText->kind = CLIP_KIND_TEXT;
    localText->localFile = true;
    PropertyClip* text = Mirror(overlay->c_pointer(), kOverlayRow);
    text->kind = CLIP_KIND_TEXT;

    struct Case {
        const char* what;
        PropertyClip* clip;
        std::vector<bool> fields;  // fields 0, 1, 2, 3
    };
    // The main track switches off field 0 for videos and openers alike. A transition loses fields
    // 0 and 1 but keeps its duration, and text of a local file loses all four.
    const Case cases[] = {
        {"main video", main, {false, true, true, true}},
        {"overlay video", overlay, {true, true, true, true}},
        {"transition", trans, {false, false, true, true}},
        {"opener", opener, {true, true, true, true}},
        {"opener on the main track", mainOpener, {false, true, true, true}},
        {"text of a local file", localText, {false, false, false, false}},
        {"text", text, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        auto w = std::make_shared<PlainWrapper>(player, c.clip);
        for (int field = 0; field < 4; ++field) {
            EXPECT_EQ(w->enabledForTimeField(field), c.fields[static_cast<size_t>(field)]) << c.what << " " << field;
        }
    }

    // A title's edges move as far as its own trims allow, as any other clip's.
    auto o = std::make_shared<PlainWrapper>(player, opener);
    // Field 0 takes the clip's resize range for edge 1 and field 1 the one for edge 2. An unknown
    // field, such as 5, gives an empty range and no error.
    EXPECT_EQ(o->timeRangeForField(0), opener->resizeRange(1, true));
    EXPECT_EQ(o->timeRangeForField(1), opener->resizeRange(2, true));
    EXPECT_EQ(o->timeRangeForField(5), TLWMakeRange(0.0, 0.0));

    auto v = VideoPropertyMgrWrapper::create(player, overlay);
    ASSERT_NE(v, nullptr);
    // Fields 0, 1 and 2 are start, end and duration in milliseconds: 1000 + 30000 = 31000.
    EXPECT_DOUBLE_EQ(v->timeValueForField(0), 1000.0);
    EXPECT_DOUBLE_EQ(v->timeValueForField(1), 31000.0);
    EXPECT_DOUBLE_EQ(v->timeValueForField(2), 30000.0);
    EXPECT_DOUBLE_EQ(v->timeValueForField(3), 0.0);
    // Speed changes stretch a media clip: its start may reach 0, its end two hours less the
    // shortest clip, and the duration range counts from the start.
    const double m = MainTimeline::GetAllowedMinDuration(overlay->c_pointer());
    // The latest start is the end less the shortest duration m, so the clip cannot shrink below m.
    // The duration range begins at m and has length 7200000 - m, so the longest duration is m +
    // 7200000 - m = 7200000.
    EXPECT_EQ(v->timeRangeForField(0), TLWMakeRange(0.0, 31000.0 - m));
    EXPECT_EQ(v->timeRangeForField(1), TLWMakeRange(1000.0 + m, 7200000.0 - m));
    const TLWRange duration = v->timeRangeForField(2);
    EXPECT_NEAR(duration.location, m, 1e-6);
    EXPECT_NEAR(duration.length, 7200000.0 - m, 1e-6);
    EXPECT_EQ(v->timeRangeForField(7), TLWMakeRange(0.0, 0.0));
}

TEST_F(PropertyWrapperBase, RecalculatedFieldsAgreeAfterAChange) {
    // The two clips meet at 5000, and the transition placed below runs from 4000 to 6000, so its
    // centre lies exactly on the cut.
    PropertyClip* first = Place("av30", kMainRow, 0.0, 5000.0);
    PropertyClip* second = Place("av30", kMainRow, 5000.0, 10000.0);
    auto* track = timeline->GetMainVideoTrack();
    auto* wipe = Keep(std::make_unique<FakeResource>("WIPE", 1.0, "VideoTransiResource", 0x7a));
    auto* transition = new TransitionBlock(wipe);
    transition->InitAttribute();
    transition->SetDuration(2000.0);
    transition->SetStart(4000.0);
    auto* from = dynamic_cast<MediaFileBlock*>(first->c_pointer());
    auto* to = dynamic_cast<MediaFileBlock*>(second->c_pointer());
    // The transition is linked to both neighbours before it joins the track. The recalculation
    // depends on these links, as the last part of the test shows by cutting one.
    ASSERT_TRUE(from->SetOutTransition(transition));
    ASSERT_TRUE(to->SetInTransition(transition));
    ASSERT_TRUE(track->AddTransition(transition));
    PropertyClip* trans = Mirror(transition, kMainRow);
    ASSERT_EQ(trans->clipKind(), CLIP_KIND_TRANS);
    PropertyClip* opener = Mirror(first->c_pointer(), kOverlayRow);
    opener->kind = CLIP_KIND_OPENER;

    struct Case {
        const char* what;
        PropertyClip* clip;
        int field;
        double s, e, d;     // in
        double xs, xe, xd;  // out
    };
    // The field named last is taken as changed and another one follows it. For the transition the
    // centre is (4000 + 6000) / 2 = 5000, so a duration of 1000 gives 4500 to 5500. For a clip, a
    // new end of 9000 gives 9000 - 5000 = 4000, and a new duration of 2000 gives an end of 7000.
    // Field 3 leaves the inputs alone, even though 10000 - 6000 is not 5000.
    const Case cases[] = {
        {"transition keeps its centre", trans, 2, 4000, 6000, 1000, 4500, 5500, 1000},
        {"opener, end changed", opener, 1, 1000, 4000, 2000, 1000, 4000, 3000},
        {"opener, start changed", opener, 0, 2000, 4000, 3000, 2000, 4000, 2000},
        {"opener, duration changed", opener, 2, 1000, 4000, 2000, 1000, 3000, 2000},
        {"clip, duration changed", second, 2, 5000, 10000, 2000, 5000, 7000, 2000},
        {"clip, end changed", second, 1, 5000, 9000, 5000, 5000, 9000, 4000},
        {"clip, start changed", second, 0, 6000, 10000, 5000, 6000, 10000, 4000},
        {"clip, other field", second, 3, 6000, 10000, 5000, 6000, 10000, 5000},
    };
    for (const Case& c : cases) {
        auto w = std::make_shared<PlainWrapper>(player, c.clip);
        // The values are passed by pointer and overwritten, so each pass works on copies of the
        // constant table row.
        double s = c.s;
        double e = c.e;
        double d = c.d;
        w->recalculateTimeFieldValue(&s, &e, &d, c.field);
        EXPECT_DOUBLE_EQ(s, c.xs) << c.what;
        EXPECT_DOUBLE_EQ(e, c.xe) << c.what;
        EXPECT_DOUBLE_EQ(d, c.xd) << c.what;
    }
    EXPECT_EQ(second->c_pointer()->GetDuration(), 5000.0) << "nothing changes on the clip";

    // With one neighbour the transition keeps the side that touches it.
    transition->SetToBlock(nullptr);
    auto w = std::make_shared<PlainWrapper>(player, trans);
    double s = 4000;
    double e = 6000;
    double d = 1000;
    // The end stays at 6000 and the start becomes 6000 - 1000 = 5000; with both neighbours the
    // same input gave 4500 to 5500.
    w->recalculateTimeFieldValue(&s, &e, &d, 2);
    EXPECT_DOUBLE_EQ(s, 5000);
    EXPECT_DOUBLE_EQ(e, 6000);
}

TEST_F(PropertyWrapperBase, TimeChangeStretchesMediaAndTrimsOtherClipsInOneStep) {
    PropertyClip* overlay = Place("av30", kOverlayRow, 1000.0, 6000.0);
    auto v = VideoPropertyMgrWrapper::create(player, overlay);
    ASSERT_NE(v, nullptr);
    // The clip lasts 6000 - 1000 = 5000. Halving that to 2500 with the same content needs a speed
    // of 5000 / 2500 = 2.
    v->applyClipTimeChange(1000.0, 2500.0);
    EXPECT_NEAR(overlay->duration(), 2500.0, 1.0);
    EXPECT_NEAR(v->averageSpeed(), 2.0, 1e-3) << "stretched through its speed";
    EXPECT_EQ(lastDataSender, overlay);
    ASSERT_TRUE(CanUndo());
    wrapper->undo();
    EXPECT_NEAR(overlay->duration(), 5000.0, 1.0);
    EXPECT_NEAR(v->averageSpeed(), 1.0, 1e-6);
    EXPECT_FALSE(CanUndo());

    // A clip whose attribute cannot change speed (no media here has one) is trimmed.
    auto* fixed = new MediaFileBlock(Keep(std::make_unique<FixedSpeedResource>()));
    ASSERT_TRUE(fixed->InitAttribute());
    auto* overlayTrack = dynamic_cast<TrackBase*>(timeline->GetChild(kOverlayRow));
    // The block starts at 20000, well after the end of the first clip on this row, so the two do
    // not collide.
    ASSERT_TRUE(overlayTrack->AddBlock(fixed, 20000.0));
    ASSERT_FALSE(fixed->CanAdjustSpeed());
    const double before = fixed->GetDuration();
    // The resource gives its length as 5.0 seconds while the timeline counts milliseconds.
    ASSERT_DOUBLE_EQ(before, 5000.0);
    PropertyClip* clip = Mirror(fixed, kOverlayRow);
    auto w = std::make_shared<PlainWrapper>(player, clip);
    auto* attribute = dynamic_cast<FixedSpeedAttribute*>(fixed->GetAttribute());
    ASSERT_NE(attribute, nullptr);
    // Going from 5000 to 2000 takes 3000 off, which is within the 4.9 seconds that the attribute
    // lets an edge move.
    w->applyClipTimeChange(20000.0, 2000.0);
    EXPECT_NEAR(clip->duration(), 2000.0, 1.0);
    // The duration alone would look the same after a stretch. The flag shows that
    // SetPlayDuration() was not called on this attribute.
    EXPECT_FALSE(attribute->playDurationSet) << "trimmed, not stretched";
    ASSERT_TRUE(CanUndo());
    wrapper->undo();
    EXPECT_NEAR(clip->duration(), before, 1.0);
    EXPECT_FALSE(CanUndo());
}

}  // namespace
}  // namespace proptest

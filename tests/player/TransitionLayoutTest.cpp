// Transition layout on the worked examples: every piece's place on the timeline, its footage and
// its speed, to the millisecond.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EffectDoubles.h"
#include "model/TransitionBlock.h"
#include "player/SourceMap.h"
#include "player/TransitionLayout.h"

namespace {

// Builds small timelines of at most two clips with one transition, lays them out and compares the
// resulting pieces with expected numbers. Build makes a scene, and Run prepares and lays it out,
// then checks the cut clips, the pieces appended to the main track and those on its sub-track.
// Clip times are in seconds, while the transition block takes milliseconds. The fixture's effect
// table supplies the transition's type, so it has to be filled before the layout is prepared.
struct Times {
    double start, duration, fileStart, fileDuration;
};

struct Expected {
    double start, end, fileStart, fileDuration, speed;
};

// std::to_string prints six decimals, so a frozen piece shows as x0.001000 and differences below a
// microsecond don't appear in the message.
std::string Describe(const PlayerSource* s) {
    return std::to_string(s->getStart()) + ".." + std::to_string(s->getEnd(true)) + " fs " +
           std::to_string(s->getFileStart()) + " fd " + std::to_string(s->getFileDuration()) + " x" +
           std::to_string(s->getSpeed());
}

void ExpectPieces(const std::vector<PlayerSource*>& actual, const std::vector<Expected>& expected,
                  const std::string& what) {
    // Stops this helper before a shorter list is indexed out of range; the caller still goes on to
    // its remaining checks.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        const PlayerSource* s = actual[i];
        const Expected& e = expected[i];
        const std::string label = what + " piece " + std::to_string(i) + ": " + Describe(s);
        EXPECT_NEAR(s->getStart(), e.start, 1e-6) << label;
        EXPECT_NEAR(s->getEnd(true), e.end, 1e-6) << label;
        EXPECT_NEAR(s->getFileStart(), e.fileStart, 1e-6) << label;
        EXPECT_NEAR(s->getFileDuration(), e.fileDuration, 1e-6) << label;
        EXPECT_NEAR(s->getSpeed(), e.speed, 1e-9) << label;
    }
}

// The second value is the length of the whole footage, not of the clip on the timeline: {0, 30, 5,
// 10} plays footage 5 to 15 at 0 to 10 s and leaves 15 s of footage unused after it.
VideoSource* TransitionLayoutClip(const Times& t) {
    auto* source = new VideoSource(nullptr, nullptr, nullptr, nullptr, nullptr);
    source->setTimes(t.start, t.duration, t.fileStart, t.fileDuration);
    return source;
}

// One worked example. An absent clip is nullopt, and an empty subPieces also tells Run that no
// layout may be counted.
struct Case {
    const char* name;
    std::optional<Times> from;
    std::optional<Times> to;
    int type;  // -1: the transition has no type property
    std::vector<Expected> fromAfter;
    std::vector<Expected> toAfter;
    std::vector<Expected> trackPieces;  // added to the video track after the clips
    std::vector<Expected> subPieces;
};

class TransitionLayoutTest : public ::testing::Test {
protected:
    // A video track with the clips and one transition block of that length between them, at 9 s
    // (0 s when it only has a "to" clip).
    struct Scene {
        // The block keeps the address of the resource and the transition that of the block, so the
        // members stand in this order: they are destroyed in reverse, the track first. The scene
        // lives on the heap, which keeps these addresses fixed when Build returns it.
        FakeResource resource{"wipe", 2.0};
        TransitionBlock block{&resource};
        SourceTrack track;
        VideoSource* from = nullptr;
        VideoSource* to = nullptr;
        VEffectSource* transition = nullptr;
    };
    std::unique_ptr<Scene> Build(const std::optional<Times>& from, const std::optional<Times>& to, int type,
                                 double lengthMs) {
        auto scene = std::make_unique<Scene>();
        EXPECT_TRUE(scene->block.InitAttribute());
        // With 2000 ms the block covers 9 to 11 s, one second on either side of the cut at 10 s.
        scene->block.SetStart(from ? 9000 : 0);
        scene->block.SetDuration(lengthMs);
        ObjectAttribute* effect = scene->block.GetAttribute();
        // Both entries are keyed by the block's attribute, so InitAttribute has to come first, and
        // Run later changes the type through the same key.
        effects.types[effect] = PlayerEffects::kTransitionEffectType;
        effects.transitionTypes[effect] = type;
        scene->from = from ? TransitionLayoutClip(*from) : nullptr;
        scene->to = to ? TransitionLayoutClip(*to) : nullptr;
        scene->track.addSource(scene->from);
        scene->track.addSource(scene->to);
        scene->transition = new VEffectSource(nullptr, &scene->block);
        scene->transition->setFrom(scene->from);
        scene->transition->setTo(scene->to);
        scene->track.addEffect(scene->transition);
        // Confirms that the track took the effect as a transition; otherwise a case that expects
        // untouched clips would pass for the wrong reason.
        EXPECT_EQ(scene->track.transitions().size(), 1u);
        return scene;
    }

    // Lays out one transition of 2 s and checks the pieces.
    void Run(const Case& c, double lengthMs = 2000) {
        SCOPED_TRACE(c.name);
        auto scene = Build(c.from, c.to, c.type, lengthMs);
        SourceTrack& track = scene->track;
        VideoSource* from = scene->from;
        VideoSource* to = scene->to;
        VEffectSource* transition = scene->transition;
        // Taken before the layout, so that whatever stands after this index is an added piece.
        const size_t clips = track.sources().size();

        // What the layout does is read from the model when the transitions are prepared: the
        // effect's type changing afterwards no longer reaches it.
        prepareTransitions(&track);
        // Picks a type that differs from the case's own: overlap turns into slow, anything else
        // into overlap. A layout that read the type late would place the pieces of hold, slow or
        // unknown wrongly.
        effects.transitionTypes[scene->block.GetAttribute()] = c.type == 1 ? 2 : 1;
        const size_t layoutsBefore = transitionLayoutsOnThisThread();
        layoutTransitions(&track);
        // The counter runs on across cases, so only its increase is compared.
        EXPECT_EQ(transitionLayoutsOnThisThread(), layoutsBefore + (c.subPieces.empty() ? 0u : 1u));

        // The layout shortens the clip object itself, so the pointer taken before still leads to
        // the remaining part.
        if (from != nullptr) {
            ExpectPieces({from}, c.fromAfter, "from");
        }
        if (to != nullptr) {
            ExpectPieces({to}, c.toAfter, "to");
        }
        const std::vector<PlayerSource*> added(track.sources().begin() + static_cast<std::ptrdiff_t>(clips),
                                               track.sources().end());
        ExpectPieces(added, c.trackPieces, "track");
        if (c.subPieces.empty()) {
            EXPECT_TRUE(!track.hasSubTrack() || track.subTrack()->sources().empty());
        } else {
            ASSERT_TRUE(track.hasSubTrack());
            ExpectPieces(track.subTrack()->sources(), c.subPieces, "sub-track");
            // The transition refers to the track's own sub-track without owning it, and is the
            // track's only carrier.
            EXPECT_EQ(transition->getInnerTrack(), track.subTrack());
            EXPECT_TRUE(transition->isInnerTrackBorrowed());
            EXPECT_EQ(track.carriers(), std::vector<PlayerSource*>{transition});
            EXPECT_FALSE(track.subTrack()->mediaLists().empty());
        }
        track.buildLists();  // the track owns its pieces from here
    }

    // Shared by the cases of one test. Build writes both entries anew for its block, so a reused
    // attribute address doesn't carry over an old type.
    EffectTable effects;
};

// Footage length of a held frame, in seconds. It also serves as the speed because the held pieces
// here last one second: 0.001 s of footage over 1 s is a speed of 0.001.
constexpr double kFrozen = 0.001;

TEST_F(TransitionLayoutTest, WorkedExamples) {
    // In each two-clip case the clips keep 0 to 9 and 11 to 20 s. Overlap plays on past the edit
    // point, as with footage 15 to 16 at 10 to 11 s, and holds a frame where footage runs out.
    // Slow stretches the outgoing clip's last second over two, giving two pieces of 0.5 s footage
    // at half speed. The unknown type yields one piece per side, both at 9 to 10 s.
    const Case cases[] = {
        {"hold",
         Times{0, 10, 0, 10},
         Times{10, 10, 0, 10},
         0,
         {{0, 9, 0, 9, 1}},
         {{11, 20, 1, 9, 1}},
         {{9, 10, 9, 1, 1}, {10, 11, 10 - kFrozen, kFrozen, kFrozen}},
         {{9, 10, 0, kFrozen, kFrozen}, {10, 11, 0, 1, 1}}},
        {"overlap with footage past both edit points",
         Times{0, 30, 5, 10},
         Times{10, 30, 5, 10},
         1,
         {{0, 9, 5, 9, 1}},
         {{11, 20, 6, 9, 1}},
         {{9, 10, 14, 1, 1}, {10, 11, 15, 1, 1}},
         {{9, 10, 4, 1, 1}, {10, 11, 5, 1, 1}}},
        {"overlap without footage past the edit points",
         Times{0, 15, 5, 10},
         Times{10, 10, 0, 10},
         1,
         {{0, 9, 5, 9, 1}},
         {{11, 20, 1, 9, 1}},
         {{9, 10, 14, 1, 1}, {10, 11, 15 - kFrozen, kFrozen, kFrozen}},
         {{9, 10, 0, kFrozen, kFrozen}, {10, 11, 0, 1, 1}}},
        {"no type property acts as overlap",
         Times{0, 30, 5, 10},
         Times{10, 30, 5, 10},
         -1,
         {{0, 9, 5, 9, 1}},
         {{11, 20, 6, 9, 1}},
         {{9, 10, 14, 1, 1}, {10, 11, 15, 1, 1}},
         {{9, 10, 4, 1, 1}, {10, 11, 5, 1, 1}}},
        {"slow",
         Times{0, 10, 0, 10},
         Times{10, 10, 0, 10},
         2,
         {{0, 9, 0, 9, 1}},
         {{11, 20, 1, 9, 1}},
         {{9, 10, 9, 0.5, 0.5}, {10, 11, 9.5, 0.5, 0.5}},
         {{9, 10, 0, 0.5, 0.5}, {10, 11, 0.5, 0.5, 0.5}}},
        {"unknown type places the cut pieces unchanged",
         Times{0, 10, 0, 10},
         Times{10, 10, 0, 10},
         7,
         {{0, 9, 0, 9, 1}},
         {{11, 20, 1, 9, 1}},
         {{9, 10, 9, 1, 1}},
         {{9, 10, 0, 1, 1}}},
        {"only a to clip",
         std::nullopt,
         Times{0, 10, 0, 10},
         1,
         {},
         {{2, 10, 2, 8, 1}},
         {{0, 2, 0, 2, 1}},
         {{0, 2, 0, 2, 1}}},
    };
    for (const Case& c : cases) {
        Run(c);
    }
}

TEST_F(TransitionLayoutTest, ATransitionWithoutLengthIsSkipped) {
    const Case c{"zero length", Times{0, 10, 0, 10}, Times{10, 10, 0, 10}, 0, {{0, 10, 0, 10, 1}},
                 {{10, 20, 0, 10, 1}}, {}, {}};
    // The block still starts at 9 s, inside the first clip, yet neither clip is cut and the layout
    // counter stays put.
    Run(c, 0);
}

// The player learns the length of a timeline before its transitions are laid out: the end that
// preparing answers is the end the laid-out track has, whatever the kind and the clips' shapes.
TEST_F(TransitionLayoutTest, PreparingAnswersTheEndTheLaidOutTrackHas) {
    const struct {
        const char* name;
        std::optional<Times> from;
        std::optional<Times> to;
        double lengthMs;
    } shapes[] = {
        {"two long clips", Times{0, 10, 0, 10}, Times{10, 10, 0, 10}, 2000},
        {"an incoming clip shorter than half the transition", Times{0, 10, 0, 10}, Times{10, 0.5, 0, 0.5}, 2000},
        {"an incoming clip shorter than the transition", Times{0, 10, 0, 10}, Times{10, 1.5, 0, 1.5}, 2000},
        {"an outgoing clip shorter than the transition", Times{8.5, 1.5, 0, 1.5}, Times{10, 10, 0, 10}, 2000},
        {"footage past both edit points", Times{0, 30, 5, 10}, Times{10, 30, 5, 10}, 2000},
        {"only an outgoing clip", Times{0, 10, 0, 10}, std::nullopt, 2000},
        {"only an incoming clip", std::nullopt, Times{0, 10, 0, 10}, 2000},
        {"only an incoming clip shorter than the transition", std::nullopt, Times{0, 1, 0, 1}, 2000},
    };
    for (const auto& shape : shapes) {
        // No type, hold, overlap, slow and an unknown type. The scene is rebuilt for each because
        // the layout cuts its clips in place.
        for (const int type : {-1, 0, 1, 2, 7}) {
            SCOPED_TRACE(std::string(shape.name) + ", type " + std::to_string(type));
            auto scene = Build(shape.from, shape.to, type, shape.lengthMs);
            // Must be read before the layout, since the test compares this forecast with the end
            // found afterwards.
            const double expected = prepareTransitions(&scene->track);
            layoutTransitions(&scene->track);
            scene->track.buildLists();
            EXPECT_NEAR(scene->track.getEnd(), expected, 1e-9);
        }
    }
}

TEST_F(TransitionLayoutTest, CutPiecesStopSharingEffectObjects) {
    auto scene = Build(Times{0, 30, 5, 10}, Times{10, 30, 5, 10}, 1, 2000);
    auto sharedEffect = std::unique_ptr<ObjectAttribute>(effects.MakeEffect(false));
    VEffectSource shared(sharedEffect.get(), 20.0);
    // The unique_ptr above already deletes the attribute, so the effect source must not delete it
    // too.
    shared.setOwnsEffect(false);
    scene->from->setEffects({&shared});
    scene->to->setEffects({&shared});
    SourceTrack& track = scene->track;
    layoutTransitions(&track);

    // The two clips and the outgoing clip's two pieces; the indices 2 and 3 below rely on this
    // count.
    ASSERT_EQ(track.sources().size(), 4u);
    auto* p1 = static_cast<VideoSource*>(track.sources()[2]);
    auto* p2 = static_cast<VideoSource*>(track.sources()[3]);
    // The piece at 9 to 10 s keeps the clip's effect object and the one at 10 to 11 s gets a
    // private copy.
    EXPECT_EQ(p1->getEffects()[0], &shared);
    EXPECT_NE(p2->getEffects()[0], &shared);
    EXPECT_TRUE(p2->getEffects()[0]->isPrivateCopy());
    auto* q1 = static_cast<VideoSource*>(track.subTrack()->sources()[0]);
    auto* q2 = static_cast<VideoSource*>(track.subTrack()->sources()[1]);
    // On the incoming side it is the other way round: the earlier piece gets the copy.
    EXPECT_TRUE(q1->getEffects()[0]->isPrivateCopy());
    EXPECT_EQ(q2->getEffects()[0], &shared);  // no third piece: the last one keeps the clip's
    track.buildLists();
}

}  // namespace

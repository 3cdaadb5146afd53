// Merge tools: which clip plays at a time, how decoded pictures are taken from a lane's queue, how
// nodes, effect layers and subtitles are stacked, and that released tools are never found again.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MergeSupport.h"
#include "frame/FrameNode.h"
#include "player/MergeTools.h"
#include "player/SourceMap.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"
#include "DecodeSupport.h"

namespace {

// Builds small tracks and maps by hand, feeds their lane queues with made frames and checks the
// FrameNode trees that come back. The usual path is to fill lanes and queues, call prepareTrack or
// prepareMap for a time, then getTrackFrame or getMapFrame with the same owner. The tools hang on
// maps and tracks as attachments and are released by owner, so a test that prepares under the
// shared owner also releases it before it ends. The lane seek test stands apart: it compares
// seekLaneIndex with a plain walk and needs no tools.
int kOwner = 0;
// Only the address counts: the integer is neither read nor written, it just gives the tests a
// unique pointer to prepare and release under.
void* const owner = &kOwner;

// Releasing in a destructor covers a failed ASSERT too, which returns from the test at once. Tests
// declare it before their track or map, so it is destroyed after them: the tracks go first and the
// release by owner follows.
struct ToolRelease {
    ~ToolRelease() { ReleaseMergeTools(owner); }
};

// A time counts as being at the cut once it is less than 1e-6 away: 1.0 - 5e-7 already gives the
// second clip, while 1.0 - 2e-6 stays with the first. At 2.0 the same rule finds no following
// clip, so the node comes back empty, but not null.
TEST(MergeToolsTest, TheClipAtATimeFollowsTheCutsWithinTheTolerance) {
    struct Case {
        const char* name;
        double time;
        int expected;  // index of the clip whose node comes back; -1: no clip covers the time
    };
    const Case cases[] = {
        {"inside the first", 0.5, 0},
        {"exactly at the cut", 1.0, 1},
        {"at the cut within 1e-6", 1.0 - 5e-7, 1},
        {"just before the cut", 1.0 - 2e-6, 0},
        {"just before the end of the last clip", 2.0 - 2e-6, 1},
        {"end of the last clip", 2.0, -1},
        {"end of the last clip within 1e-6", 2.0 - 5e-7, -1},
    };
    // A new track and a new release for each case keep tool state and queued frames from passing
    // into the next one.
    for (const Case& c : cases) {
        ToolRelease release;
        SourceTrack track;
        VideoSource* first = Clip(0, 1);
        VideoSource* second = Clip(1, 1);
        AddLane(track, {first, second});
        // The picture carries the asked time itself, so the case tests the choice of clip and not
        // the holding back of early frames.
        Feed(QueueOf(track, 0), {VideoFrame(c.time)});
        prepareTrack(&track, owner, c.time);
        std::unique_ptr<FrameNode> node(getTrackFrame(&track, owner, c.time));
        ASSERT_NE(node, nullptr) << c.name;
        if (c.expected < 0) {
            EXPECT_TRUE(node->isEmpty()) << c.name;
            continue;
        }
        EXPECT_FALSE(node->isGroup) << c.name;
        EXPECT_EQ(node->mediaSource, c.expected == 0 ? first : second) << c.name;
        ASSERT_NE(node->frame, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(node->time, c.time) << c.name;
    }
}

// The source a lane shows at a time, found by halving, is the one a walk from the lane's start
// finds, on lanes laid out from random rows: cuts that touch, gaps, overlaps within the tolerance,
// sources shorter than the tolerance at a slow speed, clips stacked into further lanes; seeks at
// every cut and within and just past the tolerance of it.
TEST(MergeToolsTest, TheSourceOfALaneAtASeekIsTheOneAWalkFromTheStartFinds) {
    // The plain reference answer. The first source that ends at least the tolerance after t is
    // taken even if it starts later, so a time in a gap or before the lane gives the next source.
    // The result is -1 for an empty lane or a time past every end by the tolerance or more.
    const auto walk = [](const SourceList& lane, double t) {
        const auto& sources = lane.sources;
        for (size_t i = 0; i < sources.size(); ++i) {
            const double end = sources[i]->getTimelineEnd();
            if (end - t >= kTimeTolerance) {
                return static_cast<int>(i);
            }
            if (std::fabs(t - end) < kTimeTolerance) {
                // The end of the lane still answers with its last source here, although the
                // track's node at such a time is empty in the test above. An index from the seek
                // therefore does not prove that the source covers the time.
                if (i + 1 == sources.size()) {
                    return static_cast<int>(i);
                }
                // The follower has to start close to t, or the ended source is kept. With one
                // source ending at 1.0 and the next starting at 1.5, t = 1.0 stays with the first,
                // while t = 1.2 passes it and takes the second through the check at the top of the
                // loop.
                return std::fabs(sources[i + 1]->getTimelineStart() - t) < kTimeTolerance ? static_cast<int>(i + 1)
                                                                                         : static_cast<int>(i);
            }
        }
        return -1;
    };
    // The fixed seed gives the same layouts on each run, so the layout number in a failure's trace
    // is enough to find it again.
    std::mt19937 random(152);
    // The steps lie at half of 1e-6, at 1e-6 itself and at twice that, on both sides of an edge,
    // so a strict comparison swapped for a non-strict one can show up.
    const double nudges[] = {0.0, -5e-7, 5e-7, -1e-6, 1e-6, -2e-6, 2e-6};
    for (int layout = 0; layout < 200; ++layout) {
        SCOPED_TRACE(layout);
        SourceTrack track;
        double at = 0.0;
        const int count = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) {
            double length = 0.04 * static_cast<double>(1 + random() % 50);
            double speed = 1.0;
            // Draws 5 to 7 fall through to the default, so touching rows come up three times as
            // often as each special one.
            switch (random() % 8) {
            case 0: at += 0.5; break;                      // a gap
            case 1: at -= 4e-7; break;                     // overlapping the last within the tolerance
            case 2: at -= 0.3; break;                      // over the last: another lane
            case 3: length = 3e-7; speed = 0.25; break;    // shorter than the tolerance, slowed into a lane
            // Going back 4e-7 and adding 3e-7 puts this end 1e-7 before the previous one. Ends in
            // a lane then need not rise from source to source, which a search by halving has to
            // cope with.
            case 4: at -= 4e-7; length = 3e-7; speed = 0.25; break;  // likewise, ending before the last ends
            default: break;                                // touching
            }
            // The first row may draw a step back, to -0.3 for instance; the clamp keeps starts
            // from falling below zero.
            at = std::max(at, 0.0);
            VideoSource* source = Clip(at, length);
            source->setSpeed(speed);
            track.addSource(source);
            at += length;
        }
        // The sources were only added so far; buildLists lays them out in lanes, so it has to run
        // before mediaLists is read below.
        track.buildLists();
        // One second before zero and one second after the point where the rows stopped, beside the
        // seeks around the edges.
        std::vector<double> seeks{-1.0, at + 1.0};
        for (PlayerSource* source : track.sources()) {
            for (const double edge : {source->getTimelineStart(), source->getTimelineEnd()}) {
                for (const double nudge : nudges) {
                    seeks.push_back(edge + nudge);
                }
            }
            seeks.push_back(source->getStart() + 0.5 * source->getFileDuration());
        }
        for (const SourceList* lane : track.mediaLists()) {
            for (const double t : seeks) {
                ASSERT_EQ(seekLaneIndex(*lane, t), walk(*lane, t)) << "at " << t << " of a lane of " << lane->sources.size();
            }
        }
    }
}

// The first clip and the empty source both end at 1.0, so the step from 0.96 has to pass two
// sources at once. Moving on by just one would leave the lane on the empty source.
TEST(MergeToolsTest, AdvancingStepsOverAZeroLengthSource) {
    ToolRelease release;
    SourceTrack track;
    VideoSource* first = Clip(0, 1);
    VideoSource* empty = Clip(1, 0);
    VideoSource* second = Clip(1, 1);
    AddLane(track, {first, empty, second});
    Feed(QueueOf(track, 0), {VideoFrame(0.96), VideoFrame(1.0)});
    // The lane is prepared once, for 0.96. The second get has to move forward by itself, without a
    // new seek.
    prepareTrack(&track, owner, 0.96);
    std::unique_ptr<FrameNode> before(getTrackFrame(&track, owner, 0.96));
    std::unique_ptr<FrameNode> after(getTrackFrame(&track, owner, 1.0));
    EXPECT_EQ(before->mediaSource, first);
    EXPECT_EQ(after->mediaSource, second);
}

// To know that 0.0 is still the picture at 0.02, the tool has to look at the following one. By
// then two of the three frames have left the queue: one is shown, and the other is held until its
// time comes.
TEST(MergeToolsTest, AnEarlyFrameWaitsPendingForItsTime) {
    ToolRelease release;
    SourceTrack track;
    AddLane(track, {Clip(0, 1)});
    FrameQueue& queue = QueueOf(track, 0);
    Feed(queue, {VideoFrame(0.0), VideoFrame(0.04), VideoFrame(0.08)});
    prepareTrack(&track, owner, 0.0);

    std::unique_ptr<FrameNode> at002(getTrackFrame(&track, owner, 0.02));
    ASSERT_NE(at002->frame, nullptr);
    EXPECT_EQ(at002->frame->pts, 0);
    EXPECT_EQ(queue.size(), 1u) << "0.04 was taken and kept pending; 0.08 still queued";

    std::unique_ptr<FrameNode> at004(getTrackFrame(&track, owner, 0.04));
    ASSERT_NE(at004->frame, nullptr);
    EXPECT_EQ(at004->frame->pts, 40000);
    EXPECT_EQ(queue.size(), 1u) << "the pending frame served 0.04 without popping";
}

// The clip covers 0.2, so it is the marker alone that empties the tree. The caller still gets a
// root node, with no children, and not null.
TEST(MergeToolsTest, AGapMarkerGivesNoNode) {
    ToolRelease release;
    SourceMap map;
    auto* track = new SourceTrack();
    map.addTrack(track);
    AddLane(*track, {Clip(0, 1)});
    Feed(QueueOf(*track, 0), {GapFrame(0.2)});
    prepareMap(&map, owner, 0.2);
    std::unique_ptr<FrameNode> tree(getMapFrame(&map, owner, 0.2));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isEmpty());
    EXPECT_TRUE(tree->children.empty());
}

// A track whose inner track holds two overlapping clips, each with a picture at 0.5.
SourceTrack* TwoPictureTrack() {
    auto* inner = new SourceTrack();
    // Both clips cover 0 to 2. A lane shows one source at a time, so two pictures at once need two
    // lanes.
    AddLane(*inner, {Clip(0, 2)});
    AddLane(*inner, {Clip(0, 2)});
    Feed(QueueOf(*inner, 0), {VideoFrame(0.5)});
    Feed(QueueOf(*inner, 1), {VideoFrame(0.5)});
    return inner;
}

// The inner track gives a group of two pictures. A transition takes that group as one input: one
// wrapper, whose child has 2 children. Any other effect gets the group opened: two wrappers, each
// around a bare picture with 0 children.
TEST(MergeToolsTest, EffectLayersWrapTheirInputs) {
    struct Case {
        const char* name;
        bool transition;
        size_t wrappers;
        size_t childrenOfFirstWrapped;  // children of the node inside the first wrapper
    };
    const Case cases[] = {
        {"a transition keeps its group whole", true, 1, 2},
        {"picture inputs are flattened", false, 2, 0},
    };
    for (const Case& c : cases) {
        ToolRelease release;
        SourceTrack track;
        VEffectSource* effect = Effect(0, 2);
        effect->setInnerTrack(TwoPictureTrack(), false);
        VideoSource* from = Clip(0, 1);
        // Having a from clip is what makes the effect a transition here; the clip itself is in no
        // lane.
        if (c.transition) {
            effect->setFrom(from);
        }
        AddEffectLane(track, {effect});
        track.addCarrier(effect);
        prepareTrack(&track, owner, 0.5);
        std::unique_ptr<FrameNode> node(getTrackFrame(&track, owner, 0.5));
        delete from;
        ASSERT_EQ(node->groupEffects.size(), 1u) << c.name;
        const EffectLayer& layer = node->groupEffects[0];
        EXPECT_EQ(layer.effect, effect->getEffect()) << c.name;
        // The effect runs from 0 for 2 seconds, so at 0.5 its progress is 0.5 / 2 = 0.25.
        EXPECT_DOUBLE_EQ(layer.progress, 0.25) << c.name;
        EXPECT_DOUBLE_EQ(layer.duration, 2.0) << c.name;
        ASSERT_EQ(layer.nodes.size(), c.wrappers) << c.name;
        for (FrameNode* wrapper : layer.nodes) {
            EXPECT_TRUE(wrapper->isGroup) << c.name;
            EXPECT_EQ(wrapper->children.size(), 1u) << c.name;
        }
        EXPECT_EQ(layer.nodes[0]->children[0]->children.size(), c.childrenOfFirstWrapped) << c.name;
    }
}

// An unticked effect on a video track still adds its layer. Testing the flag in one shared place
// for both kinds of track would break the third case.
TEST(MergeToolsTest, TickingDecidesOnlyOnTheEffectTrack) {
    struct Case {
        const char* name;
        bool onEffectTrack;
        bool ticked;
        size_t layers;
    };
    const Case cases[] = {
        {"ticked effect-track effect", true, true, 1},
        {"unticked effect-track effect", true, false, 0},
        {"unticked transition on a video track", false, false, 1},
    };
    for (const Case& c : cases) {
        ToolRelease release;
        SourceMap map;
        map.setTimes(0, 2, 0, 2);
        auto* video = new SourceTrack();
        map.addTrack(video);
        AddLane(*video, {Clip(0, 2)});
        Feed(QueueOf(*video, 0), {VideoFrame(0.5)});
        VEffectSource* effect = Effect(0, 2, c.ticked);
        if (c.onEffectTrack) {
            auto* effects = new SourceTrack();
            map.addEffectTrack(effects);
            AddEffectLane(*effects, {effect});
        } else {
            AddEffectLane(*video, {effect});
        }
        prepareMap(&map, owner, 0.5);
        std::unique_ptr<FrameNode> tree(getMapFrame(&map, owner, 0.5));
        EXPECT_EQ(tree->groupEffects.size(), c.layers) << c.name;
    }
}

// An effect covers [start, end) as a clip does, also when it ends with the map: the map's last frame
// (before its end) has it, its end does not.
TEST(MergeToolsTest, AnEffectCoversTheTimesBeforeItsEnd) {
    struct Case {
        const char* name;
        double effectLength;
        double time;
        size_t layers;
    };
    // With frames 0.04 apart, 1.96 is the last one before 2.0 and 0.96 the last one before 1.0.
    // The end is excluded whether or not it falls together with the map's end.
    const Case cases[] = {
        {"ends with the map, asked at the map's last frame", 2.0, 1.96, 1},
        {"ends with the map, asked at the end", 2.0, 2.0, 0},
        {"ends inside the map, asked at its end", 1.0, 1.0, 0},
        {"ends inside the map, asked before its end", 1.0, 0.96, 1},
    };
    for (const Case& c : cases) {
        ToolRelease release;
        SourceMap map;
        map.setTimes(0, 2, 0, 2);
        // The map holds the effect track alone, so the layers are counted on a tree without any
        // picture.
        auto* effects = new SourceTrack();
        map.addEffectTrack(effects);
        AddEffectLane(*effects, {Effect(0, c.effectLength)});
        prepareMap(&map, owner, c.time);
        std::unique_ptr<FrameNode> tree(getMapFrame(&map, owner, c.time));
        EXPECT_EQ(tree->groupEffects.size(), c.layers) << c.name;
    }
}

TEST(MergeToolsTest, SubtitlesAreTheTopChildren) {
    ToolRelease release;
    SourceMap map;
    map.setTimes(0, 2, 0, 2);
    auto* lower = new SourceTrack();
    auto* upper = new SourceTrack();
    auto* subtitles = new SourceTrack();
    map.addTrack(lower);
    map.addTrack(upper);
    map.addSubtitleTrack(subtitles);
    AddLane(*lower, {Clip(0, 2)});
    AddLane(*upper, {Clip(0, 2)});
    auto* text = new TextSource(nullptr, nullptr, nullptr, nullptr, nullptr);
    text->setTimes(0, 2, 0, 2);
    // Nothing is fed to this lane's queue: the subtitle's node is known by its text source and
    // needs no decoded frame.
    AddLane(*subtitles, {text});
    Feed(QueueOf(*lower, 0), {VideoFrame(0.5)});
    Feed(QueueOf(*upper, 0), {VideoFrame(0.5)});
    prepareMap(&map, owner, 0.5);
    std::unique_ptr<FrameNode> tree(getMapFrame(&map, owner, 0.5));
    ASSERT_TRUE(tree->isGroup);
    // The pictures share one child and the text gets its own after it. Children are stacked from
    // the bottom up, so this order puts the text over both pictures.
    ASSERT_EQ(tree->children.size(), 2u);
    EXPECT_TRUE(tree->children[0]->isGroup) << "the picture's two tracks form the base";
    EXPECT_EQ(tree->children[0]->children.size(), 2u);
    EXPECT_EQ(tree->children[1]->textSource, text);
    EXPECT_DOUBLE_EQ(tree->time, 0.5);
}

TEST(MergeToolsTest, ReleasedToolsAreNeverFoundAgain) {
    int otherOwner = 0;
    SourceMap map;
    auto* track = new SourceTrack();
    map.addTrack(track);
    AddLane(*track, {Clip(0, 2)});
    // The queue is left unfinished and holds a second picture, which the merge under the other
    // owner has to find later.
    Feed(QueueOf(*track, 0), {VideoFrame(0.0), VideoFrame(0.04)}, false);
    prepareMap(&map, owner, 0.0);
    // The returned tree belongs to the caller. It is dropped at once, as only the tools left
    // behind matter here.
    delete getMapFrame(&map, owner, 0.0);
    // Map and track each carry a tool under the same key, so one release by owner has to clear
    // both.
    ASSERT_NE(map.getAttachment(kMergeToolKey), nullptr);
    ASSERT_NE(track->getAttachment(kMergeToolKey), nullptr);

    ReleaseMergeTools(owner);
    EXPECT_EQ(map.getAttachment(kMergeToolKey), nullptr);
    EXPECT_EQ(track->getAttachment(kMergeToolKey), nullptr);

    // A later merge over the same map makes fresh tools under its own owner.
    prepareMap(&map, &otherOwner, 0.04);
    std::unique_ptr<FrameNode> tree(getMapFrame(&map, &otherOwner, 0.04));
    ASSERT_NE(tree->frame, nullptr);
    // The queue belongs to the lane and not to the tools, so its second picture outlasts the
    // release and reaches the fresh tools.
    EXPECT_EQ(tree->frame->pts, 40000);
    ReleaseMergeTools(&otherOwner);
    ReleaseMergeTools(&otherOwner);  // nothing left: no change

    // Maps deleted before their tools are released leave nothing dangling.
    auto* gone = new SourceMap();
    auto* goneTrack = new SourceTrack();
    gone->addTrack(goneTrack);
    AddLane(*goneTrack, {Clip(0, 1)});
    prepareMap(gone, owner, 0.0);
    delete gone;
    ReleaseMergeTools(owner);
}

// Pictures stamped 80000 apart are asked for every 0.04 seconds, so each has to serve two steps:
// at 0.04 the picture at 80000 is not due yet and pts 0 comes back again. Six steps end at 0.2 and
// show the first three pictures.
TEST(MergeToolsTest, DecodedPicturesOfARealFileBecomeNodesAtTheirTimes) {
    ScratchDir dir;
    const std::string path = dir / "real.mp4";
    // 0.4 seconds at a rate of 25 make ten pictures, enough for the five read below.
    ASSERT_TRUE(fwtest::MakeVideoOnly(path, 0.4, "25"));
    DecodedStream stream(path, AVMEDIA_TYPE_VIDEO);
    ASSERT_TRUE(stream.ok());
    ToolRelease release;
    SourceMap map;
    auto* track = new SourceTrack();
    map.addTrack(track);
    AddLane(*track, {Clip(0, 0.4)});
    std::vector<AVFrame*> frames;
    for (int i = 0; i < 5; ++i) {
        AVFrame* frame = stream.next();
        ASSERT_NE(frame, nullptr);
        frame->pts = i * 80000;  // every other output time
        frames.push_back(frame);
    }
    Feed(QueueOf(*track, 0), frames);
    prepareMap(&map, owner, 0.0);
    const int64_t expected[] = {0, 0, 80000, 80000, 160000, 160000};
    for (int i = 0; i < 6; ++i) {
        std::unique_ptr<FrameNode> tree(getMapFrame(&map, owner, i * 0.04));
        ASSERT_NE(tree->frame, nullptr) << i;
        EXPECT_EQ(tree->frame->pts, expected[i]) << i;
        EXPECT_EQ(tree->frame->width, 160);
    }
}

}  // namespace

// Source maps: lanes, layout, clipping, copies, registration order of the media lanes, and opening.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EffectDoubles.h"
#include "model/MediaFileBlock.h"
#include "player/ItemWatcher.h"
#include "player/SourceMap.h"
#include "support/MediaFixtures.h"
#include "support/TimelineDoubles.h"

namespace {

// Builds a source without block, resource, file or attributes, so only its times and speed matter.
// It plays from 0 of its file for its full length. The caller gets a bare pointer, and the tests
// hand it to a track and never delete it.
VideoSource* Clip(double start, double length, double speed = 1.0) {
    auto* source = new VideoSource(nullptr, nullptr, nullptr, nullptr, nullptr);
    source->setTimes(start, length, 0, length);
    source->setSpeed(speed);
    return source;
}

// Lanes as lists of start times.
std::vector<std::vector<double>> Lanes(SourceTrack& track) {
    // The start times are copied untouched and compared exactly, so a lane that snapped 4 + 5e-7
    // to 4 would fail the tolerance case.
    std::vector<std::vector<double>> lanes;
    for (SourceList* list : track.mediaLists()) {
        lanes.emplace_back();
        for (PlayerSource* source : list->sources) {
            lanes.back().push_back(source->getStart());
        }
    }
    return lanes;
}

// A source joins the last lane if it starts at or after that lane's end, within a small tolerance;
// otherwise it opens a new one. In the second case the clip at 4 would fit behind the first lane,
// which ends at 4, but the last lane is busy until 3 + 3 = 6, so a third lane opens.
TEST(SourceMapTest, LanesLookOnlyAtTheLastLane) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> clips;  // start, length
        std::vector<std::vector<double>> lanes;
        double end;
    };
    // The expected end is the latest start + length over all lanes, not the end of the last clip
    // added: in the out-of-order case it is 5 + 1 = 6, from the clip added first.
    const Case cases[] = {
        {"overlap then follow", {{0, 4}, {3, 3}, {6, 2}}, {{0}, {3, 6}}, 8},
        {"earlier lane is not refilled", {{0, 4}, {3, 3}, {4, 4}}, {{0}, {3}, {4}}, 8},
        {"touching within the tolerance", {{0, 4}, {4 + 5e-7, 2}}, {{0, 4 + 5e-7}}, 6 + 5e-7},
        {"added out of order", {{5, 1}, {0, 2}, {2, 3}}, {{0, 2, 5}}, 6},
        {"zero length enters no lane", {{0, 0}, {1, 1}}, {{1}}, 2},
    };
    for (const Case& c : cases) {
        SourceTrack track;
        for (const auto& [start, length] : c.clips) {
            track.addSource(Clip(start, length));
        }
        track.buildLists();
        EXPECT_EQ(Lanes(track), c.lanes) << c.name;
        EXPECT_NEAR(track.getEnd(), c.end, 1e-9) << c.name;
        // The gathering of media lanes hands them out as MediaList, so a media track must build
        // that type and not a plain SourceList.
        for (SourceList* list : track.mediaLists()) {
            EXPECT_NE(dynamic_cast<MediaList*>(list), nullptr);
        }
        // A second call must neither append the sources again nor lose the lanes.
        track.buildLists();  // built once
        EXPECT_EQ(Lanes(track), c.lanes) << c.name;
    }
}

TEST(SourceMapTest, ASourceCollidingWithALaneEntryOpensANewLane) {
    SourceTrack track;
    // Stored length below the tolerance but a real scaled length: the overlap tests miss it.
    track.addSource(Clip(1, 5e-7, 1e-3));
    // Starts 1e-7 s after the first clip, which at speed 1e-3 still lasts 5e-7 / 1e-3 = 5e-4 s, so
    // the two cannot share a lane. Neither may be lost: each ends up alone in its own.
    track.addSource(Clip(1 + 1e-7, 1));
    track.buildLists();
    ASSERT_EQ(track.mediaLists().size(), 2u);
    EXPECT_EQ(track.mediaLists()[0]->sources.size(), 1u);
    EXPECT_EQ(track.mediaLists()[1]->sources.size(), 1u);
}

// The clip ends at 4, the subtitle at 2 + 5 = 7 and the effect at 30. A duration of 7 shows that
// the subtitle counts and the effect does not, although the effect still gets its lane.
TEST(SourceMapTest, LayoutMeasuresMediaAndSubtitlesButNotEffects) {
    // Declared before the map, so it is destroyed after it and outlives the map that holds its
    // effects.
    EffectTable effects;
    SourceMap map;
    auto* video = new SourceTrack();
    video->addSource(Clip(0, 4));
    auto* fx = new SourceTrack();
    auto* longEffect = new VEffectSource(effects.MakeEffect(false), 30.0);
    fx->addEffect(longEffect);
    auto* subtitles = new SourceTrack();
    subtitles->addSource(Clip(2, 5));
    map.addTrack(video);
    map.addEffectTrack(fx);
    map.addSubtitleTrack(subtitles);
    map.layout(0);
    EXPECT_DOUBLE_EQ(map.getDuration(), 7.0);
    EXPECT_DOUBLE_EQ(map.getFileDuration(), 7.0);
    EXPECT_EQ(fx->effectLists().size(), 1u);
    EXPECT_EQ(video->getOwner(), &map);
}

TEST(SourceMapTest, ClippingToTheMapLengthRemovesLateSourcesAndShortensLongOnes) {
    SourceMap map;
    auto* track = new SourceTrack();
    track->addSource(Clip(0, 10));
    track->addSource(Clip(8, 6));           // reaches past 10 in the second lane
    track->addSource(Clip(14 + 2e-6, 1));  // starts after 10
    auto* longer = new SourceTrack();
    longer->addSource(Clip(0, 10));
    map.addTrack(track);
    map.addTrack(longer);
    map.layout(0);
    // Must follow layout, which measures the map itself and would replace this length with the end
    // of the latest source, just past 15.
    map.setTimes(0, 10, 0, 10);  // the content the conversion keeps
    ASSERT_TRUE(map.clip(-1, -1));
    ASSERT_EQ(track->mediaLists().size(), 2u);
    SourceList* second = track->mediaLists()[1];
    // The second lane held the clip at 8 and the one just after 14. The later one starts past 10
    // and moves to `removed`; the other keeps 10 - 8 = 2 s of its 6.
    ASSERT_EQ(second->sources.size(), 1u);
    EXPECT_DOUBLE_EQ(second->sources[0]->getFileDuration(), 2.0);
    EXPECT_EQ(second->removed.size(), 1u);
    EXPECT_DOUBLE_EQ(map.getDuration(), 10.0);
    EXPECT_DOUBLE_EQ(map.getFileStart(), 0.0);

    // As a nested source, a map outside the window is refused.
    EXPECT_FALSE(map.clip(20, 30));
}

// A piece of a transition's incoming side that counts how often the map clips and watches it.
class CountedPiece : public VideoSource {
public:
    CountedPiece(double start, double length) : VideoSource(nullptr, nullptr, nullptr, nullptr, nullptr) {
        setTimes(start, length, 0, length);
    }
    // Counts and then forwards, so the piece is really cut and its final length can be checked as
    // well as the number of calls.
    bool clip(double a, double b) override {
        ++clips;
        return VideoSource::clip(a, b);
    }
    void watch(ItemWatcher* watcher) override {
        ++watches;
        VideoSource::watch(watcher);
    }
    int clips = 0;
    int watches = 0;
};

TEST(SourceMapTest, TheSubTrackLentToEveryTransitionIsClippedAndWatchedOnceByItsTrack) {
    // A row of clips joined by transitions as the layout leaves it: the incoming pieces in the
    // track's sub-track, which every transition borrows. Going over it once per transition made a
    // row of 1000 Fades cost a million piece visits per edit.
    constexpr int kTransitions = 60;
    SourceMap map;
    auto* track = new SourceTrack();
    SourceTrack* sub = track->subTrack();
    std::vector<CountedPiece*> pieces;
    for (int i = 0; i < kTransitions; ++i) {
        track->addSource(Clip(i * 4.0, 4.0));
        pieces.push_back(new CountedPiece(i * 4.0 + 3.5, 1.0));
        sub->addSource(pieces.back());
        auto* transition = new VEffectSource(nullptr, 1.0);
        transition->setStart(i * 4.0 + 3.5);
        // The flag `true` marks the track as borrowed: the transition refers to it, while the main
        // track keeps it and is the one to clip and watch it.
        transition->setInnerTrack(sub, true);
        track->addEffect(transition);
    }
    sub->buildLists();
    map.addTrack(track);
    map.layout(0);
    // The last piece ends at 59 * 4 + 3.5 + 1 = 240.5, yet the duration is 240: the sub-track's
    // pieces do not lengthen the map. That leaves 240 - 239.5 = 0.5 s of this piece after the
    // clip.
    ASSERT_DOUBLE_EQ(map.getDuration(), kTransitions * 4.0);
    ASSERT_TRUE(map.clip(-1, -1));
    ItemWatcher watcher;
    map.watch(&watcher);
    // A walk through the borrowing transitions as well would show here as counts above 1.
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i]->clips, 1) << "piece " << i;
        EXPECT_EQ(pieces[i]->watches, 1) << "piece " << i;
    }
    // The last piece reached past the row's end: the one clip still cut it to the window.
    EXPECT_DOUBLE_EQ(pieces.back()->getFileDuration(), 0.5);
}

TEST(SourceMapTest, CopiesHaveTheirOwnLanes) {
    SourceMap map;
    auto* track = new SourceTrack();
    track->addSource(Clip(0, 4));
    track->addSource(Clip(3, 3));
    map.addTrack(track);
    map.layout(2);
    // The caller owns the clone. It must share nothing with the original: its sources are new
    // objects, and its track's owner is the copy, not the map it came from.
    std::unique_ptr<PlayerSource> copy(map.clone());
    auto* copyMap = dynamic_cast<SourceMap*>(copy.get());
    ASSERT_NE(copyMap, nullptr);
    ASSERT_EQ(copyMap->tracks().size(), 1u);
    SourceTrack* copyTrack = copyMap->tracks()[0];
    EXPECT_EQ(Lanes(*copyTrack), Lanes(*track));
    EXPECT_NE(copyTrack->mediaLists()[0]->sources[0], track->mediaLists()[0]->sources[0]);
    EXPECT_EQ(copyTrack->getOwner(), copyMap);
    EXPECT_DOUBLE_EQ(copyMap->getStart(), 2.0);
    EXPECT_DOUBLE_EQ(copyMap->getDuration(), 6.0);
}

// The expected order is the sub-track, the track's own lane, the inner tracks of its effects, the
// inner tracks of the effect tracks, and nested maps last, even though the nested map is added
// before the effects.
TEST(SourceMapTest, MediaLanesAreGatheredInDecodingOrder) {
    EffectTable effects;
    SourceMap map;
    // Main track: a sub-track lane, the track's own lane, a nested map, an effect with an inner track.
    auto* main = new SourceTrack();
    map.addTrack(main);
    main->addSource(Clip(0, 5));
    main->subTrack()->addSource(Clip(1, 1));
    main->subTrack()->buildLists();
    auto* nested = new SourceMap();
    auto* nestedTrack = new SourceTrack();
    nestedTrack->addSource(Clip(0, 2));
    nested->addTrack(nestedTrack);
    // Placed at 6, behind the clip that ends at 5, so it does not overlap that clip.
    nested->layout(6);
    main->addSource(nested);
    auto* carrier = new VEffectSource(effects.MakeEffect(false), 8.0);
    auto* inner = new SourceTrack();
    inner->addSource(Clip(0, 3));
    inner->buildLists();
    carrier->setInnerTrack(inner, false);
    main->addEffect(carrier);
    auto* borrowing = new VEffectSource(effects.MakeEffect(false), 8.0);
    borrowing->setInnerTrack(main->subTrack(), true);  // lent: its lanes are the sub-track's
    main->addEffect(borrowing);
    // Effect track with an inner track too.
    auto* fxTrack = new SourceTrack();
    auto* fxCarrier = new VEffectSource(effects.MakeEffect(false), 8.0);
    auto* fxInner = new SourceTrack();
    fxInner->addSource(Clip(0, 1));
    fxInner->buildLists();
    fxCarrier->setInnerTrack(fxInner, false);
    fxTrack->addEffect(fxCarrier);
    map.addEffectTrack(fxTrack);
    map.layout(0);
    // Both effects count as carriers, the borrowing one too, but its lanes must not appear a
    // second time in the gathered list.
    EXPECT_EQ(main->carriers().size(), 2u);

    std::vector<ObjectAttribute*> attributes;
    const std::vector<MediaList*> lanes = map.getSources(&attributes);
    const std::vector<MediaList*> expected = {
        static_cast<MediaList*>(main->subTrack()->mediaLists()[0]),
        static_cast<MediaList*>(main->mediaLists()[0]),
        static_cast<MediaList*>(inner->mediaLists()[0]),
        static_cast<MediaList*>(fxInner->mediaLists()[0]),
        static_cast<MediaList*>(nestedTrack->mediaLists()[0]),
    };
    EXPECT_EQ(lanes, expected);
    // The attribute list is optional; null asks for the lanes alone.
    EXPECT_EQ(map.getSources(nullptr), expected);  // cached

    SourceMap empty;
    empty.layout(0);
    EXPECT_TRUE(empty.getSources(nullptr).empty());
}

// The text source contributes its block's attribute but no media lane, hence one lane and two
// attributes, the media one first.
TEST(SourceMapTest, GatheringCollectsTheBlockAttributesInUseAndPrepareOpensTheLanes) {
    fwtest::TempFolder folder;
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder.File("a.mp4"), 0.4));
    TestMediaFile file("fileA", 4.0);
    auto block = std::make_unique<MediaFileBlock>(&file);
    ASSERT_TRUE(block->InitAttribute());
    TestMediaFile subtitleFile("subA", 4.0);
    auto subtitleBlock = std::make_unique<MediaFileBlock>(&subtitleFile);
    ASSERT_TRUE(subtitleBlock->InitAttribute());

    SourceMap map;
    auto* track = new SourceTrack();
    auto* clip = new VideoSource(block.get(), nullptr, createFileFmt(-1, FILE_KIND_VIDEO, folder.File("a.mp4"), 0, "", 1),
                                 nullptr, nullptr);
    track->addSource(clip);
    map.addTrack(track);
    auto* subtitles = new SourceTrack();
    subtitles->addSource(new TextSource(subtitleBlock.get(), nullptr, nullptr, nullptr, nullptr));
    map.addSubtitleTrack(subtitles);
    map.layout(0);
    std::vector<ObjectAttribute*> attributes;
    ASSERT_EQ(map.getSources(&attributes).size(), 1u);
    EXPECT_EQ(attributes, (std::vector<ObjectAttribute*>{block->GetAttribute(), subtitleBlock->GetAttribute()}));

    ItemWatcher stale;  // no refresh running: not valid
    // The invalid watcher has to be tried first: once the file is open, a skipped opening could no
    // longer be told from a done one. With a null watcher nothing holds the opening back.
    map.prepare(&stale);
    EXPECT_EQ(clip->getMediaFile()->formatContext, nullptr);
    map.prepare(nullptr);
    EXPECT_NE(clip->getMediaFile()->formatContext, nullptr);
}

}  // namespace

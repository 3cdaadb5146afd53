// The item watcher on the real timeline model with probed media files: shared inputs, edits that
// release them, attributes of destroyed blocks, refreshes interrupted by edits, several players.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EffectDoubles.h"
#include "app/CreateMediaFileResource.h"
#include "attr/CMediaAttribute.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "player/ItemWatcher.h"
#include "player/SourceMap.h"
#include "support/MediaFixtures.h"
#include "support/ProbedMediaFile.h"

namespace {

class ItemWatcherTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new fwtest::TempFolder();
        ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder->File("a.mp4"), 1.0));
        ASSERT_TRUE(fwtest::MakeVideoOnly(folder->File("b.mp4"), 1.0));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    ItemWatcherTest() {
        fileA.reset(CreateMediaFileResource(nullptr, folder->File("a.mp4").c_str(), "A"));
        fileB.reset(CreateMediaFileResource(nullptr, folder->File("b.mp4").c_str(), "B"));
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
    }

    TrackBase* Main() { return static_cast<TrackBase*>(timeline->GetChild(0)); }

    MediaFileBlock* Block(MediaFileResource* file, double startMs) {
        auto* block = new MediaFileBlock(file);
        EXPECT_TRUE(block->InitAttribute());
        EXPECT_TRUE(Main()->AddBlock(block, startMs));
        return block;
    }

    static CMediaAttribute* Media(BlockResource* block) {
        return dynamic_cast<CMediaAttribute*>(block->GetAttribute());
    }

    // A video source of the block's video stream, shared by the attribute's source id.
    static VideoSource* Source(MediaFileBlock* block, int64_t id = 0) {
        CMediaAttribute* media = Media(block);
        auto* file = dynamic_cast<MediaFileResource*>(block->GetResource());
        const int64_t fileId = id != 0 ? id : static_cast<int64_t>(media->getVideoSourceId());
        return new VideoSource(block, nullptr,
                               createFileFmt(fileId, FILE_KIND_VIDEO, file->GetPath(), media->getVideoIndex(), "", 1),
                               nullptr, media->getVideoAttribute());
    }

    // A laid-out one-track map of the sources as a player takes it: registered with the watcher, its
    // lanes and the attributes in use gathered at once.
    struct Played {
        std::unique_ptr<SourceMap> map;
        std::vector<MediaList*> lanes;
        std::vector<ObjectAttribute*> attributes;
    };
    static std::unique_ptr<Played> Map(const std::vector<VideoSource*>& sources, ItemWatcher& watcher) {
        auto played = std::make_unique<Played>();
        played->map = std::make_unique<SourceMap>();
        auto* track = new SourceTrack();
        for (VideoSource* source : sources) {
            track->addSource(source);
        }
        played->map->addTrack(track);
        played->map->layout(0);
        played->map->watch(&watcher);
        played->lanes = played->map->getSources(&played->attributes);
        return played;
    }

    // The player's refresh with the map as its new video map.
    static bool Refresh(ItemWatcher& watcher, const Played* played) {
        watcher.beginUpdate();
        if (played != nullptr) {
            watcher.markInUse(played->lanes, {}, played->attributes);
        } else {
            watcher.markInUse({}, {}, {});
        }
        return watcher.endUpdate();
    }

    static void OpenAll(Played& played, ItemWatcher& watcher) {
        for (MediaList* list : played.lanes) {
            for (PlayerSource* source : list->sources) {
                ASSERT_TRUE(static_cast<MediaSource*>(source)->open(&watcher));
            }
        }
    }

    static fwtest::TempFolder* folder;
    std::unique_ptr<MediaFileResource> fileA;
    std::unique_ptr<MediaFileResource> fileB;
    std::unique_ptr<MainTimeline> timeline;
};

fwtest::TempFolder* ItemWatcherTest::folder = nullptr;

TEST_F(ItemWatcherTest, SourcesOfOneStreamShareOneInput) {
    ItemWatcher watcher;
    EXPECT_GT(watcher.getId(), 0);
    MediaFileBlock* block = Block(fileA.get(), 0);
    VideoSource* first = Source(block);
    VideoSource* second = Source(block);
    second->setStart(2);
    VideoSource* own = Source(block, -1);
    own->setStart(4);
    auto map = Map({first, second, own}, watcher);
    OpenAll(*map, watcher);
    EXPECT_EQ(watcher.cachedInputCount(), 1u);
    EXPECT_NE(first->getMediaFile()->formatContext, nullptr);
    EXPECT_EQ(first->getMediaFile()->formatContext, second->getMediaFile()->formatContext);
    EXPECT_NE(own->getMediaFile()->formatContext, first->getMediaFile()->formatContext);
    EXPECT_GT(first->getMediaFile()->timeBase.den, 0);
    EXPECT_TRUE(Media(block)->IsHeldByPlayer());
    EXPECT_TRUE(Refresh(watcher, map.get()));
    EXPECT_EQ(watcher.cachedInputCount(), 1u);
}

TEST_F(ItemWatcherTest, RemovingAClipReleasesItsInputAtTheNextRefreshUnlessPutBack) {
    ItemWatcher watcher;
    MediaFileBlock* block = Block(fileA.get(), 0);
    auto map = Map({Source(block)}, watcher);
    OpenAll(*map, watcher);
    ASSERT_EQ(watcher.cachedInputCount(), 1u);

    // Remove and undo before the refresh: nothing goes.
    GraphicItem* taken = Main()->RemoveChild(block);
    ASSERT_EQ(taken, block);
    Main()->InsertChild(0, block);
    EXPECT_TRUE(Refresh(watcher, nullptr));
    EXPECT_EQ(watcher.cachedInputCount(), 1u);

    // Remove and refresh with maps that no longer read it: the input is closed.
    taken = Main()->RemoveChild(block);
    EXPECT_FALSE(watcher.isValid());
    EXPECT_TRUE(Refresh(watcher, nullptr));
    EXPECT_EQ(watcher.cachedInputCount(), 0u);
    delete taken;
}

TEST_F(ItemWatcherTest, AnotherClipOfTheSameStreamKeepsTheInputOpen) {
    ItemWatcher watcher;
    MediaFileBlock* block = Block(fileA.get(), 0);
    auto map = Map({Source(block)}, watcher);
    OpenAll(*map, watcher);
    const int64_t id = static_cast<int64_t>(Media(block)->getVideoSourceId());
    std::unique_ptr<GraphicItem> taken(Main()->RemoveChild(block));
    // The new maps still read that stream through a piece that has no block any more.
    auto piece = Map({new VideoSource(nullptr, fileA.get(),
                                      createFileFmt(id, FILE_KIND_VIDEO, fileA->GetPath(), 0, "", 1), nullptr,
                                      nullptr)},
                     watcher);
    EXPECT_TRUE(Refresh(watcher, piece.get()));
    EXPECT_EQ(watcher.cachedInputCount(), 1u);
}

TEST_F(ItemWatcherTest, ADestroyedBlocksAttributeLivesUntilARefreshNoLongerUsesIt) {
    EffectTable effects;
    ItemWatcher watcher;
    std::vector<ObjectAttribute*> told;
    watcher.setCtrlMgr([&](ObjectAttribute* videoAttribute) { told.push_back(videoAttribute); });
    MediaFileBlock* block = Block(fileA.get(), 0);
    CMediaAttribute* attribute = Media(block);
    ObjectAttribute* videoAttribute = attribute->getVideoAttribute();
    auto map = Map({Source(block)}, watcher);
    OpenAll(*map, watcher);

    delete Main()->RemoveChild(block);  // removed, then freed as when the undo history lets go of it
    EXPECT_EQ(told, std::vector<ObjectAttribute*>{videoAttribute});
    EXPECT_TRUE(watcher.holdsCandidate(attribute));
    // The old maps still render with it: it is in use and stays, with the input.
    EXPECT_TRUE(Refresh(watcher, map.get()));
    EXPECT_TRUE(watcher.holdsCandidate(attribute));
    EXPECT_EQ(attribute->getVideoAttribute(), videoAttribute);  // still alive (the sanitizer checks)
    EXPECT_EQ(watcher.cachedInputCount(), 1u);
    map.reset();
    // The next refresh without it releases attribute and input.
    EXPECT_TRUE(Refresh(watcher, nullptr));
    EXPECT_FALSE(watcher.holdsCandidate(attribute));
    EXPECT_EQ(watcher.cachedInputCount(), 0u);
}

TEST_F(ItemWatcherTest, AnEditDuringARefreshMakesItFail) {
    ItemWatcher watcher;
    MediaFileBlock* block = Block(fileA.get(), 0);
    auto map = Map({Source(block)}, watcher);
    OpenAll(*map, watcher);
    watcher.beginUpdate();
    std::atomic<bool> edited{false};
    GraphicItem* taken = nullptr;
    // The edit flags the refresh at once, then waits for it to finish.
    std::thread editor([&] {
        taken = Main()->RemoveChild(block);
        edited = true;
    });
    for (int i = 0; i < 5000 && watcher.isValid(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(watcher.isValid());
    EXPECT_FALSE(edited);
    watcher.markInUse(map->lanes, {}, map->attributes);
    EXPECT_FALSE(watcher.endUpdate());
    editor.join();
    EXPECT_TRUE(edited);
    EXPECT_EQ(watcher.cachedInputCount(), 1u);  // the removal came after the refresh
    delete taken;
}

// A probed media file whose reader is named as the test says.
class NamedProbedFile : public ProbedMediaFile {
public:
    NamedProbedFile(std::string reader, const std::string& path)
        : ProbedMediaFile([] {
              std::vector<std::unique_ptr<CTrack>> tracks;
              tracks.push_back(ProbedMediaFile::Video(0, 1.0, {25, 1}));
              return tracks;
          }),
          reader_(std::move(reader)) {
        GetInfo(path.c_str());
    }
    std::string OpenWith() override { return reader_; }

private:
    std::string reader_;
};

TEST_F(ItemWatcherTest, HeicPicturesAreNeverMarkedInUse) {
    for (const char* reader : {"HEIC", "FFMPEG"}) {
        SCOPED_TRACE(reader);
        NamedProbedFile file(reader, folder->File("b.mp4"));
        ItemWatcher watcher;
        MediaFileBlock* block = Block(&file, 0);
        VideoSource* source = Source(block);
        auto map = Map({source}, watcher);
        OpenAll(*map, watcher);
        ASSERT_EQ(watcher.cachedInputCount(), 1u);
        Main()->RemoveChild(block);
        Main()->InsertChild(0, block);
        Main()->RemoveChild(block);  // the ids are candidates now
        EXPECT_TRUE(Refresh(watcher, map.get()));
        EXPECT_EQ(watcher.cachedInputCount(), std::string(reader) == "HEIC" ? 0u : 1u);
        map.reset();
        delete block;  // out of its track already
        EXPECT_TRUE(Refresh(watcher, nullptr));
    }
}

TEST_F(ItemWatcherTest, TwoPlayersReleaseASharedAttributeOnceAndGiveBlocksTheirAttributesBack) {
    MediaFileBlock* gone = Block(fileA.get(), 0);
    MediaFileBlock* kept = Block(fileB.get(), 2000);
    CMediaAttribute* keptAttribute = Media(kept);
    {
        ItemWatcher first;
        ItemWatcher second;
        auto mapFirst = Map({Source(gone), Source(kept)}, first);
        auto mapSecond = Map({Source(gone), Source(kept)}, second);
        CMediaAttribute* goneAttribute = Media(gone);
        delete Main()->RemoveChild(gone);
        EXPECT_TRUE(first.holdsCandidate(goneAttribute));
        EXPECT_TRUE(second.holdsCandidate(goneAttribute));
        mapFirst.reset();
        EXPECT_TRUE(Refresh(first, nullptr));  // the second player still holds it
        EXPECT_FALSE(first.holdsCandidate(goneAttribute));
        EXPECT_TRUE(Refresh(second, mapSecond.get()));
        EXPECT_TRUE(second.holdsCandidate(goneAttribute));
        EXPECT_TRUE(keptAttribute->IsHeldByPlayer());
    }  // the second destroys it; the sanitizer sees a double release or a leak
    EXPECT_FALSE(keptAttribute->IsHeldByPlayer());
    // Events of the watchers that are gone remove their registrations and do nothing else.
    Main()->RemoveChild(kept);
    Main()->InsertChild(0, kept);
}

TEST_F(ItemWatcherTest, AReplacedAttributeIsLetGoAtTheNextSuccessfulRefresh) {
    ItemWatcher watcher;
    MediaFileBlock* block = Block(fileA.get(), 0);
    std::unique_ptr<ObjectAttribute> old(block->GetAttribute());  // the replacing edit keeps it
    auto map = Map({Source(block)}, watcher);
    ObjectAttribute* replacement = fileB->GetAttribute();
    block->ChangeResource(fileB.get(), replacement);
    EXPECT_FALSE(watcher.isValid());
    auto next = Map({Source(block)}, watcher);
    EXPECT_TRUE(replacement->IsHeldByPlayer());
    EXPECT_TRUE(old->IsHeldByPlayer());
    EXPECT_TRUE(Refresh(watcher, map.get()));  // the old maps still use it
    EXPECT_TRUE(old->IsHeldByPlayer());
    map.reset();
    EXPECT_TRUE(Refresh(watcher, next.get()));
    EXPECT_FALSE(old->IsHeldByPlayer());
}

TEST_F(ItemWatcherTest, ARefreshClosesTheInputsOpenedLeastRecentlyBeyondTheBound) {
    // Every clip visited once (seeks and playback along a long row): the cache keeps only the
    // latest inputs once a refresh runs, and a clip visited again opens its input afresh.
    constexpr size_t kVisited = ItemWatcher::kMaxCachedInputs + 8;
    ItemWatcher watcher;
    std::vector<MediaFileBlock*> blocks;
    for (size_t i = 0; i < kVisited; ++i) {
        blocks.push_back(Block(fileA.get(), 2000.0 * static_cast<double>(i)));
    }
    std::vector<VideoSource*> sources;
    for (MediaFileBlock* block : blocks) {
        sources.push_back(Source(block));
    }
    auto visited = Map(sources, watcher);
    OpenAll(*visited, watcher);
    ASSERT_EQ(watcher.cachedInputCount(), kVisited);

    // The map still playing holds its inputs: a refresh with it closes none of them.
    EXPECT_TRUE(Refresh(watcher, visited.get()));
    EXPECT_EQ(watcher.cachedInputCount(), kVisited);

    // The next edit's maps are new: the refresh closes the eight opened first.
    visited.reset();
    std::vector<VideoSource*> fresh;
    for (MediaFileBlock* block : blocks) {
        fresh.push_back(Source(block));
    }
    auto next = Map(fresh, watcher);
    EXPECT_TRUE(Refresh(watcher, next.get()));
    EXPECT_EQ(watcher.cachedInputCount(), ItemWatcher::kMaxCachedInputs);
    for (size_t i : {kVisited - 1, size_t{8}}) {
        ASSERT_TRUE(fresh[i]->open(&watcher));
        EXPECT_EQ(watcher.cachedInputCount(), ItemWatcher::kMaxCachedInputs) << "clip " << i << " was still open";
    }
    ASSERT_TRUE(fresh[0]->open(&watcher));
    EXPECT_EQ(watcher.cachedInputCount(), ItemWatcher::kMaxCachedInputs + 1) << "the first clip's input opened again";
    EXPECT_NE(fresh[0]->getMediaFile()->formatContext, nullptr);
}

TEST_F(ItemWatcherTest, ResetClosesEveryCachedInput) {
    ItemWatcher watcher;
    MediaFileBlock* a = Block(fileA.get(), 0);
    MediaFileBlock* b = Block(fileB.get(), 2000);
    auto map = Map({Source(a), Source(b)}, watcher);
    OpenAll(*map, watcher);
    EXPECT_EQ(watcher.cachedInputCount(), 2u);
    watcher.reset();
    EXPECT_EQ(watcher.cachedInputCount(), 0u);
}

}  // namespace

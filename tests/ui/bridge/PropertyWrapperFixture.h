#pragma once
// What the clip property wrapper tests share: a real engine timeline with its default tracks behind
// a real timeline wrapper (recording track mirrors), clips over real probed media that ffmpeg
// makes once per run, the real main preview player with a counting player interposed, and counts
// of the notifications the wrappers post.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <cfloat>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TimelineRecorders.h"
#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineMirror.h"
#include "bridge/TimelineWrapper.h"
#include "gl/CFrameRenderer.h"
#include "gl/GlTestSupport.h"
#include "model/BlockResource.h"
#include "model/ImageFileBlock.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "resource/MediaFileResource.h"
#include "support/CountingPlayer.h"
#include "support/MediaFixtures.h"
#include "support/QuietPlayerDelegate.h"
#include "util/MainThread.h"
#include "util/NotificationCenter.h"

namespace proptest {

// Rows of the default (full) track layout.
enum Row : int { kMainRow = 0, kOverlayRow = 1, kEffectRow = 2, kAudioRow = 3, kSubtitleRow = 4 };

// A clip as the timeline views would make it over an engine block; the kind may be forced to one
// the engine block alone would not give (a freeze frame, an opener, a marker text).
class PropertyClip : public TimelineClipMirror {
public:
    PropertyClip(BlockBase* block, TimelineTrackMirror* track) : block_(block), track_(track) {}
    BlockBase* c_pointer() const override { return block_; }
    TimelineTrackMirror* track() const override { return track_; }
    bool selectedState() const override { return false; }
    double start() const override { return block_->GetStart(); }
    double end() const override { return block_->GetEnd(); }
    QString mediaFilePath() const override { return {}; }
    void cleanTags() override {}
    void setTagType(int, double) override {}
    int clipKind() const override { return kind >= 0 ? kind : TimelineClipMirror::clipKind(); }
    bool isMarkType() const override { return markType; }
    bool isLocalFile() const override { return localFile; }
    void updateResClipFrame() override { ++frameUpdates; }

    int kind = -1;
    bool markType = false;
    bool localFile = false;
    int frameUpdates = 0;

private:
    BlockBase* block_;
    TimelineTrackMirror* track_;
};

// Media made once per run: "av30" 30 s of video (5 frames a second) with a tone, "v4" 4 s of video without audio,
// "a30" 30 s of a tone alone, "pic" a picture.
inline std::string Media(const std::string& name) {
    static fwtest::TempFolder* folder = new fwtest::TempFolder();  // kept to the end of the run
    static std::map<std::string, std::string> made;
    if (auto it = made.find(name); it != made.end()) {
        return it->second;
    }
    bool ok = false;
    std::string path;
    if (name == "av30") {
        path = folder->Path() + "/av30.mp4";
        ok = fwtest::MakeVideoWithAudio(path, 30.0, "5");  // few frames: quick to make
    } else if (name == "v4") {
        path = folder->Path() + "/v4.mp4";
        ok = fwtest::MakeVideoOnly(path, 4.0);
    } else if (name == "a30") {
        path = folder->Path() + "/a30.m4a";
        ok = fwtest::MakeAudioOnly(path, 30.0);
    } else if (name == "pic") {
        path = folder->Path() + "/pic.png";
        ok = fwtest::MakePicture(path);
    }
    if (!ok) {
        ADD_FAILURE() << "ffmpeg could not make " << name;
        return {};
    }
    made[name] = path;
    return path;
}

class PropertyWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        InstallMainThreadDispatcher();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->SetCompactTrackLayout(0);
        timeline->InitDefaultTracks();
        timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);
        wrapper = std::make_unique<TimelineWrapper>(timeline.get(), nullptr);
        ASSERT_EQ(wrapper->tracks().size(), 5u);
        ASSERT_EQ(wrapper->tracks()[kMainRow]->type(), TRACK_KIND_VIDEO);
        ASSERT_EQ(wrapper->tracks()[kOverlayRow]->type(), TRACK_KIND_OVERLAY);
        ASSERT_EQ(wrapper->tracks()[kAudioRow]->type(), TRACK_KIND_AUDIO);
        player = MediaPlayerWrapper::initMainPlayer(nullptr, &delegate, PlayerEngineContext{}, timeline.get());
        counting = new CountingPlayer(player->exchangePlayerInst(nullptr));
        player->exchangePlayerInst(counting);
        player->setTimelineClip(timeline.get(), nullptr);
        NotificationCenter::defaultCenter().observe(
            QString::fromLatin1(TimelineWrapper::kTimelineDataDidChanged), &observer,
            [this](QObject* sender, const QVariantMap& info) {
                ++dataChanged;
                lastDataSender = sender;
                lastDataInfo = info;
            });
        NotificationCenter::defaultCenter().observe(QString::fromLatin1(TimelineWrapper::kClipPropertyDidChanged),
                                                    &observer, [this](QObject*, const QVariantMap&) {
                                                        ++propertyChanged;
                                                    });
    }

    void TearDown() override {
        QObject::disconnect(&NotificationCenter::defaultCenter(), nullptr, &observer, nullptr);
        if (player != nullptr) {
            if (counting != nullptr) {
                player->exchangePlayerInst(counting->real());
                delete counting;
                counting = nullptr;
            }
            player->stop();
            player->prepareRemove();
            player.reset();
        }
        clips.clear();
        wrapper.reset();
        timeline.reset();
        resources.clear();
        QCoreApplication::processEvents();
        RemoveMainThreadDispatcher();
    }

    // A clip of `media` (see Media) on track `row` at `startMs`; with `endMs` its end is trimmed
    // there (no undo step is left).
    PropertyClip* Place(const std::string& media, int row, double startMs, double endMs = -1.0) {
        return PlaceFile(Media(media), row, startMs, endMs);
    }
    // The same of the media file at `path`.
    PropertyClip* PlaceFile(const std::string& path, int row, double startMs, double endMs = -1.0) {
        MediaFileResource* resource = CreateMediaFileResource(nullptr, path.c_str(), nullptr);
        if (resource == nullptr) {
            ADD_FAILURE() << "no resource for " << path;
            return nullptr;
        }
        Keep(std::unique_ptr<MediaFileResource>(resource));
        BlockResource* block = resource->IsImage() ? static_cast<BlockResource*>(new ImageFileBlock(resource))
                                                   : static_cast<BlockResource*>(new MediaFileBlock(resource));
        EXPECT_TRUE(block->InitAttribute());
        auto* track = dynamic_cast<TrackBase*>(timeline->GetChild(row));
        EXPECT_TRUE(track != nullptr && track->AddBlock(block, startMs));
        if (endMs >= 0.0) {
            EXPECT_TRUE(timeline->Trime(block, 0.0, endMs - block->GetEnd()));
            timeline->GetCommandManager().Clear();
        }
        return Mirror(block, row);
    }

    PropertyClip* Mirror(BlockBase* block, int row) {
        clips.push_back(std::make_unique<PropertyClip>(block, wrapper->tracks()[static_cast<size_t>(row)].get()));
        return clips.back().get();
    }

    int Refreshes() const { return counting->refreshFrames.load(); }
    bool CanUndo() { return timeline->GetCommandManager().CanUndo(); }

    // Keeps a resource until the timeline's blocks are gone.
    template <typename T>
    T* Keep(std::unique_ptr<T> resource) {
        T* raw = resource.get();
        resources.push_back(std::move(resource));
        return raw;
    }

    std::vector<std::unique_ptr<Resource>> resources;  // outlive the timeline's blocks
    std::unique_ptr<MainTimeline> timeline;
    RecordingMirrorFactory factory;
    std::unique_ptr<TimelineWrapper> wrapper;
    QuietPlayerDelegate delegate;
    std::shared_ptr<MediaPlayerWrapper> player;
    CountingPlayer* counting = nullptr;  // interposed in `player`
    std::vector<std::unique_ptr<PropertyClip>> clips;
    QObject observer;
    int dataChanged = 0;
    QObject* lastDataSender = nullptr;
    QVariantMap lastDataInfo;
    int propertyChanged = 0;
};

}  // namespace proptest

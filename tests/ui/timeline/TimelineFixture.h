#pragma once
// A real main timeline (video, overlay, video effect, audio and subtitle track) behind the bridge's
// timeline wrapper with the timeline views' object factory, media made by ffmpeg's lavfi, a
// recording row cell as the agent of every track, and notification logs.

#include "support/ScratchDir.h"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "bridge/TimelineWrapper.h"
#include "model/AbleVideoTrackBlock.h"
#include "model/ImageFileBlock.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/ModelDoubles.h"
#include "timeline/TimelineClipData.h"
#include "ui/bridge/TimelineRecorders.h"  // SpinUntil
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineObjectFactory.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/MainThread.h"
#include "util/NotificationCenter.h"

namespace timelinetest {

// Lets queued deliveries run for a while (for checking that nothing arrives).
inline void Drain(int ms = 100) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// A row cell that writes every message as "<message> <clip name>" (or "status <track>").
class RecordingCell : public QObject, public TimelineTrackAgent {
public:
    QObject* agentObject() override { return this; }
    void addResClip(TimelineClipData* c) override { Note("add", c); }
    void removeResClip(TimelineClipData* c) override { Note("remove", c); }
    void statusDidChange(TimelineTrackWrapper* t) override {
        offGuiThread = offGuiThread || !IsGuiThread();
        log.push_back("status " + t->name().toStdString());
    }
    void updateResClipFrame(TimelineClipData* c) override { Note("frame", c); }
    void updateResClip(TimelineClipData* c) override { Note("clip", c); }
    void updateResColor(TimelineClipData* c) override { Note("color", c); }
    void updateResThumb(TimelineClipData* c) override { Note("thumb", c); }

    void Note(const char* what, TimelineClipData* c) {
        offGuiThread = offGuiThread || !IsGuiThread();
        log.push_back(std::string(what) + " " + c->name().toStdString());
    }
    size_t Count(const std::string& line) const { return static_cast<size_t>(std::count(log.begin(), log.end(), line)); }

    std::vector<std::string> log;
    bool offGuiThread = false;
};

// Notifications of one name as (sender, reason or -1 without user information).
struct Posted {
    Posted(const QString& name, const char* reasonKey) {
        NotificationCenter::defaultCenter().observe(name, &context, [this, reasonKey](QObject* sender, const QVariantMap& info) {
            const QVariant reason = info.value(QString::fromLatin1(reasonKey));
            offGuiThread = offGuiThread || !IsGuiThread();
            entries.emplace_back(sender, reason.isValid() ? static_cast<int>(reason.toUInt()) : -1);
        });
    }
    std::vector<int> ReasonsFor(QObject* sender) const {
        std::vector<int> out;
        for (const auto& [s, reason] : entries) {
            if (s == sender) {
                out.push_back(reason);
            }
        }
        return out;
    }
    QObject context;
    std::vector<std::pair<QObject*, int>> entries;
    bool offGuiThread = false;
};

// Thumbnail requests as "<clip name> <real time>".
class RecordingThumbnailQueue : public TimelineThumbnailQueue {
public:
    RecordingThumbnailQueue() { SetTimelineThumbnailQueue(this); }
    ~RecordingThumbnailQueue() override { SetTimelineThumbnailQueue(nullptr); }
    void addTask(TimelineClipData* clip, double realTimeMs) override {
        added.push_back(clip->name().toStdString() + " " + std::to_string(static_cast<int>(realTimeMs)));
    }
    void removeTask(TimelineClipData* clip) override { removed.push_back(clip->name().toStdString()); }
    std::vector<std::string> added;
    std::vector<std::string> removed;
};

// Rows of the default tracks.
enum Row { kVideo = 0, kOverlay = 1, kEffect = 2, kAudio = 3, kSubtitle = 4 };

class TimelineFixture : public ::testing::Test {
protected:
    // The generated media, kept across the suite's processes (each test runs in its own): made
    // once under a private name and renamed into place, so concurrent runs never read half a file.
    static void SetUpTestSuite() {
        std::filesystem::create_directories(MediaFolder());
        for (int seconds : {4, 6, 10}) {
            Ensure("clip" + std::to_string(seconds) + ".mp4",
                   [seconds](const std::string& path) { return fwtest::MakeVideoOnly(path, seconds); });
        }
        Ensure("voice.mp4", [](const std::string& path) { return fwtest::MakeVideoWithAudio(path, 2.0); });
        Ensure("still.png", [](const std::string& path) { return fwtest::MakePicture(path); });
    }
    static std::string MediaFolder() { return fwtest::TestTmpDir() + "/timeline-media"; }
    static std::string MediaFile(const std::string& name) { return MediaFolder() + "/" + name; }
    static void Ensure(const std::string& name, const std::function<bool(const std::string&)>& make) {
        if (std::filesystem::exists(MediaFile(name))) {
            return;
        }
        const std::string part = MediaFolder() + "/part-" + std::to_string(getpid()) + "-" + name;
        ASSERT_TRUE(make(part)) << name;
        std::filesystem::rename(part, MediaFile(name));
    }

    void SetUp() override {
        // The moment of the last undo is the process's: one in an earlier test would still animate
        // this test's layouts for a second. Setting the clock forgets it.
        TimelineWrapper::setClock({});
        InstallMainThreadDispatcher();
        SetTimelineMirrorFactory(&factory);
        timeline.SetCompactTrackLayout(0);
        timeline.InitDefaultTracks();
        timeline.UpdateVisibleRange(false, 0.0, 60000.0);
        wrapper = std::make_unique<TimelineWrapper>(&timeline, nullptr);
        for (const auto& track : wrapper->tracks()) {
            auto cell = std::make_unique<RecordingCell>();
            static_cast<TimelineTrackWrapper*>(track.get())->setAgent(cell.get());
            cells.push_back(std::move(cell));
        }
    }
    void TearDown() override {
        wrapper.reset();
        QCoreApplication::processEvents();
        SetTimelineMirrorFactory(nullptr);
        RemoveMainThreadDispatcher();
        TimelineWrapper::setClock({});
    }

    TimelineTrackWrapper* Track(int row) const {
        return static_cast<TimelineTrackWrapper*>(wrapper->tracks().at(static_cast<size_t>(row)).get());
    }
    RecordingCell& Cell(int row) { return *cells.at(static_cast<size_t>(row)); }
    TrackBase* ModelTrack(int row) const { return Track(row)->c_track(); }

    // A probed resource of one of the generated files ("clip4.mp4", "still.png", ...).
    MediaFileResource* Media(const std::string& name) {
        MediaFileResource* resource =
            CreateMediaFileResource(nullptr, MediaFile(name).c_str(), nullptr);
        EXPECT_NE(resource, nullptr) << name;
        resources.emplace_back(resource);
        return resource;
    }
    // Places a media (or picture) block of the file on a track at a start time.
    BlockBase* Place(int row, const std::string& name, double startMs) {
        MediaFileResource* resource = Media(name);
        BlockResource* block = resource->IsImage() ? static_cast<BlockResource*>(new ImageFileBlock(resource))
                                                   : static_cast<BlockResource*>(new MediaFileBlock(resource));
        EXPECT_TRUE(block->InitAttribute());
        EXPECT_TRUE(ModelTrack(row)->AddBlock(block, startMs));
        if (auto* video = dynamic_cast<VideoTrack*>(ModelTrack(row))) {
            video->PackBlocks();  // the main track lays its clips end to end
        }
        return block;
    }
    TimelineClipData* ClipOf(int row, const BlockBase* block) const { return Track(row)->clipOfBlock(block); }
    // Keeps a resource until the timeline is gone.
    template <typename T>
    T* Own(T* resource) {
        owned.emplace_back(resource);
        return resource;
    }
    // A transition of the main track joining two of its clips (either may be null), at a start.
    TransitionBlock* Join(BlockBase* from, BlockBase* to, double startMs) {
        auto* transition = new TransitionBlock(Effect("wipe"));
        transition->SetDuration(1000.0);
        transition->SetStart(startMs);
        if (from != nullptr) {
            dynamic_cast<AbleVideoTrackBlock*>(from)->SetOutTransition(transition);
        }
        if (to != nullptr) {
            dynamic_cast<AbleVideoTrackBlock*>(to)->SetInTransition(transition);
        }
        EXPECT_TRUE(dynamic_cast<VideoTrack*>(ModelTrack(kVideo))->AddTransition(transition));
        return transition;
    }
    // An effect resource that outlives the timeline.
    FakeEffectResource* Effect(const char* uuid) {
        effects.push_back(std::make_unique<FakeEffectResource>(uuid));
        return effects.back().get();
    }

    std::vector<std::unique_ptr<MediaFileResource>> resources;  // outlive the timeline
    std::vector<std::unique_ptr<FakeEffectResource>> effects;
    std::vector<std::unique_ptr<Resource>> owned;
    TimelineObjectFactory factory;
    MainTimeline timeline{nullptr};
    std::unique_ptr<TimelineWrapper> wrapper;
    std::vector<std::unique_ptr<RecordingCell>> cells;
};

}  // namespace timelinetest

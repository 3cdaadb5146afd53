// The timeline wrapper over a real platform application: projects loaded on the engine's load
// thread while the GUI thread reads the mirror, and library items dropped onto the timeline.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "TimelineRecorders.h"
#include "app/ProjectFixture.h"
#include "bridge/LibraryNode.h"
#include "bridge/TimelineWrapper.h"
#include "model/MainTimeline.h"
#include "model/TMResourceBookmark.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"

namespace {

// A library node over one engine item, as the media library would make it.
class RecordingNode : public ILibraryNode {
public:
    RecordingNode(GraphicItem* item, LibraryNodeKind kind, LibraryNodeClass nodeClass)
        : item_(item), kind_(kind), class_(nodeClass) {}
    LibraryNodeKind kind() const override { return kind_; }
    LibraryNodeClass nodeClass() const override { return class_; }
    GraphicItem* c_resource() const override { return item_; }
    QString name() const override { return QString::fromStdString(item_->GetTitle()); }
    QString UUID() const override { return QString::fromStdString(item_->GetUuid()); }
    void setInUse(bool) override {}
    void setFavoriteGroup(const std::shared_ptr<ILibraryGroup>&) override {}
    void setFavorite(bool) override {}

private:
    GraphicItem* item_;
    LibraryNodeKind kind_;
    LibraryNodeClass class_;
};

// A 2 s clip as the milestone asks for it: 320x180 at 25 fps with a sine tone.
bool MakeMilestoneClip(const std::string& path) {
    return fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "libx264", "-preset",
                              "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
}

class TimelineProjectTest : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        StartProjects();
    }
    void TearDown() override {
        wrapper.reset();
        QCoreApplication::processEvents();
        ProjectFixture::TearDown();
    }

    // Imports the file through the import thread and answers its library resource.
    Resource* Import(const std::string& path) {
        const auto ended = [this] {
            const auto events = fileEvents.Events();
            return std::any_of(events.begin(), events.end(),
                               [](const SeenEvent& e) { return e.process == LP_LOAD_FILE_END; });
        };
        EXPECT_TRUE(app->LoadMediaFilesToGroup({path}, app->GetResourceLists(CApplication::LIST_VIDEO)));
        EXPECT_TRUE(SpinUntil(ended, 30000));
        Idle();
        return app->FindMediaResource(MediaFileResource::MakeResourceId(path.c_str()));
    }

    std::vector<BlockBase*> MainTrackBlocks() {
        std::vector<BlockBase*> blocks;
        VideoTrack* track = app->GetMainTimeline()->GetMainVideoTrack();
        for (int i = 0; track != nullptr && i < track->GetChildCount(); ++i) {
            blocks.push_back(dynamic_cast<BlockBase*>(track->GetChild(i)));
        }
        return blocks;
    }

    RecordingMirrorFactory factory;
    RecordingAgent agent;
    std::unique_ptr<TimelineWrapper> wrapper;
};

TEST_F(TimelineProjectTest, DroppedLibraryClipBecomesOneClipOnTheMainTrack) {
    ASSERT_TRUE(NewProject("drop"));
    const std::string clipPath = work + "/clip.mp4";
    ASSERT_TRUE(MakeMilestoneClip(clipPath));
    Resource* resource = Import(clipPath);
    ASSERT_NE(resource, nullptr);
    app->SetProjectModified(false);

    wrapper = std::make_unique<TimelineWrapper>(app->GetMainTimeline(), nullptr);
    RecordingClip recent(nullptr, nullptr);
    wrapper->setRecentAddData(&recent);
    const LibraryNodeList nodes{
        std::make_shared<RecordingNode>(resource, LibraryNodeKind::MediaBase, LibraryNodeClass::Media)};
    resource->SetStatusFlag(0x1000);  // newly added

    // Leaving the timeline changes nothing.
    ASSERT_TRUE(wrapper->dragResourceBegin(nodes));
    EXPECT_TRUE(resource->HasStatusFlag(GIS_SELECTED));
    EXPECT_TRUE(wrapper->dragUpdatePoistion(0, 0));
    EXPECT_TRUE(wrapper->dragExit(nodes));
    EXPECT_TRUE(MainTrackBlocks().empty());
    EXPECT_FALSE(resource->HasStatusFlag(GIS_SELECTED));
    EXPECT_FALSE(app->IsProjectModified());

    NotificationLog changes(TimelineWrapper::kTimelineDataDidChanged);
    ASSERT_TRUE(wrapper->dragResourceBegin(nodes));
    EXPECT_TRUE(wrapper->dragUpdatePoistion(0, 0));
    ASSERT_TRUE(wrapper->dragEnd(nodes));

    const std::vector<BlockBase*> blocks = MainTrackBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_NEAR(blocks[0]->GetStart(), 0.0, 0.5);
    EXPECT_NEAR(blocks[0]->GetDuration(), 2000.0, 40.0);  // within one frame
    EXPECT_FALSE(resource->HasStatusFlag(GIS_SELECTED));
    EXPECT_FALSE(resource->HasStatusFlag(0x1000));  // the video list's newly-added marks are cleared
    QCoreApplication::processEvents();
    EXPECT_TRUE(app->IsProjectModified());
    ASSERT_FALSE(changes.entries.empty());
    EXPECT_EQ(changes.entries.back(), std::make_pair(static_cast<QObject*>(&recent), 1));

    // Moving the dropped clip: the end posts without user info.
    wrapper->parseTimelineData();
    auto* mainTrack = static_cast<RecordingTrack*>(wrapper->tracks()[0].get());
    mainTrack->refreshClips();
    ASSERT_EQ(mainTrack->contents().size(), 1u);
    TimelineClipMirror* clip = mainTrack->contents()[0];
    app->GetMainTimeline()->AddSelectedBlock(clip->c_pointer());
    changes.entries.clear();
    ASSERT_TRUE(wrapper->dragClipBegin({clip}));
    EXPECT_TRUE(wrapper->dragUpdatePoistion(1, 1000));  // onto the overlay track
    ASSERT_TRUE(wrapper->dragEnd({}));
    ASSERT_EQ(changes.entries.size(), 1u);
    EXPECT_EQ(changes.entries[0], std::make_pair(static_cast<QObject*>(nullptr), -1));

    // The audio editor's result: a file that cannot be imported changes nothing; the clip's own
    // file takes the marks (media time = clip time) and rebinds the clip.
    auto* edited = static_cast<RecordingClip*>(clip);
    edited->filePath = QString::fromStdString(clipPath);
    edited->tags = {{1, 100.0}};
    EXPECT_FALSE(wrapper->replaceAudioClip(clip, QString::fromStdString(work + "/missing.wav"), {0.5}));
    EXPECT_EQ(edited->tags.size(), 1u);
    NotificationLog properties(TimelineWrapper::kClipPropertyDidChanged);
    ASSERT_TRUE(wrapper->replaceAudioClip(clip, QString::fromStdString(clipPath), {0.5, 1.25}));
    EXPECT_EQ(edited->tags, (std::vector<std::pair<int, double>>{{1, 500.0}, {1, 1250.0}}));
    const auto marks = clip->c_pointer()->GetBookmarks(std::string());
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->GetStartTime(), 500.0);
    ASSERT_NE(dynamic_cast<TMResourceBookmark*>(marks[1]), nullptr);
    EXPECT_EQ(dynamic_cast<TMResourceBookmark*>(marks[1])->GetFileTime(), 1250.0);
    ASSERT_EQ(properties.entries.size(), 1u);
    EXPECT_EQ(properties.entries[0].first, clip);
}

TEST_F(TimelineProjectTest, LoadingOnTheLoadThreadNeverWaitsForTheGuiThread) {
    ASSERT_TRUE(NewProject("fifty"));
    const std::string clipPath = work + "/clip.mp4";
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(clipPath));
    MediaFileResource* media = AddMedia(clipPath, CApplication::LIST_VIDEO);
    ASSERT_NE(media, nullptr);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(Drop(media, i % 2 == 0 ? 0 : 1, i * 2000.0)) << i;
    }
    ASSERT_TRUE(app->SaveProject());
    Idle();
    const std::string file = ProjectFile("fifty");

    wrapper = std::make_unique<TimelineWrapper>(app->GetMainTimeline(), nullptr);
    wrapper->setAgent(&agent);
    MainTimeline* timeline = app->GetMainTimeline();
    const auto mirrorFollowsEngine = [&] {
        Idle();
        QCoreApplication::processEvents();
        ASSERT_TRUE(SpinUntil([&] { return static_cast<int>(wrapper->tracks().size()) == timeline->GetChildCount(); }));
        const auto tracks = wrapper->tracks();
        for (size_t i = 0; i < tracks.size(); ++i) {
            EXPECT_EQ(static_cast<GraphicItem*>(tracks[i]->c_track()), timeline->GetChild(static_cast<int>(i)));
        }
    };
    // The GUI thread keeps reading the mirror while another thread fills the timeline.
    int reads = 0;
    const auto readMirror = [&] {
        QCoreApplication::processEvents();
        for (const auto& track : wrapper->tracks()) {
            reads += track->index() >= 0 ? 1 : 0;
        }
        reads += wrapper->locked() ? 1 : 0;
    };

    // Once through the project loader: closed, then opened on its load thread.
    ASSERT_TRUE(app->CloseProject());
    ASSERT_TRUE(app->OpenProject(file));
    while (app->IsLoading()) {
        readMirror();
    }
    mirrorFollowsEngine();

    // Then the timeline step of that load again and again: the stored timeline read on a worker.
    rapidjson::Document stored;
    stored.Parse(TimelineJson().c_str());
    ASSERT_TRUE(stored.IsObject());
    for (int run = 1; run < 100; ++run) {
        SCOPED_TRACE(run);
        std::atomic<bool> done{false};
        std::thread loader([&] {
            timeline->Clear();
            EXPECT_GE(timeline->Deserialization(stored), 0);
            done = true;
        });
        while (!done) {
            readMirror();
        }
        loader.join();
        mirrorFollowsEngine();
    }
    // Every run cleared and rebuilt the mirror from the load thread's events.
    EXPECT_GE(agent.Lines("addTrack").size(), 100u * static_cast<size_t>(app->GetMainTimeline()->GetChildCount()));
    int clips = 0;
    for (int i = 0; i < app->GetMainTimeline()->GetChildCount(); ++i) {
        clips += app->GetMainTimeline()->GetChild(i)->GetChildCount();
    }
    EXPECT_EQ(clips, 50);
}

}  // namespace

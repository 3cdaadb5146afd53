// The timeline wrapper over a real platform application: projects loaded on the engine's load
// thread while the GUI thread reads the mirror, and library items dropped onto the timeline.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "RecordingLibraryNodes.h"
#include "TimelineProjectFixture.h"
#include "TimelineRecorders.h"
#include "bridge/LibraryNode.h"
#include "bridge/TimelineWrapper.h"
#include "model/MainTimeline.h"
#include "model/TMResourceBookmark.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"

namespace {

class TimelineProjectTest : public TimelineProjectFixture {};

TEST_F(TimelineProjectTest, DroppedLibraryClipBecomesOneClipOnTheMainTrack) {
    ASSERT_TRUE(NewProject("drop"));
    const std::string clipPath = work + "/clip.mp4";
    ASSERT_TRUE(fwtest::MakeMilestoneClip(clipPath));
    Resource* resource = Import(clipPath);
    ASSERT_NE(resource, nullptr);
    app->SetProjectModified(false);

    wrapper = std::make_unique<TimelineWrapper>(app->GetMainTimeline(), nullptr);
    RecordingClip recent(nullptr, nullptr);
    wrapper->setRecentAddData(&recent);
    const LibraryNodeList nodes{
        std::make_shared<RecordingNode>(LibraryNodeKind::MediaBase, LibraryNodeClass::Media, resource, "clip",
                                        LibraryNodeList{})};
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
    rapidjson::Document stored;
    MakeFiftyClipProject(stored);
    if (HasFatalFailure()) {
        return;
    }
    const std::string file = ProjectFile("fifty");

    wrapper = std::make_unique<TimelineWrapper>(app->GetMainTimeline(), nullptr);
    wrapper->setAgent(&agent);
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
    ExpectMirrorFollowsEngine();

    // Then the timeline step of that load again and again: the stored timeline read on a worker.
    for (int run = 1; run < 100; ++run) {
        SCOPED_TRACE(run);
        ReloadOnWorker(stored, readMirror);
        ExpectMirrorFollowsEngine();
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

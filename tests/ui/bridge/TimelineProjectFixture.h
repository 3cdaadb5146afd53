#pragma once
// A real platform application with a project, for the timeline wrapper's tests: library files
// imported on the import thread and the engine's main-track blocks, with recording mirrors.

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TimelineRecorders.h"
#include "app/ProjectFixture.h"
#include "bridge/TimelineWrapper.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"

class TimelineProjectFixture : public ProjectFixture {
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

    // A saved project of 50 two-second clips, alternating between the first two tracks every 2 s;
    // `stored` gets its timeline.
    void MakeFiftyClipProject(rapidjson::Document& stored) {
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
        stored.Parse(TimelineJson().c_str());
        ASSERT_TRUE(stored.IsObject());
    }

    // Reads the timeline back from `stored` on a worker thread, as a project load does, calling
    // `whileLoading` on this thread (at least once) until the worker is done.
    template <class Fn>
    void ReloadOnWorker(rapidjson::Document& stored, Fn&& whileLoading) {
        MainTimeline* timeline = app->GetMainTimeline();
        std::atomic<bool> done{false};
        std::thread loader([&] {
            timeline->Clear();
            EXPECT_GE(timeline->Deserialization(stored), 0);
            done = true;
        });
        do {
            whileLoading();
        } while (!done);
        loader.join();
    }

    // Once the project threads are idle, the wrapper's tracks are the engine's, in order.
    void ExpectMirrorFollowsEngine() {
        Idle();
        QCoreApplication::processEvents();
        MainTimeline* timeline = app->GetMainTimeline();
        ASSERT_TRUE(SpinUntil([&] { return static_cast<int>(wrapper->tracks().size()) == timeline->GetChildCount(); }));
        const auto tracks = wrapper->tracks();
        for (size_t i = 0; i < tracks.size(); ++i) {
            EXPECT_EQ(static_cast<GraphicItem*>(tracks[i]->c_track()), timeline->GetChild(static_cast<int>(i)));
        }
    }

    RecordingMirrorFactory factory;
    RecordingAgent agent;
    std::unique_ptr<TimelineWrapper> wrapper;
};

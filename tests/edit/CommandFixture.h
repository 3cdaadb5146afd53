#pragma once
// An in-memory main timeline with the full default track set (main video, overlay, video effect,
// audio, subtitle), resources that outlive it, builders for clips, effects and transitions, and a
// check that a command's execute, undo and redo leave the saved timeline as before and after.

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>
#include <vector>

#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "support/TimelineDoubles.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"

class CommandFixture : public ::testing::Test {
protected:
    CommandFixture() { timeline.InitDefaultTracks(); }

    VideoTrack* MainTrack() { return static_cast<VideoTrack*>(timeline.GetChild(0)); }
    OverlayTrack* Overlay() { return static_cast<OverlayTrack*>(timeline.GetChild(1)); }
    // The first video-effect track.
    VideoEffectTrack* Effects() {
        for (int i = 0; i < timeline.GetChildCount(); ++i) {
            if (auto* track = dynamic_cast<VideoEffectTrack*>(timeline.GetChild(i))) {
                return track;
            }
        }
        return nullptr;
    }

    // A media file of that length, owned by the fixture.
    TestMediaFile* File(double durationSec) {
        files.push_back(
            std::make_unique<TestMediaFile>(("FILE" + std::to_string(files.size())).c_str(), durationSec));
        return files.back().get();
    }
    FakeResource* Effect(double durationSec, const char* typeName = "VideoEffectResource") {
        effects.push_back(std::make_unique<FakeResource>(("FX" + std::to_string(effects.size())).c_str(),
                                                         durationSec, typeName, 0x7b));
        return effects.back().get();
    }

    MediaFileBlock* Clip(TrackBase* track, double startMs, double durationSec) {
        auto* block = new MediaFileBlock(File(durationSec));
        block->SetUuid("clip" + std::to_string(++blockCount));
        block->InitAttribute();
        track->AddBlock(block, startMs);
        return block;
    }
    VideoEffectBlock* EffectBlock(double startMs, double durationSec, TrackBase* track = nullptr) {
        auto* block = new VideoEffectBlock(Effect(durationSec));
        block->SetUuid("fx" + std::to_string(++blockCount));
        block->InitAttribute();
        (track != nullptr ? track : Effects())->AddBlock(block, startMs);
        return block;
    }
    TitleBlock* Title(TrackBase* track, double startMs) {
        auto* block = new TitleBlock(&title);
        block->SetUuid("title" + std::to_string(++blockCount));
        block->InitAttribute();
        track->AddBlock(block, startMs);
        return block;
    }
    // A transition of that length linked between the two blocks (either may be null).
    TransitionBlock* Transition(double startMs, double durationSec, AbleVideoTrackBlock* from,
                                AbleVideoTrackBlock* to) {
        auto* transition = new TransitionBlock(Effect(durationSec, "VideoTransiResource"));
        transition->SetUuid("wipe" + std::to_string(++blockCount));
        transition->InitAttribute();
        transition->SetStart(startMs);
        if (from != nullptr) {
            from->SetOutTransition(transition);
        }
        if (to != nullptr) {
            to->SetInTransition(transition);
        }
        MainTrack()->AddTransition(transition);
        return transition;
    }

    std::string Json() {
        rapidjson::Document doc;
        const rapidjson::Value value = timeline.Serialization(doc);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        return buffer.GetString();
    }

    // Runs the command through the timeline's manager (which then owns it), then undo and redo:
    // the saved timeline must match the state before and the state after the first run.
    void RoundTrip(CBaseCommand* command, const std::string& before) {
        ASSERT_TRUE(timeline.GetCommandManager().Call(command));
        after = Json();
        ASSERT_NE(after, before);
        timeline.Undo();
        EXPECT_EQ(Json(), before);
        timeline.Redo();
        EXPECT_EQ(Json(), after);
    }
    void RoundTrip(CBaseCommand* command) { RoundTrip(command, Json()); }

    size_t ConnectCount() {
        const GraphicItem::ConnectList* list = timeline.GetConnects("VIDEO_EFFECT_CONNECT");
        return list == nullptr ? 0 : list->size();
    }

    std::vector<std::unique_ptr<TestMediaFile>> files;
    std::vector<std::unique_ptr<FakeResource>> effects;
    FakeResource title{"TITLE", 3.0, "TitleResource", 0x7c};
    MainTimeline timeline{nullptr};
    std::string after;
    int blockCount = 0;
};

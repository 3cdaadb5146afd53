// The undo history over a timeline of real probed media: every clip or track that an edit takes
// off the timeline or makes is freed exactly once, whatever order the history is dropped in
// (closing the project drops the newest step first; a new edit drops the undone ones), and a
// project written, read into a fresh timeline and written again gives the same text after any
// edit. The sanitizers of the test build see a clip freed twice or read after it was freed.

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "TrackClips.h"
#include "app/CreateMediaFileResource.h"
#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "base/JsonReader.h"
#include "edit/AttributeEditGuard.h"
#include "model/BlockResource.h"
#include "model/GraphicItemStatus.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/TrackBase.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/JsonText.h"
#include "support/MediaFixtures.h"
#include "support/TimelineDoubles.h"

namespace {

// Media made and probed once for the whole suite: 25 and 29.97 fps video with sound, a picture
// and a tone.
class EditHistory : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new fwtest::TempFolder();
        ready_ = fwtest::MakeVideoWithAudio(folder_->File("pal.mp4"), 4.0, "25") &&
                 fwtest::MakeVideoWithAudio(folder_->File("ntsc.mp4"), 3.0, "30000/1001") &&
                 fwtest::MakePicture(folder_->File("photo.png")) &&
                 fwtest::MakeAudioOnly(folder_->File("tone.wav"), 2.0);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(ready_);
        for (const char* name : {"pal.mp4", "ntsc.mp4", "photo.png", "tone.wav"}) {
            MediaFileResource* resource = MediaFileResourceFactory(nullptr, folder_->File(name).c_str(), nullptr);
            ASSERT_NE(resource, nullptr) << name;
            library_.resources[resource->GetUuid()].reset(resource);
            media_.push_back(resource);
        }
        timeline_ = std::make_unique<MainTimeline>(&library_, &TestLibrary::Resolve);
        timeline_->InitDefaultTracks();
        timeline_->UpdateVisibleRange(false, 0.0, DBL_MAX);
    }

    void TearDown() override {
        // Closing the project: the history goes first, newest step first.
        if (timeline_ != nullptr) {
            timeline_->Clear();
        }
        timeline_.reset();
    }

    MediaFileResource* Pal() const { return media_[0]; }
    MediaFileResource* Ntsc() const { return media_[1]; }
    MediaFileResource* Photo() const { return media_[2]; }
    MediaFileResource* Tone() const { return media_[3]; }

    // Drops a library item on track position y at t, as the library's drag does.
    void Drop(Resource* resource, double y, double t) {
        MainBlockArray array;
        array.AddChild(resource);
        std::vector<int> candidates;
        ASSERT_TRUE(timeline_->DragEnter(&array, candidates)) << resource->GetTitle();
        ASSERT_TRUE(timeline_->DragMove(&array, y, t)) << resource->GetTitle();
        ASSERT_TRUE(timeline_->DragDrop()) << resource->GetTitle();
    }

    void SelectOnly(GraphicItem* item) {
        timeline_->UnselectAll();
        item->SetStatusFlag(GIS_SELECTED);
    }

    // Splits `clip` at `fraction` of its length; answers the second half (null when refused).
    BlockResource* Split(BlockResource* clip, double fraction) {
        auto* track = clip->GetParent();
        const int index = track->IndexOfChild(clip);
        SelectOnly(clip);
        timeline_->SetPointerPosition(clip->GetStart() + clip->GetDuration() * fraction);
        timeline_->Clip();
        return index + 1 < track->GetChildCount() && track->GetChild(index + 1) != clip
                   ? dynamic_cast<BlockResource*>(track->GetChild(index + 1))
                   : nullptr;
    }

    // The project written, read into a fresh timeline and written again is the same text.
    void ExpectRoundTrip() {
        const std::string written = JsonText(*timeline_);
        rapidjson::Document stored;
        ASSERT_TRUE(ParseJson(written, stored).ok);
        MainTimeline reopened(&library_, &TestLibrary::Resolve);
        ASSERT_EQ(reopened.Deserialization(stored), 0);
        const std::string again = JsonText(reopened);
        EXPECT_TRUE(again == written) << FirstDifference(again, written);
    }

    static fwtest::TempFolder* folder_;
    static bool ready_;
    TestLibrary library_;
    std::vector<MediaFileResource*> media_;
    std::unique_ptr<MainTimeline> timeline_;
};

fwtest::TempFolder* EditHistory::folder_ = nullptr;
bool EditHistory::ready_ = false;

// One clip or track handed from the command that made it to the command that took it off again;
// closing the project with both steps standing, and with both undone, frees it once.
TEST_F(EditHistory, WhatOneStepMakesAndALaterStepTakesOffIsFreedOnce) {
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"picture split on the overlay row, its second half ripple-deleted",
         [this] {
             Drop(Photo(), 1.5, 500);
             BlockResource* second = Split(ClipsOf(timeline_->GetChild(1))[0], 0.5);
             ASSERT_NE(second, nullptr);
             timeline_->RippleDelete(second);
             ASSERT_EQ(ClipsOf(timeline_->GetChild(1)).size(), 1u);
         }},
        {"main clip split, its second half deleted",
         [this] {
             Drop(Pal(), 0.5, 0);
             BlockResource* second = Split(ClipsOf(timeline_->GetMainVideoTrack())[0], 0.4);
             ASSERT_NE(second, nullptr);
             SelectOnly(second);
             timeline_->Delete();
             ASSERT_EQ(ClipsOf(timeline_->GetMainVideoTrack()).size(), 1u);
         }},
        {"overlay clip split, then its row removed",
         [this] {
             Drop(Ntsc(), 1.5, 0);
             ASSERT_NE(Split(ClipsOf(timeline_->GetChild(1))[0], 0.5), nullptr);
             SelectOnly(timeline_->GetChild(1));
             ASSERT_TRUE(timeline_->RemoveTrack());
         }},
        {"a track added, then removed",
         [this] {
             std::set<GraphicItem*> before;
             for (int i = 0; i < timeline_->GetChildCount(); ++i) {
                 before.insert(timeline_->GetChild(i));
             }
             ASSERT_TRUE(timeline_->AddTrack("OverlayTrack"));
             ASSERT_EQ(timeline_->GetChildCount(), static_cast<int>(before.size()) + 1);
             for (int i = 0; i < timeline_->GetChildCount(); ++i) {
                 if (before.count(timeline_->GetChild(i)) == 0) {
                     SelectOnly(timeline_->GetChild(i));
                 }
             }
             ASSERT_TRUE(timeline_->RemoveTrack());
         }},
        {"sound detached, then the detached clip ripple-deleted",
         [this] {
             Drop(Pal(), 0.5, 0);
             SelectOnly(ClipsOf(timeline_->GetMainVideoTrack())[0]);
             timeline_->DetachAudio();
             BlockResource* detached = nullptr;
             for (int i = 1; i < timeline_->GetChildCount() && detached == nullptr; ++i) {
                 const std::vector<BlockResource*> clips = ClipsOf(timeline_->GetChild(i));
                 detached = clips.empty() ? nullptr : clips[0];
             }
             ASSERT_NE(detached, nullptr);
             timeline_->RippleDelete(detached);
         }},
    };
    for (const Case& c : cases) {
        for (const int undone : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.what) + (undone == 0 ? ", both standing" : undone == 1 ? ", later undone" : ", both undone"));
            c.edit();
            if (HasFatalFailure()) {
                return;
            }
            for (int i = 0; i < undone; ++i) {
                timeline_->GetCommandManager().Undo();
            }
            timeline_->Clear();
            timeline_->InitDefaultTracks();
            timeline_->UpdateVisibleRange(false, 0.0, DBL_MAX);
        }
    }
}

// Seeded random edits of every kind over the real media, with undos and redos among them and new
// edits over undone ones; after each step the project reads back to the same text, and at the end
// the project is closed with whatever the history holds.
TEST_F(EditHistory, RandomEditsUndoRedoAndCloseFreeEveryClipOnceAndReadBackTheSame) {
    Drop(Pal(), 0.5, 0);
    Drop(Ntsc(), 0.5, 9000);
    Drop(Photo(), 0.5, 9000);
    Drop(Ntsc(), 0.5, 9000);
    Drop(Ntsc(), 1.5, 500);
    Drop(Photo(), 1.5, 6000);
    Drop(Tone(), 3.5, 250);
    ExpectRoundTrip();

    std::mt19937 random(110);
    const auto below = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    const auto fraction = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto allClips = [this] {
        std::vector<BlockResource*> clips;
        for (int i = 0; i < timeline_->GetChildCount(); ++i) {
            for (BlockResource* clip : ClipsOf(timeline_->GetChild(i))) {
                clips.push_back(clip);
            }
        }
        return clips;
    };
    int undos = 0;
    for (int step = 0; step < 160; ++step) {
        const std::vector<BlockResource*> clips = allClips();
        const size_t kind = below(12);
        std::string what;
        if (clips.empty() && kind < 8) {
            Drop(Ntsc(), 0.5, 0);
            continue;
        }
        BlockResource* clip = clips.empty() ? nullptr : clips[below(clips.size())];
        CommandManager& history = timeline_->GetCommandManager();
        switch (kind) {
            case 0:
                what = "trim end";
                timeline_->TrimeEnd(clip, -clip->GetDuration() * fraction(0.1, 0.5));
                break;
            case 1:
                what = "trim start";
                timeline_->TrimeStart(clip, clip->GetDuration() * fraction(0.1, 0.5));
                break;
            case 2: {
                what = "move";
                SelectOnly(clip);
                std::vector<int> candidates;
                if (!timeline_->Drag(candidates)) {
                    break;
                }
                const double row = candidates.empty() ? 0.5 : candidates[below(candidates.size())] + 0.5;
                timeline_->DragMove(clip, row, clip->GetStart());
                timeline_->DragMove(clip, row, fraction(0.0, 8000.0));
                if (!timeline_->DragDrop()) {
                    timeline_->DragLeave();
                }
                break;
            }
            case 3:
                what = "split";
                Split(clip, fraction(0.2, 0.8));
                break;
            case 4:
                what = "ripple delete";
                timeline_->RippleDelete(clip);
                break;
            case 5:
                what = "delete";
                SelectOnly(clip);
                timeline_->Delete();
                break;
            case 6: {
                what = "speed";
                AttributeEditGuard guard = timeline_->BeginChangeAttribute(clip);
                auto* attribute = dynamic_cast<CMediaAttribute*>(clip->GetAttribute());
                auto* speed = attribute != nullptr ? dynamic_cast<CSpeedAttribute*>(attribute->getSpeedAttribute())
                                                   : nullptr;
                if (!guard.IsOpen() || speed == nullptr) {
                    break;  // a picture has no speed; the guard gives the clip back
                }
                const double speeds[] = {2.5, 0.6, 1.5, 0.5, 3.0, 0.75};
                speed->setConstantSpeed(speeds[below(std::size(speeds))]);
                guard.Commit();
                break;
            }
            case 7:
                what = "detach audio";
                SelectOnly(clip);
                timeline_->DetachAudio();
                break;
            case 8:
                what = step % 2 == 0 ? "add track" : "remove track";
                if (step % 2 == 0) {
                    timeline_->AddTrack(step % 4 == 0 ? "OverlayTrack" : "AudioTrack");
                } else if (timeline_->GetChildCount() > 1) {
                    SelectOnly(timeline_->GetChild(1 + static_cast<int>(below(timeline_->GetChildCount() - 1))));
                    timeline_->RemoveTrack();
                }
                break;
            case 9:
            case 10:
                what = "undo";
                for (size_t n = 1 + below(3); n > 0 && history.CanUndo(); --n) {
                    history.Undo();
                    ++undos;
                }
                break;
            default:
                what = "redo";
                for (size_t n = 1 + below(2); n > 0 && history.CanRedo(); --n) {
                    history.Redo();
                }
                break;
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        EXPECT_FALSE(timeline_->IsLocked());
        ExpectRoundTrip();
        if (HasFailure()) {
            return;
        }
        if (step == 80) {
            history.Clear();  // the history dropped halfway, with the timeline staying
        }
    }
    EXPECT_GT(undos, 20);
    // TearDown closes the project with the history as it stands.
}

}  // namespace

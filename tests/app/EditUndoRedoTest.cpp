// Undo gives back every value an edit changed and redo the edit's own, over a timeline of real
// probed media whose clips carry long fades: trims that shorten a clip below its fades, and random
// trims, moves, splits and speed changes.

#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <string>
#include <vector>

#include "TrackClips.h"
#include "app/CreateMediaFileResource.h"
#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "attr/IVideoAttribute.h"
#include "attr/audioproperty/IAudioAttribute.h"
#include "edit/AttributeEditGuard.h"
#include "model/BlockResource.h"
#include "model/GraphicItemStatus.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/JsonText.h"
#include "support/MediaFixtures.h"
#include "support/TimelineDoubles.h"

namespace {

// A failed cast gives null at either step, so a clip whose attribute is not a CMediaAttribute, or
// one with no video attribute, comes back as nullptr. Callers assert on the result before using
// it.
IVideoAttribute* VideoOf(BlockResource* clip) {
    auto* media = dynamic_cast<CMediaAttribute*>(clip->GetAttribute());
    return media != nullptr ? dynamic_cast<IVideoAttribute*>(media->getVideoAttribute()) : nullptr;
}

// Fades of `seconds` on both sides of the clip's picture and sound.
void SetFades(BlockResource* clip, double seconds) {
    // The ASSERT macros return from the enclosing function only, which therefore has to be void. A
    // failure here ends this helper and is recorded, while the caller's loop goes on.
    auto* media = dynamic_cast<CMediaAttribute*>(clip->GetAttribute());
    ASSERT_NE(media, nullptr);
    IVideoAttribute* video = VideoOf(clip);
    ASSERT_NE(video, nullptr);
    // The flag names the side: true is the fade at the start, false the one at the end. The tests
    // read the durations back with the same flag.
    for (const bool which : {true, false}) {
        video->setFadeInOutOverlay(which, true, nullptr);
        video->setOverlayAnimationDuration(which, nullptr, seconds);
    }
    // Sound fades are set only where the clip has an audio attribute; any other clip keeps just
    // the picture fades.
    if (auto* audio = dynamic_cast<IAudioAttribute*>(media->getAudioAttribute())) {
        audio->setFadeIn(seconds);
        audio->setFadeOut(seconds);
    }
}

// A main track of a 4 s video, a 3 s video and a picture, and an overlay track holding the 3 s video,
// all over media made and probed here.
class RealMediaTimeline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder_.File("a.mp4"), 4.0, "25"));
        ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder_.File("b.mp4"), 3.0, "30"));
        ASSERT_TRUE(fwtest::MakePicture(folder_.File("photo.png")));
        std::vector<MediaFileResource*> media;
        for (const char* name : {"a.mp4", "b.mp4", "photo.png"}) {
            // The library's smart pointer takes ownership of the resource under its own UUID, and
            // the media list keeps plain pointers to it. The clips dropped below name these
            // resources, so all three are registered before the first drop.
            MediaFileResource* resource = MediaFileResourceFactory(nullptr, folder_.File(name).c_str(), nullptr);
            ASSERT_NE(resource, nullptr) << name;
            library_.resources[resource->GetUuid()].reset(resource);
            media.push_back(resource);
        }
        timeline_.InitDefaultTracks();
        timeline_.UpdateVisibleRange(false, 0.0, DBL_MAX);
        // The y value picks the track: 0.5 lands on the main track and 1.5 on the overlay. Times
        // are in milliseconds, so 9000 lies beyond the 7000 that the two videos add up to, and
        // those drops come after the clips already there.
        Drop(media[0], 0.5, 0);
        Drop(media[1], 0.5, 9000);
        Drop(media[2], 0.5, 9000);
        Drop(media[1], 1.5, 500);
        mainTrack_ = timeline_.GetMainVideoTrack();
        overlay_ = timeline_.GetChild(1);
        // A fatal failure inside Drop returns only from Drop. These counts also stop SetUp when a
        // clip is missing or has landed on the wrong track, before any test indexes the clips.
        ASSERT_EQ(ClipsOf(mainTrack_).size(), 3u);
        ASSERT_EQ(ClipsOf(overlay_).size(), 1u);
        for (GraphicItem* track : {static_cast<GraphicItem*>(mainTrack_), overlay_}) {
            for (BlockResource* clip : ClipsOf(track)) {
                SetFades(clip, 1.0);
            }
        }
    }

    // Runs a whole drag from the library: enter, move to the target, drop. The block array lives
    // on this stack frame, so the drag has to be finished before the function returns.
    void Drop(Resource* resource, double y, double t) {
        MainBlockArray array;
        array.AddChild(resource);
        std::vector<int> candidates;
        ASSERT_TRUE(timeline_.DragEnter(&array, candidates)) << resource->GetTitle();
        ASSERT_TRUE(timeline_.DragMove(&array, y, t)) << resource->GetTitle();
        ASSERT_TRUE(timeline_.DragDrop()) << resource->GetTitle();
    }

    // Undoes the last edit and checks the project against `before`, then redoes it against `after`.
    void ExpectUndoRedo(const std::string& before, const std::string& after) {
        timeline_.GetCommandManager().Undo();
        const std::string undone = JsonText(timeline_);
        EXPECT_TRUE(undone == before) << FirstDifference(undone, before);
        timeline_.GetCommandManager().Redo();
        const std::string redone = JsonText(timeline_);
        EXPECT_TRUE(redone == after) << FirstDifference(redone, after);
    }

    // Members are destroyed in reverse order: the timeline goes before the library that it
    // resolves resources from, and the folder with the media files goes last. Keep this order when
    // adding members.
    fwtest::TempFolder folder_;
    TestLibrary library_;
    MainTimeline timeline_{&library_, &TestLibrary::Resolve};
    VideoTrack* mainTrack_ = nullptr;
    GraphicItem* overlay_ = nullptr;
};

TEST_F(RealMediaTimeline, TrimBelowTheFadesShortensThemAndUndoGivesThemBack) {
    struct Case {
        const char* what;
        int track;  // 0 main, 1 overlay
        int clip;
        bool end;
    };
    const Case cases[] = {
        {"video clip, end", 0, 0, true},   {"video clip, start", 0, 1, false},
        {"picture, end", 0, 2, true},      {"picture, start", 0, 2, false},
        {"overlay clip, end", 1, 0, true}, {"overlay clip, start", 1, 0, false},
    };
    // All cases share one timeline, and each clip is looked up again by track and index. This
    // works only because every case ends by undoing its trim.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockResource* clip = ClipsOf(c.track == 0 ? static_cast<GraphicItem*>(mainTrack_) : overlay_)[c.clip];
        IVideoAttribute* video = VideoOf(clip);
        ASSERT_NE(video, nullptr);
        const double fadeIn = video->getOverlayAnimationDuration(true, nullptr, nullptr);
        const double fadeOut = video->getOverlayAnimationDuration(false, nullptr, nullptr);
        // Keeps the cut above 300 ms, so each case really shortens its clip.
        ASSERT_GT(clip->GetDuration(), 1500.0);
        // A 4000 ms clip gives a cut of 2800. TrimeEnd takes it as -2800, moving the end back, and
        // TrimeStart as +2800, moving the start forward; both leave 1200 ms for fades that were
        // set to 1 s each.
        const double cut = clip->GetDuration() - 1200.0;  // 1.2 s left: shorter than both fades together
        const std::string before = JsonText(timeline_);
        ASSERT_TRUE(c.end ? timeline_.TrimeEnd(clip, -cut) : timeline_.TrimeStart(clip, cut));
        const std::string after = JsonText(timeline_);
        // With two fades of 1.0 s the sum has to drop below 1.9. The 0.1 margin keeps a mere
        // rounding difference from passing as a shortened fade.
        EXPECT_LT(video->getOverlayAnimationDuration(true, nullptr, nullptr) +
                      video->getOverlayAnimationDuration(false, nullptr, nullptr),
                  fadeIn + fadeOut - 0.1);

        timeline_.GetCommandManager().Undo();
        // Reads the same attribute object that was fetched before the trim, so the trim and its
        // undo must keep that object alive. This checks the live values, while the text comparison
        // below covers the rest of the project.
        EXPECT_DOUBLE_EQ(video->getOverlayAnimationDuration(true, nullptr, nullptr), fadeIn);
        EXPECT_DOUBLE_EQ(video->getOverlayAnimationDuration(false, nullptr, nullptr), fadeOut);
        const std::string undone = JsonText(timeline_);
        EXPECT_TRUE(undone == before) << FirstDifference(undone, before);
        timeline_.GetCommandManager().Redo();
        const std::string redone = JsonText(timeline_);
        EXPECT_TRUE(redone == after) << FirstDifference(redone, after);
        // Back to the project before the trim for the next case.
        timeline_.GetCommandManager().Undo();
    }
}

TEST_F(RealMediaTimeline, RandomEditsUndoToTheProjectBeforeAndRedoToTheProjectAfter) {
    // The fixed seed makes a failing step come up again on the next run with the same standard
    // library; another library's distributions may give other numbers.
    std::mt19937 random(54);
    const auto pick = [&random](const std::vector<BlockResource*>& clips) {
        // The list must not be empty: size() - 1 would wrap round to a huge upper bound.
        return clips[std::uniform_int_distribution<size_t>(0, clips.size() - 1)(random)];
    };
    const auto fraction = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    int edits = 0;
    // Five kinds of edit take turns, so 40 steps try each kind eight times.
    for (int step = 0; step < 40; ++step) {
        const std::vector<BlockResource*> mainClips = ClipsOf(mainTrack_);
        BlockResource* clip = pick(mainClips);
        const double length = clip->GetDuration();
        // What the edit works on is selected first: the selection is no part of the edit.
        timeline_.UnselectAll();
        (step % 5 == 2 ? ClipsOf(overlay_)[0] : clip)->SetStatusFlag(GIS_SELECTED);
        const std::string before = JsonText(timeline_);
        std::string what;
        switch (step % 5) {
            case 0:
                what = "trim end";
                // Cuts 30 to 80 percent of the clip, which leaves 20 to 70 percent. Repeated trims
                // and splits therefore bring clips below the length of their fades.
                timeline_.TrimeEnd(clip, -length * fraction(0.3, 0.8));
                break;
            case 1:
                what = "trim start";
                timeline_.TrimeStart(clip, length * fraction(0.3, 0.8));
                break;
            case 2: {
                what = "move";
                BlockResource* moved = ClipsOf(overlay_)[0];
                std::vector<int> candidates;
                ASSERT_TRUE(timeline_.Drag(candidates));
                // The first move stays at the clip's present start and the second goes to the
                // random target. However many moves a drag has, the drop must add one undo step,
                // because ExpectUndoRedo undoes just once.
                ASSERT_TRUE(timeline_.DragMove(moved, 1.5, moved->GetStart()));
                ASSERT_TRUE(timeline_.DragMove(moved, 1.5, fraction(0.0, 6000.0)));
                ASSERT_TRUE(timeline_.DragDrop());
                break;
            }
            case 3:
                what = "split";
                // The split point stays 20 percent away from either end of the clip. The pointer
                // moves after the earlier text was taken, so undo must lead back to a text without
                // any trace of the new position.
                timeline_.SetPointerPosition(clip->GetStart() + length * fraction(0.2, 0.8));
                timeline_.Clip();
                break;
            default: {
                what = "speed";
                // The guard lives in this case's block, so it is gone before the text after the
                // edit is taken.
                AttributeEditGuard guard = timeline_.BeginChangeAttribute(clip);
                auto* attribute = dynamic_cast<CMediaAttribute*>(clip->GetAttribute());
                auto* speed = attribute != nullptr ? dynamic_cast<CSpeedAttribute*>(attribute->getSpeedAttribute())
                                                   : nullptr;
                if (!guard.IsOpen() || speed == nullptr) {
                    continue;  // a picture has no speed
                }
                // Kind 4 falls on steps 4, 9, 14 and so on, so speeding up to 2.5 and slowing down
                // to 0.6 alternate.
                speed->setConstantSpeed(step % 2 == 0 ? 2.5 : 0.6);
                EXPECT_TRUE(guard.Commit());
                break;
            }
        }
        const std::string after = JsonText(timeline_);
        // Without this check, a step that added no command would make Undo take back an earlier
        // step's edit.
        if (after == before) {
            continue;  // refused: nothing to undo
        }
        ++edits;
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        ExpectUndoRedo(before, after);
        // Once a step fails, the project may no longer match its recorded text, and later steps
        // would only report differences that follow from it.
        if (HasFailure()) {
            return;
        }
    }
    // Up to 15 of the 40 steps may be refused or skipped. Fewer real edits fail the test, so it
    // cannot pass by doing almost nothing.
    EXPECT_GE(edits, 25);
}

}  // namespace

/*
 * Checks a MainTimeline as a whole: which tracks it creates and where it puts them, how its edit
 * lock and operation listeners behave, and how it is written to JSON and read back. The helpers
 * turn a timeline into a list of track types or into JSON text, so that whole states can be
 * compared at once. For the JSON tests a fixture builds a timeline with many kinds of clip from a
 * resource library; the tests write it, in some cases alter the document, and read it into a
 * second timeline. Reading returns 0 on success and -1 when the document is refused.
 */
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "support/TimelineDoubles.h"
#include "model/AudioTrack.h"
#include "model/GraphicItemHelper.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/SubtitleTrack.h"
#include "model/TMResourceBookmark.h"
#include "model/TimelineLockGuard.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectConnectInfo.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"
#include "support/LogCapture.h"
#include "support/TestItems.h"

namespace {

// The names come in child order, so comparing the list checks both the kinds and their places.
std::vector<std::string> TrackTypes(const MainTimeline& timeline) {
    std::vector<std::string> types;
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        types.push_back(timeline.GetChild(i)->GetTypeName());
    }
    return types;
}

// The text is copied into the returned string before the buffer that holds it goes out of scope.
std::string ToText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// The document lends its allocator to the serialized value, so the value is turned into text while
// the document still exists.
std::string Write(MainTimeline& timeline) {
    rapidjson::Document doc;
    return ToText(timeline.Serialization(doc));
}

// The compact layout leaves out the effect and subtitle tracks. It has to be chosen before
// InitDefaultTracks, which creates the tracks according to it.
TEST(MainTimeline, DefaultTrackSets) {
    struct Case {
        int compact;
        std::vector<std::string> types;
    };
    const Case cases[] = {
        {1, {"MainVideoTrack", "OverlayTrack", "AudioTrack"}},
        {0, {"MainVideoTrack", "OverlayTrack", "VideoEffectTrack", "AudioTrack", "SubtitleTrack"}},
    };
    for (const Case& c : cases) {
        MainTimeline timeline(nullptr);
        timeline.SetCompactTrackLayout(c.compact);
        EXPECT_TRUE(timeline.InitDefaultTracks());
        EXPECT_EQ(TrackTypes(timeline), c.types) << "compact " << c.compact;
        // No display name was set for the kind, so the title falls back to the type name.
        EXPECT_EQ(timeline.GetChild(0)->GetTitle(), "MainVideoTrack");
    }
}

// A new track goes behind the last one of its kind, not to the end. The defaults are main,
// overlay, effect, audio and subtitle at 0 to 4. The new overlay track lands at 2 and pushes the
// audio track to 4, so the new audio track lands at 5 and the subtitle track ends up at 6.
TEST(MainTimeline, TracksArePlacedByKind) {
    LogCapture capture;
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    auto* overlay = new OverlayTrack();
    ASSERT_TRUE(timeline.AddChild(overlay));
    EXPECT_EQ(timeline.IndexOfChild(overlay), 2);
    auto* audio = new AudioTrack();
    ASSERT_TRUE(timeline.AddChild(audio));
    EXPECT_EQ(timeline.IndexOfChild(audio), 5);
    EXPECT_EQ(timeline.GetChild(6)->GetTypeName(), "SubtitleTrack");

    // A refused track stays with the caller and gets no parent, which is why this one can live on
    // the stack.
    VideoTrack second;
    EXPECT_FALSE(timeline.AddChild(&second));
    EXPECT_TRUE(capture.Has(LOG_ERROR, "Video track already exists"));
    EXPECT_EQ(timeline.GetChildCount(), 7);
    EXPECT_EQ(second.GetParent(), nullptr);
    // An item that is not a track at all is refused as well.
    TestItem notATrack;
    EXPECT_FALSE(timeline.AddChild(&notATrack));
}

// The first untitled track of a kind takes the plain name and later ones add a number, starting at
// 1. A title set beforehand is kept.
TEST(MainTimeline, GeneratedTitlesAreUniquePerKind) {
    MainTimeline timeline(nullptr);
    timeline.SetTypeName(AudioTrack::kTypeId, "Audio");
    for (int i = 0; i < 3; ++i) {
        timeline.AddChild(new AudioTrack());
    }
    auto* titled = new AudioTrack();
    titled->SetTitle("Voice");
    timeline.AddChild(titled);
    std::vector<std::string> titles;
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        titles.push_back(timeline.GetChild(i)->GetTitle());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Audio", "Audio1", "Audio2", "Voice"}));
}

// Adding a track by type name goes through the command history, unlike AddChild, which the other
// tests use to insert a track directly.
TEST(MainTimeline, AddTrackIsUndoable) {
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    ASSERT_TRUE(timeline.AddTrack("OverlayTrack"));
    EXPECT_EQ(timeline.GetChild(2)->GetTypeName(), "OverlayTrack");
    // The tracks behind the new one are renumbered: the audio track moves from 3 to 4, and its
    // stored index has to follow.
    EXPECT_EQ(static_cast<TrackBase*>(timeline.GetChild(4))->GetIndex(), 4);
    timeline.Undo();
    EXPECT_EQ(timeline.GetChildCount(), 5);
    EXPECT_FALSE(timeline.AddTrack("NoSuchTrack"));
    EXPECT_FALSE(timeline.AddTrack("MainVideoTrack"));  // a second main track is refused, not recorded
    EXPECT_EQ(timeline.GetChildCount(), 5);
}

// A gesture takes the lock in one operation and gives it back in a later one. In between, edits
// and saves are refused, and just the end of the same gesture can release the lock.
TEST(MainTimeline, EditLockRefusesEditsAndSaves) {
    LogCapture capture;
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    {
        TimelineLockGuard gesture(timeline, "BeginChangeAttribute", TIMELINE_LOCK_KEEP,
                                  TIMELINE_GESTURE_ATTRIBUTE);
        ASSERT_TRUE(gesture.IsHeld());
    }
    EXPECT_TRUE(timeline.IsLocked());  // a gesture keeps it past its begin operation
    // The lock is not recursive: even the thread that took it gets a refusal.
    EXPECT_FALSE(timeline.TryLock());
    // Starting from true makes sure that a false seen below comes from the other thread's attempt.
    // The join comes before the read, so the two threads do not race on the variable.
    bool otherThread = true;
    std::thread([&] { otherThread = timeline.TryLock(); }).join();
    EXPECT_FALSE(otherThread);

    EXPECT_FALSE(timeline.AddTrack("AudioTrack"));
    EXPECT_TRUE(capture.Has(LOG_WARN, "Mutex deadlock!!!!!"));
    EXPECT_EQ(timeline.GetChildCount(), 5);

    rapidjson::Document doc;
    rapidjson::Value out;
    // A refused save leaves the output value untouched, so it is still null.
    EXPECT_FALSE(timeline.SerializeForSave(doc, out));
    EXPECT_TRUE(out.IsNull());
    {
        // The end of another gesture (whose begin was refused) releases nothing.
        TimelineLockGuard other(timeline, "DragLeave", TIMELINE_LOCK_RELEASE, TIMELINE_GESTURE_DRAG);
        EXPECT_FALSE(other.IsHeld());
    }
    EXPECT_TRUE(timeline.IsLocked());
    {
        // This end releases its own gesture.
        TimelineLockGuard end(timeline, "EndChangeAttribute", TIMELINE_LOCK_RELEASE,
                              TIMELINE_GESTURE_ATTRIBUTE);
        EXPECT_TRUE(end.IsHeld());
    }
    EXPECT_FALSE(timeline.IsLocked());
    {
        // With no gesture open, its end neither holds the lock nor leaves it taken.
        TimelineLockGuard stray(timeline, "EndChangeAttribute", TIMELINE_LOCK_RELEASE,
                                TIMELINE_GESTURE_ATTRIBUTE);
        EXPECT_FALSE(stray.IsHeld());
    }
    EXPECT_FALSE(timeline.IsLocked());
    // The same edit that was refused above goes through now, and it marks the timeline as changed.
    ASSERT_TRUE(timeline.AddTrack("AudioTrack"));
    EXPECT_FALSE(timeline.IsSaved());
    ASSERT_TRUE(timeline.SerializeForSave(doc, out));
    EXPECT_TRUE(out.IsObject());
    EXPECT_FALSE(timeline.IsSaved());  // only the writer, once the file is written, marks it saved
    EXPECT_FALSE(timeline.IsLocked());
}

// Each guarded operation is bracketed for the operation listeners: its begin, then its end once
// the lock is let go; a refused one (the lock held elsewhere) and a stray gesture end tell nothing,
// and the model events of the operation fall between the two.
TEST(MainTimeline, OperationListenersHearEachGuardedOperationOnce) {
    // Collects what the listeners hear, in order, in one log. The callbacks are static functions,
    // so the object reaches them through the user pointer.
    struct Heard {
        MainTimeline* timeline = nullptr;
        std::vector<std::string> log;
        static void On(void* user, bool begins) {
            auto* heard = static_cast<Heard*>(user);
            // The lock is looked at from inside the callback. A plain "end" therefore proves that
            // it was released before the listeners were told.
            heard->log.push_back(begins ? "begin" : (heard->timeline->IsLocked() ? "end locked" : "end"));
        }
        static void OnEvent(GraphicItem*, void*, int, void* user) { static_cast<Heard*>(user)->log.push_back("event"); }
    };
    TestMediaFile video("video", 4.0);  // outlives the timeline's clip
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    Heard heard{&timeline, {}};
    timeline.AddOperationListener(&Heard::On, &heard);
    // The watcher sits on the overlay track and hears blocks being added there. Adding a track to
    // the timeline does not trigger it, so the first log holds no event.
    timeline.GetChild(1)->AddEventWatcher(&Heard::OnEvent, GIET_CHILD_ADD, &heard);

    ASSERT_TRUE(timeline.AddTrack("AudioTrack"));
    EXPECT_EQ(heard.log, (std::vector<std::string>{"begin", "end"}));
    heard.log.clear();
    auto* block = new MediaFileBlock(&video);
    block->InitAttribute();
    ASSERT_TRUE(static_cast<TrackBase*>(timeline.GetChild(1))->AddBlock(block, 0.0));
    EXPECT_EQ(heard.log, (std::vector<std::string>{"event"})) << "an edit outside an operation is no operation";
    heard.log.clear();
    block->SetStatusFlag(GIS_SELECTED);
    timeline.AddSelectedBlock(block);
    // Deleting removes a block and so raises no add event; undoing it puts the block back, which
    // is the one event in the log below.
    timeline.Delete();
    timeline.Undo();
    EXPECT_EQ(heard.log, (std::vector<std::string>{"begin", "end", "begin", "event", "end"}));

    heard.log.clear();
    {
        TimelineLockGuard gesture(timeline, "BeginChangeAttribute", TIMELINE_LOCK_KEEP, TIMELINE_GESTURE_ATTRIBUTE);
        ASSERT_TRUE(gesture.IsHeld());
        {
            // Both guards fail while the gesture holds the lock, and neither may leave a trace in
            // the log.
            TimelineLockGuard refused(timeline, "Delete", TIMELINE_LOCK_AUTO);
            EXPECT_FALSE(refused.IsHeld());
            TimelineLockGuard stray(timeline, "DragDrop", TIMELINE_LOCK_RELEASE, TIMELINE_GESTURE_DRAG);
            EXPECT_FALSE(stray.IsHeld());
        }
    }
    {
        TimelineLockGuard end(timeline, "EndChangeAttribute", TIMELINE_LOCK_RELEASE, TIMELINE_GESTURE_ATTRIBUTE);
    }
    // The gesture's begin ends with the lock still kept; its end lets it go.
    EXPECT_EQ(heard.log, (std::vector<std::string>{"begin", "end locked", "begin", "end"}));

    // Both callbacks must be taken off before the test ends: the log object is declared after the
    // timeline and is destroyed first.
    timeline.RemoveOperationListener(&Heard::On, &heard);
    heard.log.clear();
    ASSERT_TRUE(timeline.AddTrack("AudioTrack"));
    EXPECT_TRUE(heard.log.empty());
    timeline.GetChild(1)->RemoveEventWatchers(&Heard::OnEvent, &heard);
}

// Each document is well-formed JSON but lacks something a timeline needs. Reading must give up
// with -1 and log which part was not found.
TEST(MainTimeline, ReadingRefusesForeignObjects) {
    struct Case {
        const char* json;
        const char* message;
    };
    // In order: a timeline without its data members, a wrong type name, a track of an unknown
    // type, and a track with no type at all.
    const Case cases[] = {
        {R"({"title":"MainTimeline","type":"MainTimeline"})",
         "Deserialization Error. Not find timeline data"},
        {R"({"title":"MainTimeline","type":"Timeline","connect":{}})",
         "Deserialization Error. Not find timeline data (MainTimeline:Timeline)"},
        {R"({"title":"MainTimeline","type":"MainTimeline","status":0,"tstart":0,"tduration":1,"connect":{},
             "subitems":[{"title":"x","type":"NoSuchTrack"}]})",
         "Deserialization Error. Not find track type NoSuchTrack"},
        {R"({"title":"MainTimeline","type":"MainTimeline","status":0,"tstart":0,"tduration":1,"connect":{},
             "subitems":[{"title":"x"}]})",
         "Deserialization Error. Not find track type"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        MainTimeline timeline(nullptr);
        rapidjson::Document doc;
        doc.Parse(c.json);
        ASSERT_FALSE(doc.HasParseError());
        EXPECT_EQ(timeline.Deserialization(doc), -1) << c.json;
        EXPECT_TRUE(capture.Has(LOG_ERROR, c.message)) << c.json;
    }
}

// A timeline with every kind of clip, a transition, bookmarks and an effect link.
class TimelineJsonTest : public ::testing::Test {
protected:
    // The third argument of the fake resources is their type name. Place joins it to a track's
    // type name to find the block class, so the two must form a registered pair.
    void SetUp() override {
        library.Add<TestMediaFile>("VIDEO", 4.0);
        library.Add<TestMediaFile>("PICTURE", 0.0, true);
        library.Add<FakeResource>("TITLE", 3.0, "TitleResource", 0xc48451e65746421fULL);
        library.Add<FakeResource>("TRANSITION", 1.0, "VideoTransiResource", 0x7a);
        library.Add<FakeResource>("EFFECT", 5.0, "VideoEffectResource", 0x7b);
        library.Add<FakeResource>("TEXT", 2.0, "TextEffectResource", 0x29c97826994a70c6ULL);
        library.Add<FakeResource>("SUBS", 4.0, "SubtitleFileResource", 0x751e18a73704f863ULL);
    }

    // The factory key is the track type followed by the resource type; "MainVideoTrack" and
    // "VideoTransiResource", for example, give "MainVideoTrackVideoTransiResource". An id that is
    // not in the library makes at() throw. The null check is an EXPECT because ASSERT needs a
    // function that returns void.
    BlockResource* Place(MainTimeline& timeline, int trackIndex, const char* resourceId, double startMs) {
        auto* track = static_cast<TrackBase*>(timeline.GetChild(trackIndex));
        Resource* resource = library.resources.at(resourceId).get();
        auto* block = dynamic_cast<BlockResource*>(
            GraphicItemHelper::Instance().Create(track->GetTypeName() + resource->GetTypeName(), resource));
        EXPECT_NE(block, nullptr) << resourceId;
        block->SetUuid("");  // a new uuid, as the commands that place clips give them
        block->InitAttribute();
        track->AddBlock(block, startMs);
        return block;
    }

    // Fills the five default tracks, addressed by index: 0 main, 1 overlay, 2 effect, 3 audio, 4
    // subtitle. Other tests rely on this layout and on the order of the calls.
    void Build(MainTimeline& timeline) {
        timeline.InitDefaultTracks();
        auto* video = static_cast<VideoTrack*>(timeline.GetChild(0));
        auto* first = Place(timeline, 0, "VIDEO", 0);
        auto* second = Place(timeline, 0, "PICTURE", 0);
        Place(timeline, 0, "TITLE", 0);
        // The three clips were all placed at 0; the main track lines them up in the order they
        // were added, the video taking 0..4000.
        video->UpdateLength(nullptr);
        auto* transition = static_cast<TransitionBlock*>(GraphicItemHelper::Instance().Create(
            "MainVideoTrackVideoTransiResource", library.resources.at("TRANSITION").get()));
        transition->SetUuid("");
        transition->InitAttribute();
        // The transition lasts 1 s, so 3500..4500 centres it on the joint between the first two
        // clips at 4000.
        transition->SetStart(3500);
        dynamic_cast<AbleVideoTrackBlock*>(first)->SetOutTransition(transition);
        dynamic_cast<AbleVideoTrackBlock*>(second)->SetInTransition(transition);
        video->AddTransition(transition);

        Place(timeline, 1, "VIDEO", 1000);
        auto* effect = Place(timeline, 2, "EFFECT", 0);
        Place(timeline, 3, "VIDEO", 0);
        Place(timeline, 4, "TEXT", 0);
        // The text clip lasts until 2000, so this one does not overlap it.
        Place(timeline, 4, "SUBS", 3000);

        auto* marker = new TMResourceBookmark();
        marker->SetStartTime(1200);
        marker->SetFileTime(1200);
        first->AddBookmark(marker);
        // One bookmark belongs to a clip and this one to the timeline itself, so both places are
        // covered by the JSON.
        timeline.AddBookmark(&timeline, 6000);

        auto* link = new VideoEffectConnectInfo();
        // The order counts: the effect becomes entry 0 of the stored "relate" list and the clip
        // entry 1, which a test below overwrites.
        link->AddRelated(effect);
        link->AddRelated(first);
        link->SetCheck(true);
        link->Connect();
        ASSERT_TRUE(timeline.RegisterConnect(link));
    }

    // The tests create their timelines as locals, so the library outlives the blocks that use its
    // resources.
    TestLibrary library;
};

// Writing, reading and writing again must give the same text, which covers whatever is stored
// without naming each member. What the text cannot show, the pointers between the read objects, is
// checked one by one afterwards.
TEST_F(TimelineJsonTest, EveryKindRoundTripsToIdenticalJson) {
    MainTimeline original(&library, &TestLibrary::Resolve);
    Build(original);
    const std::string written = Write(original);

    MainTimeline restored(&library, &TestLibrary::Resolve);
    rapidjson::Document doc;
    doc.Parse(written.c_str());
    ASSERT_EQ(restored.Deserialization(doc), 0);
    EXPECT_EQ(Write(restored), written);

    // Links and transition junctions come back attached to the read items.
    auto* video = static_cast<VideoTrack*>(restored.GetChild(0));
    ASSERT_EQ(video->GetTransitions().size(), 1u);
    TransitionBlock* transition = video->GetTransitions()[0];
    ASSERT_NE(transition->GetFromBlock(), nullptr);
    ASSERT_NE(transition->GetToBlock(), nullptr);
    EXPECT_EQ(transition->GetFromBlock()->GetOwner(), video->GetChild(0));
    EXPECT_EQ(transition->GetToBlock()->GetOwner(), video->GetChild(1));
    const auto* effectBlock = restored.GetChild(2)->GetChild(0);
    const GraphicItem::ConnectList* links = effectBlock->GetConnects("VIDEO_EFFECT_CONNECT");
    ASSERT_NE(links, nullptr);
    auto* link = static_cast<VideoEffectConnectInfo*>(links->front());
    // Asked with one end of the link, it returns the other: the effect leads to the first clip of
    // the main track.
    EXPECT_EQ(link->GetRelatedItem(effectBlock), video->GetChild(0));
    EXPECT_TRUE(link->IsChecked());
    EXPECT_EQ(static_cast<MediaFileBlock*>(video->GetChild(0))->GetBookmarks("").size(), 1u);
}

TEST_F(TimelineJsonTest, TracksInAnyOrderComeBackInKindOrder) {
    MainTimeline original(&library, &TestLibrary::Resolve);
    Build(original);
    rapidjson::Document doc;
    doc.Parse(Write(original).c_str());
    rapidjson::Value& tracks = doc["subitems"];
    // Stored as subtitle, audio, effect, overlay, main video.
    for (rapidjson::SizeType i = 0; i < tracks.Size() / 2; ++i) {
        tracks[i].Swap(tracks[tracks.Size() - 1 - i]);
    }
    MainTimeline restored(&library, &TestLibrary::Resolve);
    ASSERT_EQ(restored.Deserialization(doc), 0);
    EXPECT_EQ(TrackTypes(restored),
              (std::vector<std::string>{"MainVideoTrack", "OverlayTrack", "VideoEffectTrack", "AudioTrack",
                                        "SubtitleTrack"}));
    // The index comes from the place in the restored timeline, not from the place in the document.
    EXPECT_EQ(static_cast<TrackBase*>(restored.GetChild(4))->GetIndex(), 4);
}

// Damaged or unknown links do not make the read fail: a duplicate is refused, a link with one
// unknown item keeps the other, and an unknown kind of link is passed over.
TEST_F(TimelineJsonTest, LinksWithUnknownItemsOrTwinsAreHandled) {
    MainTimeline original(&library, &TestLibrary::Resolve);
    Build(original);
    rapidjson::Document doc;
    doc.Parse(Write(original).c_str());
    auto& allocator = doc.GetAllocator();
    rapidjson::Value& links = doc["connect"]["VIDEO_EFFECT_CONNECT"];
    // Both are deep copies, made before PushBack, which may move the array's elements and leaves
    // the value it is given null.
    rapidjson::Value twin(links[0], allocator);
    rapidjson::Value stranger(links[0], allocator);
    // Entry 1 is the video clip, so just the effect can still be resolved from this link.
    stranger["relate"][1].SetString("NO-SUCH-UUID", allocator);
    links.PushBack(twin, allocator);
    links.PushBack(stranger, allocator);
    doc["connect"].AddMember("UNKNOWN_CONNECT", rapidjson::Value(rapidjson::kArrayType), allocator);

    LogCapture capture;
    MainTimeline restored(&library, &TestLibrary::Resolve);
    ASSERT_EQ(restored.Deserialization(doc), 0);
    EXPECT_TRUE(capture.Has(LOG_WARN, "Deserialization"));
    const GraphicItem::ConnectList* registry = restored.GetConnects("VIDEO_EFFECT_CONNECT");
    ASSERT_NE(registry, nullptr);
    ASSERT_EQ(registry->size(), 2u);  // the twin was refused; the stranger kept its known item
    // Entry 1 is the stranger, left with the effect alone. As it has lost the clip, the clip below
    // lists just the original link.
    EXPECT_EQ((*registry)[1]->GetRelated().size(), 1u);
    // The refused twin was detached again: the clip lists only the links that live.
    const GraphicItem* clip = restored.GetChild(0)->GetChild(0);
    EXPECT_EQ(clip->GetConnects("VIDEO_EFFECT_CONNECT")->size(), 1u);
}

// A clip whose stored resource id resolves to nothing (a damaged entry) is dropped with a log
// line; the rest of its track is read, and the main track closes up over the gap.
TEST_F(TimelineJsonTest, ClipOfAnUnknownResourceIsDroppedAndTheRestReads) {
    MainTimeline original(&library, &TestLibrary::Resolve);
    Build(original);
    // The subtitle track may have gaps and the main track may not, so both ways of closing the
    // track are covered. The document is written afresh for each, so the damage does not add up.
    for (const int track : {4, 0}) {
        SCOPED_TRACE(track);
        rapidjson::Document doc;
        doc.Parse(Write(original).c_str());
        const int clips = static_cast<int>(doc["subitems"][track]["subitems"].Size());
        doc["subitems"][track]["subitems"][0]["resid"].SetString("GONE");  // no longer in the library
        LogCapture capture;
        MainTimeline restored(&library, &TestLibrary::Resolve);
        ASSERT_EQ(restored.Deserialization(doc), 0);
        EXPECT_TRUE(capture.Has(LOG_ERROR, "Deserialization Error. Invalid file"));
        GraphicItem* read = restored.GetChild(track);
        // One clip is missing, no more: one of two is left on the subtitle track, two of three on
        // the main track.
        ASSERT_EQ(read->GetChildCount(), clips - 1);
        double end = 0.0;
        for (int i = 0; i < read->GetChildCount(); ++i) {
            auto* block = dynamic_cast<BlockBase*>(read->GetChild(i));
            ASSERT_NE(block, nullptr);
            if (track == 0) {
                // The end starts at 0, so on the main track the first clip left must have moved to
                // the very beginning, into the place of the dropped one.
                EXPECT_DOUBLE_EQ(block->GetStart(), end) << "the main track leaves no gap";
            }
            end = std::max(end, block->GetEnd());
        }
        EXPECT_DOUBLE_EQ(static_cast<TrackBase*>(read)->GetLength(), end);
        // The timeline's own length must have been brought up to date too, so that no track
        // reaches past it.
        for (int i = 0; i < restored.GetChildCount(); ++i) {
            EXPECT_LE(static_cast<TrackBase*>(restored.GetChild(i))->GetLength(), restored.GetLength());
        }
    }
}

// The added track leaves a command behind, so the check after Clear shows that the history is
// dropped along with the tracks. Even the default tracks are gone then.
TEST(MainTimeline, ClearEmptiesEverything) {
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    timeline.AddTrack("AudioTrack");
    timeline.Clear();
    EXPECT_EQ(timeline.GetChildCount(), 0);
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 0);
}

}  // namespace

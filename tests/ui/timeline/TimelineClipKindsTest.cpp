// The text, title, transition, video-effect and temporary kinds of clip data over a real timeline.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TimelineFixture.h"
#include "model/AbleVideoTrackBlock.h"
#include "model/MainBlockArray.h"
#include "model/StrFileBlock.h"
#include "model/TextEffectBlock.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoTrack.h"
#include "resource/SubtitleFileResource.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "resource/VideoEffectResource.h"
#include "timeline/TimelineClipKinds.h"

namespace timelinetest {
namespace {

// Blocks made here go to a model track through PlaceOn, or stay with the test, which then frees
// them itself; the text resources go to the fixture's owned list, which is destroyed after the
// timeline that uses them.
class TimelineClipKindsTest : public TimelineFixture {
protected:
    // A text effect whose script writes one dialogue with the given text (Lua string syntax).
    TextEffectResource* TextEffect(const std::string& luaText, const std::string& image) {
        // The folder depends on the process alone, so a second call in one test overwrites the
        // first script. A test with two effects therefore reads the first one's content before it
        // makes the second.
        const std::string folder = MediaFolder() + "/text-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        auto* config = new TextEffectConfig();
        config->folder = folder;
        config->type = "text";
        config->init = folder + "/init.lua";
        config->thumb = image;
        config->initdurMs = 3000;
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before the resource is built. The text goes in unquoted: callers pass the Lua
        // quotes too, as in "\"Hi\"". The dialogue runs from 0 to the n that execute receives.
        std::ofstream(config->init) << "function init() return true end\n"
                                       "function execute(n)\n"
                                       "    local doc = document.get()\n"
                                       "    local d = dialog.new()\n"
                                       "    d:set_text(" << luaText << ")\n"
                                       "    d:set_start(0)\n"
                                       "    d:set_end(n)\n"
                                       "    doc:append(d)\n"
                                       "    return true\n"
                                       "end\n";
        auto* resource = Own(new TextEffectResource(nullptr, config));
        resource->SetImage(image);
        return resource;
    }
    // Attributes are initialised before the block joins the track. A refused block fails the test
    // without ending it, so callers check the returned clip for null.
    TimelineClipData* PlaceOn(int row, BlockResource* block, double startMs) {
        block->InitAttribute();
        EXPECT_TRUE(ModelTrack(row)->AddBlock(block, startMs));
        return ClipOf(row, block);
    }
};

TEST_F(TimelineClipKindsTest, TextClipsReadTheirAttribute) {
    TextEffectResource* twoLines = TextEffect("\"Line one\\nLine two\"", MediaFile("missing.png"));
    auto* block = new TextEffectBlock(twoLines);
    TimelineClipData* clip = PlaceOn(kSubtitle, block, 0);
    ASSERT_NE(clip, nullptr);
    auto* text = dynamic_cast<TimelineTextClip*>(clip);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(block->GetAttribute(), nullptr);
    // The doubled backslash in the C++ literal reaches Lua as a line break, and currentContent
    // drops that break without putting a space in its place.
    EXPECT_EQ(text->currentContent(), "Line oneLine two");
    EXPECT_FALSE(text->isLocalFile());
    EXPECT_FALSE(text->isMarkType());
    text->markContentsDirty();
    text->sendRefresh();
    // A text effect whose picture is missing has no thumbnail.
    EXPECT_TRUE(text->thumb().isNull());
    EXPECT_TRUE(text->resThumbName().isEmpty());

    // With its picture present the picture is the thumbnail, made once.
    TextEffectResource* pictured = TextEffect("\"Hi\"", MediaFile("still.png"));
    // Starts at 5000 ms, beyond the 3000 ms that the config gives the first effect, which is still
    // on the row.
    auto* withPicture = dynamic_cast<TimelineTextClip*>(PlaceOn(kSubtitle, new TextEffectBlock(pictured), 5000));
    ASSERT_NE(withPicture, nullptr);
    const QImage thumb = withPicture->thumb();
    EXPECT_EQ(thumb.size(), QSize(160, 90));
    // Copies of a QImage that share their pixels share a cacheKey, while a second decoding would
    // bring a new one. Equal keys thus show the picture was made once; equal sizes would not.
    EXPECT_EQ(withPicture->thumb().cacheKey(), thumb.cacheKey());

    // A subtitle file: a local file, shown by the program's subtitle-file picture whatever it holds.
    auto* subtitles = Own(new SubtitleFileResource(nullptr, nullptr, "subtitles"));
    auto* file = new StrFileBlock(subtitles);
    // This block never joins the track; the track only serves as context for making the clip, so
    // the test owns both objects.
    auto fileClip = TimelineClipData::clipDataWithCPointer(file, Track(kSubtitle));
    auto* fileText = dynamic_cast<TimelineTextClip*>(fileClip.get());
    ASSERT_NE(fileText, nullptr);
    EXPECT_TRUE(fileText->isLocalFile());
    fileText->thumb();
    EXPECT_EQ(fileText->resThumbName(), "VEResourceSRTFiles");
    EXPECT_EQ(fileText->currentContent(), "");
    // The clip lives to the end of the test but the block is deleted next, so the watcher is
    // cleared while the block still exists.
    fileClip->clearWatcher();
    delete file;
}

TEST_F(TimelineClipKindsTest, OpenerTitlesNeverSplit) {
    auto* title = new TitleBlock(Effect("opener"));
    auto clip = TimelineClipData::clipDataWithCPointer(title, Track(kSubtitle));
    auto* opener = dynamic_cast<TimelineOpenerClip*>(clip.get());
    ASSERT_NE(opener, nullptr);
    // An opener is a kind of its own and not a subclass of the text clip, so code that casts to
    // TimelineTextClip does not catch it.
    EXPECT_EQ(dynamic_cast<TimelineTextClip*>(clip.get()), nullptr);
    EXPECT_FALSE(opener->canSplitAtPos(0.0));
    EXPECT_FALSE(opener->isLocalFile());
    EXPECT_FALSE(opener->isMarkType());
    EXPECT_TRUE(opener->thumb().isNull());  // not a title resource
    EXPECT_EQ(opener->currentContent(), "");
    clip->clearWatcher();
    delete title;
}

TEST_F(TimelineClipKindsTest, TransitionsKnowTheirClipsAndPostTwiceOnResize) {
    BlockBase* a = Place(kVideo, "clip4.mp4", 0);
    BlockBase* b = Place(kVideo, "clip6.mp4", 0);
    // Join makes the transition 1000 ms long, so it covers 3500 to 4500 and is centred on 4000,
    // the length of the 4-second clip.
    TransitionBlock* joined = Join(a, b, 3500.0);
    auto* clip = dynamic_cast<TimelineTransClip*>(ClipOf(kVideo, joined));
    ASSERT_NE(clip, nullptr);
    auto both = clip->affectedClips();
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->value("left"), ClipOf(kVideo, a));
    EXPECT_EQ(both->value("right"), ClipOf(kVideo, b));

    // The to-block is not on the track: only "left".
    MediaFileBlock stray(Media("clip4.mp4"));
    TransitionBlock* half = Join(b, &stray, 9500.0);
    auto one = dynamic_cast<TimelineTransClip*>(ClipOf(kVideo, half))->affectedClips();
    ASSERT_TRUE(one.has_value());
    // Comparing the whole key list shows that "right" is absent, not present with a null clip.
    EXPECT_EQ(one->keys(), QList<QString>{"left"});
    // The stray block is a local and dies before the fixture's timeline, which still holds the
    // transition, so the link between them is cut here.
    dynamic_cast<AbleVideoTrackBlock*>(&stray)->DetachInTransition();

    // Linked to nothing: none.
    TransitionBlock* loose = Join(nullptr, nullptr, 0.0);
    EXPECT_FALSE(dynamic_cast<TimelineTransClip*>(ClipOf(kVideo, loose))->affectedClips().has_value());

    Posted properties(TimelineWrapper::kClipPropertyDidChanged, TimelineClipData::kPropertyReasonKey);
    // The change is made on a worker thread and is complete after join; the notifications are then
    // awaited while this thread runs its events.
    std::thread([joined] { joined->SetDuration(800.0); }).join();
    ASSERT_TRUE(SpinUntil([&] { return properties.entries.size() >= 2; }));
    // The wait above ends at two entries; this extra time lets a surplus third one arrive, which
    // the exact comparison would then reject.
    Drain(50);
    // The first post carries reason 2; the -1 is what Posted records for a post without a reason.
    EXPECT_EQ(properties.ReasonsFor(clip), (std::vector<int>{2, -1}));
}

TEST_F(TimelineClipKindsTest, LinkingAVideoEffectPostsTheScopeReasonOnce30MsLater) {
    auto* effect = new VideoEffectBlock(Effect("blur"));
    effect->SetDuration(2000.0);
    TimelineClipData* clip = PlaceOn(kEffect, effect, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->metaObject()->className(), "TimelineVideoEffectClip");
    Posted properties(TimelineWrapper::kClipPropertyDidChanged, TimelineClipData::kPropertyReasonKey);

    for (int event : {GIET_CONNECT_ADD, GIET_CONNECT_REMOVE}) {
        properties.entries.clear();
        wrapper->setSubEditorOpened(true);  // scope changes are not held back
        // Started before the worker thread, so the measured time includes the whole delay and the
        // lower bound below holds however slowly the thread starts.
        QElapsedTimer timer;
        timer.start();
        std::thread([effect, event] { effect->NotifyEvent(nullptr, event); }).join();
        ASSERT_TRUE(SpinUntil([&] { return !properties.entries.empty(); }));
        EXPECT_GE(timer.elapsed(), TimelineVideoEffectClip::kScopeDelayMs);
        // Waits longer than the delay, so a second delayed post for the same event would show up
        // as an extra 3.
        Drain(80);
        EXPECT_EQ(properties.ReasonsFor(clip), (std::vector<int>{3})) << event;
        EXPECT_FALSE(properties.offGuiThread);
        wrapper->setSubEditorOpened(false);
    }

    // The pending notification keeps the clip alive when its track lets go of it.
    std::thread([effect] { effect->NotifyEvent(nullptr, GIET_CONNECT_ADD); }).join();
    properties.entries.clear();
    // Gives whatever the worker queued a turn on this thread before the block is removed and
    // deleted, while the delay is still running.
    QCoreApplication::processEvents();
    delete ModelTrack(kEffect)->RemoveChild(effect);
    ASSERT_TRUE(SpinUntil([&] { return !properties.entries.empty(); }));
    // Only the reason is compared, since the clip's track has already let go of it.
    EXPECT_EQ(properties.entries[0].second, 3);
}

TEST_F(TimelineClipKindsTest, VideoEffectThumbnailOnlyFromAnExistingFile) {
    VideoEffectResource present("fx1", "Present", "", MediaFile("still.png"), VideoEffectResource::kEffectTypeName, 2.0);
    VideoEffectResource missing("fx2", "Missing", "", MediaFile("nothing.png"), VideoEffectResource::kEffectTypeName, 2.0);
    for (auto [resource, hasThumb] : {std::pair{&present, true}, std::pair{&missing, false}}) {
        VideoEffectBlock block(resource);
        auto clip = TimelineClipData::clipDataWithCPointer(&block, Track(kEffect));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(!clip->thumb().isNull(), hasThumb) << resource->GetImage();
        clip->clearWatcher();
    }
}

// Qt's messages while it lives.
class QtMessages {
public:
    QtMessages() {
        // Emptied before the handler is installed, so messages left by an earlier instance do not
        // count.
        All().clear();
        previous_ = qInstallMessageHandler(&QtMessages::Handler);
    }
    ~QtMessages() { qInstallMessageHandler(previous_); }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;
    // Static because Qt takes a plain function as handler, which has no object to store messages
    // in.
    static QStringList& All() {
        static QStringList messages;
        return messages;
    }

private:
    // Keeps messages of every severity and does not pass them on to the previous handler.
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& message) { All() << message; }
    QtMessageHandler previous_;
};

// A clip whose resource names no picture has no thumbnail, and asking for it (as each paint of its
// view does) opens no file.
TEST_F(TimelineClipKindsTest, ClipsWhoseResourceNamesNoPictureOpenNoFile) {
    TextEffectResource* text = TextEffect("\"Hi\"", "");
    BlockBase* a = Place(kVideo, "clip4.mp4", 0);
    BlockBase* b = Place(kVideo, "clip6.mp4", 0);
    VideoEffectResource effect("fx3", "Plain", "", "", VideoEffectResource::kEffectTypeName, 2.0);
    VideoEffectBlock effectBlock(&effect);
    auto effectClip = TimelineClipData::clipDataWithCPointer(&effectBlock, Track(kEffect));
    const std::pair<const char*, TimelineClipData*> clips[] = {
        {"text", PlaceOn(kSubtitle, new TextEffectBlock(text), 0)},
        {"transition", ClipOf(kVideo, Join(a, b, 3500.0))},
        {"video effect", effectClip.get()},
    };
    // Created after the clips, so only messages from the thumb calls below are recorded.
    QtMessages messages;
    for (const auto& [kind, clip] : clips) {
        ASSERT_NE(clip, nullptr) << kind;
        for (int paint = 0; paint < 3; ++paint) {
            EXPECT_TRUE(clip->thumb().isNull()) << kind;
        }
        // Qt logs a warning when a file with an empty name is opened, so an empty list means no
        // attempt was made.
        EXPECT_TRUE(QtMessages::All().isEmpty()) << kind << ": " << QtMessages::All().join(" | ").toStdString();
        // Cleared for each kind, so that a message is not blamed on the next one.
        QtMessages::All().clear();
    }
    effectClip->clearWatcher();
}

TEST_F(TimelineClipKindsTest, TemporaryClipOfADraggedGroup) {
    VideoEffectResource fade("t1", "Fade", "", "", VideoEffectResource::kTransitionTypeName, 1.0);
    VideoEffectResource wipe("t2", "Wipe", "", "", VideoEffectResource::kTransitionTypeName, 1.5);
    // (Effects take the timeline's default effect length when placed: only their count is checked.)
    struct Case {
        std::vector<Resource*> items;
        // Left empty where only the count is checked.
        std::vector<double> durations;
        // True only for the group made wholly of transitions; in the last case one media item
        // beside a transition makes it false.
        bool transitions;
    };
    const Case cases[] = {
        {{Media("clip4.mp4"), Media("clip10.mp4"), Media("clip6.mp4")}, {4000.0, 10000.0, 6000.0}, false},
        {{&fade, &wipe}, {}, true},
        {{Media("clip4.mp4"), &fade}, {}, false},
    };
    for (const Case& c : cases) {
        auto* group = new MainBlockArray();
        for (Resource* item : c.items) {
            ASSERT_TRUE(group->AddChild(item));
        }
        ASSERT_TRUE(ModelTrack(kOverlay)->AddChild(group));
        auto* temp = dynamic_cast<TimelineTempClip*>(ClipOf(kOverlay, group));
        ASSERT_NE(temp, nullptr);
        // This first read fixes the values, so it has to come before the group is changed below.
        const std::vector<double> first = temp->durations();
        EXPECT_EQ(first.size(), c.items.size());
        if (!c.durations.empty()) {
            EXPECT_EQ(first, c.durations);
        }
        EXPECT_EQ(temp->transitionClip(), c.transitions);
        // Read once: a later change of the group does not show.
        dynamic_cast<BlockBase*>(group->GetChild(0))->SetDuration(1.0);
        EXPECT_EQ(temp->durations(), first);
        // The removed group belongs to the caller. It must go in each round because fade and wipe
        // are locals that die before the timeline.
        delete ModelTrack(kOverlay)->RemoveChild(group);
    }
}

}  // namespace
}  // namespace timelinetest

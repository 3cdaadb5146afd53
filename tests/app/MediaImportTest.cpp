// Media import over real probed files (ffmpeg lavfi fixtures) and the real application object;
// factory doubles only where a probe must be slow, block or answer an unknown media kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppFakes.h"
#include "app/CreateMediaFileResource.h"
#include "model/BlockResource.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "resource/MediaFileScapegoat.h"
#include "resource/ResourceList.h"
#include "resource/ScapegoatMap.h"
#include "resource/SubtitleFileResource.h"
#include "subtitle/ISubDialogueProperty.h"
#include "subtitle/ISubDocumentProperty.h"
#include "subtitle/subtitle_effect.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"

namespace {

constexpr uint64_t kNewlyAdded = 0x1000;

// Import events with the item they carry.
struct ImportLog {
    struct Event {
        LoadProcess process;
        int current;
        int total;
        std::string message;
        GraphicItem* item;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;
    std::vector<std::string> errors;  // paths of LPE_LOAD_FILE_ERROR events

    static void OnLoad(const LoadProcessMsg* msg, void* user) {
        auto* log = static_cast<ImportLog*>(user);
        std::lock_guard<std::mutex> guard(log->mutex);
        EXPECT_EQ(LSP_LOAD_FILE, msg->subProcess);
        log->events.push_back({msg->process, msg->current, msg->total, msg->message ? msg->message : "", msg->item});
        log->changed.notify_all();
    }
    static void OnError(const LoadErrorMsg* msg, void* user) {
        auto* log = static_cast<ImportLog*>(user);
        std::lock_guard<std::mutex> guard(log->mutex);
        EXPECT_EQ(LPE_LOAD_FILE_ERROR, msg->error);
        log->errors.push_back(msg->message ? msg->message : "");
    }
    // Waits until `count` events of `process` arrived.
    bool WaitFor(LoadProcess process, size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return Count(process) >= count; });
    }
    size_t Count(LoadProcess process) const {
        return static_cast<size_t>(
            std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.process == process; }));
    }
    std::vector<Event> Take() {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<Event> taken;
        taken.swap(events);
        errors.clear();
        return taken;
    }
};

// Factory doubles over the real factory: a path containing "slow" probes late, one containing
// "block" waits for the gate.
std::mutex gGateMutex;
std::condition_variable gGate;
bool gGateOpen = true;
std::atomic<int> gBlockedProbes{0};

MediaFileResource* DelayingFactory(CApplication* app, const char* path, const char* uuid) {
    const std::string name = path;
    if (name.find("slow") != std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    if (name.find("block") != std::string::npos) {
        ++gBlockedProbes;
        std::unique_lock<std::mutex> lock(gGateMutex);
        gGate.wait(lock, [] { return gGateOpen; });
    }
    return CreateMediaFileResource(app, path, uuid);
}

// The real factory, recording when each probe began and ended; a path containing "first" takes
// 5 ms longer.
struct ProbeSpan {
    std::string path;
    std::thread::id worker;
    std::chrono::steady_clock::time_point begin;
    std::chrono::steady_clock::time_point end;
};
std::mutex gSpansMutex;
std::vector<ProbeSpan> gSpans;

MediaFileResource* TimingFactory(CApplication* app, const char* path, const char* uuid) {
    const auto begin = std::chrono::steady_clock::now();
    if (std::string(path).find("first") != std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    MediaFileResource* resource = CreateMediaFileResource(app, path, uuid);
    std::lock_guard<std::mutex> guard(gSpansMutex);
    gSpans.push_back({path, std::this_thread::get_id(), begin, std::chrono::steady_clock::now()});
    return resource;
}

// A readable file of no known media kind; counts its deletions.
std::atomic<int> gKindlessDeleted{0};
class KindlessMedia : public MediaFileResource {
public:
    KindlessMedia(CApplication* app, const char* path) : MediaFileResource(app, nullptr) {
        ResetPaht(path);
        SetUuid(MakeResourceId(path));
    }
    ~KindlessMedia() override { ++gKindlessDeleted; }
};
MediaFileResource* KindlessFactory(CApplication* app, const char* path, const char*) {
    return new KindlessMedia(app, path);
}

// MP4 header fields that state a length, rewritten in place in a file written by FFmpeg (version 0
// boxes): the movie header's and every media header's duration, and the frame count of the first
// time-to-sample entry of the first track.
struct HeaderClaims {
    bool movieDuration = false;
    bool mediaDurations = false;
    bool frameCount = false;
};
bool PatchMp4Header(const std::string& path, const HeaderClaims& claims) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    auto read32 = [&](size_t at) {
        return (uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
               (uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
               (uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) | uint32_t{static_cast<unsigned char>(bytes[at + 3])};
    };
    auto write32 = [&](size_t at, uint32_t value) {
        for (int k = 0; k < 4; ++k) {
            bytes[at + static_cast<size_t>(k)] = static_cast<char>((value >> (24 - 8 * k)) & 0xFF);
        }
    };
    bool sttsSeen = false;
    int patched = 0;
    // Walks the boxes of [begin, end), going into the containers on the way to the sample tables.
    std::function<void(size_t, size_t)> walk = [&](size_t begin, size_t end) {
        for (size_t at = begin; at + 8 <= end;) {
            const uint32_t size = read32(at);
            const std::string type = bytes.substr(at + 4, 4);
            if (size < 8 || at + size > end) {
                return;
            }
            if (type == "moov" || type == "trak" || type == "mdia" || type == "minf" || type == "stbl") {
                walk(at + 8, at + size);
            } else if (bytes[at + 8] == 0 && ((type == "mvhd" && claims.movieDuration) ||
                                              (type == "mdhd" && claims.mediaDurations))) {
                write32(at + 24, 0xFFFFFFFFu);  // version, flags, two times and the time scale come first
                ++patched;
            } else if (type == "stts" && claims.frameCount && !sttsSeen) {
                sttsSeen = true;
                write32(at + 16, 0x7FFFFFFFu);  // version, flags, entry count: the first entry's count
                ++patched;
            }
            at += size;
        }
    };
    walk(0, bytes.size());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return patched > 0 && static_cast<bool>(out);
}

// The longest stream duration ffprobe reads from a file, in seconds; negative when it gives none.
double ProbedStreamSeconds(const std::string& path) {
    const auto out = fwtest::RunCapture(
        {"ffprobe", "-v", "error", "-show_entries", "stream=duration", "-of", "csv=p=0", path});
    double longest = -1.0;
    size_t at = 0;
    while (out && at < out->size()) {
        const size_t end = out->find('\n', at);
        const std::string line = out->substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line != "N/A") {
            longest = std::max(longest, std::stod(line));
        }
        at = end == std::string::npos ? out->size() : end + 1;
    }
    return longest;
}

class MediaImportTest : public AppFixture {
protected:
    static void SetUpTestSuite() {
        media_ = new fwtest::TempFolder();
        for (const char* name : {"v1.mp4", "v2.mp4", "v3.mp4", "v1slow.mp4"}) {
            ASSERT_TRUE(fwtest::MakeVideoOnly(File(name), 0.4));
        }
        auto picture = [](const std::string& size, const std::string& name) {
            return fwtest::RunFfmpeg(
                {"-f", "lavfi", "-i", "color=c=blue:size=" + size + ":rate=1", "-frames:v", "1", File(name)});
        };
        ASSERT_TRUE(picture("480x640", "tall.png"));
        ASSERT_TRUE(picture("640x480", "wide.png"));
        ASSERT_TRUE(picture("500x500", "square.png"));
        ASSERT_TRUE(picture("480x640", "tall_block.png"));
        ASSERT_TRUE(picture("640x480", "wide2.png"));
        // The rotation tag is kept only when the stream is copied.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:size=1080x1920:rate=1", "-frames:v", "1",
                                       "-c:v", "mjpeg", File("upright.mov")}));
        ASSERT_TRUE(fwtest::RunFfmpeg(
            {"-i", File("upright.mov"), "-c", "copy", "-metadata:s:v:0", "rotate=90", File("turned.mov")}));
        ASSERT_TRUE(fwtest::MakeAudioOnly(File("tone.wav"), 0.5));
        ASSERT_TRUE(fwtest::MakeAudioOnly(File("blip.wav"), 0.02));
        ASSERT_TRUE(fwtest::WriteText(File("garbage.mp4"), std::string(4096, 'x')));
        ASSERT_TRUE(fwtest::WriteText(File("notes.txt"), "not media\n"));
        ASSERT_TRUE(fwtest::WriteText(File("words.srt"), "1\n00:00:00,000 --> 00:00:02,500\nHello\n\n"));
        // Cues whose latest end is not the end of the file's last cue in time order, which is
        // where the media probe ends the file; lyrics whose last line lasts past its start.
        ASSERT_TRUE(fwtest::WriteText(File("overlap.srt"), "1\n00:00:00,500 --> 00:00:05,000\nLong\n\n"
                                                            "2\n00:00:01,000 --> 00:00:03,000\nShort\n"));
        ASSERT_TRUE(fwtest::WriteText(
            File("overlap.ass"),
            "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, "
            "MarginR, MarginV, Effect, Text\nDialogue: 0,0:00:00.50,0:00:05.00,Default,,0,0,0,,Long\n"
            "Dialogue: 0,0:00:01.00,0:00:03.00,Default,,0,0,0,,Short\n"));
        std::string lyrics = "[ti:Song]\n";
        for (int second = 0; second < 70; second += 10) {
            lyrics += "[00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + ".00]Line\n";
        }
        lyrics += "[01:10.50]Last line\n";
        ASSERT_TRUE(fwtest::WriteText(File("song.lrc"), lyrics));
    }
    static void TearDownTestSuite() {
        delete media_;
        media_ = nullptr;
    }
    static std::string File(const std::string& name) { return media_->File(name); }

    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        app->SetLoadFileCallback(&ImportLog::OnLoad, &log);
        app->SetLoadFailedCallback(&ImportLog::OnError, &log);
    }

    // Imports through the import thread and waits for its end event.
    void Import(const std::vector<std::string>& names, const std::string& folder, GraphicItem* group = nullptr) {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            paths.push_back(File(name));
        }
        const size_t ends = log.Count(LP_LOAD_FILE_END);
        ASSERT_TRUE(group != nullptr ? app->LoadMediaFilesToGroup(paths, group)
                                     : app->LoadMediaFilesToNewFolder(paths, folder));
        ASSERT_TRUE(log.WaitFor(LP_LOAD_FILE_END, ends + 1));
        WaitForPlugins();  // the loading flag goes down right after the end event
    }

    ResourceLists* List(int index) { return app->GetResourceLists(index); }
    std::vector<std::string> Titles(GraphicItem* list) {
        std::vector<std::string> titles;
        for (int i = 0; i < list->GetChildCount(); ++i) {
            titles.push_back(list->GetChild(i)->GetTitle());
        }
        return titles;
    }
    Resource* Mapped(const std::string& name) {
        return app->FindMediaResource(MediaFileResource::MakeResourceId(File(name).c_str()));
    }

    // Drops `resource` on the timeline as a person drags it there; the dropped clip's length in
    // milliseconds, negative with a failure.
    double DroppedClipMilliseconds(Resource* resource) {
        MainTimeline* timeline = app->GetMainTimeline();
        if (timeline == nullptr) {
            ADD_FAILURE() << "no timeline";
            return -1.0;
        }
        timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);
        MainBlockArray array;
        array.AddChild(resource);
        std::vector<int> tracks;
        if (!timeline->DragEnter(&array, tracks) || tracks.empty() ||
            !timeline->DragMove(&array, tracks.front() + 0.5, 0) || !timeline->DragDrop()) {
            ADD_FAILURE() << "the drop failed";
            return -1.0;
        }
        GraphicItem* track = timeline->GetChild(tracks.front());
        for (int i = 0; track != nullptr && i < track->GetChildCount(); ++i) {
            auto* block = dynamic_cast<BlockResource*>(track->GetChild(i));
            if (block != nullptr && block->GetResource() == resource) {
                return block->GetDuration();
            }
        }
        ADD_FAILURE() << "no clip of the resource on its track";
        return -1.0;
    }

    static fwtest::TempFolder* media_;
    ImportLog log;
};

fwtest::TempFolder* MediaImportTest::media_ = nullptr;

TEST_F(MediaImportTest, EmptyListSendsNoEvent) {
    app->GetLoadFileList().clear();
    app->LoadResourceFiles(&ImportLog::OnLoad, &log, false);
    ASSERT_TRUE(app->LoadMediaFilesToNewFolder({}, "Trip"));
    // The empty import holds the loading flag for a moment; then a real one runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!app->LoadMediaFilesToNewFolder({File("v1.mp4")}, "") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(log.WaitFor(LP_LOAD_FILE_END, 1));
    WaitForPlugins();
    const auto events = log.Take();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(LP_LOAD_FILE_BEGIN, events[0].process);
    EXPECT_EQ(1, events[0].total);
}

// The end of an import reaches the window before the import's thread has tidied up and let the
// loading flag go: a file dropped at that moment is imported once that import is over, not refused.
TEST_F(MediaImportTest, AnImportGivenAsTheLastOneReportsItsEndIsTaken) {
    struct SlowAfterEnd {
        ImportLog* log;
        std::atomic<bool> ended{false};
        static void OnLoad(const LoadProcessMsg* msg, void* user) {
            auto* self = static_cast<SlowAfterEnd*>(user);
            ImportLog::OnLoad(msg, self->log);
            if (msg->process == LP_LOAD_FILE_END && !self->ended.exchange(true)) {
                // The thread goes on slowly after its end, as on a loaded machine.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        }
    } slow{&log};
    app->SetLoadFileCallback(&SlowAfterEnd::OnLoad, &slow);
    ASSERT_TRUE(app->LoadMediaFilesToNewFolder({File("v1.mp4")}, ""));
    ASSERT_TRUE(log.WaitFor(LP_LOAD_FILE_END, 1));
    EXPECT_TRUE(app->LoadMediaFilesToNewFolder({File("v2.mp4")}, "")) << "refused while the first import tidied up";
    EXPECT_TRUE(log.WaitFor(LP_LOAD_FILE_END, 2));
    WaitForPlugins();
    app->SetLoadFileCallback(&ImportLog::OnLoad, &log);
    EXPECT_NE(Mapped("v1.mp4"), nullptr);
    EXPECT_NE(Mapped("v2.mp4"), nullptr) << "the second file is in the library";
}

TEST_F(MediaImportTest, OrderFoldersAndEventsFollowThePaths) {
    app->SetImportFactory(&DelayingFactory);
    auto* trip = new ResourceList(1);
    trip->SetTitle("Trip");
    List(CApplication::LIST_IMAGE)->AddChild(trip);

    // The first file probes slowest; the order must still be the given one.
    const std::vector<std::string> names = {"v1slow.mp4", "tall.png", "v2.mp4", "wide.png", "v3.mp4"};
    Import(names, "Trip");

    const auto events = log.Take();
    ASSERT_EQ(7u, events.size());
    EXPECT_EQ(LP_LOAD_FILE_BEGIN, events[0].process);
    EXPECT_EQ(0, events[0].current);
    EXPECT_EQ(5, events[0].total);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(LP_LOAD_FILE, events[i].process);
        EXPECT_EQ(i, events[i].current);
        EXPECT_EQ(5, events[i].total);
        EXPECT_EQ(File(names[i - 1]), events[i].message);
        EXPECT_EQ(Mapped(names[i - 1]), events[i].item);
    }
    EXPECT_EQ(LP_LOAD_FILE_END, events[6].process);
    EXPECT_EQ(5, events[6].current);

    ResourceLists* videos = List(CApplication::LIST_VIDEO);
    EXPECT_EQ((std::vector<std::string>{"v1slow", "v2", "v3"}), Titles(videos));
    for (int i = 0; i < videos->GetChildCount(); ++i) {
        EXPECT_TRUE(videos->GetChild(i)->HasStatusFlag(kNewlyAdded));
    }

    ResourceLists* images = List(CApplication::LIST_IMAGE);
    ASSERT_EQ(3, images->GetChildCount());
    auto* portrait = dynamic_cast<ResourceList*>(images->GetChild(1));
    auto* landscape = dynamic_cast<ResourceList*>(images->GetChild(2));
    ASSERT_NE(nullptr, portrait);
    ASSERT_NE(nullptr, landscape);
    EXPECT_EQ(3, portrait->GetOrientation());
    EXPECT_EQ(2, landscape->GetOrientation());
    EXPECT_EQ("Trip 1", portrait->GetTitle());
    EXPECT_EQ("Trip 1", landscape->GetTitle());
    EXPECT_TRUE(portrait->HasStatusFlag(kNewlyAdded));
    ASSERT_EQ(1, portrait->GetChildCount());
    ASSERT_EQ(1, landscape->GetChildCount());
    auto* tall = dynamic_cast<MediaFileScapegoat*>(portrait->GetChild(0));
    ASSERT_NE(nullptr, tall);
    EXPECT_EQ(Mapped("tall.png"), tall->GetLinked());
    EXPECT_TRUE(tall->GetLinked()->HasStatusFlag(kNewlyAdded));
    EXPECT_EQ(images->GetScapegoatMap(), portrait->GetScapegoatMap());
}

TEST_F(MediaImportTest, PictureOrientationDecidesTheFolder) {
    struct Case {
        const char* name;
        int orientation;
    };
    // Square counts as landscape; a 1080x1920 frame turned by 90 degrees is landscape as well.
    for (const Case& c : {Case{"tall.png", 3}, Case{"square.png", 2}, Case{"upright.mov", 3}, Case{"turned.mov", 2}}) {
        Import({c.name}, c.name);
        ResourceLists* images = List(CApplication::LIST_IMAGE);
        auto* folder = dynamic_cast<ResourceList*>(images->GetChild(images->GetChildCount() - 1));
        ASSERT_NE(nullptr, folder) << c.name;
        EXPECT_EQ(c.name, folder->GetTitle());
        EXPECT_EQ(c.orientation, folder->GetOrientation()) << c.name;
        EXPECT_EQ(1, folder->GetChildCount());
    }
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(MediaImportTest, OnePictureWithoutFolderNameGoesIntoTheImageList) {
    Import({"wide.png"}, "");
    ResourceLists* images = List(CApplication::LIST_IMAGE);
    ASSERT_EQ(1, images->GetChildCount());
    auto* proxy = dynamic_cast<MediaFileScapegoat*>(images->GetChild(0));
    ASSERT_NE(nullptr, proxy);
    EXPECT_EQ(Mapped("wide.png"), proxy->GetLinked());
    ASSERT_EQ(1u, images->GetScapegoatMap()->Entries().count(proxy->GetLinked()));
    EXPECT_EQ(1u, images->GetScapegoatMap()->Entries()[proxy->GetLinked()].size());

    // Two pictures without a name keep their (default-named) folder.
    Import({"square.png", "wide2.png"}, "");
    ASSERT_EQ(2, images->GetChildCount());
    EXPECT_EQ(2, images->GetChild(1)->GetChildCount());
    EXPECT_EQ(ResourceListBase::kDefaultListName, images->GetChild(1)->GetTitle());
}

TEST_F(MediaImportTest, ReimportMovesClearsAndLinksAgain) {
    Import({"v1.mp4", "v2.mp4", "v3.mp4"}, "");
    ResourceLists* videos = List(CApplication::LIST_VIDEO);
    Resource* first = Mapped("v1.mp4");
    first->SetStatusFlag(0x2);
    log.Take();

    LogCapture captured;
    Import({"v1.mp4"}, "");
    auto events = log.Take();
    ASSERT_EQ(2u, events.size());  // no per-file event
    EXPECT_EQ(LP_LOAD_FILE_END, events[1].process);
    EXPECT_EQ(1, events[1].current);
    EXPECT_EQ((std::vector<std::string>{"v2", "v3", "v1"}), Titles(videos));  // last = front-most
    EXPECT_FALSE(first->HasStatusFlag(0x2));
    EXPECT_TRUE(captured.Has(LOG_INFO, "{" + first->GetUuid() + "} -> " + File("v1.mp4")));

    // One that left its list (it stays in the media map) is appended again, with an event.
    Resource* second = Mapped("v2.mp4");
    ASSERT_EQ(second, videos->RemoveChild(second));
    Import({"v2.mp4"}, "");
    events = log.Take();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(LP_LOAD_FILE, events[1].process);
    EXPECT_EQ(second, events[1].item);
    EXPECT_EQ((std::vector<std::string>{"v3", "v1", "v2"}), Titles(videos));

    // A picture imported again gets a second link.
    Import({"tall.png"}, "A");
    Import({"tall.png"}, "B");
    auto* picture = dynamic_cast<MediaFileResource*>(Mapped("tall.png"));
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(2u, List(CApplication::LIST_IMAGE)->GetScapegoatMap()->Entries()[picture].size());
    EXPECT_EQ(2, List(CApplication::LIST_IMAGE)->GetChildCount());
}

TEST_F(MediaImportTest, UnreadableFilesFailOnceEach) {
    const std::vector<std::string> names = {"notes.txt", "blip.wav", "garbage.mp4"};
    Import(names, "");
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        paths.push_back(File(name));
    }
    EXPECT_EQ(paths, log.errors);
    const auto events = log.Take();
    ASSERT_EQ(2u, events.size());  // begin and end only
    EXPECT_EQ(3, events[1].current);
    std::vector<std::string> failed = {"stale"};
    app->GetFailedFiles(failed);
    EXPECT_EQ(paths, failed);
    EXPECT_EQ(0, List(CApplication::LIST_VIDEO)->GetChildCount());
}

TEST_F(MediaImportTest, SubtitleFileWrapsItsMediaFile) {
    Import({"words.srt"}, "");
    const auto events = log.Take();
    ASSERT_EQ(3u, events.size());
    ResourceLists* subtitles = List(CApplication::LIST_SUBTITLE);
    ASSERT_EQ(1, subtitles->GetChildCount());
    auto* subtitle = dynamic_cast<SubtitleFileResource*>(subtitles->GetChild(0));
    ASSERT_NE(nullptr, subtitle);
    EXPECT_EQ(subtitle->GetMediaFile(), events[1].item);
    EXPECT_EQ(File("words.srt"), subtitle->GetPath());
    EXPECT_EQ(subtitle, Mapped("words.srt"));
}

TEST_F(MediaImportTest, ASubtitleClipLastsUntilItsLatestCueEnds) {
    InstallSubtitleLibrary();  // as linking the subtitle library into the program does
    Import({"overlap.srt", "overlap.ass", "song.lrc"}, "");
    MainTimeline* timeline = app->GetMainTimeline();
    ASSERT_NE(nullptr, timeline);
    timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);
    const std::pair<const char*, double> files[] = {{"overlap.srt", 5000}, {"overlap.ass", 5000}, {"song.lrc", 72500}};
    // Each after the one before: the text track takes no subtitle file over another.
    double at = 0.0;
    for (const auto& [name, endMs] : files) {
        SCOPED_TRACE(name);
        auto* subtitle = dynamic_cast<SubtitleFileResource*>(Mapped(name));
        ASSERT_NE(nullptr, subtitle);
        ASSERT_NE(nullptr, subtitle->GetMediaFile());
        EXPECT_EQ("FFMPEG", subtitle->GetMediaFile()->OpenWith());  // the probe read the file
        EXPECT_DOUBLE_EQ(endMs / 1000.0, subtitle->GetDuration());

        // Dropped on the timeline as the library's drag drops it.
        MainBlockArray array;
        array.AddChild(subtitle);
        std::vector<int> tracks;
        ASSERT_TRUE(timeline->DragEnter(&array, tracks));
        ASSERT_FALSE(tracks.empty());
        ASSERT_TRUE(timeline->DragMove(&array, tracks.front() + 0.5, at));
        ASSERT_TRUE(timeline->DragDrop());
        at += endMs + 1000.0;
        GraphicItem* track = timeline->GetChild(tracks.front());
        ASSERT_NE(nullptr, track);
        BlockBase* clip = nullptr;
        for (int i = 0; i < track->GetChildCount(); ++i) {
            auto* block = dynamic_cast<BlockResource*>(track->GetChild(i));
            if (block != nullptr && block->GetResource() == subtitle) {
                clip = block;
            }
        }
        ASSERT_NE(nullptr, clip);
        EXPECT_DOUBLE_EQ(endMs, clip->GetDuration());
        // The cues keep their own times.
        std::unique_ptr<ISubDocumentProperty> document(
            SubtitleGetDocumentProperty(dynamic_cast<BlockResource*>(clip)->GetAttribute()));
        ASSERT_NE(nullptr, document);
        std::vector<std::pair<std::int64_t, std::int64_t>> cues;
        for (int i = 0; i < document->nbDialog(); ++i) {
            std::unique_ptr<ISubDialogueProperty> cue(document->getDialogProperty(i));
            cues.emplace_back(cue->startTime(), cue->endTime());
        }
        if (std::string(name) == "song.lrc") {
            ASSERT_EQ(8u, cues.size());
            EXPECT_EQ(std::make_pair(std::int64_t{70500}, std::int64_t{72500}), cues.back());
        } else {
            EXPECT_EQ((std::vector<std::pair<std::int64_t, std::int64_t>>{{500, 5000}, {1000, 3000}}), cues);
        }
    }
}

TEST_F(MediaImportTest, StartIsRefusedWhileAnotherLoadRuns) {
    app.reset();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    PluginFamilies families;
    families.videoEffects = std::make_unique<FakeVideoEffects>([released](CApplication*) { released.wait(); });
    ASSERT_TRUE(Start(std::move(families), {}, false));
    app->SetLoadFileCallback(&ImportLog::OnLoad, &log);
    EXPECT_FALSE(app->LoadMediaFilesToNewFolder({File("v1.mp4")}, "Trip"));
    EXPECT_TRUE(app->GetLoadFileList().empty());
    release.set_value();
    WaitForPlugins();
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(MediaImportTest, SecondStartWaitsForTheFirst) {
    app->SetImportFactory(&DelayingFactory);
    const size_t ends = log.Count(LP_LOAD_FILE_END);
    ASSERT_TRUE(app->LoadMediaFilesToNewFolder({File("v1slow.mp4"), File("v2.mp4")}, ""));
    // Refused when the first thread already raised the flag; otherwise it waits for that import.
    const bool second = app->LoadMediaFilesToNewFolder({File("v3.mp4")}, "");
    ASSERT_TRUE(log.WaitFor(LP_LOAD_FILE_END, ends + (second ? 2 : 1)));
    WaitForPlugins();
    const auto events = log.Take();
    std::vector<LoadProcess> processes;
    for (const auto& e : events) {
        processes.push_back(e.process);
    }
    std::vector<LoadProcess> expected = {LP_LOAD_FILE_BEGIN, LP_LOAD_FILE, LP_LOAD_FILE, LP_LOAD_FILE_END};
    if (second) {
        expected.insert(expected.end(), {LP_LOAD_FILE_BEGIN, LP_LOAD_FILE, LP_LOAD_FILE_END});
    }
    EXPECT_EQ(expected, processes);
    EXPECT_EQ(second ? 3 : 2, List(CApplication::LIST_VIDEO)->GetChildCount());
}

// The first file is probed alone; the other workers join as soon as that probe has ended rather
// than idling out a fixed delay (at most 50 ms), and the library keeps the order of the paths.
TEST_F(MediaImportTest, OtherWorkersJoinWhenTheFirstProbeEnds) {
    app->SetImportFactory(&TimingFactory);
    double quickestJoinMs = 1e9;
    for (int round = 0; round < 3; ++round) {
        const std::string tag = std::to_string(round);
        std::vector<std::string> names = {"first" + tag + ".txt"};
        for (int k = 0; k < 4; ++k) {
            names.push_back("copy" + tag + "_" + std::to_string(k) + ".mp4");
            std::filesystem::copy_file(File("v1.mp4"), File(names.back()),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::copy_file(File("notes.txt"), File(names.front()),
                                   std::filesystem::copy_options::overwrite_existing);
        {
            std::lock_guard<std::mutex> guard(gSpansMutex);
            gSpans.clear();
        }
        const auto importStart = std::chrono::steady_clock::now();
        Import(names, "");
        std::lock_guard<std::mutex> guard(gSpansMutex);
        ASSERT_EQ(names.size(), gSpans.size());
        const auto first = std::find_if(gSpans.begin(), gSpans.end(),
                                        [&](const ProbeSpan& span) { return span.path == File(names.front()); });
        ASSERT_NE(gSpans.end(), first);
        // A first probe that outlasts the delay (a starved machine) lets the others in anyway.
        // So does a first probe that began late (its thread starved) once the delay has passed.
        const bool firstWasQuick = first->end - first->begin < std::chrono::milliseconds(40);
        auto joined = std::chrono::steady_clock::time_point::max();
        for (const ProbeSpan& span : gSpans) {
            if (span.path != first->path) {
                const bool afterTheDelay = span.begin - importStart >= std::chrono::milliseconds(50);
                EXPECT_TRUE(!firstWasQuick || span.begin >= first->end || afterTheDelay)
                    << span.path << " was probed beside the first file: it began "
                    << std::chrono::duration<double, std::milli>(span.begin - first->begin).count()
                    << " ms after the first probe began, which took "
                    << std::chrono::duration<double, std::milli>(first->end - first->begin).count() << " ms";
                if (span.worker != first->worker) {
                    joined = std::min(joined, span.begin);
                }
            }
        }
        quickestJoinMs =
            std::min(quickestJoinMs, std::chrono::duration<double, std::milli>(joined - first->end).count());
    }
    // Waiting out the whole delay would put every other worker's start some 45 ms after the first
    // probe's end.
    EXPECT_LT(quickestJoinMs, 25.0);
    std::vector<std::string> expected;
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 4; ++k) {
            expected.push_back("copy" + std::to_string(round) + "_" + std::to_string(k));
        }
    }
    EXPECT_EQ(expected, Titles(List(CApplication::LIST_VIDEO)));
}

TEST_F(MediaImportTest, CancelMidRunStillEndsAndPlacesFolders) {
    app->SetImportFactory(&DelayingFactory);
    {
        std::lock_guard<std::mutex> guard(gGateMutex);
        gGateOpen = false;
    }
    gBlockedProbes = 0;
    ASSERT_TRUE(app->LoadMediaFilesToNewFolder(
        {File("tall.png"), File("wide.png"), File("tall_block.png"), File("wide2.png")}, "Cut"));
    ASSERT_TRUE(log.WaitFor(LP_LOAD_FILE, 2));
    while (gBlockedProbes.load() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::thread canceller([this] { app->CancelLoadFiles(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    {
        std::lock_guard<std::mutex> guard(gGateMutex);
        gGateOpen = true;
    }
    gGate.notify_all();
    canceller.join();
    ASSERT_TRUE(log.WaitFor(LP_LOAD_FILE_END, 1));
    WaitForPlugins();

    const auto events = log.Take();
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(LP_LOAD_FILE_END, events[3].process);
    EXPECT_EQ(3, events[3].current);
    ResourceLists* images = List(CApplication::LIST_IMAGE);
    ASSERT_EQ(2, images->GetChildCount());
    EXPECT_EQ(1, images->GetChild(0)->GetChildCount());
    EXPECT_EQ(1, images->GetChild(1)->GetChildCount());
    EXPECT_EQ(nullptr, Mapped("tall_block.png"));
    EXPECT_EQ(nullptr, Mapped("wide2.png"));
}

TEST_F(MediaImportTest, CancelRightAfterStartRepeatedly) {
    const std::vector<std::string> paths = {File("v1.mp4"), File("v2.mp4"), File("tall.png"), File("wide.png"),
                                            File("tone.wav"), File("v3.mp4")};
    constexpr size_t kRounds = 40;
    for (size_t round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(app->LoadMediaFilesToNewFolder(paths, "R"));
        app->CancelLoadFiles();
        ASSERT_TRUE(log.WaitFor(LP_LOAD_FILE_END, round + 1));
        WaitForPlugins();
    }
    EXPECT_EQ(kRounds, log.Count(LP_LOAD_FILE_BEGIN));
    // After all that, an import still works in full.
    Import({"v1.mp4", "v2.mp4", "v3.mp4"}, "");
    EXPECT_EQ(3, List(CApplication::LIST_VIDEO)->GetChildCount());
}

TEST_F(MediaImportTest, ProjectLoadModeRestoresStatusAndKeepsPicturesOutOfLists) {
    auto& files = app->GetLoadFileList();
    files.clear();
    files.push_back({"Opening", File("v1.mp4"), "VIDEO-UUID", 0x40 | 0x80});
    files.push_back({"", File("wide.png"), "PICTURE-UUID", 0x80});
    app->LoadResourceFiles(&ImportLog::OnLoad, &log, true);

    const auto events = log.Take();
    ASSERT_EQ(4u, events.size());
    for (const auto& e : events) {
        EXPECT_EQ(LP_LOAD_PROJECT, e.process);
    }
    EXPECT_EQ(2, events[2].current);
    Resource* video = app->FindMediaResource("VIDEO-UUID");
    ASSERT_NE(nullptr, video);
    EXPECT_EQ("Opening", video->GetTitle());
    EXPECT_EQ(uint64_t{0xC0}, video->GetStatus());
    EXPECT_EQ(List(CApplication::LIST_VIDEO), video->GetParent());
    Resource* picture = app->FindMediaResource("PICTURE-UUID");
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(nullptr, picture->GetParent());
    EXPECT_EQ(0, List(CApplication::LIST_IMAGE)->GetChildCount());
    EXPECT_TRUE(files.empty());
    // What the project's image list would do: link the picture (the list then owns it).
    List(CApplication::LIST_IMAGE)->AddChild(picture);
}

// MP4 files whose headers claim lengths far beyond what their streams hold (2^31 frames, durations
// of 0xFFFFFFFF) import with the length of their streams, as ffprobe measures them; the clip that is
// dropped on the timeline lasts as long as the resource says. An honest header stays as it is.
TEST_F(MediaImportTest, AHeaderLengthBeyondTheStreamsGivesWayToTheStreams) {
    struct Case {
        const char* name;
        HeaderClaims claims;
        bool withSound;
    };
    const Case cases[] = {
        {"claims-all.mp4", {true, true, true}, true},
        {"claims-movie.mp4", {true, false, false}, true},
        {"claims-silent.mp4", {true, true, true}, false},
        {"honest.mp4", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File(c.name);
        ASSERT_TRUE(c.withSound ? fwtest::MakeVideoWithAudio(path, 2.0) : fwtest::MakeVideoOnly(path, 2.0));
        if (c.claims.movieDuration || c.claims.mediaDurations || c.claims.frameCount) {
            ASSERT_TRUE(PatchMp4Header(path, c.claims));
        }
        const double streams = ProbedStreamSeconds(path);
        ASSERT_NEAR(streams, 2.0, 0.1);
        Import({c.name}, "");
        auto* resource = dynamic_cast<MediaFileResource*>(Mapped(c.name));
        ASSERT_NE(nullptr, resource);
        EXPECT_NEAR(resource->GetDuration(), streams, 0.05);
        for (size_t t = 0; t < resource->GetTrackCount(); ++t) {
            CTrack* track = resource->GetTrack(t);
            if (track != nullptr) {
                EXPECT_LE(track->GetDuration(), streams + 0.05) << "track " << t;
            }
        }

        EXPECT_NEAR(DroppedClipMilliseconds(resource), resource->GetDuration() * 1000.0, 1.0);
    }
}

// Files whose streams start past 0, as MP4 and MKV headers state their length from 0 (a start moved
// by 0.25 s, a picture after the sound's unmarked priming, a transport stream's start) import with
// the length they play from their picture's start, or a sound-only file's sound start: 2 s of
// pictures last 2 s (2.25 s, 2.067 s and 2.023 s before), on the timeline too. A file that starts
// at 0 keeps its header's length.
TEST_F(MediaImportTest, AFileThatStartsPastZeroLastsFromItsStart) {
    const std::vector<std::string> picture = {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30:duration=2"};
    const std::vector<std::string> pictureCoding = {"-c:v", "libx264", "-preset", "veryfast", "-bf", "2",
                                                    "-pix_fmt", "yuv420p"};
    const std::vector<std::string> sound = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:d=2",
                                            "-c:a", "aac"};
    struct Case {
        const char* name;
        bool withPicture;
        std::vector<std::string> extra;
        double seconds;  // what it plays
    };
    const std::vector<Case> cases = {
        {"late.mp4", true, {"-output_ts_offset", "0.25"}, 2.0},
        // MKV marks no padding: the sound's last frame ends 20 ms after the pictures.
        {"late.mkv", true, {"-output_ts_offset", "0.25"}, 2.02},
        {"priming.mkv", true, {}, 2.02},  // the pictures after the sound's unmarked priming
        {"no-edit-list.mp4", true, {"-use_editlist", "0"}, 2.0},
        {"stream.ts", true, {}, 2.0},
        {"late.m4a", false, {"-output_ts_offset", "0.25"}, 2.0232},
        {"at-zero.mp4", true, {}, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.withPicture ? picture : std::vector<std::string>{};
        args.insert(args.end(), sound.begin(), sound.end());
        if (c.withPicture) {
            args.insert(args.end(), pictureCoding.begin(), pictureCoding.end());
        }
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back(File(c.name));
        ASSERT_TRUE(fwtest::RunFfmpeg(args));
        Import({c.name}, "");
        auto* resource = dynamic_cast<MediaFileResource*>(Mapped(c.name));
        ASSERT_NE(nullptr, resource);
        EXPECT_NEAR(resource->GetDuration(), c.seconds, 0.002);
        for (size_t t = 0; t < resource->GetTrackCount(); ++t) {
            CTrack* track = resource->GetTrack(t);
            if (track != nullptr) {
                EXPECT_LE(track->GetDuration(), c.seconds + 0.002) << "track " << t;
            }
        }
        EXPECT_NEAR(DroppedClipMilliseconds(resource), c.seconds * 1000.0, 1.0);
    }
}

TEST_F(MediaImportTest, ImportOneFileAtOnce) {
    Resource* audio = app->ImportMediaFile(File("tone.wav"), "", true);
    ASSERT_NE(nullptr, audio);
    EXPECT_EQ(List(CApplication::LIST_AUDIO), audio->GetParent());
    EXPECT_EQ(uint64_t{0x200 | 0x800000000ULL}, audio->GetStatus());
    EXPECT_EQ(audio, Mapped("tone.wav"));
    EXPECT_TRUE(app->IsProjectModified());
    EXPECT_TRUE(log.Take().empty());

    audio->AssignStatus(0x4);
    EXPECT_EQ(audio, app->ImportMediaFile(File("tone.wav"), "", false));
    EXPECT_EQ(uint64_t{0x4}, audio->GetStatus());
    EXPECT_EQ(1, List(CApplication::LIST_AUDIO)->GetChildCount());

    EXPECT_EQ(nullptr, app->ImportMediaFile(File("notes.txt"), "", true));
    std::vector<std::string> failed;
    app->GetFailedFiles(failed);
    EXPECT_EQ(std::vector<std::string>{File("notes.txt")}, failed);

    app->SetImportFactory(&KindlessFactory);
    gKindlessDeleted = 0;
    EXPECT_EQ(nullptr, app->ImportMediaFile(File("v2.mp4"), "", true));
    EXPECT_EQ(1, gKindlessDeleted.load());
    EXPECT_EQ(nullptr, Mapped("v2.mp4"));
}

}  // namespace

TEST_F(MediaImportTest, HeicPicturesGoThroughTheHeicLoader) {
    ASSERT_TRUE(fwtest::RunTool({"heif-enc", "-q", "50", "-o", File("photo.heic"), File("wide.png")}));
    std::filesystem::copy_file(File("square.png"), File("fake.heic"), std::filesystem::copy_options::overwrite_existing);
    Import({"photo.heic", "fake.heic"}, "");
    EXPECT_EQ(std::vector<std::string>{File("fake.heic")}, log.errors);
    auto* photo = dynamic_cast<MediaFileResource*>(Mapped("photo.heic"));
    ASSERT_NE(nullptr, photo);
    EXPECT_EQ("HEIC", photo->OpenWith());
    EXPECT_TRUE(photo->IsImage());
    EXPECT_EQ(nullptr, Mapped("fake.heic"));
}

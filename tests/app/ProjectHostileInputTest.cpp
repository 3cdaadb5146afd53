// Damaged and hostile project files over the real application, model, files and probed media:
// the project's name, media that went missing, one uuid listed twice.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <filesystem>
#include <thread>
#include <map>
#include <string>
#include <vector>

#include "ProjectFixture.h"
#include "model/BlockResource.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"

namespace fs = std::filesystem;

namespace {

class HostileProjectTest : public ProjectFixture {
protected:
    VideoTrack* MainTrack() { return app->GetMainTimeline()->GetMainVideoTrack(); }

    std::vector<BlockResource*> MainClips() {
        std::vector<BlockResource*> clips;
        for (int i = 0; i < MainTrack()->GetChildCount(); ++i) {
            clips.push_back(dynamic_cast<BlockResource*>(MainTrack()->GetChild(i)));
        }
        return clips;
    }

    static bool IsOffline(const BlockResource* clip) {
        auto* media = clip != nullptr ? dynamic_cast<MediaFileResource*>(clip->GetResource()) : nullptr;
        return media != nullptr && media->IsOffline();
    }

    // Appends the resource to the main track.
    bool Append(Resource* resource) { return Drop(resource, 0.5, MainTrack()->GetLength() + 10.0); }

    // The main track's clips follow each other from 0 without gap, and the timeline ends with them.
    void ExpectPackedMainTrack() {
        double end = 0.0;
        for (BlockResource* clip : MainClips()) {
            ASSERT_NE(nullptr, clip);
            EXPECT_NEAR(end, clip->GetStart(), 0.01) << clip->GetTitle();
            end = clip->GetStart() + clip->GetDuration();
        }
        EXPECT_NEAR(end, MainTrack()->GetLength(), 0.01);
        EXPECT_NEAR(end, app->GetMainTimeline()->GetLength(), 0.01);
    }

    rapidjson::Document Document(const std::string& path) {
        rapidjson::Document doc;
        EXPECT_TRUE(ReadJsonFile(path, doc).ok) << path;
        return doc;
    }

    // The files beside the project folder and one level above it, with their contents.
    std::map<std::string, std::string> FilesAround(const std::string& projectFolder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(work)) {
            const std::string path = entry.path().string();
            if (path.rfind(projectFolder + "/", 0) != 0 && entry.is_regular_file()) {
                files[path] = ReadAll(path);
            }
        }
        for (const auto& entry : fs::directory_iterator(scratch.path())) {
            if (entry.is_regular_file()) {
                files[entry.path().string()] = ReadAll(entry.path().string());
            }
        }
        return files;
    }
};

// A stored name that leads out of the folder, or that no file may carry, is not taken: the
// project is named after its file, and open, save, autosave and archive neither write nor read a
// file outside the project folder.
TEST_F(HostileProjectTest, StoredNameNeverLeadsOutOfTheProjectFolder) {
    StartProjects();
    ASSERT_TRUE(NewProject("P"));
    const std::string folder = app->GetProjectFolder();
    const std::string file = ProjectFile("P");
    WriteAll(folder + "/P.png", "inside");
    ASSERT_TRUE(app->CloseProject());
    const std::string scratchRoot = scratch.path();
    // Bait beside and above the folder, where "../x" and "../../x" would lead.
    const std::string bait = R"({"environment":{"audoSnap":0,"blockMovable":1,"timelinePercent":77,)"
                             R"("timelinePlayPos":0,"mediaIconSize":1,"mediaSortType":0,)"
                             R"("timelineVisibleStart":0,"timelineVisibleDuration":0}})";
    for (const std::string& above : {work, scratchRoot}) {
        WriteAll(above + "/x.userdata", bait);
        WriteAll(above + "/x.png", "outside");
    }

    const std::vector<std::string> names = {"../x", "../../x", "sub/../../x", "..\\x", "..", "",
                                            "x\x01", std::string("x\0y", 3), "a/b"};
    int round = 0;
    for (const std::string& hostile : names) {
        SCOPED_TRACE(testing::Message() << "name '" << hostile << "'");
        rapidjson::Document doc = Document(file);
        doc["projinfo"]["name"].SetString(hostile.c_str(), static_cast<rapidjson::SizeType>(hostile.size()),
                                          doc.GetAllocator());
        WriteAll(file, WriteJsonText(doc));
        const auto outside = FilesAround(folder);

        LogCapture log;
        ASSERT_TRUE(Open(file));
        ASSERT_TRUE(app->IsProjectLoadSucceeded());
        const ProjectInfo* project = app->GetCurrentProject();
        ASSERT_NE(nullptr, project);
        EXPECT_EQ("P", project->name);
        EXPECT_TRUE(log.Has(LOG_WARN, "the stored project name is not usable"));
        EXPECT_NE(77.0, project->GetEnvironment()->timelinePercent) << "an environment outside was read";

        ASSERT_TRUE(app->GetMainTimeline()->AddTrack("OverlayTrack"));
        ASSERT_TRUE(app->SaveProject());
        Idle();
        ASSERT_TRUE(app->AutoSave());
        Idle();
        const std::string box = scratchRoot + "/Box" + std::to_string(round++) + ".mfw";
        fs::create_directories(box);
        ASSERT_TRUE(app->ArchiveProject(box));
        Idle();
        EXPECT_EQ("inside", ReadAll(box + "/" + fs::path(box).stem().string() + ".png"));
        fs::remove_all(box);

        EXPECT_STREQ("P", Document(file)["projinfo"]["name"].GetString());
        EXPECT_TRUE(fs::exists(folder + "/P.userdata"));
        EXPECT_EQ(outside, FilesAround(folder)) << "a file outside the folder changed";
        ASSERT_TRUE(app->CloseProject());
    }
}

// The files beside a project file are named after the file that was opened, within the file
// system's limits: a stored name of 10,000 characters, a long file name and two loose project files
// in one folder each save their editing environment (the play-head here) where the next open reads
// it, and the save reports success only then.
TEST_F(HostileProjectTest, SideFilesFollowTheOpenedFileWithinTheFileSystemsLimits) {
    StartProjects();
    ASSERT_TRUE(NewProject("P"));
    const std::string file = ProjectFile("P");
    ASSERT_TRUE(app->CloseProject());
    rapidjson::Document doc = Document(file);
    const std::string huge(10000, 'n');
    doc["projinfo"]["name"].SetString(huge.c_str(), static_cast<rapidjson::SizeType>(huge.size()), doc.GetAllocator());
    const std::string text = WriteJsonText(doc);
    const std::string longStem(240, 's');
    struct Case {
        std::string file;
        std::string sideName;  // the stem of the side files
        double playHead;
    };
    const std::vector<Case> cases = {
        {file, "P", 1.5},
        {work + "/" + longStem + ".fwd", std::string(128, 's'), 2.5},
        {work + "/A.fwd", "A", 3.5},
        {work + "/B.fwd", "B", 4.5},
    };
    for (const Case& c : cases) {
        WriteAll(c.file, text);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.substr(work.size()).substr(0, 40));
        ASSERT_TRUE(Open(c.file));
        ASSERT_TRUE(app->IsProjectLoadSucceeded());
        EXPECT_EQ(c.sideName, app->GetCurrentProject()->name);
        app->GetCurrentProject()->GetEnvironment()->timelinePlayPos = c.playHead;
        saves.errors.clear();
        saves.events.clear();
        ASSERT_TRUE(app->SaveProject());
        Idle();
        EXPECT_TRUE(saves.errors.empty()) << "errno " << (saves.errors.empty() ? 0 : saves.errors[0].errorNumber);
        EXPECT_EQ(std::vector<SaveProcess>({SP_BEGIN, SP_END}), saves.events);
        EXPECT_TRUE(fs::exists(fs::path(c.file).parent_path() / (c.sideName + ".userdata")));
        ASSERT_TRUE(app->CloseProject());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.substr(work.size()).substr(0, 40));
        ASSERT_TRUE(Open(c.file));
        EXPECT_EQ(c.playHead, app->GetCurrentProject()->GetEnvironment()->timelinePlayPos)
            << "each file reads its own environment back";
        ASSERT_TRUE(app->CloseProject());
    }
}

// A side file that cannot be written (a folder stands at its name) fails the save with the system's
// reason; the project file itself is written and the project stays modified.
TEST_F(HostileProjectTest, AnEnvironmentFileThatCannotBeWrittenFailsTheSave) {
    StartProjects();
    ASSERT_TRUE(NewProject("E"));
    fs::remove(app->GetProjectFolder() + "/E.userdata");
    fs::create_directories(app->GetProjectFolder() + "/E.userdata/inside");
    ASSERT_TRUE(app->GetMainTimeline()->AddTrack("OverlayTrack"));
    ASSERT_TRUE(app->IsProjectModified());
    saves.errors.clear();
    saves.events.clear();
    ASSERT_TRUE(app->SaveProject());
    Idle();
    ASSERT_EQ(1u, saves.errors.size());
    EXPECT_EQ(SPE_SAVE_PROJECT_ERROR, saves.errors[0].error);
    EXPECT_NE(0, saves.errors[0].errorNumber);
    EXPECT_EQ(app->GetProjectFolder() + "/E.userdata", saves.paths[0]);
    EXPECT_EQ(std::vector<SaveProcess>({SP_BEGIN}), saves.events) << "no end of a good save";
    EXPECT_TRUE(app->IsProjectModified());
}

// The load failures the engine reports, their messages kept.
struct LoadFailures {
    std::mutex mutex;
    std::vector<std::pair<LoadSubProcess, std::string>> seen;
    static void On(const LoadErrorMsg* msg, void* user) {
        auto* self = static_cast<LoadFailures*>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->seen.emplace_back(msg->subProcess, msg->message != nullptr ? msg->message : "");
    }
};

// Damaged project files are refused with the file's name and a one-line reason: empty, truncated,
// random bytes, the wrong type at the top, nested too deeply, and a document without project data.
TEST_F(HostileProjectTest, ARefusedProjectFileIsNamedWithItsReason) {
    StartProjects();
    LoadFailures failures;
    app->SetLoadFailedCallback(&LoadFailures::On, &failures);
    ASSERT_TRUE(NewProject("Good"));
    const std::string good = ReadAll(ProjectFile("Good"));
    ASSERT_TRUE(app->CloseProject());
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // a part of the reason
    };
    const std::vector<Case> cases = {
        {"Empty", "", "empty"},
        {"Cut", good.substr(0, good.size() / 2), "JSON"},
        {"Noise", std::string("\x01\xff\x7f garbage \x80", 14), "JSON"},
        {"List", "[1, 2, 3]", "holds no project"},
        {"Deep", std::string(5000, '[') + std::string(5000, ']'), "nests deeper"},
        {"Bare", "{\"projinfo\": 7}", "no project information"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = work + "/" + c.name + ".mfw/" + c.name + ".fwd";
        fs::create_directories(fs::path(file).parent_path());
        WriteAll(file, c.text);
        failures.seen.clear();
        Open(file);
        EXPECT_FALSE(app->IsProjectLoadSucceeded());
        ASSERT_EQ(1u, failures.seen.size());
        EXPECT_EQ(LSP_LOAD_PROJECT_FILE, failures.seen[0].first);
        const std::string& message = failures.seen[0].second;
        EXPECT_EQ(0u, message.rfind(std::string(c.name) + ".fwd: ", 0)) << message;
        EXPECT_NE(std::string::npos, message.find(c.reason)) << message;
        EXPECT_EQ(std::string::npos, message.find('\n')) << "one line";
        EXPECT_EQ(std::string::npos, message.find(work)) << "the file is named once, by its name: " << message;
        app->CloseProject();
    }
}

// Items off the main track whose stored times no timeline can hold (a start of 1e308 or below 0)
// are left out on open and named to the user; a length that cannot stand on a media clip there is
// bounded by its media as before. The project opens, never with a negative or endless time.
TEST_F(HostileProjectTest, ItemsWithTimesNoTimelineCanHoldAreLeftOutAndNamed) {
    StartProjects();
    LoadFailures failures;
    app->SetLoadFailedCallback(&LoadFailures::On, &failures);
    ASSERT_TRUE(NewProject("Far"));
    const std::string folder = app->GetProjectFolder();
    const std::string file = ProjectFile("Far");
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder + "/two.mp4", 2.0));
    MediaFileResource* two = AddMedia(folder + "/two.mp4", CApplication::LIST_VIDEO);
    ASSERT_NE(nullptr, two);
    ASSERT_TRUE(Append(two));
    ASSERT_TRUE(app->GetMainTimeline()->AddTrack("OverlayTrack"));
    ASSERT_TRUE(app->SaveProject());
    Idle();
    const std::string good = ReadAll(file);
    ASSERT_TRUE(app->CloseProject());

    // The main track's clip copied onto the overlay track, at 500 ms, with its own uuid.
    rapidjson::Document base;
    ASSERT_TRUE(ParseJson(good, base).ok);
    rapidjson::Value& tracks = base["timeline"]["subitems"];
    int mainIndex = -1;
    int overlayIndex = -1;
    for (rapidjson::SizeType i = 0; i < tracks.Size(); ++i) {
        const bool hasClips = tracks[i].HasMember("subitems") && tracks[i]["subitems"].IsArray() && tracks[i]["subitems"].Size() > 0;
        if (hasClips && mainIndex < 0) {
            mainIndex = static_cast<int>(i);
        } else if (!hasClips && overlayIndex < 0 && tracks[i]["type"] == "OverlayTrack") {
            overlayIndex = static_cast<int>(i);
        }
    }
    ASSERT_GE(mainIndex, 0);
    ASSERT_GE(overlayIndex, 0);
    if (!tracks[overlayIndex].HasMember("subitems")) {
        tracks[overlayIndex].AddMember("subitems", rapidjson::Value(rapidjson::kArrayType), base.GetAllocator());
    }
    rapidjson::Value clip(tracks[mainIndex]["subitems"][0], base.GetAllocator());
    clip["uuid"].SetString("overlay-copy", base.GetAllocator());
    clip["tstart"].SetDouble(500.0);
    tracks[overlayIndex]["subitems"].PushBack(clip, base.GetAllocator());
    const std::string withOverlay = WriteJsonText(base);
    {
        // The fixture itself opens as it is: two clips, nothing reported.
        WriteAll(file, withOverlay);
        failures.seen.clear();
        ASSERT_TRUE(Open(file));
        ASSERT_TRUE(app->IsProjectLoadSucceeded());
        EXPECT_TRUE(failures.seen.empty());
        ASSERT_EQ(1, app->GetMainTimeline()->GetChild(overlayIndex)->GetChildCount());
        EXPECT_NEAR(500.0, dynamic_cast<BlockBase*>(app->GetMainTimeline()->GetChild(overlayIndex)->GetChild(0))->GetStart(), 0.01);
        ASSERT_TRUE(app->CloseProject());
    }

    struct Case {
        const char* member;
        double value;
        bool leftOut;
    };
    for (const Case& c : {Case{"tstart", 1e308, true}, Case{"tstart", -20.0, true}, Case{"tstart", 4e9, true},
                          Case{"tduration", -1e308, false}, Case{"tduration", 1e308, false}}) {
        SCOPED_TRACE(testing::Message() << c.member << " " << c.value);
        rapidjson::Document doc;
        ASSERT_TRUE(ParseJson(withOverlay, doc).ok);
        doc["timeline"]["subitems"][overlayIndex]["subitems"][0][c.member].SetDouble(c.value);
        WriteAll(file, WriteJsonText(doc));
        failures.seen.clear();
        ASSERT_TRUE(Open(file));
        ASSERT_TRUE(app->IsProjectLoadSucceeded()) << "the project opens";
        GraphicItem* overlay = app->GetMainTimeline()->GetChild(overlayIndex);
        EXPECT_EQ(1u, MainClips().size());
        if (c.leftOut) {
            EXPECT_EQ(0, overlay->GetChildCount());
            ASSERT_EQ(1u, failures.seen.size());
            EXPECT_NE(std::string::npos, failures.seen[0].second.find("two")) << failures.seen[0].second;
            EXPECT_NE(std::string::npos, failures.seen[0].second.find("left out")) << failures.seen[0].second;
        } else {
            ASSERT_EQ(1, overlay->GetChildCount());
            auto* kept = dynamic_cast<BlockBase*>(overlay->GetChild(0));
            ASSERT_NE(nullptr, kept);
            EXPECT_NEAR(500.0, kept->GetStart(), 0.01);
            EXPECT_NEAR(MainClips()[0]->GetDuration(), kept->GetDuration(), 0.01) << "bounded by its media";
            EXPECT_TRUE(failures.seen.empty());
        }
        const double length = app->GetMainTimeline()->GetLength();
        EXPECT_TRUE(std::isfinite(length) && length > 0.0 && length < 10000.0) << length;
        ASSERT_TRUE(app->CloseProject());
    }
}

// What a killed save left in the project folder (the temporary files of the project file, the
// environment file and the snapshot) goes on the next open; files of other names stay, and a save
// under another name copies none of them.
TEST_F(HostileProjectTest, TemporaryFilesOfAKilledSaveGoOnOpenAndAreNeverCopied) {
    StartProjects();
    ASSERT_TRUE(NewProject("R1"));
    const std::string folder = app->GetProjectFolder();
    const std::string file = ProjectFile("R1");
    ASSERT_TRUE(app->CloseProject());
    const std::vector<std::string> left = {".R1.fwd.Ab12Cd", ".R1.userdata.x9Y8z7", ".R1.png.000000",
                                           ".R1.fwd.autosave.QQQQQQ"};
    const std::vector<std::string> kept = {".R1.fwd.toolong7", "R1.fwd.Ab12Cd", ".other.fwd.Ab12Cd", ".R1.fwd.Ab-2Cd",
                                           "notes.txt"};
    for (const std::string& name : left) {
        WriteAll(folder + "/" + name, "partial");
    }
    for (const std::string& name : kept) {
        WriteAll(folder + "/" + name, "mine");
    }
    ASSERT_TRUE(Open(file));
    ASSERT_TRUE(app->IsProjectLoadSucceeded());
    for (const std::string& name : left) {
        EXPECT_FALSE(fs::exists(folder + "/" + name)) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_EQ("mine", ReadAll(folder + "/" + name)) << name;
    }
    // Left again after the open (a save killed now): a save as leaves them behind.
    WriteAll(folder + "/.R1.fwd.Zz99Zz", "partial");
    ASSERT_TRUE(app->SaveAsProject(work, "Copy"));
    Idle();
    const std::string copy = work + "/Copy.mfw";
    ASSERT_TRUE(fs::exists(copy + "/Copy.fwd"));
    EXPECT_TRUE(fs::exists(copy + "/notes.txt")) << "the user's own files come along";
    for (const auto& entry : fs::directory_iterator(copy)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(std::string::npos, name.find("Zz99Zz")) << name;
    }
}

// ---- names, LimitName ----

TEST(ProjectNameLimitTest, CutsAtACharactersBoundaryWithin128CharactersAnd200Bytes) {
    const std::string euro = "\xE2\x82\xAC";         // 3 bytes
    const std::string face = "\xF0\x9F\x98\x80";     // 4 bytes
    struct Case {
        std::string name;
        std::string limited;
    };
    auto times = [](const std::string& part, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            out += part;
        }
        return out;
    };
    for (const Case& c : {Case{"Film", "Film"}, Case{std::string(10000, 'n'), std::string(128, 'n')},
                          Case{std::string(128, 'x'), std::string(128, 'x')},
                          Case{times(euro, 100), times(euro, 66)}, Case{times(face, 60), times(face, 50)},
                          Case{std::string(198, 'a') + face, std::string(128, 'a')},
                          Case{"ab" + face + "c", "ab" + face + "c"}, Case{"", ""}}) {
        EXPECT_EQ(c.limited, ProjectInfo::LimitName(c.name)) << c.name.size() << " bytes";
    }
}

// Four clips over two files, one file moved away: the project opens, the missing file is listed
// once, its two clips stay offline in their places and are written back unchanged; once the file
// is back, the next open uses it. A clip whose resource id resolves to nothing is dropped.
TEST_F(HostileProjectTest, MissingMediaKeepsItsClipsOfflineAndTheProjectOpens) {
    StartProjects();
    ASSERT_TRUE(NewProject("Off"));
    const std::string folder = app->GetProjectFolder();
    const std::string file = ProjectFile("Off");
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder + "/kept.mp4", 1.0));
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder + "/gone.mp4", 1.5));
    MediaFileResource* kept = AddMedia(folder + "/kept.mp4", CApplication::LIST_VIDEO);
    MediaFileResource* gone = AddMedia(folder + "/gone.mp4", CApplication::LIST_VIDEO);
    ASSERT_TRUE(kept != nullptr && gone != nullptr);
    for (Resource* resource : {static_cast<Resource*>(kept), static_cast<Resource*>(gone),
                               static_cast<Resource*>(kept), static_cast<Resource*>(gone)}) {
        ASSERT_TRUE(Append(resource));
    }
    ASSERT_EQ(4u, MainClips().size());
    ASSERT_TRUE(app->SaveProject());
    Idle();
    const std::string timeline = TimelineJson();
    const rapidjson::Document saved = Document(file);
    ASSERT_TRUE(app->CloseProject());

    const std::string away = scratch / "gone.mp4";
    fs::rename(folder + "/gone.mp4", away);
    projectEvents.errors.clear();
    projectEvents.errorMessages.clear();
    {
        LogCapture log;
        ASSERT_TRUE(Open(file));
        ASSERT_TRUE(app->IsProjectLoadSucceeded());
        EXPECT_TRUE(log.Has(LOG_WARN, "gone.mp4 is missing"));
    }
    EXPECT_EQ(std::vector<std::string>{folder + "/gone.mp4"}, projectEvents.errorMessages) << "listed once";
    const std::vector<BlockResource*> clips = MainClips();
    ASSERT_EQ(4u, clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        ASSERT_NE(nullptr, clips[i]);
        EXPECT_EQ(i % 2 == 1, IsOffline(clips[i])) << i;
        EXPECT_EQ(i % 2 == 0, clips[i]->GetAttribute() != nullptr) << i;
    }
    EXPECT_EQ(timeline, TimelineJson()) << "every clip keeps its track, place, length and attributes";
    EXPECT_EQ(2, app->GetResourceLists(CApplication::LIST_VIDEO)->GetChildCount());

    // Saved while offline: the clips and the entry of the missing file are written as read.
    ASSERT_TRUE(app->SaveProject());
    Idle();
    const rapidjson::Document resaved = Document(file);
    EXPECT_TRUE(resaved["timeline"] == saved["timeline"]) << ReadAll(file);
    EXPECT_TRUE(resaved["videolist"] == saved["videolist"]) << ReadAll(file);
    ASSERT_TRUE(app->CloseProject());

    // The file is back: the next open plays it.
    fs::rename(away, folder + "/gone.mp4");
    projectEvents.errorMessages.clear();
    ASSERT_TRUE(Open(file));
    ASSERT_TRUE(app->IsProjectLoadSucceeded());
    EXPECT_TRUE(projectEvents.errorMessages.empty());
    for (BlockResource* clip : MainClips()) {
        EXPECT_FALSE(IsOffline(clip));
        EXPECT_NE(nullptr, clip->GetAttribute());
    }
    EXPECT_EQ(timeline, TimelineJson());
    ASSERT_TRUE(app->CloseProject());

    // A damaged resource id: that clip goes, the rest opens and the main track closes up.
    rapidjson::Document damaged = Document(file);
    damaged["timeline"]["subitems"][0]["subitems"][1]["resid"].SetString("DAMAGED");
    WriteAll(file, WriteJsonText(damaged));
    LogCapture log;
    ASSERT_TRUE(Open(file));
    ASSERT_TRUE(app->IsProjectLoadSucceeded());
    EXPECT_TRUE(log.Has(LOG_ERROR, "the clip is dropped"));
    EXPECT_EQ(3u, MainClips().size());
    ExpectPackedMainTrack();
}

// Stored clip times that cannot stand are corrected on open: each such clip is reported once, the
// main track is packed and the timeline's length follows its clips.
TEST_F(HostileProjectTest, StoredClipTimesThatCannotStandAreCorrected) {
    StartProjects();
    ASSERT_TRUE(NewProject("Times"));
    const std::string folder = app->GetProjectFolder();
    const std::string file = ProjectFile("Times");
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder + "/three.mp4", 3.0));
    MediaFileResource* three = AddMedia(folder + "/three.mp4", CApplication::LIST_VIDEO);
    ASSERT_NE(nullptr, three);
    ASSERT_TRUE(Append(three));
    ASSERT_TRUE(Append(three));
    ASSERT_TRUE(app->SaveProject());
    Idle();
    const double length = MainClips()[0]->GetDuration();
    ASSERT_NEAR(3000.0, length, 100.0);
    const std::string good = ReadAll(file);
    ASSERT_TRUE(app->CloseProject());

    struct Case {
        const char* member;
        double value;
    };
    for (const Case& c : {Case{"tduration", 1e308}, Case{"tduration", 1e12}, Case{"tduration", -5000.0},
                          Case{"tduration", 0.0}, Case{"tstart", 1e12}, Case{"tstart", -20.0}}) {
        SCOPED_TRACE(testing::Message() << c.member << " " << c.value);
        rapidjson::Document doc;
        ASSERT_TRUE(ParseJson(good, doc).ok);
        doc["timeline"]["subitems"][0]["subitems"][0][c.member].SetDouble(c.value);
        WriteAll(file, WriteJsonText(doc));
        LogCapture log;
        ASSERT_TRUE(Open(file));
        ASSERT_TRUE(app->IsProjectLoadSucceeded());
        size_t reports = 0;
        for (const LoggedLine& line : log.All()) {
            reports += line.message.find("could not stand") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(1u, reports) << "the clip is reported once";
        ASSERT_EQ(2u, MainClips().size());
        for (BlockResource* clip : MainClips()) {
            EXPECT_NEAR(length, clip->GetDuration(), 0.01);
        }
        ExpectPackedMainTrack();
        EXPECT_NEAR(2 * length, app->GetMainTimeline()->GetLength(), 0.01);
        ASSERT_TRUE(app->CloseProject());
    }
}

// The same video and picture given twice in one import give one entry each; the saved project
// lists each once and reopens without a stray resource. A project that lists one uuid twice
// keeps the first entry and logs the second.
TEST_F(HostileProjectTest, OneFileGivenTwiceIsImportedOnce) {
    StartProjects();
    ASSERT_TRUE(NewProject("Twice"));
    const std::string folder = app->GetProjectFolder();
    const std::string file = ProjectFile("Twice");
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder + "/v.mp4", 1.0));
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder + "/w.mp4", 1.0));
    ASSERT_TRUE(fwtest::MakePicture(folder + "/p.png"));
    const std::string v = folder + "/v.mp4";
    const std::string p = folder + "/p.png";
    ASSERT_TRUE(app->LoadMediaFilesToNewFolder({v, p, v, p}, ""));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto ended = [this] {
        for (const SeenEvent& e : fileEvents.Events()) {
            if (e.process == LP_LOAD_FILE_END) {
                return true;
            }
        }
        return false;
    };
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(ended());
    Idle();
    EXPECT_EQ(1, app->GetResourceLists(CApplication::LIST_VIDEO)->GetChildCount());
    EXPECT_EQ(1, app->GetResourceLists(CApplication::LIST_IMAGE)->GetItemCount());
    ASSERT_TRUE(app->SaveProject());
    Idle();
    ASSERT_TRUE(app->CloseProject());

    rapidjson::Document doc = Document(file);
    ASSERT_EQ(1u, doc["videolist"]["subitems"].Size());
    ASSERT_TRUE(doc["imagelist"].HasMember("scapegoat"));
    EXPECT_EQ(1u, doc["imagelist"]["scapegoat"].Size());

    // One uuid listed twice: the second entry (another file) is left out.
    rapidjson::Value twin(doc["videolist"]["subitems"][0], doc.GetAllocator());
    twin["path"].SetString("w.mp4");
    doc["videolist"]["subitems"].PushBack(twin, doc.GetAllocator());
    WriteAll(file, WriteJsonText(doc));
    const std::string uuid = doc["videolist"]["subitems"][0]["uuid"].GetString();
    LogCapture log;
    ASSERT_TRUE(Open(file));
    ASSERT_TRUE(app->IsProjectLoadSucceeded());
    EXPECT_TRUE(log.Has(LOG_WARN, "is listed twice"));
    EXPECT_EQ(1, app->GetResourceLists(CApplication::LIST_VIDEO)->GetChildCount());
    EXPECT_EQ(1, app->GetResourceLists(CApplication::LIST_IMAGE)->GetItemCount());
    auto* media = dynamic_cast<MediaFileResource*>(app->GetMediaMap()[uuid]);
    ASSERT_NE(nullptr, media);
    EXPECT_EQ(v, media->GetPath());
}

}  // namespace

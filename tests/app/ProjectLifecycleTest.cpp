// New project, save, autosave, close, open and load, over the real model, files and media.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <future>
#include <map>
#include <random>

#include "ProjectFixture.h"
#include "app/CreateMediaFileResource.h"
#include "model/GraphicColor.h"
#include "model/GraphicItemHelper.h"
#include "model/MainBlockArray.h"
#include "model/TMBookmark.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"

namespace fs = std::filesystem;

namespace {

// The "subitems" array of a list of the document (made when the list has none).
rapidjson::Value& Subitems(rapidjson::Document& doc, const char* list) {
    // Only "subitems" may be missing: the list object itself has to be in the document, since
    // rapidjson's operator[] expects an existing member. The new array takes its memory from the
    // document's allocator, so the returned reference is good for PushBack calls made with that
    // same allocator.
    rapidjson::Value& object = doc[list];
    if (!object.HasMember("subitems")) {
        object.AddMember("subitems", rapidjson::Value(rapidjson::kArrayType), doc.GetAllocator());
    }
    return object["subitems"];
}

// Maps each path below the folder to its content, so comparing two snapshots shows an entry added,
// removed or changed, empty folders included. Times and permissions are not part of it: a file
// rewritten with the same bytes compares equal.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files[entry.path().string()] = entry.is_regular_file() ? ReadAll(entry.path().string()) : "<dir>";
    }
    return files;
}

// Adds two helpers to the fixture: a JSON reader that checks its result, and a shortened view of
// the load events that can be compared as a whole list.
class ProjectTest : public ProjectFixture {
protected:
    // A failed read marks the test as failed but does not stop it, as EXPECT is used in a function
    // that returns a value. The document leaves by move, because rapidjson documents cannot be
    // copied, and takes its allocator along.
    rapidjson::Document Document(const std::string& path) {
        rapidjson::Document doc;
        EXPECT_TRUE(ReadJsonFile(path, doc).ok) << path;
        return doc;
    }

    // Keeps the begin and end events and, of the load itself, the track and timeline steps and the
    // file step whose total is 0. Counted file progress, such as file 1 of 2, is dropped here; the
    // list-order test below checks those messages.
    std::vector<SeenEvent> LoadOutline() {
        std::vector<SeenEvent> outline;
        for (const SeenEvent& e : projectEvents.Events()) {
            if (e.process != LP_LOAD_PROJECT || e.subProcess == LSP_LOAD_TRACK || e.subProcess == LSP_LOAD_TIMELINE ||
                (e.subProcess == LSP_LOAD_FILE && e.total == 0)) {
                outline.push_back(e);
            }
        }
        return outline;
    }
};

// Checks the new project's two files from the outside in: first the raw text, then the parsed
// members, then the timeline against one built separately, and last the userdata file byte for
// byte.
TEST_F(ProjectTest, NewProjectWritesTheDocumentAndTheEnvironment) {
    StartProjects();
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(NewProject("Demo"));
    const std::string file = ProjectFile("Demo");
    const std::string text = ReadAll(file);
    ASSERT_FALSE(text.empty());
    // Finding this at position 0 fixes two things at once: "timeline" is the first member, and the
    // text is indented by four spaces.
    EXPECT_EQ(0u, text.find("{\n    \"timeline\": {")) << text.substr(0, 40);

    rapidjson::Document doc = Document(file);
    std::vector<std::string> members;
    // rapidjson iterates members in the order they have in the text, so this vector also checks
    // the order in which the project file is written.
    for (const auto& m : doc.GetObject()) {
        members.push_back(m.name.GetString());
    }
    EXPECT_EQ(std::vector<std::string>({"timeline", "projinfo", "videolist", "audiolist", "imagelist", "subtitlelist"}),
              members);
    const rapidjson::Value& info = doc["projinfo"];
    EXPECT_STREQ("Demo", info["name"].GetString());
    EXPECT_EQ(file, info["projectfile"].GetString());
    std::tm local {};
    localtime_r(&before, &local);
    // localtime_r counts years from 1900 and months from 0, while the file holds calendar values,
    // hence the two offsets.
    EXPECT_EQ(local.tm_year + 1900, info["savetime"]["year"].GetInt());
    EXPECT_EQ(local.tm_mon + 1, info["savetime"]["month"].GetInt());
    // Hours and minutes are folded into one number so that a minute or an hour passing during the
    // test does no harm: 10:59 gives 659 and 11:00 gives 660, a difference of 1 where 2 is
    // allowed.
    EXPECT_NEAR(local.tm_hour * 60 + local.tm_min,
                info["savetime"]["hour"].GetInt() * 60 + info["savetime"]["minute"].GetInt(), 2);
    EXPECT_EQ(30, info["player"]["num"].GetInt());
    EXPECT_EQ(1, info["player"]["den"].GetInt());

    // The expected timeline is not spelled out here; it comes from a second timeline with the
    // default tracks. A change of the default tracks therefore needs no change in this test.
    MainTimeline fresh(nullptr);
    fresh.InitDefaultTracks();
    rapidjson::Document freshDoc;
    freshDoc.SetObject();
    EXPECT_EQ(WriteJsonText(fresh.Serialization(freshDoc)), WriteJsonText(doc["timeline"]));
    // Two empty timelines would also compare equal above, so this makes sure that there was
    // something to compare.
    EXPECT_GT(doc["timeline"]["subitems"].Size(), 0u);

    // An exact text comparison: member names as spelled here, their order, the indent, and the
    // form of each number (40.0 but 1) are all part of what is checked. A renamed or reordered
    // member fails here.
    EXPECT_EQ(
        "{\n    \"environment\": {\n        \"audoSnap\": 1,\n        \"blockMovable\": 1,\n"
        "        \"timelinePercent\": 40.0,\n        \"timelinePlayPos\": 0.0,\n        \"mediaIconSize\": 1,\n"
        "        \"mediaSortType\": 0,\n        \"timelineVisibleStart\": 0.0,\n"
        "        \"timelineVisibleDuration\": 0.0,\n        \"rulerState\": false\n    }\n}",
        ReadAll(work + "/Demo.mfw/Demo.userdata"));
    // Creating the project reports two full saves, the second begun after the first has ended, and
    // the project counts as unmodified afterwards.
    EXPECT_EQ(std::vector<SaveProcess>({SP_BEGIN, SP_END, SP_BEGIN, SP_END}), saves.events);
    EXPECT_FALSE(app->IsProjectModified());
}

// Covers three groups of settings: values that are accepted but adjusted, places and names that
// are refused without touching the disk, and a folder that already exists and is replaced only
// with consent.
TEST_F(ProjectTest, NewProjectSettingsAreCheckedAndApplied) {
    StartProjects();
    // The name is longer than what is kept: of these 200 characters the first 128 remain, both in
    // the project's name and in the name of its folder and file.
    NewProjectSettings settings = Settings(std::string(200, 'n'));
    // Colour parts from 0 to 1 become 0 to 255 with the fraction cut off, not rounded: 0.5 * 255 =
    // 127.5 gives 127, and 1.0 gives 255. The width 1280.7 below likewise becomes 1280.
    settings.color = NewProjectSettings::Color{0.5, 1.0, 0.0};
    settings.resolution = "{1280.7, 720}";
    ASSERT_TRUE(app->NewProject(settings));
    Idle();
    const ProjectInfo* project = app->GetCurrentProject();
    ASSERT_NE(nullptr, project);
    EXPECT_EQ(std::string(128, 'n'), project->name);
    EXPECT_TRUE(fs::exists(ProjectFile(std::string(128, 'n'))));
    EXPECT_EQ(127, project->red);
    EXPECT_EQ(255, project->green);
    EXPECT_EQ(1280, project->width);
    EXPECT_EQ(30, project->frameRateNum);
    EXPECT_EQ(1, project->frameRateDen);
    // For a new project the player has the settings as soon as NewProject is done. An opened
    // project differs: there they wait for ApplyLoadedPlayerSettings(), as a later test shows.
    auto* playerInfo = static_cast<FakePlayerInfo*>(project->GetPlayerInfo());
    EXPECT_EQ(127, playerInfo->red);
    EXPECT_EQ(720, playerInfo->height);

    // A project inside the open project's folder, and names that are not file names.
    const auto before = Snapshot(work);
    // Giving the open project's folder as the parent would put one project inside another. The
    // attempt after it reuses the open project's name instead and so lands on that same folder;
    // both get the same alert.
    NewProjectSettings inside = Settings("Inner");
    inside.path = project->folder;
    EXPECT_FALSE(app->NewProject(inside));
    EXPECT_FALSE(app->NewProject(Settings(project->name))) << "the open project's own folder";
    ASSERT_EQ(2u, alerts.texts.size());
    EXPECT_EQ("The project is editing!", alerts.texts[0]);
    EXPECT_EQ("The project is editing!", alerts.texts[1]);
    // The length 3 in the last name is needed: built from the literal alone, the string would end
    // at the zero byte and be the valid name "a".
    for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                    std::string("a\0b", 3)}) {
        EXPECT_FALSE(app->NewProject(Settings(name))) << name;
    }
    // One comparison for all the refused attempts above: none of them may leave a folder or file
    // behind or change one, and the open project stays the current one.
    EXPECT_EQ(before, Snapshot(work));
    EXPECT_EQ(project, app->GetCurrentProject());

    // Replacing an existing folder asks with its full path; "Cancel" keeps it.
    fs::create_directories(work + "/Old.mfw");
    WriteAll(work + "/Old.mfw/keep.txt", "old");
    // The queued answer 1001 is what the alert takes as "Cancel" here, so NewProject returns false
    // and the folder's content must survive.
    alerts.answers = {1001};
    EXPECT_FALSE(app->NewProject(Settings("Old")));
    EXPECT_NE(std::string::npos, alerts.texts.back().find(work + "/Old.mfw"));
    EXPECT_EQ("old", ReadAll(work + "/Old.mfw/keep.txt"));
    // This time the replacement goes ahead. The old folder is replaced as a whole, not written
    // into, so keep.txt has to be gone once the new project file is there.
    EXPECT_TRUE(NewProject("Old"));
    EXPECT_FALSE(fs::exists(work + "/Old.mfw/keep.txt"));
    EXPECT_TRUE(fs::exists(ProjectFile("Old")));
}

// Runs a full round trip: save with media and a clip, close and check that the model is empty,
// then open and check that the media lists, the timeline, the events and the recent list are as
// expected.
TEST_F(ProjectTest, SavedProjectReopensWithItsMediaAndTimeline) {
    StartProjects();
    ASSERT_TRUE(NewProject("Trip"));
    const std::string folder = app->GetProjectFolder();
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder + "/clip.mp4", 1.0));
    ASSERT_TRUE(fwtest::MakeAudioOnly(folder + "/tone.wav", 1.0));
    MediaFileResource* video = AddMedia(folder + "/clip.mp4", CApplication::LIST_VIDEO);
    ASSERT_NE(nullptr, AddMedia(folder + "/tone.wav", CApplication::LIST_AUDIO));
    ASSERT_NE(nullptr, video);
    ASSERT_TRUE(Drop(video, 0.5, 0));
    ASSERT_TRUE(app->SaveProject());
    Idle();
    EXPECT_TRUE(fs::exists(ProjectFile("Trip") + ".bak")) << "the previous text is kept";
    // Both values have to be taken before the close, which empties the timeline; after the reopen
    // they are the expected result.
    const std::string timeline = TimelineJson();
    const int tracks = app->GetMainTimeline()->GetChildCount();

    // Drops the events of the saves so far, so that the comparison after the close sees SP_CLOSE
    // alone.
    saves.events.clear();
    ASSERT_TRUE(app->CloseProject());
    EXPECT_EQ(std::vector<SaveProcess>({SP_CLOSE}), saves.events);
    EXPECT_EQ(0, app->GetMainTimeline()->GetChildCount());
    // Relies on the list constants being consecutive from LIST_VIDEO to LIST_SUBTITLE.
    for (int list = CApplication::LIST_VIDEO; list <= CApplication::LIST_SUBTITLE; ++list) {
        EXPECT_EQ(0, app->GetResourceLists(list)->GetChildCount()) << list;
    }
    EXPECT_TRUE(app->GetMediaMap().empty());
    EXPECT_EQ(nullptr, app->GetCurrentProject());

    ASSERT_TRUE(Open(ProjectFile("Trip")));
    ASSERT_TRUE(app->IsProjectLoadSucceeded());
    std::vector<SeenEvent> expected = {{LP_LOAD_PROJECT_BEGIN, LSP_NONE, 0, 0, ""},
                                       {LP_LOAD_PROJECT, LSP_LOAD_FILE, 0, 0, ""},
                                       {LP_LOAD_PROJECT, LSP_LOAD_TIMELINE, 0, 0, ""}};
    // One event per track, in track order, between the timeline step and the end. The count comes
    // from before the close, the titles from the reopened timeline, so a lost track shows as a
    // difference.
    for (int i = 0; i < tracks; ++i) {
        expected.push_back({LP_LOAD_PROJECT, LSP_LOAD_TRACK, 0, 0,
                            app->GetMainTimeline()->GetChild(i)->GetTitle()});
    }
    expected.push_back({LP_LOAD_PROJECT_END, LSP_NONE, 0, 0, ""});
    EXPECT_EQ(expected, LoadOutline());
    EXPECT_EQ(timeline, TimelineJson());
    EXPECT_EQ(1, app->GetResourceLists(CApplication::LIST_VIDEO)->GetChildCount());
    EXPECT_EQ(1, app->GetResourceLists(CApplication::LIST_AUDIO)->GetChildCount());
    EXPECT_EQ(2u, app->GetMediaMap().size());
    EXPECT_FALSE(app->IsProjectModified()) << "reading the lists does not leave the project modified";
    // The recent list has its newest entry at the back.
    EXPECT_EQ(ProjectFile("Trip"), app->GetRecentProjects().back().projectFile);

    // Opening the current project again does nothing.
    projectEvents.events.clear();
    // The call still returns true: asking for the project that is already open counts as success,
    // but no load is started, so not even a begin event is sent.
    EXPECT_TRUE(Open(ProjectFile("Trip")));
    EXPECT_TRUE(projectEvents.Events().empty());
}

// Thousands of timeline markers come back exactly (times, names, colours, in the list's order, which
// is not time order), and the load's progress still names only the tracks: each progress message
// waits for the window to show it, so the messages must not follow the markers' number.
TEST_F(ProjectTest, ManyTimelineMarkersComeBackExactlyWithNoProgressStepEach) {
    StartProjects();
    ASSERT_TRUE(NewProject("Marks"));
    constexpr int kMarkers = 3000;
    // Holds copies of the values instead of marker pointers, because the load creates new markers.
    // The default comparison uses == on the time, with no tolerance, so a time that loses its last
    // digit in the file is noticed.
    struct Mark {
        double timeMs;
        std::string title;
        uint32_t colour;
        bool operator==(const Mark&) const = default;
    };
    std::vector<Mark> made;
    for (int i = 0; i < kMarkers; ++i) {
        TMBookmark* marker = GraphicItemHelper::Instance().CreateBookmark("Bookmark");
        ASSERT_NE(marker, nullptr);
        // Spreads the times without repeating one: 7919 and 3000 have no common factor, so each i
        // gives another remainder. For i = 1 it is 1919, a time of 63806.75; for i = 2 it is 838,
        // a time of 27863.5, which is earlier. Quarters are exact in a double.
        marker->SetStartTime((i * 7919 % kMarkers) * 33.25);
        marker->SetTitle("m" + std::to_string(i));
        // Each marker gets its own colour value. Adding at most 2999 changes just the low 16 bits:
        // the last one is 0x10203BB7.
        marker->SetBackgroundColor(GraphicColor(0x10203000U + static_cast<uint32_t>(i)));
        app->GetMainTimeline()->AddBookmark(marker);
        // The expected values are read back from the marker, not taken from the numbers passed in,
        // so the test compares what the model held with what it holds after the load.
        made.push_back({marker->GetStartTime(), marker->GetTitle(), marker->GetBackgroundColor().GetValue()});
    }
    ASSERT_TRUE(app->SaveProject());
    Idle();
    ASSERT_TRUE(app->CloseProject());
    projectEvents.events.clear();
    ASSERT_TRUE(Open(ProjectFile("Marks")));
    ASSERT_TRUE(app->IsProjectLoadSucceeded());

    std::vector<Mark> read;
    for (const TMBookmark* marker : app->GetMainTimeline()->GetBookmarks(std::string())) {
        // The load must also attach each marker to its timeline; comparing times, names and
        // colours would not show a missing parent.
        EXPECT_EQ(marker->GetParent(), app->GetMainTimeline());
        read.push_back({marker->GetStartTime(), marker->GetTitle(), marker->GetBackgroundColor().GetValue()});
    }
    // Compared inside EXPECT_TRUE so that a failure prints two counts instead of thousands of
    // entries.
    EXPECT_TRUE(read == made) << read.size() << " markers read of " << made.size();
    const std::vector<SeenEvent> events = projectEvents.Events();
    const auto trackSteps = std::count_if(events.begin(), events.end(),
                                          [](const SeenEvent& e) { return e.subProcess == LSP_LOAD_TRACK; });
    // Exactly one progress step per track; the limit on the total below then catches messages for
    // markers sent under another kind of step.
    EXPECT_EQ(trackSteps, app->GetMainTimeline()->GetChildCount());
    EXPECT_LT(events.size(), 20U) << "a progress message per marker";

    // Deleting them all is one step; its undo brings them back in their order, and its redo
    // takes them again.
    MainTimeline* timeline = app->GetMainTimeline();
    // The owner with nullptr in place of a marker removes all markers of that owner. A single
    // Undo() then has to bring back all 3000, which shows that the removal is one step.
    ASSERT_TRUE(timeline->RemoveBookmark(timeline, nullptr));
    EXPECT_TRUE(timeline->GetBookmarks(std::string()).empty());
    timeline->Undo();
    // The vector still holds the markers read after the load; without this the restored ones would
    // be appended and the comparison would fail.
    read.clear();
    for (const TMBookmark* marker : timeline->GetBookmarks(std::string())) {
        read.push_back({marker->GetStartTime(), marker->GetTitle(), marker->GetBackgroundColor().GetValue()});
    }
    EXPECT_TRUE(read == made) << read.size() << " markers back of " << made.size();
    timeline->Redo();
    EXPECT_TRUE(timeline->GetBookmarks(std::string()).empty());
}

// The project text with its save time left out (a second save may fall in another second).
std::string WithoutSaveTime(std::string text) {
    // Cuts from the key to the first closing brace after it, which works as long as the save time
    // holds no nested object. {"savetime": {"year": 2001}, "player": 1} becomes {, "player": 1},
    // which is no longer JSON and serves only for comparing texts. Without the key, or without a
    // brace after it, the text comes back unchanged.
    const size_t at = text.find("\"savetime\"");
    const size_t end = at == std::string::npos ? at : text.find('}', at);
    if (end != std::string::npos) {
        text.erase(at, end + 1 - at);
    }
    return text;
}

// An opened project's player settings (read on the load thread) reach the player only when the owner
// of the player applies them, once; a save before that writes them as read.
TEST_F(ProjectTest, AnOpenedProjectsPlayerSettingsReachThePlayerWhenApplied) {
    StartProjects();
    NewProjectSettings settings = Settings("Rate");
    // These values differ from the 30 frames per second that the other new projects here get, so a
    // 60 found later has to come from this project's file.
    settings.framerate = "60";
    settings.resolution = "{1280, 720}";
    ASSERT_TRUE(app->NewProject(settings));
    Idle();
    const std::string file = ProjectFile("Rate");
    ASSERT_TRUE(app->CloseProject());
    ASSERT_TRUE(Open(file));
    ASSERT_TRUE(app->IsProjectLoadSucceeded());
    ProjectInfo* project = app->GetCurrentProject();
    ASSERT_NE(nullptr, project);
    auto* player = static_cast<FakePlayerInfo*>(project->GetPlayerInfo());
    ASSERT_NE(nullptr, player);
    EXPECT_EQ(-1, player->num) << "the load thread leaves the player alone";
    // The player still holds -1 at this moment. The save must therefore write the settings read
    // from the file; taking them from the player would destroy the project's frame rate.
    ASSERT_TRUE(app->SaveProject());
    Idle();
    rapidjson::Document saved;
    // Parse() copies the strings it needs, so the temporary text may go at the end of this
    // statement.
    saved.Parse(ReadAll(file).c_str());
    ASSERT_TRUE(saved.IsObject());
    EXPECT_EQ(60, saved["projinfo"]["player"]["num"].GetInt()) << "a save before the settings are applied";
    // The first call hands the waiting settings over and returns true; the second, below, finds
    // none waiting and returns false, so later changes to the player are not overwritten by the
    // loaded values.
    EXPECT_TRUE(project->ApplyLoadedPlayerSettings());
    EXPECT_EQ(60, player->num);
    EXPECT_EQ(1, player->den);
    EXPECT_EQ(720, player->height);
    EXPECT_EQ(60, project->frameRateNum);
    EXPECT_EQ(1280, project->width);
    EXPECT_FALSE(project->ApplyLoadedPlayerSettings()) << "applied once";
}

// Compares whole texts rather than members: save against autosave, then save against a save after
// reopening. A value that changes its form or its place on the way through the model shows up
// here.
TEST_F(ProjectTest, SaveOpenSaveWritesTheSameTextAndTheAutosaveCopyIsThatText) {
    StartProjects();
    ASSERT_TRUE(NewProject("Same"));
    const std::string folder = app->GetProjectFolder();
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder + "/talk.mp4", 1.0));
    // The quotes need escaping in JSON and the last two bytes are one UTF-8 character, so the path
    // has to survive both writing and reading for the clip to be found again.
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder + "/still \"q\" \xc3\xa9.mp4", 1.0));
    ASSERT_TRUE(fwtest::MakeAudioOnly(folder + "/tone.wav", 1.0));
    MediaFileResource* talk = AddMedia(folder + "/talk.mp4", CApplication::LIST_VIDEO);
    MediaFileResource* still = AddMedia(folder + "/still \"q\" \xc3\xa9.mp4", CApplication::LIST_VIDEO);
    MediaFileResource* tone = AddMedia(folder + "/tone.wav", CApplication::LIST_AUDIO);
    ASSERT_TRUE(talk && still && tone);
    ASSERT_TRUE(Drop(talk, 0.5, 0));
    ASSERT_TRUE(Drop(still, 0.5, 1000));
    ASSERT_TRUE(Drop(still, 1.5, 250));
    ASSERT_TRUE(Drop(tone, 3.5, 500));
    ASSERT_TRUE(app->SaveProject());
    Idle();
    const std::string file = ProjectFile("Same");
    const std::string first = ReadAll(file);
    // Makes sure that the media really are in the text; two texts that both lack them would
    // compare equal.
    ASSERT_NE(std::string::npos, first.find("tone.wav"));

    // Nothing changed since: the autosave copy is the saved text.
    ASSERT_TRUE(app->AutoSave());
    Idle();
    // The save time is included in this comparison: an autosave keeps the time of the last real
    // save and does not put in its own.
    EXPECT_EQ(first, ReadAll(file + ".autosave"));

    ASSERT_TRUE(app->CloseProject());
    ASSERT_TRUE(Open(file));
    ASSERT_TRUE(app->IsProjectLoadSucceeded());
    ASSERT_TRUE(app->SaveProject());
    Idle();
    const std::string second = ReadAll(file);
    EXPECT_EQ(WithoutSaveTime(first), WithoutSaveTime(second));
    // Guards the helper: if it no longer found the save time it would return the text unchanged,
    // and the comparison above would then depend on the second in which each save ran.
    EXPECT_NE(WithoutSaveTime(first), first) << "the save time is where it was looked for";

    // A save right after an autosave goes ahead, and neither it nor a close leaves a copy behind.
    ASSERT_TRUE(app->GetMainTimeline()->AddTrack("OverlayTrack"));
    // There is no Idle() between this and the save, on purpose: the save is asked for while the
    // autosave may still be running, and it must be accepted all the same.
    ASSERT_TRUE(app->AutoSave());
    EXPECT_TRUE(app->SaveProject());
    Idle();
    EXPECT_FALSE(fs::exists(file + ".autosave")) << "the save's end removes the older copy";
    // The second way for the copy to go: here no save follows the autosave, and the close has to
    // remove it.
    ASSERT_TRUE(app->AutoSave());
    ASSERT_TRUE(app->CloseProject());
    Idle();
    EXPECT_FALSE(fs::exists(file + ".autosave"));
}

// Thousands of markers on one clip come back exactly (times, names, colours, in the list's order,
// which is not time order), the reopened project saves the same text, and deleting them all on the
// reopened clip is one step whose undo brings them back in their order.
TEST_F(ProjectTest, ManyClipMarkersComeBackExactlyAndSaveTheSameText) {
    StartProjects();
    ASSERT_TRUE(NewProject("ClipMarks"));
    const std::string folder = app->GetProjectFolder();
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder + "/clip.mp4", 1.0));
    MediaFileResource* video = AddMedia(folder + "/clip.mp4", CApplication::LIST_VIDEO);
    ASSERT_NE(nullptr, video);
    ASSERT_TRUE(Drop(video, 0.5, 0));
    // Finds the clip as the first child of the first track. It is a function because the block has
    // to be looked up again after the reopen; the result is null when there is no track, no clip,
    // or a child that is not a BlockBase.
    const auto clipBlock = [this]() -> BlockBase* {
        GraphicItem* track = app->GetMainTimeline()->GetChildCount() > 0 ? app->GetMainTimeline()->GetChild(0) : nullptr;
        return track != nullptr && track->GetChildCount() > 0 ? dynamic_cast<BlockBase*>(track->GetChild(0)) : nullptr;
    };
    BlockBase* block = clipBlock();
    ASSERT_NE(nullptr, block);
    constexpr int kMarkers = 3000;
    struct Mark {
        double timeMs;
        std::string title;
        uint32_t colour;
        bool operator==(const Mark&) const = default;
    };
    // Checks each marker's parent while collecting, so all three uses (before the save, after the
    // load, after the undo) confirm that the markers belong to the block asked for.
    const auto marksOf = [](const BlockBase* on) {
        std::vector<Mark> marks;
        for (const TMBookmark* marker : on->GetBookmarks(std::string())) {
            EXPECT_EQ(marker->GetParent(), on);
            marks.push_back({marker->GetStartTime(), marker->GetTitle(), marker->GetBackgroundColor().GetValue()});
        }
        return marks;
    };
    for (int i = 0; i < kMarkers; ++i) {
        TMBookmark* marker = GraphicItemHelper::Instance().CreateBookmark("Bookmark");
        ASSERT_NE(marker, nullptr);
        // The same spreading as for the timeline markers, but within the one-second clip: the
        // largest time is 2999 * 0.3125 + 0.125 = 937.3125 ms. Both factors are exact in a double;
        // i = 1 gives 599.8125.
        marker->SetStartTime((i * 7919 % kMarkers) * 0.3125 + 0.125);
        marker->SetTitle("clip mark " + std::to_string(i));
        marker->SetBackgroundColor(GraphicColor(0x30201000U + static_cast<uint32_t>(i)));
        block->AddBookmark(marker);
    }
    // Taken from the block after all the markers are added, so it holds the list's own order; the
    // count below shows that none was refused or merged.
    const std::vector<Mark> made = marksOf(block);
    ASSERT_EQ(made.size(), static_cast<size_t>(kMarkers));
    ASSERT_TRUE(app->SaveProject());
    Idle();
    const std::string file = ProjectFile("ClipMarks");
    const std::string first = ReadAll(file);
    ASSERT_TRUE(app->CloseProject());
    ASSERT_TRUE(Open(file));
    ASSERT_TRUE(app->IsProjectLoadSucceeded());

    // The block pointer from before belongs to the closed project and must not be used any more,
    // so the clip is looked up again first.
    block = clipBlock();
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(marksOf(block) == made) << block->GetBookmarks(std::string()).size() << " markers read of " << kMarkers;
    ASSERT_TRUE(app->SaveProject());
    Idle();
    EXPECT_EQ(WithoutSaveTime(first), WithoutSaveTime(ReadAll(file)));

    MainTimeline* timeline = app->GetMainTimeline();
    // The markers belong to the clip, but the timeline removes them, and it is the timeline's
    // Undo() and Redo() that cover the step.
    ASSERT_TRUE(timeline->RemoveBookmark(block, nullptr));
    EXPECT_TRUE(block->GetBookmarks(std::string()).empty());
    timeline->Undo();
    EXPECT_TRUE(marksOf(block) == made) << "the undo brings them back in their order";
    timeline->Redo();
    EXPECT_TRUE(block->GetBookmarks(std::string()).empty());
}

// The document of a save is what the model held when the save was asked for: an edit made while
// the save thread writes is not in the file, and the project stays modified (and its timeline
// unsaved) until a save that holds the edit; an autosave likewise writes the model of its call.
// The memory kept for the next save's document holds no pages between saves (a 1000-clip project
// kept 27 MB resident from its first autosave on), and the next save builds the same text in it.
TEST_F(ProjectTest, TheMemoryKeptForTheNextSaveHoldsNoPagesBetweenSaves) {
    StartProjects();
    ASSERT_TRUE(NewProject("Arena"));
    const std::string folder = app->GetProjectFolder();
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder + "/shot.mp4", 1.0));
    MediaFileResource* shot = AddMedia(folder + "/shot.mp4", CApplication::LIST_VIDEO);
    ASSERT_NE(shot, nullptr);
    // Enough clips for a document of several hundred KB.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(Drop(shot, 0.5, i * 1000.0)) << i;
    }
    ASSERT_TRUE(app->SaveProject());
    Idle();
    // Without this check the zero below would prove little: memory that was never used has no
    // resident pages either.
    EXPECT_GT(app->SaveArenaBytes(), 256u * 1024u) << "the document grew the kept memory";
    EXPECT_EQ(app->SaveArenaResidentBytes(), 0u);

    const std::string file = ProjectFile("Arena");
    const std::string saved = ReadAll(file);
    // Nothing was edited since the save, so the autosave must give exactly the saved text,
    // although the memory it is built in had its pages given back.
    ASSERT_TRUE(app->AutoSave());
    Idle();
    EXPECT_EQ(saved, ReadAll(file + ".autosave")) << "built in the memory given back";
    EXPECT_EQ(app->SaveArenaResidentBytes(), 0u);
    // A third document in the same memory, this time a real save, whose text may differ from the
    // first in the save time alone.
    ASSERT_TRUE(app->SaveProject());
    Idle();
    EXPECT_EQ(WithoutSaveTime(saved), WithoutSaveTime(ReadAll(file)));
    EXPECT_EQ(app->SaveArenaResidentBytes(), 0u);
}

// Forces an edit between the request and the writing, once for a save and once for an autosave,
// then saves again to show that the edit was postponed and not lost.
TEST_F(ProjectTest, ASaveWritesTheModelOfItsRequestWhileEditsGoOn) {
    StartProjects();
    ASSERT_TRUE(NewProject("Busy"));
    const std::string folder = app->GetProjectFolder();
    const std::string file = ProjectFile("Busy");
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder + "/talk.mp4", 1.0));
    MediaFileResource* talk = AddMedia(folder + "/talk.mp4", CApplication::LIST_VIDEO);
    ASSERT_NE(nullptr, talk);
    ASSERT_TRUE(Drop(talk, 0.5, 0));
    // Reads just the timeline of a written file, so the save time plays no part. If the file
    // cannot be used, the result is a message with its path; that never equals JSON text, so the
    // comparison fails and names the file.
    auto storedTimeline = [](const std::string& path) {
        rapidjson::Document doc;
        const std::string text = ReadAll(path);
        if (!ParseJson(text, doc).ok || !doc.IsObject() || !doc.HasMember("timeline")) {
            return std::string("no timeline in ") + path;
        }
        return WriteJsonText(doc["timeline"]);
    };

    // The rounds build on each other: the second starts from the saved state that the end of the
    // first leaves. A promise can be fulfilled only once, so each round makes its own.
    for (const bool autosave : {false, true}) {
        SCOPED_TRACE(autosave ? "autosave" : "save");
        const std::string asked = TimelineJson();
        std::promise<void> edited;
        std::shared_future<void> editDone = edited.get_future().share();
        // The save thread waits at its first event until the edit below is made.
        saves.onEvent = [editDone](SaveProcess process) {
            // Only a save gets here. An autosave sends no save events, so in its round nothing is
            // held back, and the autosave may finish before or after the edit; the expected
            // content is the same.
            if (process == SP_BEGIN) {
                // The time limit keeps the save thread from waiting forever should the test never
                // get to fulfil the promise.
                editDone.wait_for(std::chrono::seconds(20));
            }
        };
        saves.events.clear();
        saves.errors.clear();
        ASSERT_TRUE(autosave ? app->AutoSave() : app->SaveProject());
        // The two rounds drop at different places, 2000 and 4000, so each one makes a new clip and
        // a timeline that differs from the one asked for.
        ASSERT_TRUE(Drop(talk, 0.5, autosave ? 4000 : 2000)) << "an edit while the save runs";
        const std::string onScreen = TimelineJson();
        ASSERT_NE(asked, onScreen);
        // Has to come before Idle(): until the promise is fulfilled the save thread is held at
        // SP_BEGIN, and Idle() would wait along with it.
        edited.set_value();
        Idle();
        saves.onEvent = nullptr;
        EXPECT_TRUE(saves.errors.empty());
        EXPECT_EQ(asked, storedTimeline(autosave ? file + ".autosave" : file));
        // The save ended without error, yet the project must stay modified, because the file lacks
        // the clip dropped meanwhile. Clearing the state at the end of each save would let that
        // edit be lost at a close.
        EXPECT_TRUE(app->IsProjectModified());
        EXPECT_FALSE(app->GetMainTimeline()->IsSaved());
        if (!autosave) {
            EXPECT_EQ(std::vector<SaveProcess>({SP_BEGIN, SP_END}), saves.events);
        }

        // A save with nothing changed meanwhile holds the edit and ends the modified state.
        ASSERT_TRUE(app->SaveProject());
        Idle();
        EXPECT_EQ(onScreen, storedTimeline(file));
        EXPECT_FALSE(app->IsProjectModified());
        EXPECT_TRUE(app->GetMainTimeline()->IsSaved());
    }
}

// Edits the closed project's file by hand to hold entries that a normal save here would not
// produce, then checks which of them the load takes, skips or reports.
TEST_F(ProjectTest, LoadSkipsHiddenEntriesAndReportsMissingFiles) {
    StartProjects();
    ASSERT_TRUE(NewProject("L"));
    const std::string folder = app->GetProjectFolder();
    const std::string file = ProjectFile("L");
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder + "/a.mp4", 1.0));
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder + "/b.mp4", 1.0));
    ASSERT_TRUE(app->CloseProject());

    rapidjson::Document doc = Document(file);
    auto& alloc = doc.GetAllocator();
    // Strings built at run time are copied with the document's allocator, because path and uuid
    // may be gone by the time the document is written; the literal member names are only referred
    // to.
    auto entry = [&](const char* uuid, const std::string& path, uint64_t status) {
        rapidjson::Value v(rapidjson::kObjectType);
        v.AddMember("type", "MediaFileResource", alloc);
        v.AddMember("uuid", rapidjson::Value(uuid, alloc), alloc);
        v.AddMember("title", rapidjson::Value(uuid, alloc), alloc);
        v.AddMember("status", status, alloc);
        v.AddMember("path", rapidjson::Value(path.c_str(), alloc), alloc);
        return v;
    };
    // The two entries differ in their status: the one with 0x3 is skipped without an error
    // although its file exists, and the one with 0x1001 is loaded, with a status of 0 afterwards.
    Subitems(doc, "videolist").PushBack(entry("HIDDEN", "a.mp4", 0x3), alloc);
    Subitems(doc, "videolist").PushBack(entry("FRESH", "b.mp4", 0x1001), alloc);
    Subitems(doc, "audiolist").PushBack(entry("GONE1", "/gone/one.wav", 0), alloc);
    Subitems(doc, "audiolist").PushBack(entry("GONE2", "two.wav", 0), alloc);
    // Written while the project is closed, so no save of the application can replace the edited
    // text before the open reads it.
    WriteAll(file, WriteJsonText(doc));

    // A cancel left over from an earlier media import does not stop the project's own.
    app->CancelLoadFiles();
    ASSERT_TRUE(Open(file));
    // Missing media do not make the load fail: each is reported as an error of its own and the
    // project still opens.
    EXPECT_TRUE(app->IsProjectLoadSucceeded());
    EXPECT_EQ(0u, app->GetMediaMap().count("HIDDEN"));
    // Looked up with count() first, since operator[] on a map would add an empty entry for a
    // missing key, and the next line would then use a null pointer.
    ASSERT_EQ(1u, app->GetMediaMap().count("FRESH"));
    EXPECT_EQ(0u, app->GetMediaMap()["FRESH"]->GetStatus());
    ASSERT_EQ(2u, projectEvents.errors.size());
    for (const LoadErrorMsg& error : projectEvents.errors) {
        EXPECT_EQ(LPE_LOAD_FILE_ERROR, error.error);
        EXPECT_EQ(LSP_LOAD_AUDIO_FILE, error.subProcess);
    }
    // The messages come in list order and hold full paths: an absolute path as it stands, a
    // relative one joined to the project folder.
    EXPECT_EQ(std::vector<std::string>({"/gone/one.wav", folder + "/two.wav"}), projectEvents.errorMessages);
}

// The missing picture file acts as a detector: had the entry been read, the load would have
// reported an error for it.
TEST_F(ProjectTest, ImageListWithoutSubitemsQueuesNothing) {
    StartProjects();
    ASSERT_TRUE(NewProject("I"));
    const std::string file = ProjectFile("I");
    ASSERT_TRUE(app->CloseProject());

    // The picture entries live in "scapegoat", but a list without "subitems" is not read at all.
    rapidjson::Document doc = Document(file);
    auto& alloc = doc.GetAllocator();
    rapidjson::Value& images = doc["imagelist"];
    // Both members are removed first, because a second "scapegoat" added beside an existing one
    // would leave two members of the same name.
    images.RemoveMember("subitems");
    images.RemoveMember("scapegoat");
    rapidjson::Value scapegoat(rapidjson::kArrayType);
    rapidjson::Value picture(rapidjson::kObjectType);
    picture.AddMember("type", "MediaFileResource", alloc);
    picture.AddMember("uuid", "PIC", alloc);
    picture.AddMember("title", "PIC", alloc);
    picture.AddMember("status", 0, alloc);
    picture.AddMember("path", "/gone/picture.png", alloc);
    // PushBack() moves the value and leaves picture null, so it has to be complete before this
    // line.
    scapegoat.PushBack(picture, alloc);
    images.AddMember("scapegoat", scapegoat, alloc);
    WriteAll(file, WriteJsonText(doc));

    ASSERT_TRUE(Open(file));
    EXPECT_TRUE(app->IsProjectLoadSucceeded());
    EXPECT_TRUE(projectEvents.errors.empty()) << "the missing picture was never looked for";
    EXPECT_EQ(0u, app->GetMediaMap().count("PIC"));
}

// Moves a closed project to another place and checks that media whose stored paths no longer fit
// are found inside the new folder, one by an absolute path and one by a relative path.
TEST_F(ProjectTest, MovedProjectFolderFindsItsMediaInside) {
    StartProjects();
    ASSERT_TRUE(NewProject("Moved"));
    const std::string folder = app->GetProjectFolder();
    fs::create_directories(folder + "/media");
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder + "/media/v.mp4", 1.0));
    ASSERT_TRUE(fwtest::MakeAudioOnly(folder + "/a.wav", 1.0));
    ASSERT_TRUE(app->CloseProject());
    rapidjson::Document doc = Document(ProjectFile("Moved"));
    auto& alloc = doc.GetAllocator();
    auto entry = [&](const char* uuid, const std::string& path) {
        rapidjson::Value v(rapidjson::kObjectType);
        v.AddMember("uuid", rapidjson::Value(uuid, alloc), alloc).AddMember("title", "t", alloc);
        v.AddMember("status", 0, alloc).AddMember("path", rapidjson::Value(path.c_str(), alloc), alloc);
        return v;
    };
    // The absolute path names the old place. After the move the part below the project folder,
    // media/v.mp4, must be found under the new one.
    Subitems(doc, "videolist").PushBack(entry("V", folder + "/media/v.mp4"), alloc);
    // The relative path points out of the project folder. The file is found by its last part
    // alone, as a.wav directly inside the folder.
    Subitems(doc, "audiolist").PushBack(entry("A", "../../elsewhere/a.wav"), alloc);
    WriteAll(ProjectFile("Moved"), WriteJsonText(doc));

    const std::string moved = scratch / "moved/Moved.mfw";
    // rename() needs the target's parent to exist. As it moves the folder and makes no copy,
    // nothing is left at the old path that could be loaded by mistake.
    fs::create_directories(scratch / "moved");
    fs::rename(folder, moved);
    ASSERT_TRUE(Open(moved + "/Moved.fwd"));
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(projectEvents.errors.empty()) << projectEvents.errorMessages.front();
    ASSERT_EQ(1u, app->GetMediaMap().count("V"));
    EXPECT_EQ(moved + "/media/v.mp4",
              static_cast<MediaFileResource*>(app->GetMediaMap()["V"])->GetPath());
    ASSERT_EQ(1u, app->GetMediaMap().count("A"));
    EXPECT_EQ(moved + "/a.wav", static_cast<MediaFileResource*>(app->GetMediaMap()["A"])->GetPath())
        << "\"..\" never leads out of the project folder";
}

// The media of an opened project are probed side by side, yet they are placed, reported and
// refused strictly in the order of the list, a damaged file included.
TEST_F(ProjectTest, OpenPlacesProbedMediaInListOrderAndReportsTheDamagedOne) {
    StartProjects();
    ASSERT_TRUE(NewProject("Order"));
    const std::string folder = app->GetProjectFolder();
    const std::vector<std::string> names = {"m0.mp4", "m1.mp4", "broken.mp4", "m3.mp4", "m4.mp4", "m5.mp4", "m6.mp4"};
    ASSERT_TRUE(fwtest::MakeVideoOnly(folder + "/m0.mp4", 0.4));
    for (const std::string& name : names) {
        // The damaged file exists and has a size but is not a media file, so it gets past a check
        // for existence and fails only when it is probed.
        if (name == "broken.mp4") {
            ASSERT_TRUE(fwtest::WriteText(folder + "/" + name, std::string(4096, 'x')));
        } else if (name != "m0.mp4") {
            // Copies of one generated clip are enough, since the test looks at order and names,
            // not at content.
            fs::copy_file(folder + "/m0.mp4", folder + "/" + name);
        }
    }
    ASSERT_TRUE(app->CloseProject());
    rapidjson::Document doc = Document(ProjectFile("Order"));
    auto& alloc = doc.GetAllocator();
    for (size_t i = 0; i < names.size(); ++i) {
        // Titles run against the file names, so that the list order cannot come from sorting.
        const std::string title = "clip" + std::to_string(names.size() - i);
        rapidjson::Value v(rapidjson::kObjectType);
        v.AddMember("uuid", rapidjson::Value(("U" + std::to_string(i)).c_str(), alloc), alloc);
        v.AddMember("title", rapidjson::Value(title.c_str(), alloc), alloc);
        v.AddMember("status", 0, alloc).AddMember("path", rapidjson::Value(names[i].c_str(), alloc), alloc);
        // The titles go down while the index goes up: i = 0 is m0.mp4 with "clip7", i = 6 is
        // m6.mp4 with "clip1". The uuid follows the index, so the damaged file is U2.
        Subitems(doc, "videolist").PushBack(v, alloc);
    }
    WriteAll(ProjectFile("Order"), WriteJsonText(doc));

    ASSERT_TRUE(Open(ProjectFile("Order")));
    EXPECT_TRUE(app->IsProjectLoadSucceeded());
    // The expected messages are 0 of 7 without a name, then 1 to 7 with each file's path, then 7
    // of 7 without a name. The damaged file has its normal turn as 3 of 7.
    std::vector<SeenEvent> expected = {{LP_LOAD_PROJECT, LSP_LOAD_FILE, 0, 7, ""}};
    // The damaged file is reported and kept in its place as an offline entry.
    for (int i = 0; i < 7; ++i) {
        expected.push_back({LP_LOAD_PROJECT, LSP_LOAD_FILE, i + 1, 7, folder + "/" + names[static_cast<size_t>(i)]});
    }
    expected.push_back({LP_LOAD_PROJECT, LSP_LOAD_FILE, 7, 7, ""});
    std::vector<SeenEvent> import;
    // Keeps the counted file messages, those with a total above 0, which LoadOutline() leaves out.
    for (const SeenEvent& e : projectEvents.Events()) {
        if (e.subProcess == LSP_LOAD_FILE && e.total > 0) {
            import.push_back(e);
        }
    }
    EXPECT_EQ(expected, import);
    // One error for seven files: the damaged one does not stop the files after it, and the project
    // still counts as loaded.
    ASSERT_EQ(1u, projectEvents.errors.size());
    EXPECT_EQ(LPE_LOAD_FILE_ERROR, projectEvents.errors[0].error);
    EXPECT_EQ(folder + "/broken.mp4", projectEvents.errorMessages[0]);
    ResourceLists* videos = app->GetResourceLists(CApplication::LIST_VIDEO);
    std::vector<std::string> titles;
    for (int i = 0; i < videos->GetChildCount(); ++i) {
        titles.push_back(videos->GetChild(i)->GetTitle());
    }
    EXPECT_EQ(std::vector<std::string>({"clip7", "clip6", "clip5", "clip4", "clip3", "clip2", "clip1"}), titles);
    ASSERT_EQ(1u, app->GetMediaMap().count("U2"));
    auto* broken = dynamic_cast<MediaFileResource*>(app->GetMediaMap()["U2"]);
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->IsOffline());
}

// Reopening the project that is already the latest entry leaves recent.json as it is on disk; a
// change of the list still replaces it.
TEST_F(ProjectTest, UnchangedRecentListIsNotRewrittenAtOpen) {
    StartProjects();
    ASSERT_TRUE(NewProject("R1"));
    ASSERT_TRUE(app->CloseProject());
    const std::string recent = AppData() + "/recent.json";
    // The inode tells a replaced file from an untouched one even when the text is the same: a new
    // file moved over the old name has another number.
    auto inode = [&] {
        struct stat info {};
        EXPECT_EQ(0, ::stat(recent.c_str(), &info));
        return info.st_ino;
    };
    const std::string text = ReadAll(recent);
    const ino_t before = inode();
    // A second name holds the file's inode, so a replacement can never be given the same number.
    const std::string pin = recent + ".pin";
    ASSERT_EQ(0, ::link(recent.c_str(), pin.c_str()));

    ASSERT_TRUE(Open(ProjectFile("R1")));
    ASSERT_TRUE(app->IsProjectLoadSucceeded());
    EXPECT_EQ(before, inode()) << "the same list was written again";
    EXPECT_EQ(text, ReadAll(recent));

    // Changes the list for real: opening R1 again moves its entry to the back instead of adding a
    // second one, so the file then holds R2, R1.
    ASSERT_TRUE(NewProject("R2"));
    ASSERT_TRUE(Open(ProjectFile("R1")));
    EXPECT_NE(before, inode());
    EXPECT_EQ(ProjectFile("R1"), app->GetRecentProjects().back().projectFile);
    rapidjson::Document doc = Document(recent);
    ASSERT_TRUE(doc.IsArray());
    ASSERT_EQ(2u, doc.Size());
    EXPECT_STREQ("R2", doc[0]["name"].GetString());
    EXPECT_STREQ("R1", doc[1]["name"].GetString());
    ::unlink(pin.c_str());
}

// Starts with a file that does not exist, then goes through damaged variants of a good project,
// checking which are refused and that a refused one changes nothing on disk.
TEST_F(ProjectTest, MissingOrDamagedProjectFilesFailCleanlyAndWriteNothing) {
    StartProjects();
    {
        LogCapture log;
        // The result of Open() says only that the load was started and run; whether the project
        // was loaded is told by IsProjectLoadSucceeded().
        ASSERT_TRUE(Open(work + "/none.mfw/none.fwd"));
        EXPECT_FALSE(app->IsProjectLoadSucceeded());
        EXPECT_TRUE(log.Has(LOG_ERROR, "Deserialization Error. Invalid project file"));
        // The end event comes even when the load fails at once, so a listener can rely on each
        // begin being followed by an end.
        EXPECT_EQ(std::vector<SeenEvent>({{LP_LOAD_PROJECT_BEGIN, LSP_NONE, 0, 0, ""},
                                          {LP_LOAD_PROJECT_END, LSP_NONE, 0, 0, ""}}),
                  projectEvents.Events());
        ASSERT_EQ(1u, projectEvents.errors.size());
        EXPECT_EQ(LPE_PROJECT_FILE_ERROR, projectEvents.errors[0].error);
        EXPECT_EQ(LSP_LOAD_PROJECT_FILE, projectEvents.errors[0].subProcess);
        EXPECT_FALSE(fs::exists(work + "/none.mfw"));
    }
    ASSERT_TRUE(NewProject("Good"));
    const std::string good = ReadAll(ProjectFile("Good"));
    ASSERT_TRUE(app->CloseProject());

    // A case with fails set must be refused as a whole; the others hold a damaged part that the
    // load passes over while the project still opens.
    struct Case {
        const char* what;
        std::string text;
        bool fails;
    };
    // The saved document with one member replaced.
    auto with = [&good](const char* list, const char* member, const char* json) {
        rapidjson::Document doc;
        EXPECT_TRUE(ParseJson(good, doc).ok);
        // The parsed value shares the document's allocator, and StringRef() does not copy the
        // member name, so the name must live until the text is written; the literals passed in do.
        rapidjson::Document value(&doc.GetAllocator());
        EXPECT_TRUE(ParseJson(json, value).ok) << json;
        rapidjson::Value& parent = list == nullptr ? static_cast<rapidjson::Value&>(doc) : doc[list];
        parent.RemoveMember(member);
        parent.AddMember(rapidjson::StringRef(member), rapidjson::Value(value, doc.GetAllocator()), doc.GetAllocator());
        return WriteJsonText(doc);
    };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), true},
        {"array", "[" + good + "]", true},
        {"projinfo as text", with(nullptr, "projinfo", R"("x")"), true},
        {"name as number", with("projinfo", "name", "7"), true},
        {"status as text", with("videolist", "subitems", R"([{"path":"a","uuid":"u","title":"t","status":"1"}])"),
         false},
        {"list subitems as object", with("audiolist", "subitems", "{}"), false},
        {"scapegoat as number", with("imagelist", "scapegoat", "3"), false},
        {"timeline as array", with(nullptr, "timeline", "[]"), true},
        {"timeline subitems as object", with("timeline", "subitems", R"({"a":1})"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = work + "/Bad.mfw";
        // Each case starts with a new folder, so a leftover of the case before cannot appear in
        // its snapshot.
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteAll(folder + "/Bad.fwd", c.text);
        // The autosave copy and the userdata file are there to be noticed: a close normally
        // removes the copy, but after a failed load it must keep its hands off both.
        WriteAll(folder + "/Bad.fwd.autosave", "{}");
        WriteAll(folder + "/Bad.userdata", "{\"environment\": {}}");
        const auto before = Snapshot(folder);
        const size_t recentBefore = app->GetRecentProjects().size();
        projectEvents.errors.clear();
        ASSERT_TRUE(Open(folder + "/Bad.fwd"));
        EXPECT_EQ(!c.fails, app->IsProjectLoadSucceeded());
        if (c.fails) {
            ASSERT_EQ(1u, projectEvents.errors.size());
            EXPECT_EQ(LPE_PROJECT_FILE_ERROR, projectEvents.errors[0].error);
            // After a failed load neither kind of save may run: the model does not hold the
            // project, and writing it would replace a file that might still be repaired.
            EXPECT_FALSE(app->AutoSave());
            EXPECT_FALSE(app->SaveProject());
            EXPECT_EQ(recentBefore, app->GetRecentProjects().size());
        }
        ASSERT_TRUE(app->CloseProject());
        // Left out for the cases that load, since closing an open project removes its autosave
        // copy and so changes the folder.
        if (c.fails) {
            EXPECT_EQ(before, Snapshot(folder)) << "a project that did not load leaves its folder untouched";
        }
    }
}

// Makes a save fail at two stages, when the document is built and when it is written, and checks
// each time that the old file stays and the matching error is sent.
TEST_F(ProjectTest, FailedSavesKeepTheFileAndReportTheCause) {
    StartProjects();
    ASSERT_TRUE(NewProject("S"));
    const std::string file = ProjectFile("S");
    // The model has to differ from the file; otherwise a save that wrongly went through would
    // leave the same timeline and be harder to notice.
    ASSERT_TRUE(app->GetMainTimeline()->AddTrack("OverlayTrack"));
    ASSERT_TRUE(app->IsProjectModified());
    const std::string old = ReadAll(file);
    const std::string recent = ReadAll(AppData() + "/recent.json");
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // A time that no save of today can produce, used to see whether a failed write leaves the
    // project's save time as it was.
    app->GetCurrentProject()->SetSaveTime(2001, 2, 3, 4, 5, 6);

    // Busy timeline: nothing can be serialised.
    ASSERT_TRUE(app->GetMainTimeline()->TryLock());
    saves.events.clear();
    // The request is accepted and returns true; the failure comes later, through the error event.
    // SP_BEGIN without SP_END is how a failed save looks to a listener.
    ASSERT_TRUE(app->SaveProject());
    Idle();
    // Unlocked only after Idle(), so that the save has met the locked timeline by then.
    app->GetMainTimeline()->Unlock();
    ASSERT_EQ(1u, saves.errors.size());
    EXPECT_EQ(SPE_CLONE_PROJECT_ERROR, saves.errors[0].error);
    EXPECT_EQ(std::vector<SaveProcess>({SP_BEGIN}), saves.events);
    EXPECT_EQ(old, ReadAll(file));

    // A file size limit: the write fails with EFBIG; checked in a child, which reports by a pipe.
    int channel[2];
    ASSERT_EQ(0, pipe(channel));
    // The size limit holds for a whole process, so it is set in a child, where it cannot disturb
    // the test run. The child has just the thread that called fork(), which is why it calls
    // WriteProject() directly and does not go through the save thread.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        // By default SIGXFSZ ends the process. When it is ignored, the write returns with EFBIG
        // instead, and that is the error the save has to report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        saves.events.clear();
        saves.errors.clear();
        const bool written = app->WriteProject(file);
        // Assertions failing in the child would not reach the parent's result, so each broken
        // expectation adds a phrase. The text "done" alone means that all held; a child that died
        // early sends no "done".
        std::string report;
        report += written ? "written;" : "";
        report += saves.errors.size() == 1 && saves.errors[0].error == SPE_SAVE_PROJECT_ERROR &&
                          saves.errors[0].errorNumber == EFBIG
                      ? ""
                      : "no EFBIG error;";
        for (SaveProcess p : saves.events) {
            report += p == SP_END ? "SP_END sent;" : "";
        }
        app->GetCurrentProject()->GetSaveDate(year, month, day);
        app->GetCurrentProject()->GetSaveTime(hour, minute, second);
        report += year == 2001 && second == 6 ? "" : "save time changed;";
        report += ReadAll(file) == old ? "" : "file changed;";
        report += ReadAll(AppData() + "/recent.json") == recent ? "" : "recent changed;";
        report += app->IsProjectModified() ? "" : "not modified;";
        report += app->GetMainTimeline()->IsSaved() ? "marked saved;" : "";
        report += "done";
        (void)!write(channel[1], report.data(), report.size());
        // Leaves without running exit handlers or destructors, which belong to the parent's copy
        // of the test program.
        _exit(0);
    }
    // The parent must close its own writing end first; while any writing end is open, read() would
    // wait and never return 0.
    close(channel[1]);
    std::string report;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0) {
        report.append(buffer, static_cast<size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ("done", report);
}

// Kills a process that saves without pause at varying moments and reads the project file after
// each kill. It must parse and hold the full timeline each time.
TEST_F(ProjectTest, KilledSavesLeaveOldOrNewFile) {
    StartProjects();
    ASSERT_TRUE(NewProject("K"));
    // The tracks make the file larger than 20000 bytes, which gives a kill a better chance of
    // falling into the middle of a write.
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(app->GetMainTimeline()->AddTrack("OverlayTrack"));
    }
    ASSERT_TRUE(app->SaveProject());
    Idle();
    const std::string file = ProjectFile("K");
    rapidjson::Document reference = Document(file);
    const std::string timeline = WriteJsonText(reference["timeline"]);
    ASSERT_GT(ReadAll(file).size(), 20000u);
    // The fixed seed gives the same row of delays in each run of the test.
    std::mt19937 random(7);
    for (int run = 0; run < 50; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child writes the same model again and again, so the old file and the new one
            // hold the same timeline, and any difference is a damaged file.
            for (;;) {
                app->WriteProject(file);
            }
        }
        // Waits between 1000 and 20999 microseconds, so the kills fall at different points of the
        // child's saves.
        usleep(1000 + random() % 20000);
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing is writing to the file any more when it
        // is read.
        waitpid(child, &status, 0);
        rapidjson::Document doc;
        ASSERT_TRUE(ParseJson(ReadAll(file), doc).ok) << "run " << run;
        ASSERT_EQ(timeline, WriteJsonText(doc["timeline"])) << "run " << run;
    }
}

// The backup beside the project file is there at every instant of a save: a watcher looks for the
// file and its backup all through saves repeated in a child, and the child is then killed at a random
// moment; after each kill both are complete projects and no temporary name is left once reopened.
TEST_F(ProjectTest, KilledSavesAlwaysLeaveTheFileAndABackup) {
    StartProjects();
    ASSERT_TRUE(NewProject("B"));
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(app->GetMainTimeline()->AddTrack("OverlayTrack"));
    }
    const std::string file = ProjectFile("B");
    const std::string backup = file + ".bak";
    // Two writes are needed: the first leaves the file as it was before the tracks as the backup,
    // the second puts a file with the 120 tracks there. Only then do both hold the timeline
    // compared below.
    ASSERT_TRUE(app->WriteProject(file));
    ASSERT_TRUE(app->WriteProject(file));
    ASSERT_TRUE(fs::exists(backup));
    const std::string timeline = WriteJsonText(Document(file)["timeline"]);
    // A missing, empty or cut-off file fails to parse and counts as not intact, so this one check
    // covers existence and content.
    auto intact = [&timeline](const std::string& path) {
        rapidjson::Document doc;
        return ParseJson(ReadAll(path), doc).ok && doc.IsObject() && doc.HasMember("timeline") &&
               WriteJsonText(doc["timeline"]) == timeline;
    };
    std::mt19937 random(11);
    int instantsWithoutBackup = 0;
    for (int run = 0; run < 40; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                app->WriteProject(file);
            }
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(2000 + random() % 60000);
        struct stat info {};
        // Looks without sleeping, so that even a short gap between removing one name and creating
        // the next can be seen. Both names must exist at each look.
        while (std::chrono::steady_clock::now() < end) {
            if (::stat(backup.c_str(), &info) != 0 || ::stat(file.c_str(), &info) != 0) {
                ++instantsWithoutBackup;
            }
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Checked after waitpid(), with the child gone, so the two files are as the kill left
        // them.
        ASSERT_TRUE(intact(file)) << "run " << run;
        ASSERT_TRUE(intact(backup)) << "run " << run << (fs::exists(backup) ? " (a backup that is not the project)" : " (no backup)");
    }
    EXPECT_EQ(instantsWithoutBackup, 0) << "looks at the folder that found no backup or no project file";
    // Killed saves may leave temporary names behind, and opening the project is what clears them.
    // Since the project is still open in the parent, it has to be closed first for the open to
    // run.
    ASSERT_TRUE(app->CloseProject());
    ASSERT_TRUE(Open(file));
    for (const auto& entry : fs::directory_iterator(work + "/B.mfw")) {
        // rfind() with position 0 tests for a prefix: a result of 0 means that the name starts
        // with the temporary pattern.
        EXPECT_NE(entry.path().filename().string().rfind(".B.fwd.bak.", 0), 0u) << entry.path();
    }
}

// Follows an autosave copy through its life: written beside an unchanged project file, removed at
// a close, found again after a simulated crash, and loaded only on request.
TEST_F(ProjectTest, AutosaveWritesTheCopyAndIsOfferedAtOpen) {
    StartProjects();
    ASSERT_TRUE(NewProject("Auto"));
    const std::string file = ProjectFile("Auto");
    const std::string saved = ReadAll(file);
    ASSERT_TRUE(app->GetMainTimeline()->AddTrack("OverlayTrack"));
    const std::string edited = TimelineJson();
    // Removed so that its return below shows that an autosave writes the userdata file as well.
    fs::remove(work + "/Auto.mfw/Auto.userdata");
    saves.events.clear();
    ASSERT_TRUE(app->AutoSave());
    Idle();
    // An autosave is silent: it sends none of the begin and end events that a save sends.
    EXPECT_TRUE(saves.events.empty());
    EXPECT_EQ(saved, ReadAll(file));
    EXPECT_TRUE(fs::exists(work + "/Auto.mfw/Auto.userdata"));
    const std::string copy = ReadAll(file + ".autosave");
    ASSERT_FALSE(copy.empty());

    // The copy survives a crash: put it back after the close removed it, newer than the file.
    ASSERT_TRUE(app->CloseProject());
    EXPECT_FALSE(fs::exists(file + ".autosave"));
    WriteAll(file + ".autosave", copy);
    fs::last_write_time(file + ".autosave", fs::last_write_time(file) + std::chrono::seconds(5));
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(file + ".autosave", app->GetAutosaveCandidate());
    EXPECT_NE(edited, TimelineJson()) << "the copy is not loaded by itself";
    EXPECT_FALSE(app->IsProjectModified());
    ASSERT_TRUE(app->RestoreAutosave());
    Idle();
    EXPECT_TRUE(app->IsProjectLoadSucceeded());
    EXPECT_EQ(edited, TimelineJson());
    // The restored project still belongs to the project file and not to the copy, so the next save
    // goes to the right place. It counts as modified, because the file does not hold the restored
    // edit yet.
    EXPECT_EQ(file, app->GetCurrentProject()->projectFile);
    EXPECT_TRUE(app->IsProjectModified());
    EXPECT_EQ(saved, ReadAll(file));
}

// Opening or creating a project closes the current one first. When that close is refused, both
// must give up before they create a folder, send an event or change the current project.
TEST_F(ProjectTest, RefusedCloseStopsOpenAndNew) {
    StartProjects();
    ASSERT_TRUE(NewProject("Stuck"));
    const std::string file = ProjectFile("Stuck");
    fs::create_directories(file + ".autosave/inside");  // cannot be deleted: the close hook refuses
    ASSERT_TRUE(NewProject("Other") == false);
    EXPECT_FALSE(fs::exists(ProjectFile("Other")));
    EXPECT_FALSE(app->OpenProject(work + "/x.mfw/x.fwd"));
    EXPECT_EQ(file, app->GetCurrentProject()->projectFile);
    EXPECT_TRUE(projectEvents.Events().empty());
}

// Holds the plugin load at a known point and checks that opening, autosaving and closing are all
// refused while it runs.
TEST_F(ProjectTest, NothingRunsWhileLoading) {
    std::atomic<bool> hold{false};
    std::atomic<bool> release{false};
    PluginFamilies families;
    // The callback is called during the plugin load and stays in it while hold is set and release
    // is not. As hold starts as false, the load that belongs to the start of the application
    // passes through.
    families.videoEffects = std::make_unique<FakeVideoEffects>([&](CApplication*) {
        while (hold && !release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    CMacApplication::BridgeHooks hooks = Hooks();
    hooks.alerts = &alerts;
    // Started directly so that the special plugin family can be passed in; the player and the work
    // folder are therefore set up by hand in the next lines.
    ASSERT_TRUE(Start(std::move(families), hooks));
    app->SetMainPlayer(&player);
    work = scratch / "work";
    fs::create_directories(work);
    ASSERT_TRUE(NewProject("Busy"));
    // Must be set before the thread starts, or the load could be over before IsLoading() is asked.
    hold = true;
    app->StartLoadPluginThread();
    ASSERT_TRUE(app->IsLoading());
    EXPECT_FALSE(app->OpenProject(work + "/Other.fwd"));
    EXPECT_FALSE(app->AutoSave());
    EXPECT_FALSE(app->CloseProject());
    EXPECT_FALSE(fs::exists(ProjectFile("Busy") + ".autosave"));
    EXPECT_NE(nullptr, app->GetCurrentProject());
    // Has to come before WaitForPlugins(), which would otherwise wait for a callback that never
    // returns.
    release = true;
    WaitForPlugins();
    // The same call that was refused above now succeeds, which shows that the running load was the
    // reason and not the state of the project.
    EXPECT_TRUE(app->AutoSave());
}

}  // namespace

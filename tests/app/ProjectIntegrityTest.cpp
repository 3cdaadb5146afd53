// A project's integrity on disk over the real application, files and media: entries whose files
// cannot be read at an open stay in the project and come back once the files read again; audio-row
// edits are written, read and written again to the same text; a new project whose folder cannot be
// made leaves no project open; the lock beside an open project and the check of its file before a
// save.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "ProjectFixture.h"
#include "TrackClips.h"
#include "app/CreateMediaFileResource.h"
#include "app/ProjectLock.h"
#include "base/AtomicFile.h"
#include "base/FileUtil.h"
#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "edit/AttributeEditGuard.h"
#include "model/BlockCanTrime.h"
#include "model/GraphicItemStatus.h"
#include "model/MainTimeline.h"
#include "model/TrackBase.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "resource/SubtitleFileResource.h"
#include "subtitle/subtitle_effect.h"
#include "support/MediaFixtures.h"

namespace fs = std::filesystem;

namespace {

// The project text without its save time (two saves may fall in different seconds).
std::string SavedTextWithoutTime(std::string text) {
    for (size_t at = text.find("\"savetime\""); at != std::string::npos; at = text.find("\"savetime\"", at)) {
        const size_t end = text.find('}', at);
        if (end == std::string::npos) {
            break;
        }
        text.erase(at, end + 1 - at);
    }
    return text;
}

// Where two texts first differ, with some text around it.
std::string WhereTextsDiffer(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    const size_t from = at > 120 ? at - 120 : 0;
    return "at " + std::to_string(at) + ":\n" + a.substr(from, 240) + "\n---\n" + b.substr(from, 240);
}

class ProjectIntegrity : public ProjectFixture {
protected:
    // Saves the open project and waits for the save's end; whether it went.
    bool Save() {
        saves.errors.clear();
        if (!app->SaveProject()) {
            return false;
        }
        Idle();
        return saves.errors.empty();
    }
    std::vector<std::string> Titles(int list) {
        std::vector<std::string> titles;
        ResourceLists* lists = app->GetResourceLists(list);
        for (int i = 0; i < lists->GetChildCount(); ++i) {
            titles.push_back(lists->GetChild(i)->GetTitle());
        }
        return titles;
    }
    int Clips() {
        int clips = 0;
        MainTimeline* timeline = app->GetMainTimeline();
        for (int i = 0; i < timeline->GetChildCount(); ++i) {
            clips += static_cast<int>(ClipsOf(timeline->GetChild(i)).size());
        }
        return clips;
    }
};

// Entries whose files are there but cannot be read at an open (a file of zeros, text, a folder in
// the file's place) stay in the project as offline entries with their clips, their trims kept: a
// save and a second open keep every one, and once the files read again the project opens as it was
// before they broke.
TEST_F(ProjectIntegrity, EntriesThatCannotBeReadStayAndComeBackWhenTheirFilesReadAgain) {
    StartProjects();
    ASSERT_TRUE(NewProject("Kept"));
    const std::string folder = app->GetProjectFolder();
    const std::string store = scratch / "store";
    fs::create_directories(store);
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(store + "/clip.mp4", 2.0, "30000/1001"));
    ASSERT_TRUE(fwtest::MakeAudioOnly(store + "/tone.wav", 2.0));
    ASSERT_TRUE(fwtest::MakeVideoOnly(store + "/other.mp4", 1.0));
    for (const char* name : {"clip.mp4", "tone.wav", "other.mp4"}) {
        fs::copy_file(store + "/" + name, folder + "/" + name);
    }
    MediaFileResource* clip = AddMedia(folder + "/clip.mp4", CApplication::LIST_VIDEO);
    MediaFileResource* tone = AddMedia(folder + "/tone.wav", CApplication::LIST_AUDIO);
    MediaFileResource* other = AddMedia(folder + "/other.mp4", CApplication::LIST_VIDEO);
    ASSERT_TRUE(clip != nullptr && tone != nullptr && other != nullptr);
    ASSERT_TRUE(Drop(clip, 0.5, 0));
    ASSERT_TRUE(Drop(other, 0.5, 5000));
    MainTimeline* timeline = app->GetMainTimeline();
    int audioRow = -1;
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        if (timeline->GetChild(i)->GetTypeName() == "AudioTrack") {
            audioRow = i;
        }
    }
    ASSERT_GE(audioRow, 0);
    ASSERT_TRUE(Drop(tone, audioRow + 0.5, 300));
    BlockResource* first = ClipsOf(timeline->GetMainVideoTrack())[0];
    ASSERT_TRUE(timeline->TrimeEnd(first, -700.0));
    ASSERT_TRUE(timeline->TrimeStart(first, 250.0));
    ASSERT_TRUE(Save());
    const std::string before = SavedTextWithoutTime(ReadAll(ProjectFile("Kept")));
    ASSERT_EQ(Clips(), 3);
    ASSERT_TRUE(app->CloseProject());

    // The files break in three ways while the project is closed; one is fine.
    fwtest::WriteText(folder + "/clip.mp4", std::string(64 * 1024, '\0'));
    fwtest::WriteText(folder + "/tone.wav", "not a sound at all\n");
    fs::remove(folder + "/other.mp4");
    fs::create_directory(folder + "/other.mp4");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first open with the files broken" : "second open after a save");
        projectEvents.errors.clear();
        projectEvents.errorMessages.clear();
        projectEvents.errorReasons.clear();
        ASSERT_TRUE(Open(ProjectFile("Kept")));
        ASSERT_TRUE(app->IsProjectLoadSucceeded());
        // Each file is named as one that cannot be read.
        std::vector<std::string> named = projectEvents.errorMessages;
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, (std::vector<std::string>{folder + "/clip.mp4", folder + "/other.mp4", folder + "/tone.wav"}));
        // And why, in words for the load panel.
        EXPECT_EQ(projectEvents.errorReasons[folder + "/other.mp4"], "it is not a regular file");
        for (const char* name : {"/clip.mp4", "/tone.wav"}) {
            EXPECT_NE(projectEvents.errorReasons[folder + name], "") << name;
        }
        EXPECT_EQ(Titles(CApplication::LIST_VIDEO).size(), 2u);
        EXPECT_EQ(Titles(CApplication::LIST_AUDIO).size(), 1u);
        EXPECT_EQ(Clips(), 3) << "every clip keeps its place";
        for (const auto& [id, resource] : app->GetMediaMap()) {
            auto* media = dynamic_cast<MediaFileResource*>(resource);
            ASSERT_NE(media, nullptr);
            EXPECT_TRUE(media->IsOffline()) << media->GetTitle();
        }
        ASSERT_TRUE(Save());
        const std::string after = SavedTextWithoutTime(ReadAll(ProjectFile("Kept")));
        EXPECT_TRUE(after == before) << "written back as it was read " << WhereTextsDiffer(after, before);
        ASSERT_TRUE(app->CloseProject());
    }

    // The files read again: the project opens online, as it was.
    fs::copy_file(store + "/clip.mp4", folder + "/clip.mp4", fs::copy_options::overwrite_existing);
    fs::copy_file(store + "/tone.wav", folder + "/tone.wav", fs::copy_options::overwrite_existing);
    fs::remove(folder + "/other.mp4");
    fs::copy_file(store + "/other.mp4", folder + "/other.mp4");
    projectEvents.errors.clear();
    projectEvents.errorMessages.clear();
    ASSERT_TRUE(Open(ProjectFile("Kept")));
    EXPECT_TRUE(projectEvents.errors.empty()) << projectEvents.errorMessages.front();
    EXPECT_EQ(Clips(), 3);
    for (const auto& [id, resource] : app->GetMediaMap()) {
        auto* media = dynamic_cast<MediaFileResource*>(resource);
        ASSERT_NE(media, nullptr);
        EXPECT_FALSE(media->IsOffline()) << media->GetTitle();
    }
    const BlockResource* back = ClipsOf(app->GetMainTimeline()->GetMainVideoTrack())[0];
    EXPECT_NEAR(back->GetDuration(), 2002.0 - 950.0, 40.0) << "the trims stay";
    ASSERT_TRUE(Save());
    EXPECT_EQ(SavedTextWithoutTime(ReadAll(ProjectFile("Kept"))), before);
}

// A process of this machine that runs until it is ended; its number.
pid_t StartSleeper() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

void EndSleeper(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

std::string HostOfThisMachine() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

std::string LockText(const std::string& host, long long pid) {
    return "{\"host\": \"" + host + "\", \"pid\": " + std::to_string(pid) +
           ", \"user\": \"someone\", \"time\": \"2026-12-01 10:00:00\"}";
}

// The open project holds a lock beside its file while it is open, naming this process; a lock of a
// live process of this machine or of another machine is reported as live and left as it is by an
// open that goes on without the lock; one whose process is gone, a damaged one and a link in its
// place are taken over by the open.
// A subtitle file that cannot be read at an open (gone, or a folder in its place) stays in the
// subtitle list with its clip, drawing nothing, and the project is written back as it was read; once
// the file reads again its clip shows its cues.
TEST_F(ProjectIntegrity, SubtitleEntriesThatCannotBeReadStayWithTheirClips) {
    InstallSubtitleLibrary();
    StartProjects();
    ASSERT_TRUE(NewProject("Words"));
    const std::string folder = app->GetProjectFolder();
    const std::string cues = "1\n00:00:00,500 --> 00:00:02,000\nHello\n\n2\n00:00:03,000 --> 00:00:04,500\nWorld\n";
    ASSERT_TRUE(fwtest::WriteText(folder + "/words.srt", cues));
    MediaFileResource* media = CreateMediaFileResource(app.get(), (folder + "/words.srt").c_str(), nullptr);
    ASSERT_NE(media, nullptr);
    media->SetRelativePath(folder.c_str());
    auto* words = new SubtitleFileResource(app.get(), media, nullptr);
    app->GetResourceLists(CApplication::LIST_SUBTITLE)->AddChild(words);
    app->GetMediaMap()[media->GetUuid()] = words;
    MainTimeline* timeline = app->GetMainTimeline();
    const int before = timeline->GetChildCount();
    ASSERT_TRUE(Drop(words, 0.5, 1000));
    ASSERT_EQ(Clips(), 1);
    ASSERT_TRUE(Save());
    const std::string saved = SavedTextWithoutTime(ReadAll(ProjectFile("Words")));
    ASSERT_TRUE(app->CloseProject());
    (void)before;

    const auto subtitleClip = [&]() -> BlockResource* {
        for (int i = 0; i < app->GetMainTimeline()->GetChildCount(); ++i) {
            for (BlockResource* clip : ClipsOf(app->GetMainTimeline()->GetChild(i))) {
                if (dynamic_cast<SubtitleFileResource*>(clip->GetResource()) != nullptr) {
                    return clip;
                }
            }
        }
        return nullptr;
    };
    for (const bool folderInItsPlace : {false, true}) {
        SCOPED_TRACE(folderInItsPlace ? "a folder in its place" : "the file gone");
        fs::remove_all(folder + "/words.srt");
        if (folderInItsPlace) {
            fs::create_directory(folder + "/words.srt");
        }
        projectEvents.errorMessages.clear();
        ASSERT_TRUE(Open(ProjectFile("Words")));
        ASSERT_TRUE(app->IsProjectLoadSucceeded());
        EXPECT_EQ(projectEvents.errorMessages, std::vector<std::string>{folder + "/words.srt"}) << "named";
        ASSERT_EQ(app->GetResourceLists(CApplication::LIST_SUBTITLE)->GetChildCount(), 1);
        auto* kept = dynamic_cast<SubtitleFileResource*>(app->GetResourceLists(CApplication::LIST_SUBTITLE)->GetChild(0));
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(kept->GetMediaFile(), nullptr);
        EXPECT_TRUE(kept->GetMediaFile()->IsOffline());
        std::unique_ptr<ObjectAttribute> nothing(kept->GetAttribute());
        EXPECT_EQ(nothing, nullptr) << "an offline subtitle file draws nothing";
        BlockResource* clip = subtitleClip();
        ASSERT_NE(clip, nullptr) << "the clip keeps its place";
        EXPECT_DOUBLE_EQ(clip->GetStart(), 1000.0);
        ASSERT_TRUE(Save());
        const std::string after = SavedTextWithoutTime(ReadAll(ProjectFile("Words")));
        EXPECT_TRUE(after == saved) << "written back as it was read " << WhereTextsDiffer(after, saved);
        ASSERT_TRUE(app->CloseProject());
        fs::remove_all(folder + "/words.srt");
    }

    ASSERT_TRUE(fwtest::WriteText(folder + "/words.srt", cues));
    projectEvents.errors.clear();
    ASSERT_TRUE(Open(ProjectFile("Words")));
    EXPECT_TRUE(projectEvents.errors.empty());
    auto* back = dynamic_cast<SubtitleFileResource*>(app->GetResourceLists(CApplication::LIST_SUBTITLE)->GetChild(0));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->GetMediaFile()->IsOffline());
    std::unique_ptr<ObjectAttribute> attribute(back->GetAttribute());
    EXPECT_NE(attribute, nullptr) << "the cues draw again";
    EXPECT_NE(subtitleClip(), nullptr);
}

TEST_F(ProjectIntegrity, AnOpenProjectHoldsALockThatOtherProgramsSee) {
    StartProjects();
    ASSERT_TRUE(NewProject("Locked"));
    const std::string file = ProjectFile("Locked");
    const std::string lock = ProjectLock::PathFor(file);
    EXPECT_EQ(lock, work + "/Locked.mfw/.Locked.fwd.lock");
    ProjectLockHolder holder;
    ASSERT_EQ(CApplication::InspectProjectLock(file, &holder), ProjectLockState::kOurs);
    EXPECT_EQ(holder.pid, static_cast<long long>(::getpid()));
    EXPECT_EQ(holder.host, HostOfThisMachine());
    EXPECT_FALSE(holder.user.empty());
    EXPECT_FALSE(holder.time.empty());
    ASSERT_TRUE(app->CloseProject());
    EXPECT_FALSE(fs::exists(lock)) << "removed on close";
    EXPECT_EQ(CApplication::InspectProjectLock(file, nullptr), ProjectLockState::kFree);

    // Another live program of this machine and one of another machine.
    const pid_t other = StartSleeper();
    ASSERT_GT(other, 0);
    for (const std::string& host : {HostOfThisMachine(), std::string("elsewhere.example")}) {
        SCOPED_TRACE(host);
        const long long pid = host == "elsewhere.example" ? 1 : other;
        ASSERT_TRUE(fwtest::WriteText(lock, LockText(host, pid)));
        ASSERT_EQ(CApplication::InspectProjectLock(file, &holder), ProjectLockState::kLive);
        EXPECT_EQ(holder.pid, pid);
        EXPECT_EQ(holder.user, "someone");
        app->OpenNextWithoutLock();
        ASSERT_TRUE(Open(file));
        EXPECT_EQ(ReadAll(lock), LockText(host, pid)) << "the other program's lock stands";
        ASSERT_TRUE(app->CloseProject());
        EXPECT_EQ(ReadAll(lock), LockText(host, pid)) << "and stays after the close";
    }
    // Its process gone: the lock is stale and the next open takes it.
    ASSERT_TRUE(fwtest::WriteText(lock, LockText(HostOfThisMachine(), other)));
    EndSleeper(other);
    EXPECT_EQ(CApplication::InspectProjectLock(file, nullptr), ProjectLockState::kStale);
    // Damaged locks and a link in the lock's place are taken over too (the link replaced, not followed).
    const std::string target = scratch / "elsewhere.txt";
    ASSERT_TRUE(fwtest::WriteText(target, "keep me"));
    const std::vector<std::function<void()>> breakages = {
        [] {},
        [&] { fwtest::WriteText(lock, "{\"host\": 3}"); },
        [&] { fwtest::WriteText(lock, std::string(100000, '{')); },
        [&] {
            fs::remove(lock);
            fs::create_symlink(target, lock);
        },
    };
    for (size_t i = 0; i < breakages.size(); ++i) {
        SCOPED_TRACE("lock case " + std::to_string(i));
        breakages[i]();
        ASSERT_TRUE(Open(file));
        EXPECT_EQ(CApplication::InspectProjectLock(file, &holder), ProjectLockState::kOurs);
        EXPECT_FALSE(fs::is_symlink(lock));
        ASSERT_TRUE(app->CloseProject());
        EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
        ASSERT_TRUE(fwtest::WriteText(lock, LockText(HostOfThisMachine(), other)));
    }
    EXPECT_EQ(ReadAll(target), "keep me");
}

// Opened anyway over another program's lock, the project's lock is this program's. A program whose
// lock was taken over leaves the other's at its close; once the other has let go, its next save
// writes its own again.
TEST_F(ProjectIntegrity, OpenedAnywayTheLockIsTakenOverAndAHolderLeftWithoutOneTakesItAgainAtASave) {
    StartProjects();
    ASSERT_TRUE(NewProject("Taken"));
    const std::string file = ProjectFile("Taken");
    const std::string lock = ProjectLock::PathFor(file);
    ASSERT_TRUE(app->CloseProject());
    const pid_t other = StartSleeper();
    ASSERT_GT(other, 0);
    for (const std::string& host : {HostOfThisMachine(), std::string("elsewhere.example")}) {
        SCOPED_TRACE(host);
        ASSERT_TRUE(fwtest::WriteText(lock, LockText(host, host == "elsewhere.example" ? 1 : other)));
        ASSERT_TRUE(Open(file));
        ProjectLockHolder holder;
        ASSERT_EQ(CApplication::InspectProjectLock(file, &holder), ProjectLockState::kOurs);
        EXPECT_EQ(holder.pid, static_cast<long long>(::getpid()));
        ASSERT_TRUE(app->CloseProject());
        EXPECT_FALSE(fs::exists(lock));
    }
    ASSERT_TRUE(Open(file));
    ASSERT_TRUE(fwtest::WriteText(lock, LockText(HostOfThisMachine(), other)));  // taken over
    ASSERT_TRUE(app->WriteProject(file));
    EXPECT_EQ(ReadAll(lock), LockText(HostOfThisMachine(), other)) << "a lock that stands is left";
    fs::remove(lock);  // the other program let go
    ASSERT_TRUE(app->WriteProject(file));
    ProjectLockHolder holder;
    ASSERT_EQ(CApplication::InspectProjectLock(file, &holder), ProjectLockState::kOurs);
    ASSERT_TRUE(fwtest::WriteText(lock, LockText(HostOfThisMachine(), other)));
    ASSERT_TRUE(app->CloseProject());
    EXPECT_EQ(ReadAll(lock), LockText(HostOfThisMachine(), other)) << "the close leaves the other's lock";
    EndSleeper(other);
}

// A save notices that the project file on disk is no longer the one this program read or last
// wrote: another program's save (a replacement, even of the same length within one second), an
// edit in place. A removed file holds nobody's changes, and the program's own saves and save-as
// leave nothing to notice.
TEST_F(ProjectIntegrity, AChangeOfTheProjectFileByAnotherProgramIsNoticed) {
    StartProjects();
    ASSERT_TRUE(NewProject("Watched"));
    const std::string file = ProjectFile("Watched");
    EXPECT_FALSE(app->ProjectFileChangedElsewhere()) << "after the new project's own writes";
    ASSERT_TRUE(app->CloseProject());
    ASSERT_TRUE(Open(file));
    EXPECT_FALSE(app->ProjectFileChangedElsewhere()) << "as read";
    ASSERT_TRUE(Save());
    EXPECT_FALSE(app->ProjectFileChangedElsewhere()) << "as saved here";
    const std::string text = ReadAll(file);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"replaced with the same text", [&] { ASSERT_TRUE(AtomicWriteFile(file, text)); }},
        {"rewritten in place", [&] { std::ofstream(file, std::ios::binary | std::ios::app) << " "; }},
        {"removed", [&] { fs::remove(file); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        EXPECT_EQ(app->ProjectFileChangedElsewhere(), std::string(what) != "removed");
        ASSERT_TRUE(Save());
        EXPECT_FALSE(app->ProjectFileChangedElsewhere()) << "the save made it this program's again";
    }
    ASSERT_TRUE(app->SaveAsProject(work, "Copy"));
    Idle();
    ASSERT_EQ(app->GetCurrentProject()->projectFile, ProjectFile("Copy"));
    EXPECT_FALSE(app->ProjectFileChangedElsewhere());
    EXPECT_EQ(CApplication::InspectProjectLock(ProjectFile("Copy"), nullptr), ProjectLockState::kOurs);
    EXPECT_EQ(CApplication::InspectProjectLock(file, nullptr), ProjectLockState::kFree) << "the original is let go";
}

// A new project whose folder cannot be made (a file stands where a folder of its path must go)
// reports why and leaves no project open: the next new project in a good folder is made without a
// word about a project being edited.
TEST_F(ProjectIntegrity, ANewProjectWhoseFolderCannotBeMadeLeavesNoProject) {
    StartProjects();
    ASSERT_TRUE(fwtest::WriteText(work + "/taken", "a file, not a folder"));
    NewProjectSettings settings = Settings("Nowhere");
    settings.path = work + "/taken/projects";
    saves.errors.clear();
    EXPECT_FALSE(app->NewProject(settings));
    Idle();
    ASSERT_EQ(saves.errors.size(), 1u);
    EXPECT_EQ(saves.errors[0].error, SPE_CREATE_DIRECTORY_ERROR);
    EXPECT_EQ(saves.errors[0].errorNumber, ENOTDIR);
    EXPECT_EQ(app->GetCurrentProject(), nullptr);
    EXPECT_EQ(app->GetMainTimeline()->GetChildCount(), 0);
    alerts.texts.clear();
    ASSERT_TRUE(NewProject("Somewhere"));
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    ASSERT_NE(app->GetCurrentProject(), nullptr);
    EXPECT_EQ(app->GetCurrentProject()->projectFile, ProjectFile("Somewhere"));
}

// Seeded edits on the audio rows of real probed 29.97 f/s media (the sound of clips detached and
// dropped there, trims of either edge by times that are no whole milliseconds, splits, ripple
// deletes, gaps closed, speed changes, undos and redos), each followed by a save, a fresh open of
// the file and a second save: the two saves write the same text, every stored time read back to
// the same double.
TEST_F(ProjectIntegrity, AudioRowEditsWrittenReadAndWrittenAgainGiveTheSameText) {
    StartProjects();
    ASSERT_TRUE(NewProject("Round"));
    const std::string folder = app->GetProjectFolder();
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder + "/ntsc.mp4", 2.0, "30000/1001"));
    ASSERT_TRUE(fwtest::MakeAudioOnly(folder + "/tone.wav", 2.0));
    ASSERT_NE(AddMedia(folder + "/ntsc.mp4", CApplication::LIST_VIDEO), nullptr);
    ASSERT_NE(AddMedia(folder + "/tone.wav", CApplication::LIST_AUDIO), nullptr);
    const auto media = [this](const char* name) -> Resource* {
        for (const auto& [id, resource] : app->GetMediaMap()) {
            auto* file = dynamic_cast<MediaFileResource*>(resource);
            if (file != nullptr && GetLastPathComponent(file->GetPath()) == name) {
                return resource;
            }
        }
        return nullptr;
    };
    const auto audioRows = [this] {
        std::vector<TrackBase*> rows;
        MainTimeline* timeline = app->GetMainTimeline();
        for (int i = 0; i < timeline->GetChildCount(); ++i) {
            auto* track = dynamic_cast<TrackBase*>(timeline->GetChild(i));
            if (track != nullptr && track->GetTypeName() == "AudioTrack") {
                rows.push_back(track);
            }
        }
        return rows;
    };
    ASSERT_TRUE(Drop(media("ntsc.mp4"), 0.5, 0));
    {
        MainTimeline* timeline = app->GetMainTimeline();
        timeline->UnselectAll();
        ClipsOf(timeline->GetMainVideoTrack())[0]->SetStatusFlag(GIS_SELECTED);
        timeline->DetachAudio();
    }
    ASSERT_FALSE(audioRows().empty());
    const double audioY = static_cast<double>(app->GetMainTimeline()->IndexOfChild(audioRows().front())) + 0.5;
    ASSERT_TRUE(Drop(media("ntsc.mp4"), audioY, 4000));
    ASSERT_TRUE(Drop(media("tone.wav"), audioY, 9000));

    std::mt19937 random(144);
    const auto below = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    const auto fraction = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    int changed = 0;
    for (int step = 0; step < 60; ++step) {
        MainTimeline* timeline = app->GetMainTimeline();
        std::vector<BlockResource*> clips;
        for (TrackBase* row : audioRows()) {
            for (BlockResource* clip : ClipsOf(row)) {
                clips.push_back(clip);
            }
        }
        std::string what = "drop";
        if (clips.size() < 2) {
            Drop(media(below(2) == 0 ? "ntsc.mp4" : "tone.wav"), audioY, fraction(0.0, 6000.0));
        } else {
            BlockResource* clip = clips[below(clips.size())];
            CommandManager& history = timeline->GetCommandManager();
            switch (below(13)) {
                case 11:
                    // As the edge dragged with "resize adjusts speed": the clip's speed changes.
                    what = "end stretched";
                    timeline->SetPlayDuration(clip, 0.0, fraction(-300.0, 300.0));
                    break;
                case 12:
                    what = "start stretched";
                    timeline->SetPlayDuration(clip, fraction(-200.0, 200.0), 0.0);
                    break;
                case 9: {
                    // As the clip's edge dragged past the media's end: the trim stops at the limit.
                    what = "trim end to the media's end";
                    double lo = 0.0;
                    double hi = 0.0;
                    if (auto* trimmable = dynamic_cast<BlockCanTrime*>(clip)) {
                        trimmable->GetEndTrimLimits(lo, hi);
                        timeline->TrimeEnd(clip, hi);
                    }
                    break;
                }
                case 10: {
                    what = "trim start to the media's start";
                    double lo = 0.0;
                    double hi = 0.0;
                    if (auto* trimmable = dynamic_cast<BlockCanTrime*>(clip)) {
                        trimmable->GetStartTrimLimits(lo, hi);
                        timeline->TrimeStart(clip, lo);
                    }
                    break;
                }
                case 0:
                    what = "trim end";
                    timeline->TrimeEnd(clip, -clip->GetDuration() * fraction(0.05, 0.4));
                    break;
                case 1:
                    what = "trim start";
                    timeline->TrimeStart(clip, clip->GetDuration() * fraction(0.05, 0.4));
                    break;
                case 2:
                    what = "trim start outwards";
                    timeline->TrimeStart(clip, -fraction(1.0, 300.0));
                    break;
                case 3: {
                    what = "split";
                    timeline->UnselectAll();
                    clip->SetStatusFlag(GIS_SELECTED);
                    timeline->SetPointerPosition(clip->GetStart() + clip->GetDuration() * fraction(0.2, 0.8));
                    timeline->Clip();
                    break;
                }
                case 4:
                    what = "ripple delete";
                    timeline->RippleDelete(clip);
                    break;
                case 5: {
                    what = "gap closed";
                    if (auto* row = dynamic_cast<TrackBase*>(clip->GetParent())) {
                        timeline->RippleDelete(row, std::max(0.0, clip->GetStart() - fraction(1.0, 300.0)));
                    }
                    break;
                }
                case 6: {
                    what = "speed";
                    AttributeEditGuard guard = timeline->BeginChangeAttribute(clip);
                    auto* attribute = dynamic_cast<CMediaAttribute*>(clip->GetAttribute());
                    auto* speed = attribute != nullptr ? dynamic_cast<CSpeedAttribute*>(attribute->getSpeedAttribute())
                                                       : nullptr;
                    if (guard.IsOpen() && speed != nullptr) {
                        const double speeds[] = {2.0, 0.5, 1.5, 1.0};
                        speed->setConstantSpeed(speeds[below(std::size(speeds))]);
                        guard.Commit();
                    }
                    break;
                }
                case 7:
                    what = "undo";
                    if (history.CanUndo()) {
                        history.Undo();
                    }
                    break;
                default:
                    what = "redo";
                    if (history.CanRedo()) {
                        history.Redo();
                    }
                    break;
            }
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        ASSERT_TRUE(Save());
        const std::string written = SavedTextWithoutTime(ReadAll(ProjectFile("Round")));
        ASSERT_TRUE(app->CloseProject());
        ASSERT_TRUE(Open(ProjectFile("Round")));
        ASSERT_TRUE(app->IsProjectLoadSucceeded());
        ASSERT_TRUE(Save());
        const std::string again = SavedTextWithoutTime(ReadAll(ProjectFile("Round")));
        changed += again == written ? 0 : 1;
        EXPECT_TRUE(again == written) << WhereTextsDiffer(again, written);
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_EQ(changed, 0);
}

// A log file that cannot be written (a folder stands in its place) is named once on the error
// stream, with the system's reason, and the program goes on.
TEST_F(ProjectIntegrity, ALogFileThatCannotBeWrittenIsNamedOnce) {
    const std::string log = dataHome + "/Morvanta/Framewick/backend_log.log";
    fs::create_directories(log);
    ::testing::internal::CaptureStderr();
    StartProjects();
    ASSERT_TRUE(NewProject("Logged"));
    ASSERT_TRUE(Save());
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string line = "the log file " + log + " cannot be written: Is a directory";
    size_t count = 0;
    for (size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 1u) << said;
}

}  // namespace

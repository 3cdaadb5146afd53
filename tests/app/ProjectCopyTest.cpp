// Save-as and archive over real project folders and probed media.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>

#include "ProjectFixture.h"
#include "app/CreateMediaFileResource.h"
#include "model/MainBlockArray.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "support/MediaFixtures.h"

namespace fs = std::filesystem;

namespace {

// Lists everything below the folder by relative path, with directories as entries of their own.
// The set makes comparisons independent of iteration order, and a missing folder throws.
std::set<std::string> Tree(const std::string& folder) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        entries.insert(fs::relative(entry.path(), folder).string());
    }
    return entries;
}

class CopyTest : public ProjectFixture {
protected:
    // Returns the events by value, so each call is a new snapshot and a range-for over the result
    // keeps it alive for the loop.
    std::vector<SeenEvent> FileEvents() { return fileEvents.Events(); }
    // Saves the project, then archives it into a new folder `name` of the scratch folder; its path.
    std::string SaveAndArchive(const std::string& name) {
        // EXPECT is used because gtest's fatal ASSERT macros need a function that returns void. A
        // failure here is recorded and the archive is still attempted.
        EXPECT_TRUE(app->SaveProject());
        // Lets the save finish before the archive is requested.
        Idle();
        const std::string folder = scratch / name;
        fs::create_directories(folder);
        EXPECT_TRUE(app->ArchiveProject(folder));
        Idle();
        return folder;
    }
};

TEST_F(CopyTest, SaveAsClonesTheFolderAndContinuesThere) {
    StartProjects();
    ASSERT_TRUE(NewProject("N"));
    const std::string f = app->GetProjectFolder();
    fs::create_directories(f + "/sub");
    WriteAll(f + "/sub/inner.txt", "inner");
    // Named after the project, so it has to become M.png in the copy, while EncoderProfile.json
    // keeps its name.
    WriteAll(f + "/N.png", "png");
    WriteAll(f + "/EncoderProfile.json", "{}");
    WriteAll(f + "/.hidden", "h");
    ASSERT_TRUE(app->AutoSave());
    ASSERT_TRUE(app->SaveProject());
    Idle();
    // The backup has to exist here, or its absence from the copy would prove nothing.
    ASSERT_TRUE(fs::exists(f + "/N.fwd.bak"));
    ASSERT_TRUE(fwtest::MakeAudioOnly(f + "/inside.wav", 1.0));
    ASSERT_TRUE(fwtest::MakeAudioOnly(work + "/outside.wav", 1.0));
    MediaFileResource* inside = AddMedia(f + "/inside.wav", CApplication::LIST_AUDIO);
    MediaFileResource* outside = AddMedia(work + "/outside.wav", CApplication::LIST_AUDIO);
    ASSERT_TRUE(inside && outside);
    EXPECT_STREQ("inside.wav", inside->GetRelativePath());

    const std::string parent = scratch / "copies";
    // The requested path ends in M.fwd, but the project gets a folder of its own: parent/M.fwd
    // becomes parent/M.mfw/M.fwd.
    const std::string g = parent + "/M.mfw";
    ASSERT_TRUE(app->SaveProjectAs(parent + "/M.fwd"));
    Idle();
    // The copy is the open project now: its lock stands beside its file (the original's is not copied).
    EXPECT_EQ(std::set<std::string>({"M.png", "EncoderProfile.json", "sub", "sub/inner.txt", "inside.wav", "M.fwd",
                                     "M.userdata", ".M.fwd.lock"}),
              Tree(g));
    // A multiset, so that a file reported twice would show up.
    std::multiset<std::string> cloned;
    for (const SeenEvent& e : FileEvents()) {
        if (e.process == LP_CLONE_FILE) {
            cloned.insert(e.message);
        }
    }
    // The renamed picture is reported under its new name. M.fwd, M.userdata and the lock are in
    // the tree without a clone event, and so is the directory sub.
    EXPECT_EQ(std::multiset<std::string>({"M.png", "EncoderProfile.json", "sub/inner.txt", "inside.wav"}), cloned);
    EXPECT_EQ(LP_CLONE_BEGIN, FileEvents().front().process);
    EXPECT_EQ(LP_CLONE_END, FileEvents().back().process);

    EXPECT_EQ(g + "/M.fwd", app->GetCurrentProject()->projectFile);
    EXPECT_EQ("M", app->GetCurrentProject()->name);
    // The resource objects survive the switch: media inside the project folder now points into the
    // copy, while media outside keeps its path.
    EXPECT_EQ(g + "/inside.wav", std::string(inside->GetPath()));
    EXPECT_EQ(work + "/outside.wav", std::string(outside->GetPath()));
    rapidjson::Document doc;
    ASSERT_TRUE(ReadJsonFile(g + "/M.fwd", doc).ok);
    EXPECT_STREQ("M", doc["projinfo"]["name"].GetString());
    EXPECT_TRUE(fs::exists(f + "/N.fwd")) << "the old folder stays as it was";

    // Into the project folder itself or below it: refused.
    EXPECT_FALSE(app->SaveProjectAs(g + "/M.fwd"));
    EXPECT_FALSE(app->SaveProjectAs(g + "/deeper/X.fwd"));
}

TEST_F(CopyTest, SaveAsIntoAnUncreatableFolderChangesNothing) {
    StartProjects();
    ASSERT_TRUE(NewProject("N"));
    const std::string before = app->GetCurrentProject()->projectFile;
    // A regular file stands where a parent folder is needed, so no directory can be created below
    // it.
    WriteAll(work + "/plainfile", "x");
    // Drops the events so far, so that the final comparison covers this attempt alone.
    fileEvents.events.clear();
    // True means just that the request was accepted; the failure turns up in saves.errors after
    // Idle.
    ASSERT_TRUE(app->SaveAsProject(work + "/plainfile", "M"));
    Idle();
    ASSERT_EQ(1u, saves.errors.size());
    EXPECT_EQ(SPE_CREATE_DIRECTORY_ERROR, saves.errors[0].error);
    EXPECT_EQ("M", saves.paths[0]);
    EXPECT_EQ(before, app->GetCurrentProject()->projectFile);
    // The attempt leaves a begin event with no clone event and no end event after it.
    EXPECT_EQ(std::vector<SeenEvent>({{LP_CLONE_BEGIN, LSP_CLONE_FILE, 0, 0, ""}}), FileEvents());
}

TEST_F(CopyTest, SaveAsWhoseProjectWriteFailsGoesOnInTheOldFolder) {
    StartProjects();
    ASSERT_TRUE(NewProject("N"));
    const std::string f = app->GetProjectFolder();
    const std::string oldFile = app->GetCurrentProject()->projectFile;
    ASSERT_TRUE(fwtest::MakeAudioOnly(f + "/inside.wav", 1.0));
    MediaFileResource* inside = AddMedia(f + "/inside.wav", CApplication::LIST_AUDIO);
    ASSERT_NE(nullptr, inside);

    // The copy's project file cannot be put in place: a folder already holds its name.
    const std::string parent = scratch / "copies";
    const std::string g = parent + "/M.mfw";
    fs::create_directories(g + "/M.fwd");
    // The file keeps the blocking folder from being empty, and reading it back later shows that
    // the folder was left alone.
    WriteAll(g + "/M.fwd/keep", "k");
    saves.errors.clear();
    ASSERT_TRUE(app->SaveProjectAs(parent + "/M.fwd"));
    Idle();

    EXPECT_FALSE(saves.errors.empty()) << "the failed write is reported";
    EXPECT_EQ(oldFile, app->GetCurrentProject()->projectFile);
    EXPECT_EQ(f, app->GetProjectFolder());
    // Whatever the attempt did to the media paths, they must name the old folder afterwards, or
    // the next save would write references into the abandoned copy.
    EXPECT_EQ(f + "/inside.wav", std::string(inside->GetPath()));
    EXPECT_STREQ("inside.wav", inside->GetRelativePath());
    EXPECT_EQ("k", ReadAll(g + "/M.fwd/keep"));

    // Saving goes on into the old folder.
    ASSERT_TRUE(app->SaveProject());
    Idle();
    rapidjson::Document doc;
    ASSERT_TRUE(ReadJsonFile(oldFile, doc).ok);
    // Turning the parsed document back into text lets one search cover every field that might
    // mention the abandoned folder.
    const std::string written = WriteJsonText(doc);
    EXPECT_NE(std::string::npos, written.find("inside.wav"));
    EXPECT_EQ(std::string::npos, written.find("M.mfw"));
}

TEST_F(CopyTest, ArchiveGathersTheMediaUnderNewUuids) {
    StartProjects();
    ASSERT_TRUE(NewProject("Arc"));
    const std::string f = app->GetProjectFolder();
    // The three media cover a file inside the project folder, one outside it and a picture; all
    // have to end up side by side in the archive.
    ASSERT_TRUE(fwtest::MakeVideoOnly(f + "/one.mp4", 1.0));
    ASSERT_TRUE(fwtest::MakeVideoOnly(work + "/two.mp4", 1.0));
    ASSERT_TRUE(fwtest::MakePicture(f + "/pic.png"));
    WriteAll(f + "/Arc.png", "snapshot");
    MediaFileResource* one = AddMedia(f + "/one.mp4", CApplication::LIST_VIDEO);
    MediaFileResource* two = AddMedia(work + "/two.mp4", CApplication::LIST_VIDEO);
    MediaFileResource* pic = AddMedia(f + "/pic.png", CApplication::LIST_IMAGE);
    ASSERT_TRUE(one && two && pic);
    // Puts a clip on the timeline whose resid refers to this video, so the archive has a reference
    // to carry over to a new uuid.
    ASSERT_TRUE(Drop(one, 0.5, 0));
    const std::set<std::string> oldUuids = {one->GetUuid(), two->GetUuid(), pic->GetUuid()};
    const std::string t = SaveAndArchive("Box.mfw");
    std::vector<SeenEvent> events = FileEvents();
    // A begin event with 0 of 3, one event for each of the three files, and an end event with 3 of
    // 3. The count must hold before the entries are indexed.
    ASSERT_EQ(5u, events.size());
    EXPECT_EQ((SeenEvent{LP_ARCHIVE_BEGIN, LSP_ARCHIVE_FILE, 0, 3, ""}), events[0]);
    std::set<std::string> copies;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(LP_ARCHIVE_FIEL, events[i].process);
        EXPECT_EQ(i, events[i].current);
        EXPECT_EQ(3, events[i].total);
        copies.insert(events[i].message);
    }
    EXPECT_EQ((SeenEvent{LP_ARCHIVE_END, LSP_ARCHIVE_FILE, 3, 3, ""}), events[4]);
    std::set<std::string> expectedCopies;
    for (const auto* media : {one, two, pic}) {
        // A copy is named by the uuid the media has in the open project plus the extension of its
        // path, so one.mp4 becomes its uuid followed by .mp4. Just the document inside the archive
        // gets new uuids.
        expectedCopies.insert(media->GetUuid() + fs::path(media->GetPath()).extension().string());
    }
    EXPECT_EQ(expectedCopies, copies);
    for (const std::string& name : copies) {
        EXPECT_TRUE(fs::exists(t + "/" + name)) << name;
    }
    // The snapshot follows the archive's name, from Arc.png to Box.png.
    EXPECT_EQ("snapshot", ReadAll(t + "/Box.png"));
    EXPECT_FALSE(fs::exists(t + "/Box.userdata"));

    rapidjson::Document doc;
    ASSERT_TRUE(ReadJsonFile(t + "/Box.fwd", doc).ok);
    EXPECT_STREQ("Box", doc["projinfo"]["name"].GetString());
    // Uppercase hexadecimal in groups of 8, 4, 4, 4 and 12 digits, anchored at both ends.
    const std::regex upper("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    std::string text = ReadAll(t + "/Box.fwd");
    for (const std::string& old : oldUuids) {
        // The quotes matter: an old uuid still occurs as the start of a copy's file name, where a
        // dot follows it. Only a complete string equal to the old uuid would match.
        EXPECT_EQ(std::string::npos, text.find("\"" + old + "\"")) << "nothing refers to " << old;
    }
    for (const auto& entry : doc["videolist"]["subitems"].GetArray()) {
        EXPECT_TRUE(std::regex_match(entry["uuid"].GetString(), upper));
        // The stored path is the bare file name, with no folder in front.
        EXPECT_TRUE(copies.count(entry["path"].GetString()) == 1) << entry["path"].GetString();
    }
    const std::string resid = doc["timeline"]["subitems"][0]["subitems"][0]["resid"].GetString();
    // The clip and the library entry must receive the same new uuid, or the clip would lose its
    // media when the archive is opened.
    EXPECT_EQ(doc["videolist"]["subitems"][0]["uuid"].GetString(), resid);

    // The archive opens with every copy found inside it.
    ASSERT_TRUE(app->CloseProject());
    ASSERT_TRUE(Open(t + "/Box.fwd"));
    EXPECT_TRUE(app->IsProjectLoadSucceeded());
    EXPECT_TRUE(projectEvents.errors.empty());
    EXPECT_EQ(2, app->GetResourceLists(CApplication::LIST_VIDEO)->GetChildCount());
    EXPECT_EQ(1, app->GetResourceLists(CApplication::LIST_IMAGE)->GetItemCount());
    EXPECT_EQ(1, app->GetMainTimeline()->GetChild(0)->GetChildCount());
}

// Media imported through a symbolic link: the archive (and a Save As that copies media) holds the
// file's content, so it opens with the original folders gone.
TEST_F(CopyTest, ArchiveAndSaveAsHoldTheContentOfMediaImportedThroughALink) {
    StartProjects();
    ASSERT_TRUE(NewProject("Linked"));
    const std::string f = app->GetProjectFolder();
    const std::string originals = work + "/originals";
    fs::create_directories(originals);
    ASSERT_TRUE(fwtest::MakeVideoOnly(originals + "/clip.mp4", 1.0));
    ASSERT_TRUE(fwtest::MakeAudioOnly(originals + "/voice.wav", 1.0));
    fs::create_directories(work + "/links");
    fs::create_symlink(originals + "/clip.mp4", work + "/links/clip.mp4");
    // Inside the project folder: a link out of it, and one that stays inside it (copied either way).
    fs::create_symlink(originals + "/voice.wav", f + "/voice.wav");
    fs::create_directories(f + "/media");
    ASSERT_TRUE(fwtest::MakeAudioOnly(f + "/media/own.wav", 1.0));
    // The target is relative and resolves from the link's own folder, so this link stays inside
    // the project.
    fs::create_symlink("media/own.wav", f + "/alias.wav");
    MediaFileResource* clip = AddMedia(work + "/links/clip.mp4", CApplication::LIST_VIDEO);
    MediaFileResource* voice = AddMedia(f + "/voice.wav", CApplication::LIST_AUDIO);
    ASSERT_TRUE(clip && voice);
    ASSERT_TRUE(Drop(clip, 0.5, 0));
    const std::string t = SaveAndArchive("Box.mfw");
    const std::string parent = scratch / "copies";
    ASSERT_TRUE(app->SaveProjectAs(parent + "/Again.fwd"));
    Idle();
    const std::string g = parent + "/Again.mfw";
    // symlink_status does not follow links, so a link that was copied as a link would fail here
    // even while its target exists.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(g + "/voice.wav"))) << "a link out of the folder is copied";
    // file_size does follow links, so it compares the size of the real content on both sides.
    EXPECT_EQ(fs::file_size(originals + "/voice.wav"), fs::file_size(g + "/voice.wav"));
    EXPECT_EQ(fs::file_size(f + "/media/own.wav"), fs::file_size(g + "/alias.wav"));

    // The originals go away; the archive stands alone.
    fs::rename(originals, work + "/gone");
    ASSERT_TRUE(app->CloseProject());
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(t)) {
        if (entry.path().extension() == ".mp4" || entry.path().extension() == ".wav") {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry.path()))) << entry.path();
            ++copies;
        }
    }
    // Just clip and voice were added to the library. own.wav and alias.wav lie in the project
    // folder without being imported, so the archive does not hold them.
    EXPECT_EQ(2, copies);
    projectEvents.errors.clear();
    ASSERT_TRUE(Open(t + "/Box.fwd"));
    EXPECT_TRUE(app->IsProjectLoadSucceeded());
    EXPECT_TRUE(projectEvents.errors.empty());
    ASSERT_EQ(1, app->GetResourceLists(CApplication::LIST_VIDEO)->GetChildCount());
    auto* archived = dynamic_cast<MediaFileResource*>(app->GetResourceLists(CApplication::LIST_VIDEO)->GetChild(0));
    ASSERT_NE(nullptr, archived);
    // An entry in the list is not enough; the media file itself must have been found.
    EXPECT_FALSE(archived->IsOffline());
    EXPECT_EQ(1, app->GetMainTimeline()->GetChild(0)->GetChildCount());
}

TEST_F(CopyTest, ArchiveRefusesHostileEntriesAndReportsABusyTimeline) {
    StartProjects();
    ASSERT_TRUE(NewProject("H"));
    const std::string f = app->GetProjectFolder();
    // The library never takes a file without extension, but its copy may have lost it since.
    ASSERT_TRUE(fwtest::MakeAudioOnly(f + "/tone.wav", 1.0));
    MediaFileResource* bare = AddMedia(f + "/tone.wav", CApplication::LIST_AUDIO);
    ASSERT_NE(nullptr, bare);
    fs::rename(f + "/tone.wav", f + "/tone");
    bare->ResetPaht((f + "/tone").c_str());
    bare->SetRelativePath(f.c_str());
    const std::string t = scratch / "T.mfw";
    fs::create_directories(t);
    // The archive is taken from the open project, without a save before it.
    ASSERT_TRUE(app->ArchiveProject(t));
    Idle();
    EXPECT_TRUE(fs::exists(t + "/" + bare->GetUuid())) << "no extension: the bare uuid";

    // A uuid that is not one names the copy with a fresh uuid; a path that climbs is refused.
    ASSERT_TRUE(fwtest::MakeAudioOnly(f + "/evil.wav", 1.0));
    MediaFileResource* evil = AddMedia(f + "/evil.wav", CApplication::LIST_AUDIO);
    ASSERT_NE(nullptr, evil);
    // Used as a file name unchanged, this would climb out of the archive: Hostile.mfw/../evil.wav
    // is evil.wav in the scratch folder. It is set after the import, so AddMedia sees an ordinary
    // file.
    evil->SetUuid("../evil");
    MediaFileResource* climb = AddMedia(f + "/evil.wav", CApplication::LIST_AUDIO);
    ASSERT_NE(nullptr, climb);
    // The import needs a real file, so the climbing path is put in afterwards.
    climb->ResetPaht("../../x.wav");
    climb->SetRelativePath(f.c_str());
    WriteAll(scratch / "x.wav", "outside");
    const std::string h = scratch / "Hostile.mfw";
    fs::create_directories(h);
    // Taken once x.wav and the empty archive folder exist, so neither counts as added. Paths are
    // relative to the scratch folder, which is why new archive entries start with "Hostile.mfw/".
    const auto outside = Tree(scratch.path());
    projectEvents.errors.clear();
    projectEvents.errorMessages.clear();
    ASSERT_TRUE(app->ArchiveProject(h));
    Idle();
    std::set<std::string> added;
    for (const std::string& entry : Tree(scratch.path())) {
        if (outside.count(entry) == 0) {
            added.insert(entry);
        }
    }
    for (const std::string& entry : added) {
        // With position 0, rfind tests the start of the string alone: it gives 0 for a match and
        // npos otherwise.
        EXPECT_EQ(0u, entry.rfind("Hostile.mfw/", 0)) << entry << " lies outside the archive";
    }
    EXPECT_EQ(3u, added.size()) << "the document and two copies (tone, evil)";
    // The refused path costs one error and no file, while the rest of the archive is still
    // written.
    ASSERT_EQ(1u, projectEvents.errors.size());
    EXPECT_EQ(LPE_ARCHIVE_FILE_ERROR, projectEvents.errors[0].error);

    // Busy timeline: the document is empty.
    const std::string busy = scratch / "Busy.mfw";
    fs::create_directories(busy);
    projectEvents.errors.clear();
    // The messages collect across archives, so the earlier one has to go before the exact list is
    // compared below.
    projectEvents.errorMessages.clear();
    // The lock has to be held until Idle returns, since the archive's work may still be under way
    // until then.
    ASSERT_TRUE(app->GetMainTimeline()->TryLock());
    ASSERT_TRUE(app->ArchiveProject(busy));
    Idle();
    app->GetMainTimeline()->Unlock();
    ASSERT_EQ(2u, projectEvents.errors.size());
    // One failed lock gives two errors, first for the timeline and then for projinfo.
    EXPECT_EQ(std::vector<std::string>({"timeline", "projinfo"}), projectEvents.errorMessages);
    EXPECT_EQ(LPE_ARCHIVE_FILE_ERROR, projectEvents.errors[0].error);
    // The document is still created, as an empty JSON object.
    EXPECT_EQ("{}", ReadAll(busy + "/Busy.fwd"));
}

}  // namespace

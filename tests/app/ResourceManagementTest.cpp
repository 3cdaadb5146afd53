/*
 * Runs an application object through removal, clean-up and lookup of library resources, with real
 * files in a scratch folder so that a deletion shows on disk. Setup starts the app and fetches its
 * timeline; a test then opens a project if it needs one, fills the app's resource lists and may
 * place a block that keeps a resource in use. Removals are judged by return value, list contents,
 * file and completion callbacks, because these can differ: a resource may leave its list with a
 * true result while its file stays and no callback comes. The remaining tests cover default
 * durations, project references and status marks.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>

#include "AppFakes.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "resource/MediaFileScapegoat.h"
#include "resource/ResourceList.h"
#include "resource/ScapegoatMap.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"

namespace {

namespace fs = std::filesystem;

// A media resource with a given stored (relative) path and full path, as a project file gives them.
class StoredPathMedia : public MediaFileResource {
public:
    // The title is set to the uuid because load events report the title: the reference test
    // expects "M1" in its event for this reason.
    StoredPathMedia(const std::string& uuid, std::string relative, std::string full)
        : MediaFileResource(nullptr, uuid.c_str()), relative_(std::move(relative)), full_(std::move(full)) {
        SetTitle(uuid);
    }
    // Both getters return pointers into the object's own strings, so a result must not be kept
    // past a removal that releases the resource.
    const char* GetPath() const override { return full_.c_str(); }
    const char* GetRelativePath() const override { return relative_.c_str(); }

private:
    std::string relative_;
    std::string full_;
};

class ResourceManagementTest : public AppFixture {
protected:
    // The base setup comes first because it provides the scratch folder and the means to start the
    // app. No project is opened here: some tests need the state without one.
    void SetUp() override {
        AppFixture::SetUp();
        folder = scratch / "Film.mfw";
        fs::create_directories(folder);
        // A failed start ends the setup here, before the app pointer is used for the timeline.
        ASSERT_TRUE(Start());
        timeline = app->GetMainTimeline();
        timeline->InitDefaultTracks();
        mainTrack = timeline->GetMainVideoTrack();
    }

    // Ownership of the project moves to the app. The folder is passed without a trailing slash,
    // which matters for the test with a sibling folder that shares its prefix.
    void OpenProject() {
        auto project = std::make_unique<ProjectInfo>();
        project->name = "Film";
        project->folder = folder;
        project->projectFile = folder + "/Film.fwd";
        app->SetCurrentProject(std::move(project));
    }

    // A file in the project folder, known to the library as `relative`.
    StoredPathMedia* ProjectMedia(const std::string& uuid, const std::string& relative) {
        // Writes a real file, so that a test can tell a deleted file from a resource that merely
        // left its list. The sub-folders are made first because writing into a missing folder
        // would fail. The returned object has no owner yet; the tests hand it to a list.
        const std::string full = folder + "/" + relative;
        fs::create_directories(fs::path(full).parent_path());
        fwtest::WriteText(full, "media");
        return new StoredPathMedia(uuid, relative, full);
    }

    ResourceLists* List(int index) { return app->GetResourceLists(index); }

    // Puts a clip of the resource on the main track, which is what makes the resource count as
    // placed. The returned pointer is borrowed; a test that wants to own the block has to take it
    // off the track again.
    MediaFileBlock* Place(Resource* resource, double startMs) {
        auto* block = new MediaFileBlock(resource);
        block->InitAttribute();
        mainTrack->AddBlock(block, startMs);
        return block;
    }

    std::string folder;
    MainTimeline* timeline = nullptr;
    VideoTrack* mainTrack = nullptr;
};

// A file may be deleted only if a project is open, its stored path is relative, and the path still
// lies in the project folder once ".." and links are resolved. In the other cases the resource
// goes and the file stays.
TEST_F(ResourceManagementTest, RemovalDeletesOnlyFilesInsideTheProjectFolder) {
    const std::string outside = scratch / "outside";
    fs::create_directories(outside);
    // Creates "Film.mfw2" beside "Film.mfw". A plain string prefix check would take a file in the
    // first for a file in the second.
    fs::create_directories(folder + "2");
    fs::create_directory_symlink(outside, folder + "/link");
    struct Case {
        const char* name;
        std::string relative;
        std::string full;
        bool projectOpen;
        bool deleted;
    };
    // The absolute case names a file that really is in the folder, so the stored form alone keeps
    // it. In the sibling case the relative path looks harmless and the full path decides.
    const std::vector<Case> cases = {
        {"file in the folder", "clip.mp4", folder + "/clip.mp4", true, true},
        {"file in a sub-folder", "sub/clip.mp4", folder + "/sub/clip.mp4", true, true},
        {"stored absolute", folder + "/abs.mp4", folder + "/abs.mp4", true, false},
        {"climbs out", "../up.mp4", folder + "/../up.mp4", true, false},
        {"climbs out of a sub-folder", "sub/../../up2.mp4", folder + "/sub/../../up2.mp4", true, false},
        {"through a link to outside", "link/x.mp4", folder + "/link/x.mp4", true, false},
        {"sibling sharing the prefix", "x.mp4", folder + "2/x.mp4", true, false},
        {"no project open", "clip.mp4", folder + "/clip.mp4", false, false},
    };
    for (const Case& c : cases) {
        // Drops the project of the previous case, so that a case with projectOpen false really
        // runs without one.
        app->SetCurrentProject(nullptr);
        if (c.projectOpen) {
            OpenProject();
        }
        fs::create_directories(fs::path(c.full).parent_path());
        fwtest::WriteText(c.full, "media");
        // A new object per case, since the removal releases it. The checks after the call
        // therefore use the path, the list and the map, not this pointer.
        auto* media = new StoredPathMedia("M", c.relative, c.full);
        List(CApplication::LIST_VIDEO)->AddChild(media);
        // Adding to the list is not relied on to register the uuid. Without this entry the later
        // lookup would give null whether or not the removal cleans the map.
        app->GetMediaMap()["M"] = media;
        int completions = 0;
        // The result is true even where the file is kept: it tells that the resource left the
        // library. The callback tells that a project file was deleted, and it has already run when
        // the call returns.
        EXPECT_TRUE(app->RemoveResource(media, false, [&] { ++completions; })) << c.name;
        EXPECT_EQ(c.deleted, !fs::exists(c.full)) << c.name;
        EXPECT_EQ(c.deleted ? 1 : 0, completions) << c.name;
        EXPECT_EQ(0, List(CApplication::LIST_VIDEO)->GetChildCount()) << c.name;
        EXPECT_EQ(nullptr, app->FindMediaResource("M")) << c.name;
    }
    EXPECT_TRUE(app->IsProjectModified());
}

// Follows one resource through three states of use: on the timeline it is refused and stays
// visible, held by a detached block it is refused but hidden, and unused it is released together
// with its file.
TEST_F(ResourceManagementTest, ProbedMediaStaysWhileBlocksUseIt) {
    OpenProject();
    const std::string path = folder + "/clip.mp4";
    ASSERT_TRUE(fwtest::MakeVideoOnly(path, 1.0));
    MediaFileResource* media = MediaFileResourceFactory(app.get(), path.c_str(), nullptr);
    ASSERT_NE(nullptr, media);
    // The argument is the base folder, not the relative path itself: "<folder>/clip.mp4" against
    // "<folder>" gives "clip.mp4". A relative path is needed for the file to be deleted at the
    // end.
    media->SetRelativePath(folder.c_str());
    ASSERT_STREQ("clip.mp4", media->GetRelativePath());
    List(CApplication::LIST_VIDEO)->AddChild(media);

    // Placed on the timeline: stays visible.
    MediaFileBlock* block = Place(media, 0);
    EXPECT_FALSE(app->RemoveResource(media, false, nullptr));
    EXPECT_FALSE(media->HasStatusFlag(GIS_HIDDEN));

    // Taken off the timeline but still held (as the undo history holds removed clips): hidden, kept.
    std::unique_ptr<GraphicItem> taken(mainTrack->RemoveChild(block));
    // The track hands the block over instead of deleting it, so the unique_ptr now decides how
    // long the media stays in use.
    ASSERT_EQ(block, taken.get());
    EXPECT_FALSE(app->RemoveResource(media, false, nullptr));
    EXPECT_TRUE(media->HasStatusFlag(GIS_HIDDEN));
    EXPECT_TRUE(fs::exists(path));

    // Nothing holds it any more: released with its file.
    taken.reset();
    int completions = 0;
    EXPECT_TRUE(app->RemoveResource(media, false, [&] { ++completions; }));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(1, completions);
    EXPECT_EQ(0, List(CApplication::LIST_VIDEO)->GetChildCount());
}

// Covers what removing a folder can lead to: an empty one goes, one whose media is on the timeline
// is left as it was, and one with a clip held elsewhere is hidden after its unused media has been
// deleted.
TEST_F(ResourceManagementTest, RemoveListDeletesEmptiedFoldersAndKeepsPlacedOnes) {
    OpenProject();
    auto* empty = new ResourceList();
    auto* placed = new ResourceList();
    auto* mixed = new ResourceList();
    for (ResourceList* f : {empty, placed, mixed}) {
        List(CApplication::LIST_VIDEO)->AddChild(f);
    }
    StoredPathMedia* onTimeline = ProjectMedia("PLACED", "placed.mp4");
    placed->AddChild(onTimeline);
    Place(onTimeline, 0);
    StoredPathMedia* unused = ProjectMedia("UNUSED", "unused.mp4");
    StoredPathMedia* undoOnly = ProjectMedia("UNDO", "undo.mp4");
    mixed->AddChild(unused);
    mixed->AddChild(undoOnly);
    // It stands on no track, yet its existence is enough to keep the media. As a local it outlives
    // the removal calls below.
    MediaFileBlock undoBlock(undoOnly);  // a clip that lives only in the undo history

    int completions = 0;
    // The folder itself goes, leaving two of three, but no file was deleted, so the callback does
    // not run.
    EXPECT_TRUE(app->RemoveList(empty, [&] { ++completions; }));
    EXPECT_EQ(2, List(CApplication::LIST_VIDEO)->GetChildCount());
    EXPECT_EQ(0, completions);

    // Clears the flag so that the check below speaks for the placed folder alone.
    app->SetProjectModified(false);
    // The call returns true although nothing changes, so callers cannot read the result as "the
    // folder is gone". The unmodified flag shows that such a call does not make the project dirty.
    EXPECT_TRUE(app->RemoveList(placed, [&] { ++completions; }));
    EXPECT_EQ(1, placed->GetChildCount());
    EXPECT_FALSE(placed->HasStatusFlag(GIS_HIDDEN));
    EXPECT_FALSE(onTimeline->HasStatusFlag(GIS_HIDDEN));
    EXPECT_FALSE(app->IsProjectModified());
    EXPECT_TRUE(fs::exists(folder + "/placed.mp4"));

    // One file is deleted and one kept, and the callback runs once for the list. The folder still
    // has a child, but that child is hidden, so the folder is hidden with it.
    EXPECT_TRUE(app->RemoveList(mixed, [&] { ++completions; }));
    EXPECT_EQ(1, mixed->GetChildCount());
    EXPECT_TRUE(undoOnly->HasStatusFlag(GIS_HIDDEN));
    EXPECT_TRUE(mixed->HasStatusFlag(GIS_HIDDEN));
    // The batch mark must not outlive the call, even on a folder that stays.
    EXPECT_FALSE(mixed->HasStatusFlag(GIS_BATCH_REMOVE));
    EXPECT_FALSE(fs::exists(folder + "/unused.mp4"));
    EXPECT_TRUE(fs::exists(folder + "/undo.mp4"));
    EXPECT_EQ(1, completions);
    EXPECT_TRUE(app->IsProjectModified());
}

// A clean-up pass is a series of calls, one per list, with an index and a total. Deletions made at
// earlier indexes are remembered, and the callback waits for the last call.
TEST_F(ResourceManagementTest, CleanUpPassCompletesOnceAfterTheLastList) {
    OpenProject();
    List(CApplication::LIST_VIDEO)->AddChild(ProjectMedia("V", "v.mp4"));
    auto* folderOfAudio = new ResourceList();
    List(CApplication::LIST_AUDIO)->AddChild(folderOfAudio);
    folderOfAudio->AddChild(ProjectMedia("A", "a.wav"));
    // The image list wraps the picture in a proxy and owns the picture itself.
    StoredPathMedia* picture = ProjectMedia("P", "p.png");
    List(CApplication::LIST_IMAGE)->AddChild(picture);
    // Registered by hand so that the lookup below proves that cleaning the image list also clears
    // the map.
    app->GetMediaMap()["P"] = picture;
    StoredPathMedia* kept = ProjectMedia("K", "k.srt");
    List(CApplication::LIST_SUBTITLE)->AddChild(kept);
    Place(kept, 0);

    std::vector<int> completionsAfter;
    int completions = 0;
    for (uint64_t index = 0; index < 4; ++index) {
        // The constants are stepped through from LIST_VIDEO, so the four lists have to be
        // consecutive in the enumeration.
        EXPECT_TRUE(app->CleanUpUnused(List(CApplication::LIST_VIDEO + static_cast<int>(index)),
                                       [&] { ++completions; }, index, 4));
        completionsAfter.push_back(completions);
    }
    // Files go at indexes 0 to 2, yet the count stays 0. Index 3 deletes nothing, as its subtitle
    // is placed, and still delivers the one callback for the pass.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), completionsAfter);
    for (const char* name : {"v.mp4", "a.wav", "p.png"}) {
        EXPECT_FALSE(fs::exists(folder + "/" + name)) << name;
    }
    EXPECT_TRUE(fs::exists(folder + "/k.srt"));
    EXPECT_EQ(0, List(CApplication::LIST_AUDIO)->GetChildCount()) << "the emptied folder goes";
    // The proxy entry has to go along with the picture it wraps.
    EXPECT_TRUE(List(CApplication::LIST_IMAGE)->GetScapegoatMap()->Entries().empty());
    EXPECT_EQ(nullptr, app->FindMediaResource("P"));
    EXPECT_EQ(1, List(CApplication::LIST_SUBTITLE)->GetChildCount());

    // A pass that removes no project file never completes.
    List(CApplication::LIST_VIDEO)->AddChild(new StoredPathMedia("X", "/elsewhere/x.mp4", "/elsewhere/x.mp4"));
    // The stored path is absolute, so the resource leaves the list but its file is not the
    // project's to delete. The memory of the first pass must not carry over, or this one would
    // complete too.
    completions = 0;
    for (uint64_t index = 0; index < 4; ++index) {
        app->CleanUpUnused(List(CApplication::LIST_VIDEO + static_cast<int>(index)), [&] { ++completions; }, index,
                           4);
    }
    EXPECT_EQ(0, completions);
    EXPECT_EQ(0, List(CApplication::LIST_VIDEO)->GetChildCount());
    // Valid indexes run from 0 to total - 1, so index 4 of 4 is refused.
    EXPECT_FALSE(app->CleanUpUnused(List(CApplication::LIST_VIDEO), nullptr, 4, 4));
}

// Neither resource is in use, so selection is what separates them. No project is open here, so the
// test looks at the list and not at the files.
TEST_F(ResourceManagementTest, CleanUpSelectedTouchesOnlySelectedResources) {
    StoredPathMedia* chosen = ProjectMedia("C", "c.mp4");
    StoredPathMedia* other = ProjectMedia("O", "o.mp4");
    List(CApplication::LIST_VIDEO)->AddChild(chosen);
    List(CApplication::LIST_VIDEO)->AddChild(other);
    chosen->SetStatusFlag(GIS_SELECTED);
    // Index 0 of 1 makes this call a whole pass, and the callback may be null.
    EXPECT_TRUE(app->CleanUpSelected(List(CApplication::LIST_VIDEO), nullptr, 0, 1));
    ASSERT_EQ(1, List(CApplication::LIST_VIDEO)->GetChildCount());
    EXPECT_EQ(other, List(CApplication::LIST_VIDEO)->GetChild(0));
}

// Holds plug-in loading at a known point, shows that the removal calls refuse meanwhile, then lets
// loading finish and repeats one of them.
TEST_F(ResourceManagementTest, NothingIsRemovedWhileLoading) {
    std::mutex mutex;
    std::condition_variable wake;
    bool release = false;
    // SetUp took timeline and mainTrack from the app that is dropped here, so this test uses
    // neither of them, nor Place.
    app.reset();
    PluginFamilies families;
    // Runs as part of loading and blocks there. The predicate covers a spurious wake-up and a
    // release that comes before the wait.
    families.videoEffects = std::make_unique<FakeVideoEffects>([&](CApplication*) {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return release; });
    });
    // The last argument makes Start return with loading still under way; waiting for it here would
    // hang, as the release comes further down.
    ASSERT_TRUE(Start(std::move(families), {}, false));
    OpenProject();
    auto* folderBusy = new ResourceList();
    List(CApplication::LIST_VIDEO)->AddChild(folderBusy);
    auto* busy = ProjectMedia("B", "b.mp4");
    folderBusy->AddChild(busy);

    EXPECT_FALSE(app->RemoveResource(busy, false, nullptr));
    EXPECT_FALSE(app->RemoveList(folderBusy, nullptr));
    EXPECT_FALSE(app->CleanUpUnused(List(CApplication::LIST_VIDEO), nullptr, 0, 1));
    EXPECT_EQ(1, folderBusy->GetChildCount());
    EXPECT_TRUE(fs::exists(folder + "/b.mp4"));
    {
        // Setting the flag under the mutex keeps it from falling between the waiter's check and
        // its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> guard(mutex);
        release = true;
    }
    wake.notify_all();
    // Also ensures that the callback is done with the local mutex and condition variable before
    // they are destroyed.
    WaitForPlugins();
    EXPECT_TRUE(app->RemoveList(folderBusy, nullptr));
    EXPECT_FALSE(fs::exists(folder + "/b.mp4"));
}

// Setters take milliseconds, effects hold seconds. A fake starts at -1.0, so that value means it
// was not touched.
TEST_F(ResourceManagementTest, DefaultDurationsChangeOnlyBeyondTheTolerance) {
    auto* effect = new FakeEffect("FX");
    List(CApplication::LIST_VIDEO_EFFECTS)->AddChild(effect);
    auto* transition = new FakeEffect("TR");
    List(CApplication::LIST_VIDEO_TRANSITIONS)->AddChild(transition);
    // The defaults are static and outlive this app, so the values read here are put back after
    // use.
    const double stored = CApplication::GetDefaultVideoEffectDuration();

    // A change of 0.0005 ms is within the tolerance: neither the stored default nor the effects
    // are updated.
    app->SetDefaultVideoEffectDuration(stored + 0.0005);
    EXPECT_DOUBLE_EQ(-1.0, effect->durationSec);
    EXPECT_DOUBLE_EQ(stored, CApplication::GetDefaultVideoEffectDuration());

    app->SetDefaultVideoEffectDuration(stored + 1000);
    // The new default is passed on to the effects in the list, divided by 1000. Transitions have
    // their own default, so the fake transition keeps -1.0.
    EXPECT_DOUBLE_EQ((stored + 1000) / 1000, effect->durationSec);
    EXPECT_DOUBLE_EQ(-1.0, transition->durationSec);
    app->SetDefaultVideoTransitionDuration(1500);
    EXPECT_DOUBLE_EQ(1.5, transition->durationSec);
    app->SetDefaultVideoEffectDuration(stored);
    app->SetDefaultVideoTransitionDuration(5000);

    const int64_t picture = MediaFileResource::GetDefaultImageDurationMs();
    // Zero and negative durations are ignored and leave the previous default in force.
    for (double ignored : {0.0, -1.0}) {
        app->SetDefaultImageDuration(ignored);
        EXPECT_EQ(picture, MediaFileResource::GetDefaultImageDurationMs()) << ignored;
    }
    app->SetDefaultImageDuration(2500);
    EXPECT_EQ(2500, MediaFileResource::GetDefaultImageDurationMs());
    app->SetDefaultImageDuration(static_cast<double>(picture));
}

// The type name picks the map: titles are looked up among effects, subtitle and media files among
// media. A uuid that exists in the other map is still not found.
TEST_F(ResourceManagementTest, ProjectReferencesResolveThroughTheRightMap) {
    auto* title = new FakeEffect("T1", "Roll");
    List(CApplication::LIST_TEXT_EFFECTS)->AddChild(title);
    app->GetEffectMap()["T1"] = title;
    auto* media = new StoredPathMedia("M1", "m.mp4", folder + "/m.mp4");
    List(CApplication::LIST_VIDEO)->AddChild(media);
    app->GetMediaMap()["M1"] = media;

    LogCapture log;
    EXPECT_EQ(title, ResolveProjectResource("TitleResource", "T1", app.get()));
    EXPECT_EQ(media, ResolveProjectResource("SubtitleFileResource", "M1", app.get()));
    EXPECT_EQ(nullptr, ResolveProjectResource("MediaFileResource", "T1", app.get()));
    EXPECT_EQ(nullptr, ResolveProjectResource("TitleResource", "M1", app.get()));
    EXPECT_TRUE(log.Has(LOG_ERROR, "Not find resource (MediaFileResource:T1)"));
    EXPECT_TRUE(log.Has(LOG_ERROR, "Not find resource (TitleResource:M1)"));

    // Successful lookups report the resource's title, in call order. The failed ones appear as
    // errors that carry the uuid.
    EXPECT_EQ((std::vector<SeenEvent>{{LP_LOAD_PROJECT, LSP_LOAD_RES, 0, 0, "Roll"},
                                      {LP_LOAD_PROJECT, LSP_LOAD_RES, 0, 0, "M1"}}),
              projectEvents.Events());
    ASSERT_EQ(2u, projectEvents.errors.size());
    EXPECT_EQ(LPE_PROJECT_FILE_ERROR, projectEvents.errors[0].error);
    EXPECT_EQ(LSP_LOAD_RES, projectEvents.errors[0].subProcess);
    EXPECT_EQ("T1", projectEvents.errorMessages[0]);
}

// The tree is group > (folder > fade), wipe, so both calls have to descend through two kinds of
// container.
TEST_F(ResourceManagementTest, TransitionsAndNewlyAddedMarksFollowTheWalk) {
    auto* group = new ResourceLists();
    auto* folderOfTransitions = new ResourceList();
    List(CApplication::LIST_VIDEO_TRANSITIONS)->AddChild(group);
    group->AddChild(folderOfTransitions);
    auto* fade = new FakeEffect("FADE");
    auto* wipe = new FakeEffect("WIPE");
    folderOfTransitions->AddChild(fade);
    group->AddChild(wipe);
    wipe->SetStatusFlag(GIS_SELECTED);
    // The walk is depth first: fade, inside the folder that was added first, comes before wipe.
    // With true the selected transitions alone are returned.
    EXPECT_EQ((std::vector<Resource*>{fade, wipe}), app->GetTransitionList(false));
    EXPECT_EQ((std::vector<Resource*>{wipe}), app->GetTransitionList(true));

    constexpr uint64_t kNew = 0x1000;
    for (GraphicItem* item : std::vector<GraphicItem*>{group, folderOfTransitions, fade, wipe}) {
        item->SetStatusFlag(kNew);
    }
    // The walk passes through the group to clear what is below it, while the group keeps its own
    // mark.
    app->ClearNewlyAddedStatus(List(CApplication::LIST_VIDEO_TRANSITIONS));
    EXPECT_TRUE(group->HasStatusFlag(kNew)) << "catalogues keep the mark";
    EXPECT_FALSE(folderOfTransitions->HasStatusFlag(kNew));
    EXPECT_FALSE(fade->HasStatusFlag(kNew));
    EXPECT_FALSE(wipe->HasStatusFlag(kNew));
}

}  // namespace

// The project commands of the application wrapper over a real engine in scratch folders.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "AppWrapperFixture.h"
#include "app/ProjectInfo.h"
#include "resource/ResourceLists.h"
#include "support/MediaFixtures.h"

namespace {

// Runs project commands through the wrapper and checks the files on disk, the wrapper's state and
// what the delegates heard. A test calls Start, usually makes a project with NewDemo in the
// scratch work folder, and then changes, saves, closes or opens it. Much of this ends later than
// the call that began it, so tests go through Idle, SpinUntil or WaitLoadEnd before they look at
// results. Load ends collect in loadDelegate.finished and save ends in appDelegate.saveResults;
// answers to dialogs must be put in alerts.answers before the call that asks.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProjectCommandsTest : public AppWrapperFixture {
protected:
    void SetUp() override {
        // The base SetUp runs first because work is built from the inherited scratch folder.
        AppWrapperFixture::SetUp();
        work = scratch / "work";
        std::filesystem::create_directories(work);
    }

    // Keeps newProject's answer, then calls Idle, so a caller looks at the project only after
    // pending work had its turn. It returns a bool and leaves the assertion to the test.
    bool NewDemo(const QString& name = "Demo") {
        const bool ok = wrapper->newProject(
            {{"name", name}, {"path", QString::fromStdString(work)}, {"framerate", 25}});
        Idle();
        return ok;
    }
    // With the default name this gives work/Demo.mfw, and ProjectFile gives
    // work/Demo.mfw/Demo.fwd. Both only build text, so they also serve after the project is
    // closed.
    std::string Folder(const std::string& name = "Demo") const { return work + "/" + name + ".mfw"; }
    std::string ProjectFile(const std::string& name = "Demo") const { return Folder(name) + "/" + name + ".fwd"; }
    int VideoCount() const { return wrapper->c_app()->GetResourceLists(CApplication::LIST_VIDEO)->GetChildCount(); }

    // Imports a generated clip into the video list and waits for it.
    void ImportClip() {
        const std::string clip = scratch / "clip.mp4";
        // ASSERT macros need a function returning void, which is why this helper returns nothing.
        // A failure here leaves the helper, not the calling test.
        ASSERT_TRUE(fwtest::MakeVideoWithAudio(clip));
        const int before = VideoCount();
        bool ended = false;
        wrapper->loadMediaFiles({QString::fromStdString(clip)}, nullptr, false, {}, {}, [&ended] { ended = true; });
        ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
        Idle();
        // Compared with the count taken before the import, so the list need not start empty.
        ASSERT_EQ(before + 1, VideoCount());
    }

    // Waits for the next load end the editor hears of.
    bool WaitLoadEnd(size_t count) {
        // The count is the total of load ends recorded so far, not how many are still to come; a
        // test that loads repeatedly clears finished first. Idle runs only when the count was
        // reached, and the comma expression then yields true. On a timeout Idle is skipped and the
        // result is false.
        return SpinUntil([&] { return loadDelegate.finished.size() >= count; }, 60000) && (Idle(), true);
    }

    std::string work;
};

TEST_F(ProjectCommandsTest, ANewProjectIsWrittenAndItsInterfaceStateBuilt) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    EXPECT_TRUE(std::filesystem::is_regular_file(ProjectFile()));
    ASSERT_NE(nullptr, wrapper->projSetting());
    // Pointer equality: the settings object must refer to the engine's current project itself, not
    // to an equal copy.
    EXPECT_EQ(wrapper->c_app()->GetCurrentProject(), wrapper->projSetting()->c_projinfo());
    EXPECT_EQ("Demo", wrapper->projectName());
    EXPECT_EQ(QString::fromStdString(Folder()), wrapper->projectBundlePath());
    ASSERT_EQ(4, wrapper->mediaNodes().size());
    const QStringList names = {"Video", "Picture", "Music", "Subtitle"};
    // Order and tags are both fixed: index 0 is Video with tag 1, index 3 is Subtitle with tag 4.
    for (int i = 0; i < 4; ++i) {
        auto group = std::dynamic_pointer_cast<ILibraryGroup>(wrapper->mediaNodes()[i]);
        ASSERT_TRUE(group);
        EXPECT_EQ(names[i], group->name());
        EXPECT_EQ(i + 1, group->tag());
    }
    // Three minutes, 180000 ms, is the interval when the test has set none.
    EXPECT_EQ(3 * 60 * 1000, wrapper->autoSaveInterval());
    EXPECT_EQ(QStringList{QString::fromStdString(Folder())}, wrapper->recentDocumentFolders());
    // The engine's own save after creation reaches the delegate.
    ASSERT_TRUE(SpinUntil([&] { return !appDelegate.saveResults.empty(); }));
    EXPECT_TRUE(appDelegate.saveResults.back());

    wrapper->closeProject();
    EXPECT_FALSE(wrapper->hasProject());
    EXPECT_EQ(nullptr, wrapper->projSetting());
    EXPECT_TRUE(wrapper->mediaNodes().isEmpty());
    // An interval of -1 stands for no autosave running; the next test expects the same value when
    // autosave is switched off.
    EXPECT_EQ(-1, wrapper->autoSaveInterval());
    EXPECT_GE(loadDelegate.clears, 1);
}

TEST_F(ProjectCommandsTest, AutosaveIntervalAndSpacing) {
    ASSERT_TRUE(Start());
    AppConfWrapper* settings = wrapper->appSetting();
    // Pairs of configured minutes and expected seconds. Fractions count, so 0.5 gives 30. Zero and
    // negative values give 60. 60 minutes is still accepted as 3600, but 120 is not cut down to
    // that limit: it gives 300.
    for (const auto& [minutes, seconds] :
         {std::pair{0.0, 60}, {0.5, 30}, {120.0, 300}, {60.0, 3600}, {-3.0, 60}, {3.0, 180}}) {
        settings->setConfigureValue(minutes, "GeneralAutomaticallySaveProjectInterval");
        wrapper->restartAutosaveTimer();
        EXPECT_EQ(seconds * 1000, wrapper->autoSaveInterval()) << minutes;
    }
    // Switching autosave off must win over the valid interval of 3 minutes left by the loop's last
    // round.
    settings->setConfigureValue(0, "GeneralAutomaticallySaveProject");
    wrapper->startupTimerForAutoSave();
    EXPECT_EQ(-1, wrapper->autoSaveInterval());

    ASSERT_TRUE(NewDemo());
    // The suffix is added to the whole file name, giving Demo.fwd.autosave beside the project
    // file.
    const std::string backup = ProjectFile() + ".autosave";
    wrapper->autoSave();  // not modified: nothing to keep
    Idle();
    EXPECT_FALSE(std::filesystem::exists(backup));
    wrapper->setNeedSaveProject(true);
    // The test clock has not moved since the autosave that wrote nothing, so a skipped autosave
    // must not count towards the spacing.
    wrapper->autoSave();
    Idle();
    ASSERT_TRUE(std::filesystem::exists(backup));
    // With the file removed, its presence after a later autosave proves a new write.
    std::filesystem::remove(backup);
    clockSeconds += 0.5;
    wrapper->autoSave();
    Idle();
    EXPECT_FALSE(std::filesystem::exists(backup)) << "two autosaves within a second write once";
    // Now 1.5 seconds after the last write, since the skipped attempt at 0.5 does not restart the
    // wait. The modified flag was never cleared in between, so an autosave leaves it set.
    clockSeconds += 1.0;
    wrapper->autoSave();
    Idle();
    EXPECT_TRUE(std::filesystem::exists(backup));
}

TEST_F(ProjectCommandsTest, OpeningTheOpenProjectChangesNothingAndBadPathsAreRefused) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    const ProjectInfo* open = wrapper->c_app()->GetCurrentProject();
    const int clears = loadDelegate.clears;
    // Three spellings of one project: the folder, the file inside it, and a path with ".." and a
    // trailing slash that resolves to the same folder. Comparing the raw text would miss the
    // third.
    for (const std::string& path : {Folder(), ProjectFile(), Folder() + "/../Demo.mfw/"}) {
        EXPECT_TRUE(wrapper->openProject(QString::fromStdString(path))) << path;
    }
    EXPECT_EQ(open, wrapper->c_app()->GetCurrentProject());
    // An unchanged count shows that the editor was not told to clear, so nothing was closed and
    // loaded again behind an equal pointer.
    EXPECT_EQ(clears, loadDelegate.clears);
    EXPECT_TRUE(alerts.texts.empty());

    // A sibling whose name merely begins like the open folder is another project.
    std::filesystem::create_directories(work + "/Demo.mfw2");
    // A bare prefix comparison would take Demo.mfw2 for something inside Demo.mfw and answer true
    // without opening anything.
    EXPECT_FALSE(wrapper->openProject(QString::fromStdString(work + "/Demo.mfw2")));
    EXPECT_EQ(open, wrapper->c_app()->GetCurrentProject());

    // Has the extension and a subfolder but no project file, so the folder's name alone must not
    // be enough.
    std::filesystem::create_directories(work + "/Empty.mfw/media");
    EXPECT_FALSE(wrapper->openProject(QString::fromStdString(work + "/Empty.mfw")));
    EXPECT_FALSE(wrapper->openProject(QString::fromStdString(work + "/Missing.mfw")));
    EXPECT_FALSE(wrapper->openProject(QString()));
}

TEST_F(ProjectCommandsTest, AProjectFileOutsideAProjectFolderOpensWhereItIs) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    wrapper->closeProject();
    const std::string loose = work + "/Loose";
    std::filesystem::create_directories(loose);
    // The copy lies in a folder without the .mfw extension, so there is no project folder around
    // it.
    std::filesystem::copy_file(ProjectFile(), loose + "/Demo.fwd");
    ASSERT_TRUE(wrapper->openProject(QString::fromStdString(loose + "/Demo.fwd")));
    ASSERT_TRUE(WaitLoadEnd(1));
    EXPECT_TRUE(loadDelegate.finished.back());
    EXPECT_TRUE(std::filesystem::is_directory(loose));
    // Opening must neither rename the folder to Loose.mfw nor create such a folder beside it.
    EXPECT_FALSE(std::filesystem::exists(loose + ".mfw"));
    EXPECT_EQ(loose + "/Demo.fwd", wrapper->c_app()->GetCurrentProject()->projectFile);
}

TEST_F(ProjectCommandsTest, ABackupIsRestoredOrDroppedAsTheUserAnswers) {
    // Each round builds its own engine and project; the end of the loop releases the wrapper and
    // removes the folder so that Start and NewDemo can run again.
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "Restore" : "Cancel");
        ASSERT_TRUE(Start());
        ASSERT_TRUE(NewDemo());
        ImportClip();
        // An autosave of an unmodified project writes nothing, so the backup depends on the import
        // having set this flag.
        ASSERT_TRUE(wrapper->needSaveProject());
        wrapper->autoSave();
        Idle();
        const std::string backup = ProjectFile() + ".autosave";
        ASSERT_TRUE(std::filesystem::exists(backup));
        // As after a crash: the backup outlives the run, newer than the project file.
        const std::string kept = scratch / "kept.autosave";
        // The backup is put aside before the close and copied back after it, so the test does not
        // depend on what closing does to the file. The copy in scratch survives the first round,
        // hence overwrite_existing.
        std::filesystem::copy_file(backup, kept, std::filesystem::copy_options::overwrite_existing);
        // Drops the flag without saving: the imported clip is now in the backup but not in the
        // project file, which lets VideoCount tell the two apart.
        wrapper->setNeedSaveProject(false);
        wrapper->closeProject();
        std::filesystem::copy_file(kept, backup, std::filesystem::copy_options::overwrite_existing);
        // The time is set outright, because two files written shortly after each other may carry
        // equal times.
        std::filesystem::last_write_time(backup, std::filesystem::last_write_time(ProjectFile()) + std::chrono::seconds(10));
        const std::string saved = Slurp(ProjectFile());

        // 1000 picks Restore and 1001 picks Cancel.
        alerts.answers = {restore ? 1000 : 1001};
        alerts.texts.clear();
        // WaitLoadEnd counts all recorded ends, so those of the earlier round must go before this
        // open.
        loadDelegate.finished.clear();
        ASSERT_TRUE(wrapper->openProject(QString::fromStdString(Folder())));
        ASSERT_EQ(1u, alerts.texts.size());
        EXPECT_NE(std::string::npos, alerts.texts[0].find("backup"));
        ASSERT_TRUE(WaitLoadEnd(1));
        EXPECT_TRUE(loadDelegate.finished.back());
        // The predicate is never true, so this spins for the full 300 ms and gives an unwanted
        // second load time to show up.
        SpinUntil([] { return false; }, 300);
        EXPECT_EQ(1u, loadDelegate.finished.size()) << "a restore is the project's one load";
        EXPECT_EQ(restore ? 1 : 0, VideoCount());
        // Restored content differs from the file on disk, so the project must count as unsaved;
        // after Cancel it matches the file.
        EXPECT_EQ(restore, wrapper->needSaveProject());
        // A restored project keeps its backup until it is saved: a second crash loses nothing.
        EXPECT_EQ(restore, std::filesystem::exists(backup));
        EXPECT_EQ(saved, Slurp(ProjectFile())) << "the project file itself is not overwritten by the open";
        ASSERT_NE(nullptr, wrapper->projSetting());
        EXPECT_EQ(wrapper->c_app()->GetCurrentProject(), wrapper->projSetting()->c_projinfo());
        EXPECT_EQ(4, wrapper->mediaNodes().size());
        if (restore) {
            ASSERT_TRUE(wrapper->saveProject(true));
            EXPECT_FALSE(std::filesystem::exists(backup)) << "the save makes the backup needless";
            EXPECT_NE(saved, Slurp(ProjectFile()));
        }
        wrapper->setNeedSaveProject(false);
        wrapper.reset();
        std::filesystem::remove_all(Folder());
    }
}

TEST_F(ProjectCommandsTest, AWaitedSaveReturnsAtItsRealEnd) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    // The save made at creation reports late. Its report must be in before the count is taken, or
    // it would look like one from the waited save below.
    ASSERT_TRUE(SpinUntil([&] { return !appDelegate.saveResults.empty(); }));
    const size_t reports = appDelegate.saveResults.size();
    ImportClip();
    wrapper->autoSave();
    Idle();
    ASSERT_TRUE(std::filesystem::exists(ProjectFile() + ".autosave"));
    wrapper->setSnapshotSource([] {
        QImage image(32, 18, QImage::Format_RGBA8888);
        image.fill(Qt::red);
        return image;
    });
    ASSERT_TRUE(wrapper->saveProject(true));
    // Returned after the file was written: the import is in it, the backup and the flag are gone.
    EXPECT_NE(std::string::npos, Slurp(ProjectFile()).find("clip.mp4"));
    EXPECT_FALSE(wrapper->needSaveProject());
    EXPECT_FALSE(std::filesystem::exists(ProjectFile() + ".autosave"));
    EXPECT_FALSE(QImage(QString::fromStdString(Folder() + "/Demo.png")).isNull());
    // A report queued for the event loop would be delivered here, so the count is compared only
    // after several rounds.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(reports, appDelegate.saveResults.size()) << "a waited save tells the delegate nothing";
    // A later save that is not waited for reports again.
    ASSERT_TRUE(wrapper->saveProject(false));
    ASSERT_TRUE(SpinUntil([&] { return appDelegate.saveResults.size() == reports + 1; }));
    EXPECT_TRUE(appDelegate.saveResults.back());
}

// The window's Save takes the preview's picture at once, on the window's thread, and writes it
// beside the project on a thread of its own: the file holds the picture of the moment of the save.
TEST_F(ProjectCommandsTest, TheSnapshotIsThePictureOfTheSaveWrittenOffTheWindowThread) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    QColor colour = Qt::red;
    std::vector<std::thread::id> takenOn;
    // The source captures the locals by reference, so that it sees each change of colour; it is
    // therefore removed at the end of the test, before they go out of scope.
    wrapper->setSnapshotSource([&] {
        takenOn.push_back(std::this_thread::get_id());
        QImage image(64, 36, QImage::Format_RGBA8888);
        image.fill(colour);
        return image;
    });
    const std::string png = Folder() + "/Demo.png";
    // Two colours, so the second round also shows that an existing picture is replaced: a stale
    // file would still be red.
    for (const QColor& shown : {QColor(Qt::red), QColor(Qt::green)}) {
        colour = shown;
        const size_t before = appDelegate.saveResults.size();
        ASSERT_TRUE(wrapper->saveProject(false));
        // A picture taken late would be blue and fail the comparison below.
        colour = Qt::blue;  // the preview moves on after the save was asked for
        ASSERT_TRUE(SpinUntil([&] { return appDelegate.saveResults.size() > before; }));
        EXPECT_TRUE(appDelegate.saveResults.back());
        Idle();
        // The report of the save does not cover the picture, which has its own thread, so the file
        // is read only after this wait.
        wrapper->waitForSnapshots();
        const QImage written(QString::fromStdString(png));
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(shown.rgb(), written.pixelColor(10, 10).rgb());
    }
    // One picture for each of the two saves, both taken on the thread that called saveProject.
    ASSERT_EQ(2u, takenOn.size());
    EXPECT_EQ(std::this_thread::get_id(), takenOn[0]);
    EXPECT_EQ(std::this_thread::get_id(), takenOn[1]);
    wrapper->setSnapshotSource({});
}

TEST_F(ProjectCommandsTest, AFailingWaitedSaveAnswersNoAndKeepsTheChanges) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    ImportClip();
    wrapper->autoSave();
    Idle();
    const std::string backup = ProjectFile() + ".autosave";
    ASSERT_TRUE(std::filesystem::exists(backup));
    const std::string before = Slurp(ProjectFile());

    // Files of this process may not grow past 64 bytes while it saves.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    rlimit small = old;
    // Only the soft limit is lowered, so the old value can be put back without privileges. With
    // SIGXFSZ ignored, a write beyond the limit fails with EFBIG instead of ending the process.
    small.rlim_cur = 64;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    alerts.answers = {1000, 1000};  // Save, then OK on the error
    const bool saved = wrapper->saveProject(true);
    // Read at once, because alertChangeProject saves again and could replace the error.
    const std::error_code error = wrapper->saveError();
    // Still under the limit: the question is answered with Save, that save fails too, and the
    // error is shown. These are the two alerts counted below, so the direct saveProject call shows
    // none.
    const bool mayGoOn = wrapper->alertChangeProject();
    // Restored before the expectations, so that a failure message written to a file is not cut off
    // by the limit.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(saved);
    EXPECT_EQ(EFBIG, error.value());
    EXPECT_TRUE(wrapper->needSaveProject());
    EXPECT_TRUE(std::filesystem::exists(backup));
    // The old project file must survive byte for byte; a save that truncated it before writing
    // would fail here.
    EXPECT_EQ(before, Slurp(ProjectFile()));
    EXPECT_FALSE(mayGoOn) << "a failed save lets nothing drop the project";
    ASSERT_EQ(2u, alerts.texts.size());
    EXPECT_NE(std::string::npos, alerts.texts[1].find(std::strerror(EFBIG))) << alerts.texts[1];
}

TEST_F(ProjectCommandsTest, TheQuestionBeforeDroppingAProject) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(wrapper->alertChangeProject());  // no project
    ASSERT_TRUE(NewDemo());
    EXPECT_TRUE(wrapper->alertChangeProject());  // nothing changed
    EXPECT_TRUE(alerts.texts.empty());
    wrapper->setNeedSaveProject(true);
    // Answers number the buttons from 1000 in the order shown: Save is 1000, Cancel 1001, Don't
    // Save 1002.
    alerts.answers = {1001};
    EXPECT_FALSE(wrapper->alertChangeProject());
    EXPECT_TRUE(wrapper->needSaveProject());
    ASSERT_EQ(1u, alerts.buttonSets.size());
    EXPECT_EQ((std::vector<std::string>{"Save", "Cancel", "Don't Save"}), alerts.buttonSets[0]);
    alerts.answers = {1002};
    EXPECT_TRUE(wrapper->alertChangeProject());
    // Don't Save clears the flag as well, so it has to be set again before the Save answer is
    // tried.
    EXPECT_FALSE(wrapper->needSaveProject());
    wrapper->setNeedSaveProject(true);
    alerts.answers = {1000};
    EXPECT_TRUE(wrapper->alertChangeProject());
    EXPECT_FALSE(wrapper->needSaveProject());
}

TEST_F(ProjectCommandsTest, RecentDocumentsNoteTheProjectFolder) {
    ASSERT_TRUE(Start());
    struct Case {
        QString path;
        QString noted;  // null: nothing noted
    };
    // Where project folders are nested the outermost is noted: /p/A.mfw/sub/B.mfw/B.fwd gives
    // /p/A.mfw. A project file outside any .mfw folder is not noted, nor is a clip or an empty
    // path.
    for (const Case& c : {Case{"/p/Demo.mfw/Demo.fwd", "/p/Demo.mfw"}, Case{"/p/Other.mfw", "/p/Other.mfw"},
                          Case{"/p/A.mfw/sub/B.mfw/B.fwd", "/p/A.mfw"}, Case{"/p/clip.mov", QString()},
                          Case{"/p/Loose/Demo.fwd", QString()}, Case{"", QString()}}) {
        // Emptying the settings leaves each case with only its own entry to compare.
        QSettings().clear();
        wrapper->addToRecentMenu(c.path);
        EXPECT_EQ(c.noted.isNull() ? QStringList{} : QStringList{c.noted}, wrapper->recentDocumentFolders()) << c.path.toStdString();
    }
}

TEST_F(ProjectCommandsTest, ADamagedProjectFailsItsLoadAndIsClosedBeforeTheEditorHears) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    wrapper->closeProject();
    const std::string text = Slurp(ProjectFile());
    // Half of the JSON text no longer parses, yet the file exists under its proper name.
    fwtest::WriteText(ProjectFile(), text.substr(0, text.size() / 2));
    const int clears = loadDelegate.clears;
    // The open itself still answers true; the damage is reported only at the end of the load.
    ASSERT_TRUE(wrapper->openProject(QString::fromStdString(ProjectFile())));
    ASSERT_TRUE(WaitLoadEnd(1));
    EXPECT_FALSE(loadDelegate.finished.back());
    // Records whether a project was open at the moment the delegate was called, so the closing
    // must come before the report and not just before the checks here.
    EXPECT_FALSE(loadDelegate.projectAtFinish.back());
    EXPECT_FALSE(loadDelegate.finishedErrors.back().isEmpty());
    EXPECT_GT(loadDelegate.clears, clears);
    EXPECT_FALSE(wrapper->hasProject());
    EXPECT_EQ(nullptr, wrapper->projSetting());
    EXPECT_EQ(text.substr(0, text.size() / 2), Slurp(ProjectFile()));
}

TEST_F(ProjectCommandsTest, AMissingTransitionIsNamedOnceWithItsUsesWhenTheProjectOpens) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    wrapper->closeProject();
    // Three joints of the main track with a transition the library lacks, one with another.
    rapidjson::Document doc;
    doc.Parse(Slurp(ProjectFile()).c_str());
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("timeline") && doc["timeline"].HasMember("subitems"));
    rapidjson::Value& main = doc["timeline"]["subitems"][0];
    auto& alloc = doc.GetAllocator();
    rapidjson::Value transitions(rapidjson::kArrayType);
    // The Wipe stands between the Fades, so uses must be counted by id over the whole list and not
    // only over neighbours. The titles are all alike, which leaves resid to tell them apart.
    for (const char* id : {"gone_Fade", "gone_Fade", "gone_Wipe", "gone_Fade"}) {
        rapidjson::Value transition(rapidjson::kObjectType);
        transition.AddMember("title", "Fade", alloc);
        transition.AddMember("type", "TransitionBlock", alloc);
        transition.AddMember("restype", "VideoTransiResource", alloc);
        // The id is copied into the document's allocator, while the string literals above are only
        // referenced. PushBack then moves the value into the array.
        transition.AddMember("resid", rapidjson::Value(id, alloc), alloc);
        transitions.PushBack(transition, alloc);
    }
    // AddMember does not look for an existing name, so without the removal the track could hold
    // two transitions members.
    main.RemoveMember("transitions");
    main.AddMember("transitions", transitions, alloc);
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    doc.Accept(writer);
    ASSERT_TRUE(fwtest::WriteText(ProjectFile(), text.GetString()));

    ASSERT_TRUE(wrapper->openProject(QString::fromStdString(ProjectFile())));
    ASSERT_TRUE(WaitLoadEnd(1));
    EXPECT_TRUE(loadDelegate.finished.back());
    // Missing resources do not fail the load. A count is added only from two uses on, so the
    // single Wipe has none.
    EXPECT_EQ((QStringList{"Failed loading resource gone_Fade (3 uses)", "Failed loading resource gone_Wipe"}),
              loadDelegate.finishedErrors.back());
}

TEST_F(ProjectCommandsTest, AWrapperReleasedDuringALoadEndsWithoutWaitingForever) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    wrapper->closeProject();
    // No Idle or SpinUntil follows, since either would let the load go on before the wrapper is
    // released.
    ASSERT_TRUE(wrapper->openProject(QString::fromStdString(ProjectFile())));
    // The load thread now waits for the GUI thread with its first event.
    wrapper.reset();
    // Reaching this line is the whole check; a release that waited for the blocked load thread
    // would hang here.
    SUCCEED();
}

}  // namespace

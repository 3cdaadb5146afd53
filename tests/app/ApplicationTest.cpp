/*
 * Runs the application inside the folders AppFixture provides and checks start-up files, library
 * lists, settings, logging, the modified flag, language choice, user folders and closing a
 * project. Tests that need a running application call Start() first and then work through app.
 * Lines and notifications raised on worker threads reach the recorders only when
 * MainQueue::runPending() runs on the test thread. Tests that count them therefore drain the queue
 * and clear the recorder first, so that start-up output is not counted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "AppFakes.h"
#include "app/AppLog.h"
#include "app/UserFolders.h"
#include "base/CConfigurations.h"
#include "base/CLog.h"
#include "model/MainTimeline.h"
#include "resource/ResourceList.h"
#include "support/MediaFixtures.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an error of its own.
std::string ApplicationReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ApplicationTest : public AppFixture {};

TEST_F(ApplicationTest, InitBuildsTheDataFoldersAndCopiesTheLutListOnce) {
    // The shipped list has to exist before Start(), because the copy into the data folder is made
    // during start-up.
    fs::create_directories(prefix + "/share/framewick/OpenColor");
    fwtest::WriteText(prefix + "/share/framewick/OpenColor/lut.json", "[\"shipped\"]");
    ASSERT_TRUE(Start());

    EXPECT_EQ(AppData(), app->GetAppDataPath());
    EXPECT_EQ(prefix, app->GetBundlePath());
    EXPECT_EQ(prefix + "/lib/framewick/plugins", app->GetPluginPath());
    for (const char* folder : {"plugin", "__Temp", "fc_temp", "fc_cache"}) {
        struct stat info {};
        ASSERT_EQ(0, ::stat((AppData() + "/" + folder).c_str(), &info)) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
        // Only the write bit for others is tested, so the result holds for any stricter umask:
        // mode 0755 gives 0, while 0777 gives 2 and fails.
        EXPECT_EQ(0u, info.st_mode & S_IWOTH) << folder << " must not be world-writable";
    }
    EXPECT_EQ("[\"shipped\"]", ApplicationReadAll(AppData() + "/lut.json"));
    EXPECT_TRUE(fs::exists(AppData() + "/backend_log.log"));

    // A second start keeps the user's own list.
    app.reset();
    // The text differs from the shipped list, so a second copy over the user's file would be
    // noticed.
    fwtest::WriteText(AppData() + "/lut.json", "[\"mine\"]");
    ASSERT_TRUE(Start());
    EXPECT_EQ("[\"mine\"]", ApplicationReadAll(AppData() + "/lut.json"));
}

TEST_F(ApplicationTest, DataFolderThatCannotBeMadeStopsInit) {
    // A regular file already holds the name, so no directory can be made there. Unlike a folder
    // without write permission, this also fails when the tests run as root.
    fwtest::WriteText(dataHome + "/Morvanta", "a file where the folder should be");
    EXPECT_FALSE(Start());
    // After a failed start the object still exists, and these getters answer null.
    EXPECT_EQ(nullptr, app->GetResourceLists(0));
    EXPECT_EQ(nullptr, app->GetMainTimeline());
    EXPECT_EQ(nullptr, app->GetConfigurations());
}

TEST_F(ApplicationTest, ListsAreTitledInIndexOrderAndOnlyMediaListsReportChanges) {
    ASSERT_TRUE(Start());
    // The position of a title is the index of its list. A new list needs its title at the same
    // position here, or the loop below compares the wrong pair or runs past the end of the vector.
    const std::vector<std::string> titles = {"video effects", "video transitions", "audio effects", "text effects",
                                             "video",         "audio",             "image",         "subtitle"};
    for (int i = 0; i < CApplication::LIST_COUNT; ++i) {
        ASSERT_NE(nullptr, app->GetResourceLists(i));
        EXPECT_EQ(titles[static_cast<size_t>(i)], app->GetResourceLists(i)->GetTitle());
    }
    ASSERT_NE(nullptr, app->GetMainTimeline());
    EXPECT_EQ("", app->GetProjectFolder());
    EXPECT_EQ(nullptr, app->GetEditor(10));

    // The effect list goes first: once a media list has set the flag, it could no longer be seen
    // that an added effect leaves it alone.
    app->GetResourceLists(CApplication::LIST_VIDEO_EFFECTS)->AddChild(new FakeEffect("E1"));
    EXPECT_FALSE(app->IsProjectModified());
    app->GetResourceLists(CApplication::LIST_VIDEO)->AddChild(new ResourceList());
    EXPECT_TRUE(app->IsProjectModified());
    // A change inside a folder of a media list counts as well.
    app->SetProjectModified(false);
    // Child 0 is the ResourceList added above, which is what makes the static cast valid. The flag
    // was just cleared, so only this nested change can set it again.
    static_cast<ResourceList*>(app->GetResourceLists(CApplication::LIST_VIDEO)->GetChild(0))
        ->AddChild(new FakeEffect("E2"));
    EXPECT_TRUE(app->IsProjectModified());
}

TEST_F(ApplicationTest, SettingsWithoutStoreOrProjectSaveTrivially) {
    // This object is never started and so has no settings store; saving then has nothing to write
    // and counts as success.
    CMacApplication bare("Framewick", Hooks(), PluginFamilies());
    EXPECT_TRUE(bare.SaveSettings());
    EXPECT_EQ(nullptr, bare.GetConfigurations());

    ASSERT_TRUE(Start());
    app->GetConfigurations()->SetInt("answer", 42);
    EXPECT_TRUE(app->SaveSettings());
    EXPECT_NE(std::string::npos, ApplicationReadAll(AppData() + "/config.json").find("\"answer\""));
}

TEST_F(ApplicationTest, LogSinkWritesTheFileAndTheInAppLogOnTheMainThread) {
    ASSERT_TRUE(Start());
    std::vector<AppLogLine> shown;
    // Starts true and is and-ed with each line, so a single line delivered on another thread
    // leaves it false for good.
    bool shownOnMain = true;
    SetInAppLog([&](const AppLogLine& line) {
        shown.push_back(line);
        shownOnMain = shownOnMain && std::this_thread::get_id() == mainThread;
    });
    // Delivers whatever start-up logged and then forgets it, so that shown[0] and shown[1] are the
    // worker's two lines.
    MainQueue::runPending();
    shown.clear();

    std::thread worker([] {
        CLogLog1(LOG_WARN, "/src/app/file", 42, "%s", "msg");
        // A level without a name is left out of the log file but still reaches the in-app log, as
        // "Undef" in black.
        CLogLog1(static_cast<LOGLEVEL>(7), "/src/app/other", 7, "%s", "odd level");
    });
    worker.join();
    EXPECT_TRUE(shown.empty()) << "worker lines wait for the main thread";
    MainQueue::runPending();
    // The callback holds references to locals of this test, so it is removed before the first
    // ASSERT below that could return early.
    SetInAppLog(nullptr);

    const std::string file = ApplicationReadAll(AppData() + "/backend_log.log");
    // The tag is the last part of the source path, with the line number padded to three places:
    // "/src/app/file" and 42 become "file[ 42]".
    EXPECT_NE(std::string::npos, file.find("file[ 42]: msg\n"));
    EXPECT_EQ(std::string::npos, file.find("odd level"));

    ASSERT_EQ(2u, shown.size());
    EXPECT_TRUE(shownOnMain);
    EXPECT_EQ("WARN", shown[0].levelName);
    EXPECT_EQ(0xE0C000u, shown[0].color);
    // "HH:MM:SS:[WARN] msg\n"
    ASSERT_EQ(20u, shown[0].text.size()) << shown[0].text;
    // Eight characters of time, with colons at 2 and 5, are followed by the twelve of ":[WARN]
    // msg\n", which makes the 20 asserted above.
    EXPECT_EQ(':', shown[0].text[2]);
    EXPECT_EQ(':', shown[0].text[5]);
    EXPECT_EQ(":[WARN] msg\n", shown[0].text.substr(8));
    EXPECT_EQ("Undef", shown[1].levelName);
    EXPECT_EQ(0x000000u, shown[1].color);
    EXPECT_EQ(":[Undef] odd level\n", shown[1].text.substr(8));
}

// A load logs a few lines per clip from its thread: the in-app log gets them all, in order, and the
// main queue carries one task for each burst, not one for each line.
TEST_F(ApplicationTest, InAppLogTakesABurstOfWorkerLinesInOrderThroughOneTask) {
    ASSERT_TRUE(Start());
    std::vector<std::string> shown;
    // Dropping the first eight characters removes the time of day, which differs from run to run.
    SetInAppLog([&](const AppLogLine& line) { shown.push_back(line.text.substr(8)); });
    MainQueue::runPending();
    shown.clear();

    std::vector<std::string> expected;
    // The second, short burst shows that a new task is posted after the first has been drained.
    // Neither vector is cleared between bursts, so the last comparison covers all 503 lines in
    // order.
    for (const int burst : {500, 3}) {
        std::thread worker([burst] {
            for (int i = 0; i < burst; ++i) {
                CLogLog1(LOG_INFO, "/src/app/load", 1, "line %d of %d", i, burst);
            }
        });
        worker.join();
        for (int i = 0; i < burst; ++i) {
            expected.push_back(":[INFO] line " + std::to_string(i) + " of " + std::to_string(burst) + "\n");
        }
        EXPECT_EQ(1, MainQueue::runPending()) << "a burst of " << burst;
        EXPECT_EQ(expected, shown);
    }
    SetInAppLog(nullptr);
}

TEST_F(ApplicationTest, ModifiedFlagPostsOnceUntilItIsCleared) {
    ASSERT_TRUE(Start());
    MainQueue::runPending();
    notifications.clear();

    // Whichever worker comes second finds the flag already set and posts nothing, so one
    // notification is expected in either order. The argument does not decide the flag: the project
    // ends up modified after both calls.
    std::thread a([this] { app->OnModelModified(true); });
    std::thread b([this] { app->OnModelModified(false); });
    a.join();
    b.join();
    EXPECT_TRUE(notifications.empty()) << "workers' notifications wait for the main thread";
    MainQueue::runPending();
    EXPECT_EQ(std::vector<std::string>{"AppSaveStatusChanged"}, notifications);
    EXPECT_TRUE(notifiedOnMainThread);
    EXPECT_TRUE(app->IsProjectModified());

    app->SetProjectModified(false);  // posts at once on the calling thread
    EXPECT_EQ(2u, notifications.size());
    // Clearing a flag that is already clear is no change, so the count stays at 2.
    app->SetProjectModified(false);
    EXPECT_EQ(2u, notifications.size());
    app->OnModelModified(true);  // on the main thread: at once
    EXPECT_EQ(3u, notifications.size());
    EXPECT_TRUE(app->IsProjectModified());
}

TEST_F(ApplicationTest, LanguageComesFromTheInterfaceOrTheEnvironment) {
    // A null pointer means the variable is unset and "" means it is set but empty; both must be
    // passed over.
    struct Case {
        std::string ui;
        const char* language;
        const char* lcAll;
        const char* lang;
        std::string expected;
    };
    // The interface language wins over LANGUAGE. Otherwise the first entry of LANGUAGE is used,
    // even with LC_ALL at "C": "pt_BR.UTF-8:en" is cut at the colon and the dot and lower-cased to
    // "pt_br". "C" and "POSIX" name no language, so the third row falls through to LANG, and "en"
    // is the last resort.
    const std::vector<Case> cases = {
        {"zh-Hans", "de", nullptr, nullptr, "zh-hans"},
        {"", "pt_BR.UTF-8:en", "C", nullptr, "pt_br"},
        {"", nullptr, "C", "fr_FR.UTF-8@euro", "fr_fr"},
        {"", nullptr, "POSIX", nullptr, "en"},
        {"", "", nullptr, "", "en"},
    };
    for (const Case& c : cases) {
        for (auto [name, value] : {std::pair{"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LANG", c.lang}}) {
            // Unsetting matters as much as setting, since a value from the previous row would
            // otherwise decide this one.
            value != nullptr ? setenv(name, value, 1) : unsetenv(name);
        }
        EXPECT_EQ(c.expected, SettledLanguage(c.ui)) << c.ui << "/" << (c.language ? c.language : "-");
    }
    // With a neutral environment, the "zh-hans" stored below can only come from the hook.
    setenv("LC_ALL", "C", 1);
    unsetenv("LANGUAGE");
    unsetenv("LANG");

    CMacApplication::BridgeHooks hooks = Hooks();
    hooks.uiLanguage = "zh-Hans";
    ASSERT_TRUE(Start({}, hooks));
    EXPECT_EQ("zh-hans", app->GetConfigurations()->GetString("lang", ""));
}

TEST_F(ApplicationTest, UserFoldersFollowUserDirsWithHomeFallbacks) {
    const std::string home = HomeFolder();
    fs::create_directories(scratch / "config");
    fwtest::WriteText(scratch / "config/user-dirs.dirs",
                      "# comment\nXDG_VIDEOS_DIR=\"$HOME/Clips\"\nXDG_MUSIC_DIR=\"$HOME/\"\n"
                      "XDG_PICTURES_DIR=\"relative/Pics\"\n");
    // "$HOME" is expanded in the first entry. "$HOME/" names the home folder itself and
    // "relative/Pics" is not absolute, so both give way to the fallback name under home.
    EXPECT_EQ(home + "/Clips", XdgUserFolder("XDG_VIDEOS_DIR", "Videos"));
    EXPECT_EQ(home + "/Music", XdgUserFolder("XDG_MUSIC_DIR", "Music"));
    EXPECT_EQ(home + "/Pictures", XdgUserFolder("XDG_PICTURES_DIR", "Pictures"));
    // A relative XDG_DATA_HOME is ignored in the same way, which leaves the default under home.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(home + "/.local/share", XdgDataHome());
}

TEST_F(ApplicationTest, UndeletableAutosaveStopsTheClose) {
    ASSERT_TRUE(Start());
    const std::string folder = scratch / "Film.mfw";
    // A directory with something in it takes the autosave's name, so deleting it as a plain file
    // fails.
    fs::create_directories(folder + "/Film.fwd.autosave/inside");
    auto project = std::make_unique<ProjectInfo>();
    project->name = "Film";
    project->folder = folder;
    project->projectFile = folder + "/Film.fwd";
    app->SetCurrentProject(std::move(project));
    EXPECT_EQ(folder, app->GetProjectFolder());

    EXPECT_FALSE(app->WillCloseProject());
    // The hook must not run for a refused close, because the project stays open.
    EXPECT_EQ(0, willClearCalls);

    fs::remove_all(folder + "/Film.fwd.autosave");
    fwtest::WriteText(folder + "/Film.fwd.autosave", "{}");
    EXPECT_TRUE(app->WillCloseProject());
    EXPECT_FALSE(fs::exists(folder + "/Film.fwd.autosave"));
    EXPECT_EQ(1, willClearCalls);
}

}  // namespace

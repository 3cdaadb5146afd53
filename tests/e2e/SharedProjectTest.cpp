// One project in two programs, each with a home of its own (so that no hand-over joins them): the
// first holds a lock beside the open project; the second, started as a process of its own (this test
// program run again, with its own home, on the same X server), hears that the project is open
// elsewhere and opens it anyway or takes over a lock whose process is gone without a word; a save of
// the first after the second saved finds the change on disk and asks before it replaces it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "SecondProgram.h"
#include "app/ProjectLock.h"
#include "model/GraphicItemStatus.h"
// Includes Xlib: last.
#include "ProgramRoad.h"

namespace {

using fwtest::Environment;
using fwtest::RunSecondProgram;
using fwtest::StartSecondProgram;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int ClipsInFile(const std::string& path) {
    const std::string text = FileText(path);
    int count = 0;
    for (size_t at = text.find("\"MediaFileBlock\""); at != std::string::npos; at = text.find("\"MediaFileBlock\"", at + 1)) {
        ++count;
    }
    return count;
}

// The identities of the clips in a project file, in their order, joined by ",".
std::string ClipIdsInFile(const std::string& path) {
    rapidjson::Document doc;
    doc.Parse(FileText(path).c_str());
    std::string starts;
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("timeline")) {
        return "unreadable";
    }
    const rapidjson::Value& tracks = doc["timeline"]["subitems"];
    for (const rapidjson::Value& track : tracks.GetArray()) {
        if (!track.HasMember("subitems") || !track["subitems"].IsArray()) {
            continue;
        }
        for (const rapidjson::Value& block : track["subitems"].GetArray()) {
            if (block.HasMember("type") && std::string(block["type"].GetString()) == "MediaFileBlock") {
                starts += std::string(block.HasMember("uuid") && block["uuid"].IsString() ? block["uuid"].GetString() : "?") + ",";
            }
        }
    }
    return starts;
}

std::string HostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

class SharedProjectTest : public ProgramRoadTest {
protected:
    int MainClips() const { return MainTrack()->GetChildCount(); }
    // Deletes the main track's clip at `index` as the toolbar's Delete does.
    void DeleteMainClip(int index) {
        MainTimeline* timeline = App()->c_app()->GetMainTimeline();
        timeline->UnselectAll();
        MainTrack()->GetChild(index)->SetStatusFlag(GIS_SELECTED);
        timeline->Delete();
        Idle();
    }
    // The menu's Save; whether the project ended saved.
    bool SaveThroughTheMenu() {
        delegate->menuAction(QStringLiteral("onSaveProject"))->trigger();
        const bool saved = SpinUntil([this] { return !App()->needSaveProject() && !App()->c_app()->IsSaving(); }, 30000);
        Idle();
        return saved;
    }
    // Writes `line` to the report file the first program reads.
    static void Report(const std::string& line) {
        if (const char* report = std::getenv("FW_E2E_SHARED_REPORT")) {
            std::ofstream(report, std::ios::app) << line << "\n";
        }
    }
};

}  // namespace

// The second program: opens the project of FW_E2E_SHARED_PROJECT, answering the question about a
// project open elsewhere with FW_E2E_SHARED_ANSWER (when asked), deletes the main track's last clip
// and saves; it reports what it was asked and who holds the lock while it has the project open.
// Started only by the test below.
TEST_F(SharedProjectTest, DISABLED_SecondProgramOpensDeletesTheLastClipAndSaves) {
    const char* project = std::getenv("FW_E2E_SHARED_PROJECT");
    const char* answer = std::getenv("FW_E2E_SHARED_ANSWER");
    ASSERT_TRUE(project != nullptr && answer != nullptr) << "run only by the two-program test";
    alerts.answers = {std::atoi(answer)};
    ASSERT_TRUE(StartProgram(QString::fromUtf8(project)));
    ASSERT_TRUE(SpinUntil([this] { return App()->hasProject() && !App()->c_app()->IsLoading(); }, 60000));
    Idle();
    QTest::qWait(300);
    Shot("second-program-open");
    for (const std::string& text : alerts.texts) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        Report("asked: " + line);
    }
    const std::string file = App()->c_app()->GetCurrentProject()->projectFile;
    ProjectLockHolder holder;
    ProjectLock::Inspect(file, &holder);
    Report("lock: " + std::to_string(holder.pid));
    Report("self: " + std::to_string(getpid()));
    ASSERT_GE(MainClips(), 1);
    DeleteMainClip(MainClips() - 1);
    ASSERT_TRUE(SaveThroughTheMenu());
    Report("saved: " + std::to_string(MainClips()));
}

// A program that opens the project of FW_E2E_SHARED_PROJECT, answering the question about a project
// open elsewhere with FW_E2E_SHARED_ANSWER, reports what it was asked, whether the project opened and
// who holds its lock, and keeps it open until the file FW_E2E_SHARED_RELEASE exists. Started only by
// the tests below.
TEST_F(SharedProjectTest, DISABLED_ProgramOpensAndHoldsTheProject) {
    const char* project = std::getenv("FW_E2E_SHARED_PROJECT");
    const char* answer = std::getenv("FW_E2E_SHARED_ANSWER");
    const char* release = std::getenv("FW_E2E_SHARED_RELEASE");
    ASSERT_TRUE(project != nullptr && answer != nullptr && release != nullptr) << "run only by the lock tests";
    alerts.answers = {std::atoi(answer)};
    // Called off, the program is as it was before the open: no project, the new-project window.
    modals.handlers["NewProjWndController"] = [](QDialog&) {
        Report("new-project window");
        return static_cast<int>(QDialog::Rejected);
    };
    ASSERT_TRUE(StartProgram(QString::fromUtf8(project)));
    SpinUntil([this] { return (App()->hasProject() && !App()->c_app()->IsLoading()) || modals.seen.size() > 0; },
              60000);
    Idle();
    for (const std::string& text : alerts.texts) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        Report("asked: " + line);
    }
    Report("self: " + std::to_string(getpid()));
    Report(std::string("opened: ") + (App()->hasProject() ? "yes" : "no"));
    if (App()->hasProject()) {
        ProjectLockHolder holder;
        ProjectLock::Inspect(App()->c_app()->GetCurrentProject()->projectFile, &holder);
        Report("lock: " + std::to_string(holder.pid));
    }
    Report("holding");
    SpinUntil([release] { return fs::exists(release); }, 180000);
    StopProgram();
}

// Runs DISABLED_ProgramOpensAndHoldsTheProject on `project` with `answer`; its report, once it holds
// (or ended). The program goes on until `release` exists; its process number is left in `pid`.
static std::string StartHoldingProgram(const std::string& project, int answer, const std::string& report,
                                const std::string& release, const std::string& output, pid_t& pid) {
    pid = StartSecondProgram({"--gtest_filter=SharedProjectTest.DISABLED_ProgramOpensAndHoldsTheProject",
                              "--gtest_also_run_disabled_tests"},
                             {{"FW_E2E_SHARED_PROJECT", project},
                              {"FW_E2E_SHARED_ANSWER", std::to_string(answer)},
                              {"FW_E2E_SHARED_REPORT", report},
                              {"FW_E2E_SHARED_RELEASE", release}},
                             output);
    if (pid <= 0) {
        return "not started";
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end) {
        if (FileText(report).find("holding") != std::string::npos) {
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return FileText(report);
}

// Lets the holding program `pid` go and waits for its end; true when it ended well.
static bool ReleaseHoldingProgram(pid_t pid, const std::string& release) {
    std::ofstream(release) << "go";
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The user's decision to open a project held elsewhere makes the lock this program's. A lock of
// another machine: B is told who holds it and since when, opens anyway and takes the lock; C is then
// asked about B. A lock of a live program here (A, this process): B opens anyway, A closes, and C is
// still asked, about B; C's Cancel leaves C as before the open. When B ends the project is free.
TEST_F(SharedProjectTest, OpenAnywayTakesTheLockSoTheNextProgramIsAsked) {
    const std::string clip = *scratch / "clip.mp4";
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(clip, "green", 440, 1.0, "320x180"));
    ASSERT_TRUE(NewProjectWithClipOnTheMainTrack(QStringLiteral("Held"), clip, 3000.0));
    ASSERT_TRUE(SaveThroughTheMenu());
    const fs::path folder = App()->c_app()->GetCurrentProject()->folder;
    const std::string file = App()->c_app()->GetCurrentProject()->projectFile;
    const std::string lock = ProjectLock::PathFor(file);
    ASSERT_TRUE(App()->c_app()->CloseProject());
    ASSERT_FALSE(fs::exists(lock));

    struct Run {
        std::string name;
        bool foreign;
    };
    for (const Run& run : {Run{"another machine", true}, Run{"A here, which closes", false}}) {
        SCOPED_TRACE(run.name);
        const std::string tag = run.foreign ? "foreign" : "local";
        if (run.foreign) {
            std::ofstream(lock) << R"({"host": "elsewhere.example", "pid": 4242, "user": "someone", )"
                                << R"("time": "2026-12-01 10:00:00"})";
        } else {
            ASSERT_TRUE(App()->openProject(QString::fromStdString(folder.string())));
            ASSERT_TRUE(SpinUntil([this] { return App()->hasProject() && !App()->c_app()->IsLoading(); }, 60000));
            Idle();
            ProjectLockHolder holder;
            ASSERT_EQ(ProjectLock::Inspect(file, &holder), ProjectLockState::kOurs);
        }
        const std::string release = *scratch / (tag + "-release");
        pid_t b = 0;
        const std::string told =
            StartHoldingProgram(folder.string(), 1001, *scratch / (tag + "-b.txt"), release, *scratch / (tag + "-b.out"), b);
        ASSERT_GT(b, 0) << told << FileText(*scratch / (tag + "-b.out"));
        if (run.foreign) {
            EXPECT_NE(told.find("asked: \"Held.mfw\" is open in another program (someone on elsewhere.example, "
                                "process 4242, since 2026-12-01 10:00:00)"),
                      std::string::npos)
                << told;
            EXPECT_NE(told.find("another computer"), std::string::npos) << told;
        } else {
            EXPECT_NE(told.find(HostName() + ", process " + std::to_string(getpid()) + ", since "), std::string::npos)
                << told;
        }
        EXPECT_NE(told.find("opened: yes"), std::string::npos) << told;
        EXPECT_NE(told.find("lock: " + std::to_string(b) + "\n"), std::string::npos) << "B holds the lock\n" << told;
        if (!run.foreign) {
            ASSERT_TRUE(App()->c_app()->CloseProject());
            EXPECT_TRUE(fs::exists(lock)) << "A's close leaves B's lock";
        }

        // C is asked about B and calls the open off.
        const std::string cRelease = *scratch / (tag + "-c-release");
        std::ofstream(cRelease) << "go";
        pid_t c = 0;
        const std::string cTold =
            StartHoldingProgram(folder.string(), 1002, *scratch / (tag + "-c.txt"), cRelease, *scratch / (tag + "-c.out"), c);
        EXPECT_NE(cTold.find(HostName() + ", process " + std::to_string(b) + ", since "), std::string::npos)
            << "C is asked about B\n" << cTold;
        EXPECT_NE(cTold.find("opened: no"), std::string::npos) << cTold;
        EXPECT_NE(cTold.find("new-project window"), std::string::npos) << "as before the open\n" << cTold;
        EXPECT_TRUE(ReleaseHoldingProgram(c, cRelease)) << FileText(*scratch / (tag + "-c.out"));

        ASSERT_TRUE(ReleaseHoldingProgram(b, release)) << FileText(*scratch / (tag + "-b.out"));
        EXPECT_FALSE(fs::exists(lock)) << "B's close frees the project";
    }
}

// Program A makes a project with three clips and saves it; program B (another process, another
// home) opens it: it is told that the project is open in another program, who holds it (the user,
// this host, A's process) and opens it anyway, taking A's lock over; it deletes clip 3, saves and
// closes, which removes its lock; A's next save takes the lock again.
// A then deletes clip 1 and saves: it finds the file changed by another program and asks; "Cancel"
// leaves B's file as it is, "Save Anyway" writes A's. A lock whose process is gone is taken over by
// the next program with no question, and A's close removes its own lock.
TEST_F(SharedProjectTest, TwoProgramsOnOneProjectAreWarnedAndLoseNoWorkSilently) {
    const std::string clip = *scratch / "clip.mp4";
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(clip, "green", 440, 1.0, "320x180"));
    ASSERT_TRUE(NewProjectWithClipOnTheMainTrack(QStringLiteral("Two"), clip, 6000.0));
    for (double at : {1500.0, 3000.0}) {
        std::unique_ptr<QMimeData> data = fwtest::FirstTileDragData(View()->libraryPane()->mResourceVC());
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(DropOnTable(*data, MainRowAt(at)));
    }
    ASSERT_EQ(MainClips(), 3);
    ASSERT_TRUE(SaveThroughTheMenu());
    const fs::path folder = App()->c_app()->GetCurrentProject()->folder;
    const std::string file = App()->c_app()->GetCurrentProject()->projectFile;
    const std::string lock = ProjectLock::PathFor(file);
    ProjectLockHolder holder;
    ASSERT_EQ(ProjectLock::Inspect(file, &holder), ProjectLockState::kOurs);
    EXPECT_EQ(holder.pid, getpid());
    const std::string threeClips = ClipIdsInFile(file);

    // B opens the project anyway, deletes clip 3 and saves.
    const std::string report = *scratch / "second.txt";
    std::string output;
    const int status = RunSecondProgram(
        {"--gtest_filter=SharedProjectTest.DISABLED_SecondProgramOpensDeletesTheLastClipAndSaves",
         "--gtest_also_run_disabled_tests"},
        {{"FW_E2E_SHARED_PROJECT", folder.string()}, {"FW_E2E_SHARED_ANSWER", "1001"}, {"FW_E2E_SHARED_REPORT", report}},
        output);
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second program:\n" << output;
    const std::string told = FileText(report);
    EXPECT_NE(told.find("asked: \"Two.mfw\" is open in another program ("), std::string::npos) << told;
    EXPECT_NE(told.find(HostName() + ", process " + std::to_string(getpid())), std::string::npos) << told;
    const size_t bSelf = told.find("self: ");
    ASSERT_NE(bSelf, std::string::npos) << told;
    EXPECT_NE(told.find("lock: " + told.substr(bSelf + 6, told.find('\n', bSelf) - bSelf - 6) + "\n"), std::string::npos)
        << "B took the lock over\n" << told;
    EXPECT_NE(told.find("saved: 2"), std::string::npos) << told;
    ASSERT_EQ(ClipsInFile(file), 2);
    const std::string afterB = ClipIdsInFile(file);
    EXPECT_FALSE(fs::exists(lock)) << "B's close removes its lock";

    // A deletes clip 1 and saves: it is asked first.
    DeleteMainClip(0);
    ASSERT_EQ(MainClips(), 2);
    alerts.texts.clear();
    alerts.answers = {1000};  // "Cancel"
    delegate->menuAction(QStringLiteral("onSaveProject"))->trigger();
    ASSERT_TRUE(SpinUntil([this] { return !alerts.texts.empty(); }, 10000)) << "no question before the save";
    Idle();
    QTest::qWait(300);
    EXPECT_NE(alerts.texts.front().find("\"Two.fwd\" was changed by another program after it was opened here"),
              std::string::npos)
        << alerts.texts.front();
    EXPECT_EQ(alerts.texts.size(), 1u) << "no failure reported for a save called off";
    EXPECT_EQ(ClipIdsInFile(file), afterB) << "Cancel leaves B's save on disk";
    EXPECT_TRUE(App()->needSaveProject());
    alerts.texts.clear();
    alerts.answers = {1001};  // "Save Anyway"
    ASSERT_TRUE(SaveThroughTheMenu());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(ProjectLock::Inspect(file, &holder), ProjectLockState::kOurs) << "A's save takes the lock again";
    EXPECT_EQ(ClipsInFile(file), 2);
    EXPECT_NE(ClipIdsInFile(file), afterB) << "A's edit is on disk now";
    EXPECT_NE(ClipIdsInFile(file), threeClips);
    alerts.texts.clear();
    DeleteMainClip(0);
    ASSERT_TRUE(SaveThroughTheMenu());
    EXPECT_TRUE(alerts.texts.empty()) << "A's own save left nothing to ask about: " << alerts.texts.front();

    // A copy of the project whose lock names a process of this host that is gone: taken over.
    const fs::path stale = folder.parent_path() / "Stale.mfw";
    fs::create_directories(stale);
    fs::copy_file(file, stale / "Stale.fwd");
    pid_t gone = 0;
    {
        char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
        ASSERT_EQ(posix_spawn(&gone, argv[0], nullptr, nullptr, argv, environ), 0);
        int waited = 0;
        ASSERT_EQ(waitpid(gone, &waited, 0), gone);
    }
    std::ofstream(ProjectLock::PathFor((stale / "Stale.fwd").string()))
        << "{\"host\": \"" << HostName() << "\", \"pid\": " << gone << ", \"user\": \"someone\", \"time\": \"2026-12-01 10:00:00\"}";
    fs::remove(report);
    output.clear();
    const int second = RunSecondProgram(
        {"--gtest_filter=SharedProjectTest.DISABLED_SecondProgramOpensDeletesTheLastClipAndSaves",
         "--gtest_also_run_disabled_tests"},
        {{"FW_E2E_SHARED_PROJECT", stale.string()}, {"FW_E2E_SHARED_ANSWER", "1002"}, {"FW_E2E_SHARED_REPORT", report}},
        output);
    ASSERT_TRUE(second != -1 && WIFEXITED(second) && WEXITSTATUS(second) == 0) << "the second program:\n" << output;
    const std::string staleTold = FileText(report);
    EXPECT_EQ(staleTold.find("asked:"), std::string::npos) << "a stale lock is taken over with no question\n" << staleTold;
    const size_t self = staleTold.find("self: ");
    ASSERT_NE(self, std::string::npos) << staleTold;
    const std::string selfPid = staleTold.substr(self + 6, staleTold.find('\n', self) - self - 6);
    EXPECT_NE(staleTold.find("lock: " + selfPid + "\n"), std::string::npos) << staleTold;
    EXPECT_FALSE(fs::exists(ProjectLock::PathFor((stale / "Stale.fwd").string()))) << "removed when B closed";

    StopProgram();
    EXPECT_FALSE(fs::exists(lock)) << "A's lock goes with its close";
}

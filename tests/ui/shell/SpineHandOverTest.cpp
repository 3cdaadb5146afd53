// Projects handed to the program: the private folder of the hand-over socket, which paths may be
// handed over, a second run's request over the socket, the application's rules for taking a path
// while loading, while the new-project window or another window is main; and the one quit path.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLineEdit>

#include <csignal>
#include <cstring>
#include <fstream>
#include <future>

#include "SpineFixture.h"
#include "shell/EditorProjectLoader.h"
#include "shell/NewProjWndController.h"
#include "shell/VE2ViewController.h"
#include "shell/ProjectHandOver.h"
#include "shell/VideoEditorWndController.h"

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(SpineHandOver, ThePrivateFolder) {
    ScratchDir scratch;
    const std::string runtime = scratch / "runtime";
    const std::string open = scratch / "open";
    const std::string temp = scratch / "tmp";
    for (const std::string& folder : {runtime, open, temp}) {
        std::filesystem::create_directories(folder);
    }
    chmod(runtime.c_str(), 0700);
    chmod(open.c_str(), 0755);
    std::filesystem::create_directory_symlink(runtime, scratch / "link");
    const QString fallback = QString::fromStdString(temp) + "/framewick-" + QString::number(getuid());

    EXPECT_EQ(HandOverFolder(QString::fromStdString(runtime), QString::fromStdString(temp)),
              QString::fromStdString(runtime));
    // Not private, a link, unset or relative: the user's own folder in the temporary directory.
    for (const std::string& given : {open, scratch / "link", std::string(), std::string("relative/run")}) {
        EXPECT_EQ(HandOverFolder(QString::fromStdString(given), QString::fromStdString(temp)), fallback) << given;
    }
    EXPECT_EQ(ModeOf(fallback.toStdString()), 0700u);
    // Too long for a socket's path: the fallback too.
    const std::string deep = runtime + "/" + std::string(100, 'd');
    std::filesystem::create_directories(deep);
    chmod(deep.c_str(), 0700);
    EXPECT_EQ(HandOverFolder(QString::fromStdString(deep), QString::fromStdString(temp)), fallback);
    // A fallback that someone opened up is refused rather than used.
    chmod(fallback.toLocal8Bit().constData(), 0777);
    EXPECT_EQ(HandOverFolder(QString(), QString::fromStdString(temp)), QString());
}

TEST(SpineHandOver, OnlyProjectsAreHandedOver) {
    ScratchDir scratch;
    std::filesystem::create_directories(scratch / "Demo.mfw");
    std::ofstream(scratch / "Single.fwd") << "x";
    std::ofstream(scratch / "notes.txt") << "x";
    std::ofstream(scratch / "Fake.mfw") << "x";
    std::filesystem::create_directories(scratch / "Folder.fwd");
    struct Case {
        std::string path;
        bool taken;
    };
    const Case cases[] = {{scratch / "Demo.mfw", true},   {scratch / "Single.fwd", true},
                          {scratch / "notes.txt", false}, {scratch / "Fake.mfw", false},
                          {scratch / "Folder.fwd", false}, {scratch / "Missing.mfw", false},
                          {"Demo.mfw", false},             {"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsHandOverProjectPath(QString::fromStdString(c.path)), c.taken) << c.path;
    }
}

TEST(SpineHandOver, ASecondRunAsksOverTheSocket) {
    ScratchDir scratch;
    const QString folder = QString::fromStdString(scratch / "run");
    QDir().mkpath(folder);
    chmod(folder.toLocal8Bit().constData(), 0700);
    std::filesystem::create_directories(scratch / "Demo.mfw");
    std::ofstream(scratch / "notes.txt") << "x";

    // Nobody listens yet.
    HandOverResult none = SendHandOver(folder, QString::fromStdString(scratch / "Demo.mfw"), 500);
    EXPECT_FALSE(none.connected);

    std::vector<QString> handed;
    bool take = true;
    HandOverServer server([&](const QString& path) {
        handed.push_back(path);
        return take;
    });
    ASSERT_TRUE(server.listen(folder));
    EXPECT_EQ(ModeOf((folder + "/framewick.sock").toStdString()) & 077, 0u) << "the socket is the user's only";
    // A second server in the same folder finds the first one answering.
    HandOverServer other([](const QString&) { return true; });
    EXPECT_FALSE(other.listen(folder));

    const auto send = [&folder](const std::string& path) {
        std::future<HandOverResult> result =
            std::async(std::launch::async, [&folder, path] { return SendHandOver(folder, QString::fromStdString(path)); });
        SpinUntil([&result] { return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
        return result.get();
    };
    HandOverResult taken = send(scratch / "Demo.mfw");
    EXPECT_TRUE(taken.connected);
    EXPECT_TRUE(taken.accepted) << taken.reason.toStdString();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], QString::fromStdString(scratch / "Demo.mfw"));

    HandOverResult text = send(scratch / "notes.txt");
    EXPECT_FALSE(text.accepted);
    EXPECT_TRUE(text.reason.contains(".mfw")) << text.reason.toStdString();
    EXPECT_EQ(handed.size(), 1u) << "a text file never reaches the application";

    take = false;
    HandOverResult refused = send(scratch / "Demo.mfw");
    EXPECT_TRUE(refused.connected);
    EXPECT_FALSE(refused.accepted);
    EXPECT_FALSE(refused.reason.isEmpty());
}

TEST(SpineHandOver, AStaleSocketIsReplaced) {
    ScratchDir scratch;
    const QString folder = QString::fromStdString(scratch / "run");
    QDir().mkpath(folder);
    chmod(folder.toLocal8Bit().constData(), 0700);
    {
        HandOverServer gone([](const QString&) { return true; });
        ASSERT_TRUE(gone.listen(folder));
    }
    std::ofstream(folder.toStdString() + "/framewick.sock") << "";  // a left-over entry
    HandOverServer server([](const QString&) { return true; });
    EXPECT_TRUE(server.listen(folder));
}

class SpineHandOverTest : public SpineFixture {
protected:
    // Projects "Demo" and "Other" saved on disk (through a wrapper of their own), then the delegate.
    void MakeProjects() {
        ASSERT_TRUE(Start());
        const std::string work = scratch / "work";
        std::filesystem::create_directories(work);
        for (const char* name : {"Demo", "Other"}) {
            ASSERT_TRUE(wrapper->newProject({{"name", name}, {"path", QString::fromStdString(work)}, {"framerate", 25}}));
            Idle();
            wrapper->closeProject();
            Idle();
        }
        wrapper.reset();
        demo = QString::fromStdString(work + "/Demo.mfw");
        other = QString::fromStdString(work + "/Other.mfw");
    }
    QString Title() { return delegate->videoEditorController()->windowTitle(); }
    QString demo;
    QString other;
};

TEST_F(SpineHandOverTest, APathWhileLoadingOpensOnceTheEditorLoaded) {
    MakeProjects();
    ASSERT_TRUE(Launch());
    ASSERT_EQ(delegate->videoEditorController(), nullptr) << "still loading";
    EXPECT_TRUE(delegate->openFile(demo));
    EXPECT_EQ(app()->projURLToOpen(), demo) << "parked";
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController() != nullptr; }, 30000));
    ASSERT_TRUE(SpinUntil([this] { return app()->hasProject(); }, 30000));
    IdleApp();
    ASSERT_TRUE(SpinUntil([this] { return Title() == "Demo.mfw"; }));
    EXPECT_EQ(newProjectWindows, 0) << "a handed-over project instead of the new-project window";
}

TEST_F(SpineHandOverTest, TakenWhileTheEditorOrTheNewProjectWindowIsMain) {
    MakeProjects();
    QWidget* main = nullptr;
    AppDelegate::Options options = Options();
    options.mainWindowQuery = [&main] { return main; };
    delegate = std::make_unique<AppDelegate>(std::move(options));
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController() != nullptr; }, 30000));

    // The new-project window is main: the project opens at once.
    NewProjWndController newProject(app(), delegate->videoEditorController());
    main = &newProject;
    EXPECT_TRUE(delegate->canTakeHandOver());
    EXPECT_TRUE(delegate->openFile(demo));
    IdleApp();
    ASSERT_TRUE(SpinUntil([this] { return Title() == "Demo.mfw"; }, 30000));

    // Another kind of window is main: refused, nothing changes.
    QLineEdit stranger;
    main = &stranger;
    EXPECT_FALSE(delegate->openFile(other));
    // A text file is never taken.
    main = delegate->videoEditorController();
    std::ofstream(scratch / "notes.txt") << "x";
    EXPECT_FALSE(delegate->openFile(QString::fromStdString(scratch / "notes.txt")));
    IdleApp();
    EXPECT_EQ(Title(), "Demo.mfw");

    // The editor is main: switched.
    EXPECT_TRUE(delegate->openFile(other));
    IdleApp();
    ASSERT_TRUE(SpinUntil([this] { return Title() == "Other.mfw"; }, 30000));
}

TEST_F(SpineHandOverTest, AHandOverWhileAnotherWindowIsInTheWayIsKeptAndOpensOnceItIsGone) {
    MakeProjects();
    QWidget* main = nullptr;
    AppDelegate::Options options = Options();
    options.mainWindowQuery = [&main] { return main; };
    delegate = std::make_unique<AppDelegate>(std::move(options));
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController() != nullptr; }, 30000));
    main = delegate->videoEditorController();
    EXPECT_TRUE(delegate->takeHandOver(demo));
    IdleApp();
    ASSERT_TRUE(SpinUntil([this] { return Title() == "Demo.mfw"; }, 30000));

    // A modal window (here any other window) is main: the path is taken and kept, nothing opens.
    QLineEdit modal;
    main = &modal;
    EXPECT_TRUE(delegate->takeHandOver(other));
    EXPECT_EQ(delegate->pendingHandOver(), other);
    SpinUntil([] { return false; }, 800);
    EXPECT_EQ(Title(), "Demo.mfw");
    // A text file is never taken, and does not replace the kept path.
    std::ofstream(scratch / "notes.txt") << "x";
    EXPECT_FALSE(delegate->takeHandOver(QString::fromStdString(scratch / "notes.txt")));
    EXPECT_EQ(delegate->pendingHandOver(), other);

    // The window closed: the kept project opens.
    main = delegate->videoEditorController();
    ASSERT_TRUE(SpinUntil([this] { return Title() == "Other.mfw"; }, 30000));
    EXPECT_TRUE(delegate->pendingHandOver().isEmpty());
}

TEST_F(SpineHandOverTest, QuitAsksOnlyForUnsavedChanges) {
    ASSERT_TRUE(LaunchToWindow());
    // No project: at once.
    EXPECT_TRUE(delegate->requestQuit());
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_EQ(exits, (std::vector<int>{0}));
    releaseWindows();
    exits.clear();

    ASSERT_TRUE(LaunchToWindow());
    Demo();
    // A saved project: no question.
    ASSERT_FALSE(app()->needSaveProject());
    // Changed, then Cancel: the program keeps running.
    app()->setNeedSaveProject(true);
    alerts.answers = {1001};
    EXPECT_FALSE(delegate->requestQuit());
    EXPECT_TRUE(exits.empty());
    EXPECT_FALSE(delegate->terminated());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("Do you want to save the changes"), std::string::npos);

    // Save fails (files may not grow past 64 bytes): the failure is shown and the quit cancelled.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    alerts.answers = {1000, 1000};  // Save, then OK on the failure
    const bool quit = delegate->requestQuit();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(quit);
    EXPECT_TRUE(exits.empty());
    ASSERT_EQ(alerts.texts.size(), 3u);
    EXPECT_NE(alerts.texts[2].find(std::strerror(EFBIG)), std::string::npos) << alerts.texts[2];

    // Saved now: quits through the window's close without another question.
    ASSERT_TRUE(app()->saveProject(true));
    EXPECT_TRUE(delegate->requestQuit());
    EXPECT_EQ(alerts.texts.size(), 3u);
    EXPECT_EQ(exits, (std::vector<int>{0}));
    EXPECT_TRUE(delegate->terminated());
    EXPECT_FALSE(app()->hasProject()) << "the wrapper's last duties close the project";
}

}  // namespace

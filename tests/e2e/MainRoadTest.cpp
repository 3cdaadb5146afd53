// The main road through the program, end to end. The program's own start-up (the application
// delegate over the real engine wrapper with the options main() gives it, the install tree the build
// stages) runs in this process on a private X server with a fresh home; QTest input drives the real
// windows: a project made in the new-project window, two generated clips imported through "Add
// Medias...", both dropped on the main track from the library grid, the dissolve dropped from the
// transitions grid between them, a title added with the toolbar's Text button, the timeline played
// with Space, the title-bar save, an export to MP4 through the export window, Quit. The exported
// file is read back with FFmpeg: its streams and length, the frame in the middle of the dissolve, and
// the title's pixels over the first clip. A second start opens the project and shows the same
// timeline. A second road takes the first steps with a single clip and reads them off the screen:
// the dropped clip's body, the preview while Space plays it, its right edge trimmed by mouse and
// Ctrl+Z. Every step's screen is kept as a PNG under the build's test folder (tests/artifacts/<test>).
//
// In process rather than the executable driven from outside: the modal windows (new project, open
// panel, export) and the drag data of the library grid are reached as a person reaches them, through
// the windows' own widgets, and the checks read the widgets' rectangles and the engine's state
// without a second channel; the start-up is the executable's own code (ProgramStartup).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProgramStartup.h"
#include "app/CMacApplication.h"
#include "app/UserFolders.h"
#include "app/ProjectInfo.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "bridgeviews/MediaPlayerSplitViewContianer.h"
#include "controls/AppInfo.h"
#include "controls/ColorBGButtons.h"
#include "controls/LIconButton.h"
#include "controls/LSegmentControl.h"
#include "controls/MenuRunner.h"
#include "controls/ModalRunner.h"
#include "controls/MouseOverButton.h"
#include "controls/WebLinks.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
#include "shell/EditorPropertyPanels.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/motion/VAdvanceCropViewController.h"
#include "library/ExportControls.h"
#include "library/ExportWndController.h"
#include "library/VEResourceViewController.h"
#include "model/BlockBase.h"
#include "model/MainTimeline.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "shell/AppDelegate.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/EditorToolbar.h"
#include "shell/NewProjWndController.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "support/LibraryToTimeline.h"
#include "support/MediaFixtures.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/ScriptedAlerts.h"
#include "support/SpawnCapture.h"
#include "support/SpinEventLoop.h"
#include "support/TimelineScreenChecks.h"
#include "text/LocalFontDB.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerCell.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/NotificationCenter.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Modal windows as a person answers them: a handler per window class (by object name or class
// name), each acting on the window and answering its result. A window nobody expected fails the test
// and is rejected, so that nothing waits for input that never comes.
class RoadModals : public ModalRunner {
public:
    using Handler = std::function<int(QDialog&)>;
    RoadModals() { previous_ = InstallModalRunner(this); }
    ~RoadModals() override { InstallModalRunner(previous_); }
    int runModal(QDialog& dialog) override {
        const QString name = dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                                            : dialog.objectName();
        seen.push_back(name);
        for (auto it = handlers.begin(); it != handlers.end(); ++it) {
            if (dialog.inherits(it->first.c_str()) || name.toStdString() == it->first) {
                Handler handler = it->second;
                return handler(dialog);
            }
        }
        ADD_FAILURE() << "an unexpected modal window: " << name.toStdString();
        return QDialog::Rejected;
    }
    std::map<std::string, Handler> handlers;
    std::vector<QString> seen;

private:
    ModalRunner* previous_ = nullptr;
};

// Pop-up menus: `answer` picks from the open menu.
class RoadMenus : public MenuRunner {
public:
    RoadMenus() { previous_ = InstallMenuRunner(this); }
    ~RoadMenus() override { InstallMenuRunner(previous_); }
    void popUp(QMenu& menu, QWidget*, QPoint) override {
        if (answer) {
            answer(menu);
        }
    }
    std::function<void(QMenu&)> answer;

private:
    MenuRunner* previous_ = nullptr;
};

// What the program asks the file manager to show, kept (no desktop service is asked in tests).
class RevealKeeper : public UrlOpener {
public:
    RevealKeeper() { SetUrlOpener(this); }
    ~RevealKeeper() override { SetUrlOpener(nullptr); }
    bool openUrl(const QUrl&) override { return true; }
    void revealFiles(const QStringList& files) override { revealed += files; }
    QStringList revealed;
};

// A decoded frame of a media file at `seconds` as an image (null when it cannot be read).
QImage FrameAt(const std::string& file, double seconds, const std::string& png) {
    fs::remove(png);
    if (!fwtest::RunFfmpeg({"-ss", std::to_string(seconds), "-i", file, "-frames:v", "1", png})) {
        return QImage();
    }
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

// Runs this test program again with `args`, its output and error merged; its exit status (-1 when
// it could not run) and output.
std::pair<int, std::string> RunThisTestProgram(std::vector<std::string> args) {
    args.insert(args.begin(), fs::read_symlink("/proc/self/exe").string());
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return {-1, "no pipe"};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string out;
    char chunk[4096];
    ssize_t n = 0;
    while (spawned == 0 && (n = read(pipeFds[0], chunk, sizeof chunk)) > 0) {
        out.append(chunk, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    if (spawned != 0) {
        return {-1, "could not start"};
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return {-1, out};
    }
    return {WEXITSTATUS(status), out};
}

double Probe(const std::string& file, const std::string& entry) {
    const auto text =
        fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries", entry, "-of", "default=nw=1:nk=1", file});
    return text.has_value() && !text->empty() ? std::atof(text->c_str()) : -1.0;
}

class MainRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        scratch = std::make_unique<ScratchDir>();
        // A fresh home; the second start of the main road runs on the main road's.
        const char* secondHome = std::getenv("FW_E2E_SECOND_HOME");
        home = secondHome != nullptr ? std::string(secondHome) : *scratch / "home";
        fs::create_directories(home);
        env_.push_back(std::make_unique<ScopedEnv>("HOME", home.c_str()));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_VIDEOS_DIR",
                                 "XDG_MUSIC_DIR", "XDG_PICTURES_DIR", "XDG_RUNTIME_DIR"}) {
            env_.push_back(std::make_unique<ScopedEnv>(name, nullptr));
        }
        // A machine whose hardware encoder test ran before: no first-run view.
        fs::create_directories(home + "/.local/share/Morvanta/Framewick");
        std::ofstream(home + "/.local/share/Morvanta/Framewick/hwaccel") << R"({"h264":{},"hevc":{},"detected":true})";
        // The user defaults of this fresh home (QSettings' own place under it).
        SetUserDefaultsFile(QString::fromStdString(home + "/.config/Morvanta/Framewick.conf"));
        artifacts = std::string(FW_E2E_ARTIFACT_DIR) + "/" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(artifacts);
        fs::create_directories(artifacts);
        PrepareProgramApplication();
        InstallProgramServices();
    }
    void TearDown() override {
        StopProgram();
        RemoveProgramServices();
        SetUserDefaultsFile(QString::fromStdString(*scratch / "after.conf"));
    }

    // The program's start: the delegate with main()'s options over the staged install tree, its
    // launch (with `project` handed over as main() hands over its argument), and the main window on
    // screen.
    bool StartProgram(const QString& project = QString()) {
        AppDelegate::Options options = ProgramDelegateOptions(&alerts, false, {}, QStringLiteral(FW_E2E_STAGE_DIR));
        options.exit = [this](int status) { exits.push_back(status); };
        delegate = std::make_unique<AppDelegate>(std::move(options));
        if (!delegate->applicationDidFinishLaunching()) {
            return false;
        }
        if (!project.isEmpty() && !delegate->openFile(project)) {
            ADD_FAILURE() << "the program did not take " << project.toStdString();
            return false;
        }
        return SpinUntil(
            [this] {
                return delegate->videoEditorController() != nullptr && delegate->videoEditorController()->isVisible() &&
                       delegate->videoEditorController()->windowHandle() != nullptr &&
                       delegate->videoEditorController()->windowHandle()->isExposed();
            },
            60000);
    }
    void StopProgram() {
        if (delegate) {
            delegate->closeWindows();
            delegate.reset();
        }
        QCoreApplication::processEvents();
    }
    // The program's start with the new-project window answered as a person does: the name typed,
    // the new-project button clicked; whether the project came up.
    bool StartWithNewProject(const QString& name) {
        modals.handlers["NewProjWndController"] = [this, name](QDialog& dialog) {
            auto& window = dynamic_cast<NewProjWndController&>(dialog);
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QTest::qWait(200);
            Shot("new-project-window");
            window.nameField()->selectAll();
            QTest::keyClicks(window.nameField(), name);
            QTest::mouseClick(window.projectNewButton(), Qt::LeftButton);
            return window.newProj();
        };
        const bool started = StartProgram();
        const bool made = started && SpinUntil([this] { return App()->hasProject(); }, 30000);
        modals.handlers.erase("NewProjWndController");
        if (!made) {
            ADD_FAILURE() << (started ? "the new-project window made no project" : "the program did not start");
            return false;
        }
        Idle();
        return true;
    }
    VideoEditorWndController* Window() const { return delegate->videoEditorController(); }
    VE2ViewController* View() const { return Window()->videoEditorView(); }
    VideoEditorAppWrapper* App() const { return delegate->appWrapper(); }
    TimelineWrapper* Timeline() const { return App()->timeline(); }
    VideoTrack* MainTrack() const { return App()->c_app()->GetMainTimeline()->GetMainVideoTrack(); }
    LTimelineTableView* Table() const {
        return View()->timelineWidgets() != nullptr ? View()->timelineWidgets()->table() : nullptr;
    }
    // Waits until the engine's project threads are idle and the GUI thread ran what they queued.
    void Idle() {
        CMacApplication* engine = App()->c_app();
        SpinUntil([engine] { return !engine->IsLoading() && !engine->IsSaving() && !engine->IsArchiving(); }, 60000);
        engine->JoinProjectThreads();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // The screen now, kept as the step's artifact; the image.
    QImage Shot(const std::string& step) {
        QCoreApplication::processEvents();
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02d-", ++shots_);
        EXPECT_TRUE(image.save(QString::fromStdString(artifacts + "/" + prefix + step + ".png")))
            << "the artifact of " << step;
        return image;
    }

    // The library's tile whose item `match` accepts: its drag data (null when no tile matches).
    static std::unique_ptr<QMimeData> TileDragData(VEResourceViewController* grid,
                                                   const std::function<bool(const ILibraryNode&)>& match) {
        for (int section = 0; section < grid->numberOfSections(grid->collectionView()); ++section) {
            for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section); ++item) {
                const std::shared_ptr<ILibraryNode> node = grid->baseMediaAtIndexPath(CVIndexPath{section, item});
                if (node != nullptr && match(*node)) {
                    return grid->writeItemsAtIndexPaths({CVIndexPath{section, item}});
                }
            }
        }
        return nullptr;
    }
    static std::string Names(VEResourceViewController* grid) {
        std::string names;
        for (int section = 0; section < grid->numberOfSections(grid->collectionView()); ++section) {
            for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section); ++item) {
                const std::shared_ptr<ILibraryNode> node = grid->baseMediaAtIndexPath(CVIndexPath{section, item});
                names += (node != nullptr ? node->name().toStdString() : std::string("-")) + ", ";
            }
        }
        return names;
    }
    // The drag as the grid's drag runs it over the track table: enter, moves, drop at `to`
    // (viewport coordinates); whether the drop was taken.
    bool DropOnTable(const QMimeData& data, const QPoint& to) {
        return fwtest::DragAndDrop(Table()->viewport(), data, to, 60, [this] { Idle(); });
    }
    // The viewport point over the main track's row at the time `ms` (a dragged item's left edge
    // lies 20 points left of the pointer).
    QPoint MainRowAt(double ms) const {
        LTimelineTableView* table = Table();
        int row = -1;
        const auto tracks = Timeline()->tracks();
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->type() == TRACK_KIND_VIDEO) {
                row = static_cast<int>(i);
            }
        }
        EXPECT_GE(row, 0) << "the main track's row";
        const QRectF r = table->rectOfRow(std::max(row, 0));
        const double x = table->rulerView()->posFromMsec(ms) + 20.0 + 1.0;
        return table->viewportPointFromTable(QPointF(x, r.center().y())).toPoint();
    }
    // The row of the main track (-1 without one).
    int MainRow() const {
        const auto tracks = Timeline()->tracks();
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->type() == TRACK_KIND_VIDEO) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // The screen point in the middle of row `row` at the table's document x `x`.
    QPoint RowOnScreen(int row, double x) const {
        LTimelineTableView* table = Table();
        const QRectF r = table->rectOfRow(row);
        return table->viewport()->mapToGlobal(table->viewportPointFromTable(QPointF(x, r.center().y())).toPoint());
    }
    // The whole screen now (its pixels at global coordinates) and a reader of its pixels.
    static QImage ScreenImage() {
        QCoreApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }
    static fwtest::PixelAt PixelsOf(const QImage& image) {
        return [&image](int x, int y) -> std::array<int, 3> {
            if (!image.rect().contains(x, y)) {
                return {0, 0, 0};
            }
            const QRgb p = image.pixel(x, y);
            return {qRed(p), qGreen(p), qBlue(p)};
        };
    }
    // One "Add Medias..." import of `file` through the add menu and the open panel.
    bool ImportThroughAddMedias(const std::string& file) {
        menus.answer = [](QMenu& menu) {
            for (QAction* action : menu.actions()) {
                if (!action->isSeparator() && action->data().toInt() == EditorLibraryPane::kAddMedias) {
                    action->trigger();
                    return;
                }
            }
            ADD_FAILURE() << "no Add Medias item";
        };
        modals.handlers["QFileDialog"] = [file](QDialog& dialog) {
            return fwtest::OpenInFilePanel(dialog, file);
        };
        const bool done = fwtest::ClickAddAndAwaitImport(View()->libraryPane()->addSourceButton());
        Idle();
        menus.answer = nullptr;
        modals.handlers.erase("QFileDialog");
        return done;
    }

    std::unique_ptr<ScratchDir> scratch;
    std::string home;
    std::string artifacts;
    ScriptedAlerts alerts;
    RoadModals modals;
    RoadMenus menus;
    RevealKeeper reveals;
    std::vector<int> exits;
    std::unique_ptr<AppDelegate> delegate;

private:
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    int shots_ = 0;
};

TEST_F(MainRoadTest, CreateImportDropTransitionTitleSaveExportQuitAndReopen) {
    // Two generated 3 s clips with tones: the test picture and a solid blue.
    const std::string pattern = *scratch / "pattern.mp4";
    const std::string blue = *scratch / "blue.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=3", "-f", "lavfi",
                                   "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-ac", "2", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                                   pattern}));
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(blue, "blue", 660, 3.0, "320x180"));

    // ---- start: the new-project window over the main window; the person names the project ----
    QString projectFolder;
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Road")));
    ASSERT_NE(App()->c_app()->GetCurrentProject(), nullptr);
    projectFolder = QString::fromStdString(App()->c_app()->GetCurrentProject()->folder);
    EXPECT_TRUE(projectFolder.endsWith(QStringLiteral("Road.mfw"))) << projectFolder.toStdString();
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Road.mfw"));
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    Shot("project-made");

    // ---- import: both clips through "Add Medias..." ----
    ASSERT_TRUE(ImportThroughAddMedias(pattern));
    ASSERT_TRUE(ImportThroughAddMedias(blue));
    ASSERT_EQ(App()->videoGroup()->contents().size(), 2);
    Shot("imported");

    // ---- drops: the pattern at 0, the blue clip after it, from the grid's tiles ----
    View()->timelineArea()->ruler()->fitSizeToTimeRange(0, 8000);
    QTest::qWait(100);
    VEResourceViewController* media = View()->libraryPane()->mResourceVC();
    const auto named = [](const char* stem) {
        return [stem](const ILibraryNode& node) { return node.name().startsWith(QLatin1String(stem)); };
    };
    std::unique_ptr<QMimeData> first;
    ASSERT_TRUE(SpinUntil([&] { return (first = TileDragData(media, named("pattern"))) != nullptr; }, 10000));
    ASSERT_TRUE(DropOnTable(*first, MainRowAt(0.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 1);
    std::unique_ptr<QMimeData> second = TileDragData(media, named("blue"));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(DropOnTable(*second, MainRowAt(3000.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 2);
    EXPECT_NEAR(Timeline()->duration(), 6000.0, 50.0);
    Shot("clips-dropped");

    // ---- the dissolve from the transitions grid, between the clips ----
    LSegmentControl* segments = View()->resourceSegment();
    ASSERT_GE(segments->buttons().size(), 2u);
    QTest::mouseClick(segments->buttons()[1], Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return View()->libraryPane()->currentResourceViewIndex() == 1; }, 5000));
    VEResourceViewController* transitions = View()->libraryPane()->ttResourceVC();
    std::unique_ptr<QMimeData> dissolve;
    ASSERT_TRUE(SpinUntil(
        [&] {
            dissolve = TileDragData(transitions, [](const ILibraryNode& node) {
                // The cross dissolve (a plain mix of the two pictures) is listed as "Fade".
                return node.name() == QLatin1String("Fade");
            });
            return dissolve != nullptr;
        },
        10000))
        << "the transitions grid shows the dissolve; it has " << Names(transitions);
    Shot("transitions-grid");
    ASSERT_TRUE(DropOnTable(*dissolve, MainRowAt(3000.0)));
    ASSERT_EQ(MainTrack()->GetTransitions().size(), 1u) << "a transition between the clips";
    const TransitionBlock* transition = MainTrack()->GetTransitions().front();
    EXPECT_LT(transition->GetStart(), 3000.0);
    EXPECT_GT(transition->GetEnd(), transition->GetStart() + 200.0);
    const double dissolveMiddle = (transition->GetStart() + transition->GetEnd()) / 2.0;
    const double dissolveEnd = transition->GetEnd();
    Shot("dissolve-dropped");

    // ---- a title over the first clip: the play-head's handle dragged back to the start, the
    // toolbar's Text button adds the plain text at the play-head ----
    // The play-head's handle dragged along the ruler to `ms` (a point left of the start clamps to 0).
    const auto dragPlayHeadTo = [this](double ms, int beyond) {
        LTimelineRulerView* ruler = Table()->rulerView();
        const double scroll = ruler->visibleRect().x();
        const QPoint from = (ruler->rulerCell()->markerFrame().center() - QPointF(scroll, 0.0)).toPoint();
        const QPoint to(static_cast<int>(ruler->posFromMsec(ms) - scroll) - beyond, from.y());
        QTest::mousePress(ruler, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 6; ++i) {
            const QPoint at(from.x() + (to.x() - from.x()) * i / 6, from.y());
            QMouseEvent move(QEvent::MouseMove, at, ruler->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(ruler, &move);
        }
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, to);
        Idle();
    };
    dragPlayHeadTo(0.0, 30);
    ASSERT_TRUE(SpinUntil([this] { return Timeline()->pointerCurrentTime() < 1.0; }, 10000))
        << "the play-head at the start: " << Timeline()->pointerCurrentTime();
    QAbstractButton* text = View()->toolbar()->button(QStringLiteral("opAddTextButton"));
    ASSERT_NE(text, nullptr);
    const std::string beforeTitle = App()->c_app()->GetProjectJson();
    QTest::mouseClick(text, Qt::LeftButton);
    Idle();
    ASSERT_NE(App()->c_app()->GetProjectJson(), beforeTitle) << "the Text button added a title";
    Shot("title-added");

    // ---- play: Space plays from the play-head at the start to the timeline's end; then the
    // play-head dragged to 1 s shows the test picture's hues in the preview ----
    Table()->setFocus();
    QTest::keyClick(Table(), Qt::Key_Space);
    ASSERT_TRUE(SpinUntil([this] { return View()->lastReportedTime() >= 1000.0; }, 40000)) << "it plays";
    ASSERT_TRUE(SpinUntil([this] { return View()->macState() == 3; }, 60000)) << "the play reached the end";
    EXPECT_NEAR(View()->lastReportedTime(), Timeline()->duration(), 60.0);
    dragPlayHeadTo(1000.0, 0);
    ASSERT_TRUE(SpinUntil([this] { return std::abs(Timeline()->pointerCurrentTime() - 1000.0) < 100.0; }, 10000))
        << "the play-head at 1 s: " << Timeline()->pointerCurrentTime();
    {
        QWidget* picture = View()->previewContainer()->holdView();
        ASSERT_NE(picture, nullptr);
        const auto testPictureHues = [this, picture] {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const QRect rect = QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size()).intersected(screen.rect());
            std::array<int, 6> hues{};
            for (int y = rect.top(); y <= rect.bottom(); y += 3) {
                for (int x = rect.left(); x <= rect.right(); x += 3) {
                    const QColor c = screen.pixelColor(x, y);
                    if (c.saturation() > 100 && c.value() > 80) {
                        ++hues[static_cast<size_t>(std::clamp(c.hue() / 60, 0, 5))];
                    }
                }
            }
            return std::count_if(hues.begin(), hues.end(), [](int n) { return n > 10; });
        };
        EXPECT_TRUE(SpinUntil([&] { return testPictureHues() >= 3; }, 15000))
            << "the test picture's hues in the preview at 1 s: " << testPictureHues();
        Shot("played-and-sought");
    }

    // ---- save through the title bar's button ----
    MouseOverButton* save = Window()->saveButton();
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled()) << "an edited project can be saved";
    QTest::mouseClick(save, Qt::LeftButton);
    Idle();
    ASSERT_TRUE(SpinUntil([&] { return !save->isEnabled(); }, 20000)) << "the save button is disabled after the save";
    const double timelineMs = Timeline()->duration();
    const QJsonObject savedProject = QJsonDocument::fromJson(QByteArray::fromStdString(App()->c_app()->GetProjectJson())).object();
    Shot("saved");

    // ---- export through the export window (Quit is refused while it is up) ----
    std::string exported;
    bool quitBeforeStart = true;
    bool quitItemEnabled = true;
    bool quitWhileEncoding = true;
    bool askedWhileEncoding = false;
    modals.handlers["NewExportWndController"] = [&](QDialog& dialog) {
        auto& window = dynamic_cast<NewExportWndController&>(dialog);
        QPointer<NewExportWndController> guard(&window);
        QTimer::singleShot(0, &window, [&, guard] {
            if (guard == nullptr || !QTest::qWaitForWindowExposed(guard.data())) {
                ADD_FAILURE() << "the export window never showed";
                return;
            }
            QTest::qWait(100);
            Shot("export-window");
            delegate->validateMenuItems();
            QAction* quit = delegate->menuAction(QStringLiteral("MyTerminate"));
            quitItemEnabled = quit == nullptr || quit->isEnabled();
            quitBeforeStart = delegate->requestQuit();
            const auto& ui = guard->outlets();
            ui.outputFilenameField->selectAll();
            QTest::keyClicks(ui.outputFilenameField, QStringLiteral("Road"));
            // No GPU encoder here: the software encoder. (Left ticked, as a fresh home has it, the
            // export never reports progress on a machine without one.)
            if (ui.hardwareStateButton->isChecked()) {
                QTest::mouseClick(ui.hardwareStateButton, Qt::LeftButton);
            }
            exported = (QDir(ui.outputFolderField->text()).filePath(QStringLiteral("Road.mp4"))).toStdString();
            QTest::mouseClick(ui.startButton, Qt::LeftButton);
            // Mid-export (the encoder reported progress): Quit again, and the running export's grab.
            auto* poll = new QTimer(guard.data());
            QObject::connect(poll, &QTimer::timeout, guard.data(), [&, guard, poll] {
                if (guard == nullptr || askedWhileEncoding || guard->encoder() == nullptr ||
                    guard->encoder()->status() != MediaEncoderWrapper::Encoding || guard->exportProgress() <= 0.0) {
                    return;
                }
                askedWhileEncoding = true;
                poll->stop();
                quitWhileEncoding = delegate->requestQuit();
                Shot("exporting");
            });
            poll->start(20);
        });
        QTimer::singleShot(100000, &window, [guard] {
            if (guard != nullptr && guard->isVisible()) {
                ADD_FAILURE() << "the export did not end";
                guard->done(0);
            }
        });
        return dialog.exec();
    };
    QAbstractButton* exportButton = View()->toolbar()->button(QStringLiteral("exportButton"));
    ASSERT_NE(exportButton, nullptr);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    modals.handlers.erase("NewExportWndController");
    EXPECT_FALSE(quitItemEnabled) << "Quit is disabled while the export window is up";
    EXPECT_FALSE(quitBeforeStart) << "Quit is refused while the export window is up";
    EXPECT_TRUE(askedWhileEncoding) << "the export reported progress";
    EXPECT_FALSE(quitWhileEncoding) << "Quit is refused while the export runs";
    EXPECT_FALSE(delegate->terminated());
    ASSERT_FALSE(exported.empty());
    ASSERT_TRUE(fs::exists(exported)) << exported;
    Shot("exported");

    // ---- quit through the menu ----
    QAction* quit = delegate->menuAction(QStringLiteral("MyTerminate"));
    ASSERT_NE(quit, nullptr);
    delegate->validateMenuItems();
    ASSERT_TRUE(quit->isEnabled());
    alerts.texts.clear();
    alerts.buttonSets.clear();
    quit->trigger();
    EXPECT_TRUE(delegate->terminated()) << "Quit ended the program";
    // The export window kept its settings in the project: Quit asked once whether to save, and the
    // first button (Save) was taken.
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("save the changes"), std::string::npos) << alerts.texts[0];
    ASSERT_FALSE(alerts.buttonSets[0].empty());
    EXPECT_EQ(alerts.buttonSets[0][0], "Save");
    StopProgram();

    // ---- the exported file: h264 and aac of the timeline's length ± one frame ----
    const auto codecs = fwtest::RunCapture(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "default=nw=1:nk=1", exported});
    ASSERT_TRUE(codecs.has_value());
    EXPECT_EQ(*codecs, "h264\naac\n");
    const double seconds = Probe(exported, "format=duration");
    const auto rate = fwtest::RunCapture({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "stream=avg_frame_rate", "-of", "default=nw=1:nk=1", exported});
    ASSERT_TRUE(rate.has_value());
    const size_t slash = rate->find('/');
    const double fps = slash == std::string::npos ? std::atof(rate->c_str())
                                                   : std::atof(rate->c_str()) / std::atof(rate->c_str() + slash + 1);
    ASSERT_GT(fps, 1.0) << *rate;
    EXPECT_NEAR(seconds, timelineMs / 1000.0, 1.0 / fps + 0.001)
        << "the timeline is " << timelineMs << " ms, one frame " << 1000.0 / fps << " ms";

    // The frame in the dissolve's middle blends the test picture with the blue: every pixel keeps
    // at least half of the blue, and the picture's pattern still shows. Before the dissolve the
    // pattern alone has pixels with little blue; after it the blue alone is flat. The upper half of
    // the picture is read (the title sits in the lower third).
    const QImage before = FrameAt(exported, 1.0, *scratch / "before.png");
    const QImage middle = FrameAt(exported, dissolveMiddle / 1000.0, *scratch / "middle.png");
    const QImage after = FrameAt(exported, (dissolveEnd + 500.0) / 1000.0, *scratch / "after.png");
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(middle.isNull());
    ASSERT_FALSE(after.isNull());
    before.save(QString::fromStdString(artifacts + "/exported-1s-title.png"));
    middle.save(QString::fromStdString(artifacts + "/exported-dissolve-middle.png"));
    after.save(QString::fromStdString(artifacts + "/exported-after-dissolve.png"));
    const auto blueFloor = [](const QImage& image) {
        int lowest = 255;
        for (int y = 8; y < image.height() / 2; y += 4) {
            for (int x = 8; x < image.width() - 8; x += 4) {
                lowest = std::min(lowest, qBlue(image.pixel(x, y)));
            }
        }
        return lowest;
    };
    const auto greenSpread = [](const QImage& image) {
        int low = 255;
        int high = 0;
        for (int y = 8; y < image.height() / 2; y += 4) {
            for (int x = 8; x < image.width() - 8; x += 4) {
                low = std::min(low, qGreen(image.pixel(x, y)));
                high = std::max(high, qGreen(image.pixel(x, y)));
            }
        }
        return high - low;
    };
    EXPECT_LT(blueFloor(before), 60) << "the pattern alone has pixels with little blue";
    EXPECT_GT(blueFloor(middle), 100) << "half of the blue everywhere in the dissolve's middle";
    EXPECT_GT(greenSpread(middle), 60) << "the pattern shows through in the dissolve's middle";
    EXPECT_LT(greenSpread(after), 30) << "the blue alone after the dissolve";
    EXPECT_GT(blueFloor(after), 180);

    // The title's pixels: the exported frame at 1 s differs from the first clip's own frame at 1 s
    // (scaled alike) in a compact bright area, nowhere else.
    const QImage source = FrameAt(pattern, 1.0, *scratch / "source.png").scaled(before.size());
    ASSERT_FALSE(source.isNull());
    int titlePixels = 0;
    for (int y = 0; y < before.height(); y += 2) {
        for (int x = 0; x < before.width(); x += 2) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = source.pixel(x, y);
            const int difference = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            titlePixels += difference > 150 ? 1 : 0;
        }
    }
    const int sampled = (before.width() / 2) * (before.height() / 2);
    EXPECT_GT(titlePixels, sampled / 1000) << "the title shows over the first clip";
    EXPECT_LT(titlePixels, sampled / 5) << "only the title differs from the clip";

    // ---- a second start opening the project shows the same timeline ----
    // A process of its own: the program's effect catalogue is filled once per process.
    const std::string reopenedJson = *scratch / "reopened.json";
    ScopedEnv project("FW_E2E_SECOND_START", projectFolder.toUtf8().constData());
    ScopedEnv answer("FW_E2E_SECOND_JSON", reopenedJson.c_str());
    ScopedEnv sameHome("FW_E2E_SECOND_HOME", home.c_str());
    const auto [status, output] = RunThisTestProgram(
        {"--gtest_filter=MainRoadTest.DISABLED_SecondStartOpensTheProject", "--gtest_also_run_disabled_tests"});
    ASSERT_EQ(status, 0) << "the second start failed:\n" << output;
    QFile file(QString::fromStdString(reopenedJson));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject reopened = QJsonDocument::fromJson(file.readAll()).object();
    ASSERT_FALSE(reopened.isEmpty());
    ASSERT_TRUE(savedProject.value(QStringLiteral("timeline")).isObject());
    EXPECT_EQ(QJsonDocument(savedProject.value(QStringLiteral("timeline")).toObject()).toJson().toStdString(),
              QJsonDocument(reopened.value(QStringLiteral("timeline")).toObject()).toJson().toStdString())
        << "the reopened project's timeline";
}

// The first steps of the main road as a person takes them in the program: a new project, a 2 s
// test picture with a tone imported through "Add Medias..." and dropped from its tile on the main
// track at 0, Space, the clip's right edge dragged 30 px to the left, Ctrl+Z. The screen is read at
// the widgets' rectangles: the clip's body, the preview while it plays, the time label at the end.
TEST_F(MainRoadTest, ImportDropPlayTrimAndUndo) {
    const std::string clip = *scratch / "picture.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-f", "lavfi",
                                   "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                                   clip}));
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Demo")));
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    ASSERT_TRUE(ImportThroughAddMedias(clip));
    ASSERT_EQ(App()->videoGroup()->contents().size(), 1);

    // ---- the tile dropped on the main track at 0; 4 s fill the visible width ----
    View()->timelineArea()->ruler()->fitSizeToTimeRange(0, 4000);
    QTest::qWait(100);
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil([&] { return (data = fwtest::FirstTileDragData(View()->libraryPane()->mResourceVC())) != nullptr; },
                          10000));
    ASSERT_TRUE(DropOnTable(*data, MainRowAt(0.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 1);
    const double duration = Timeline()->duration();
    EXPECT_NEAR(duration, 2000.0, 50.0);
    LTimelineTableView* table = Table();
    LTimelineRulerView* ruler = table->rulerView();
    const int row = MainRow();
    auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(row));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000)) << "the clip got a view";

    // The body lies from the ruler's x of 0 to its x of 2000 ms, along the middle of the row.
    const int y = RowOnScreen(row, 0.0).y();
    const int x0 = RowOnScreen(row, ruler->posFromMsec(0.0)).x();
    const int x1 = RowOnScreen(row, ruler->posFromMsec(duration)).x();
    ASSERT_GT(x1 - x0, 60) << "a clip wide enough to trim at this scale";
    ASSERT_GE(x0, table->viewport()->mapToGlobal(QPoint(0, 0)).x()) << "time 0 in view";
    // Read within the table's viewport only (the header column lies left of it).
    const int viewportLeft = table->viewport()->mapToGlobal(QPoint(0, 0)).x();
    const auto bodySpan = [&] {
        const QImage screen = ScreenImage();
        return fwtest::BodySpan(PixelsOf(screen), y, std::max(x0 - 20, viewportLeft), x1 + 40);
    };
    std::pair<int, int> span;
    ASSERT_TRUE(SpinUntil(
        [&] {
            span = bodySpan();
            return std::abs(span.first - x0) <= 3 && std::abs(span.second - x1) <= 3;
        },
        10000))
        << "body " << span.first << ".." << span.second << ", expected " << x0 << ".." << x1;
    Shot("clip-dropped");

    // ---- Space plays from the play-head: about a second in the preview shows the test picture's
    // hues; the play ends with 00:00:02.00 in the time label ----
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Space);
    ASSERT_TRUE(SpinUntil([this] { return View()->lastReportedTime() >= 1000.0; }, 40000)) << "it plays";
    QWidget* picture = View()->previewContainer()->holdView();
    ASSERT_NE(picture, nullptr);
    const QRect pictureRect(picture->mapToGlobal(QPoint(0, 0)), picture->size());
    int hues = 0;
    EXPECT_TRUE(SpinUntil(
        [&] {
            const QImage screen = ScreenImage();
            hues = fwtest::PictureHues(PixelsOf(screen), pictureRect.intersected(screen.rect()));
            return hues >= 3;
        },
        10000))
        << "the test picture's hues in the preview: " << hues;
    Shot("playing");
    ASSERT_TRUE(SpinUntil([this] { return View()->macState() == 3; }, 40000)) << "the play reached the end";
    EXPECT_EQ(View()->playerTimeLabel()->text().toStdString(), "00:00:02.00");
    Shot("played");

    // ---- the right edge dragged 30 px to the left (a click selects the clip first) ----
    LTimelineClipView* clipView = cell->clipCells().front();
    const QRect body = clipView->geometry();
    QTest::mouseClick(cell, Qt::LeftButton, {}, body.center());
    Idle();
    const std::string beforeTrim = App()->c_app()->GetProjectJson();
    const QPoint edge(body.right() - 1, body.center().y());
    fwtest::DragInWidget(cell, edge, edge - QPoint(30, 0), 6, [this] { Idle(); });
    const double trimmed = Timeline()->duration();
    EXPECT_NEAR(duration - trimmed, ruler->msecFromPixels(30.0), 40.0) << "30 px give or take a frame";
    EXPECT_NE(App()->c_app()->GetProjectJson(), beforeTrim);
    const int x1Trimmed = RowOnScreen(row, ruler->posFromMsec(trimmed)).x();
    EXPECT_NEAR(x1 - x1Trimmed, 30, ruler->pixelsFromMsec(40.0) + 1.0);
    ASSERT_TRUE(SpinUntil(
        [&] {
            span = bodySpan();
            return std::abs(span.first - x0) <= 3 && std::abs(span.second - x1Trimmed) <= 3;
        },
        10000))
        << "the body " << span.first << ".." << span.second << ", expected " << x0 << ".." << x1Trimmed;
    Shot("trimmed");

    // ---- Ctrl+Z: the project as before the trim, the body its old width ----
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(App()->c_app()->GetProjectJson(), beforeTrim);
    EXPECT_NEAR(Timeline()->duration(), duration, 0.5);
    EXPECT_TRUE(SpinUntil(
        [&] {
            span = bodySpan();
            return std::abs(span.first - x0) <= 3 && std::abs(span.second - x1) <= 3;
        },
        10000))
        << "the body " << span.first << ".." << span.second << " after the undo, expected " << x0 << ".." << x1;
    Shot("undone");
}

// The titles and the motion editor as a newcomer reaches them, every pointer event sent to the
// top-level window under the pointer: the Titles pane lists the titles the program ships with their
// thumbnails; "Lower Third" dragged onto the timeline becomes a title clip whose panel shows the five
// title modules and whose white text shows in the lower left of the preview. Then the quadrant clip's
// motion editor: one key frame at 0 s, its crop frame dragged onto the red quadrant, Done: the main
// preview shows the red quadrant alone at 0 s and after a seek to 2 s.
TEST_F(MainRoadTest, ShippedTitlesAndAMotionKeyFrameReachThePreview) {
    const std::string clip = *scratch / "quadrants.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg(
        {"-f", "lavfi", "-i",
         "color=c=red:size=160x90:rate=25:duration=4[a];color=c=lime:size=160x90:rate=25:duration=4[b];"
         "color=c=blue:size=160x90:rate=25:duration=4[c];color=c=0x606060:size=160x90:rate=25:duration=4[d];"
         "[a][b]hstack[t];[c][d]hstack[u];[t][u]vstack[out0]",
         "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    // The titles draw with the system's fonts from the program's font database.
    LocalFontDB::setScanDirectories(SystemFontFolders());
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Titles")));
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    ASSERT_TRUE(ImportThroughAddMedias(clip));
    View()->timelineArea()->ruler()->fitSizeToTimeRange(0, 8000);
    QTest::qWait(100);
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil([&] { return (data = fwtest::FirstTileDragData(View()->libraryPane()->mResourceVC())) != nullptr; },
                          10000));
    ASSERT_TRUE(DropOnTable(*data, MainRowAt(0.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 1);

    // A click of a widget's point through its top-level window.
    const auto click = [](QWidget* widget, QPoint at) {
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, at));
    };
    const auto clickCentre = [&](QWidget* widget) { click(widget, widget->rect().center()); };
    const auto previewRect = [this] {
        QWidget* picture = View()->previewContainer()->holdView();
        return QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size());
    };
    // The share of the picture (not the black around it) in `part` of the preview that passes `test`.
    const auto previewShare = [&](const QRectF& part, const std::function<bool(QRgb)>& test) {
        const QImage screen = ScreenImage();
        const QRect preview = previewRect();
        const QRect area(preview.left() + static_cast<int>(part.left() * preview.width()),
                         preview.top() + static_cast<int>(part.top() * preview.height()),
                         static_cast<int>(part.width() * preview.width()),
                         static_cast<int>(part.height() * preview.height()));
        int picture = 0;
        int passing = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            for (int x = area.left(); x <= area.right(); x += 2) {
                const QRgb p = screen.pixel(x, y);
                if (std::max({qRed(p), qGreen(p), qBlue(p)}) < 24) {
                    continue;
                }
                ++picture;
                passing += test(p) ? 1 : 0;
            }
        }
        return picture > 0 ? static_cast<double>(passing) / picture : 0.0;
    };
    const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; };
    const auto white = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };
    const auto seek = [this](double ms) {
        MediaPlayerWrapper* player = View()->currPlayer();
        player->seek(ms);
        player->stateRecovery();
        player->refreshFrame();
        QTest::qWait(150);
    };

    // ---- the Titles pane: the shipped titles with their pictures ----
    LSegmentControl* segments = View()->resourceSegment();
    ASSERT_GE(segments->buttons().size(), 3u);
    clickCentre(segments->buttons()[2]);
    ASSERT_TRUE(SpinUntil([&] { return View()->libraryPane()->currentResourceViewIndex() == 2; }, 5000));
    VEResourceViewController* titles = View()->libraryPane()->teResourceVC();
    const std::vector<std::string> shipped{"Plain Title", "Lower Third", "Title and Subtitle", "Fade Title",
                                           "Typewriter"};
    ASSERT_TRUE(SpinUntil(
        [&] {
            const std::string names = Names(titles);
            return std::all_of(shipped.begin(), shipped.end(),
                               [&](const std::string& name) { return names.find(name + ",") != std::string::npos; });
        },
        10000))
        << "the Titles pane lists " << Names(titles);
    {
        // The thumbnails' white letters on their dark ground.
        QWidget* grid = titles->collectionView();
        const QImage screen = ScreenImage();
        const QRect rect = QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()).intersected(screen.rect());
        int letters = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                letters += white(screen.pixel(x, y)) ? 1 : 0;
            }
        }
        EXPECT_GT(letters, 200) << "the titles' thumbnails show their text";
    }
    Shot("titles-pane");

    // ---- "Lower Third" onto the timeline at 0 s: a title clip with the title panel ----
    std::unique_ptr<QMimeData> lowerThird = TileDragData(
        titles, [](const ILibraryNode& node) { return node.name() == QLatin1String("Lower Third"); });
    ASSERT_NE(lowerThird, nullptr);
    const std::string beforeTitle = App()->c_app()->GetProjectJson();
    // Onto the overlay track's row (where the program files titles).
    int overlayRow = -1;
    for (size_t i = 0; i < Timeline()->tracks().size(); ++i) {
        if (Timeline()->tracks()[i]->type() == TRACK_KIND_OVERLAY) {
            overlayRow = static_cast<int>(i);
        }
    }
    ASSERT_GE(overlayRow, 0) << "a new project has an overlay track";
    const QRectF overlayRect = Table()->rectOfRow(overlayRow);
    const QPoint overlayAt = Table()
                                 ->viewportPointFromTable(QPointF(Table()->rulerView()->posFromMsec(0.0) + 21.0,
                                                                  overlayRect.center().y()))
                                 .toPoint();
    ASSERT_TRUE(DropOnTable(*lowerThird, overlayAt));
    ASSERT_NE(App()->c_app()->GetProjectJson(), beforeTitle) << "the title was dropped";
    int titleRow = -1;
    const auto tracks = Timeline()->tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        auto* cell = qobject_cast<LTimelineTableCellView*>(Table()->viewAtRow(static_cast<int>(i)));
        if (tracks[i]->type() != TRACK_KIND_VIDEO && cell != nullptr && !cell->clipCells().empty()) {
            titleRow = static_cast<int>(i);
        }
    }
    ASSERT_GE(titleRow, 0) << "a row holds the title clip";
    auto* titleCell = qobject_cast<LTimelineTableCellView*>(Table()->viewAtRow(titleRow));
    Shot("lower-third-dropped");
    click(titleCell, titleCell->clipCells().front()->geometry().center());
    Idle();
    MarkEditorViewController* panel = nullptr;
    ASSERT_TRUE(SpinUntil(
        [&] {
            auto* pane = dynamic_cast<EditorPropertyPane*>(View()->curPropertyVC());
            panel = pane != nullptr ? pane->findChild<MarkEditorViewController*>() : nullptr;
            return panel != nullptr;
        },
        10000))
        << "the title panel; the property pane is "
        << (View()->curPropertyVC() != nullptr ? View()->curPropertyVC()->metaObject()->className() : "none");
    for (int code : {MODULE_TITLE_TEXT, MODULE_TITLE_FILTER, MODULE_TITLE_BORDER, MODULE_TITLE_SHADOW,
                     MODULE_TITLE_CHAR}) {
        EXPECT_NE(panel->moduleWithCode(code), nullptr) << "module " << code;
    }
    // The title's white text in the lower left of the preview at 2 s, none in the upper half.
    seek(2000.0);
    double lowerLeft = 0.0;
    EXPECT_TRUE(SpinUntil(
        [&] {
            lowerLeft = previewShare(QRectF(0.04, 0.7, 0.64, 0.2), white);
            return lowerLeft > 0.02;
        },
        15000))
        << "the lower third's text: " << lowerLeft;
    EXPECT_LT(previewShare(QRectF(0.0, 0.0, 1.0, 0.5), white), 0.005);
    Shot("lower-third");

    // ---- the motion editor: one key frame at 0 s on the red quadrant ----
    LTimelineTableCellView* mainCell = qobject_cast<LTimelineTableCellView*>(Table()->viewAtRow(MainRow()));
    ASSERT_NE(mainCell, nullptr);
    click(mainCell, mainCell->clipCells().front()->geometry().center());
    Idle();
    QAbstractButton* motion = View()->findChild<QAbstractButton*>(QStringLiteral("opAdvanceCropButton"));
    ASSERT_NE(motion, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return motion->isEnabled(); }, 5000)) << "Motion is offered for the clip";
    bool edited = false;
    modals.handlers["VESubWindowController"] = [&](QDialog& dialog) {
        auto& sub = dynamic_cast<VESubWindowController&>(dialog);
        QPointer<QDialog> guard(&dialog);
        QTimer::singleShot(0, &dialog, [&, guard] {
            if (guard == nullptr || !QTest::qWaitForWindowExposed(guard.data())) {
                ADD_FAILURE() << "the motion editor never showed";
                return;
            }
            auto* editor = dynamic_cast<VAdvanceCropViewController*>(sub.getViewController());
            if (editor == nullptr ||
                !SpinUntil([&] { return editor->cropPlayer() != nullptr && editor->isPlaying(); }, 10000)) {
                ADD_FAILURE() << "the motion editor did not start";
                guard->done(0);
                return;
            }
            clickCentre(editor->playbackButton());  // pause
            clickCentre(editor->stopButton());      // back to 0 s
            // The picture's rectangle in the source view from its red quadrant, seen whole before a key
            // frame dims what lies outside its crop frame (half the picture, centred).
            QWidget* source = editor->playerGLViews()->holdView();
            QRect redArea;
            SpinUntil(
                [&] {
                    const QImage screen = ScreenImage();
                    const QRect view = QRect(source->mapToGlobal(QPoint(0, 0)), source->size()).intersected(screen.rect());
                    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
                    for (int y = view.top(); y <= view.bottom(); ++y) {
                        for (int x = view.left(); x <= view.right(); ++x) {
                            if (red(screen.pixel(x, y))) {
                                x0 = std::min(x0, x);
                                y0 = std::min(y0, y);
                                x1 = std::max(x1, x);
                                y1 = std::max(y1, y);
                            }
                        }
                    }
                    redArea = x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
                    return redArea.width() > 20;
                },
                15000);
            clickCentre(editor->addPointBtn());
            if (editor->cameraTags().size() != 1) {
                ADD_FAILURE() << "no key frame added";
                guard->done(0);
                return;
            }
            Shot("motion-editor-key-frame");
            if (redArea.width() <= 20) {
                ADD_FAILURE() << "the red quadrant is not in the source view";
                guard->done(0);
                return;
            }
            // From the picture's centre (the frame's middle) to the red quadrant's centre.
            QWidget* top = source->window();
            const QPoint from = top->mapFromGlobal(redArea.bottomRight() + QPoint(1, 1));
            const QPoint to = top->mapFromGlobal(redArea.center());
            QWindow* window = top->windowHandle();
            QTest::mousePress(window, Qt::LeftButton, {}, from);
            for (int i = 1; i <= 10; ++i) {
                QTest::mouseMove(window, from + (to - from) * i / 10, 20);
            }
            QTest::mouseRelease(window, Qt::LeftButton, {}, to, 20);
            Idle();
            edited = SpinUntil(
                [&] {
                    const auto tag = editor->curSelectedTag();
                    return tag != nullptr && editor->tagFrameInfo().isEmpty() && tag->frame().x() < 120.0;
                },
                5000);
            Shot("motion-editor-moved");
            clickCentre(editor->doneButton());
        });
        QTimer::singleShot(60000, &dialog, [guard] {
            if (guard != nullptr && guard->isVisible()) {
                ADD_FAILURE() << "the motion editor did not close";
                guard->done(0);
            }
        });
        return dialog.exec();
    };
    clickCentre(motion);
    modals.handlers.erase("VESubWindowController");
    Idle();
    ASSERT_TRUE(edited) << "the crop frame was dragged onto the red quadrant";

    // The main preview (above the title) shows the red quadrant alone at 0 s and at 2 s.
    for (const double ms : {0.0, 2000.0}) {
        double share = 0.0;
        EXPECT_TRUE(SpinUntil(
            [&] {
                seek(ms);
                share = previewShare(QRectF(0.05, 0.05, 0.9, 0.6), red);
                return share > 0.9;
            },
            15000))
            << "red at " << ms << " ms: " << share;
        Shot("motion-" + std::to_string(static_cast<int>(ms)) + "ms");
    }
}

// The second start of the main road, run by it as a process of its own (with the project to open
// and the file for the project's JSON in the environment): the program starts on the same home,
// opens the project as a hand-over from the command line does, shows its timeline with the two clips
// and the transition, and writes the project's JSON for the first process to compare.
TEST_F(MainRoadTest, DISABLED_SecondStartOpensTheProject) {
    const char* project = std::getenv("FW_E2E_SECOND_START");
    const char* json = std::getenv("FW_E2E_SECOND_JSON");
    ASSERT_TRUE(project != nullptr && json != nullptr && std::getenv("FW_E2E_SECOND_HOME") != nullptr)
        << "run only by the main road as its second start";
    ASSERT_TRUE(StartProgram(QString::fromUtf8(project)));
    ASSERT_TRUE(SpinUntil([this] { return App()->hasProject(); }, 30000));
    Idle();
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Road.mfw"));
    EXPECT_EQ(MainTrack()->GetChildCount(), 2) << "the two clips";
    EXPECT_EQ(MainTrack()->GetTransitions().size(), 1u) << "the transition between them";
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    QTest::qWait(300);
    Shot("reopened");
    QFile file(QString::fromUtf8(json));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(App()->c_app()->GetProjectJson()));
}

}  // namespace

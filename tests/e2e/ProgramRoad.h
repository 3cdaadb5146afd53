#pragma once
// The program as a person runs it, for the tests of whole roads through it: the program's own start-up
// (the application delegate with the options main() gives it over the install tree the build stages) in
// this process on a private X server with a fresh home, modal windows and pop-up menus answered by the
// test, and the steps that bring a generated clip from disk onto the timeline. Every step's screen can
// be kept as a PNG under the build's test folder (tests/artifacts/<test>).
// Includes Xlib (through XWindowEnvironment.h): include this header last.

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
#include "app/ProjectInfo.h"
#include "base/BuildPlace.h"
#include "bridge/MediaPlayerWrapper.h"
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
#include "support/AnsweringMenus.h"
#include "support/ProjectIdle.h"
#include "support/LibraryToTimeline.h"
#include "support/MediaFixtures.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/ScriptedAlerts.h"
#include "support/SpawnCapture.h"
#include "support/SpinEventLoop.h"
#include "support/TimelineScreenChecks.h"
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

// What the program asks the file manager to show, kept (no desktop service is asked in tests).
class RevealKeeper : public UrlOpener {
public:
    RevealKeeper() { SetUrlOpener(this); }
    ~RevealKeeper() override { SetUrlOpener(nullptr); }
    bool openUrl(const QUrl&) override { return true; }
    void revealFiles(const QStringList& files) override { revealed += files; }
    QStringList revealed;
};

class ProgramRoadTest : public ::testing::Test {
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
        AppDelegate::Options options = ProgramDelegateOptions(&alerts, false, {}, QString::fromUtf8(FW_E2E_STAGE_DIR));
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
    // The program ended and started again on the project of `file` (handed over as main() hands
    // over its argument), up with its timeline fitted to `spanMs`; whether it came up.
    bool RestartOnProject(const std::string& file, double spanMs) {
        StopProgram();
        if (!StartProgram(QString::fromStdString(fs::path(file).parent_path().string())) ||
            !SpinUntil([this] { return App()->hasProject() && !App()->c_app()->IsLoading(); }, 30000) ||
            !SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000)) {
            return false;
        }
        Idle();
        View()->timelineArea()->ruler()->fitSizeToTimeRange(0, spanMs);
        QTest::qWait(300);
        return true;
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
        fwtest::WaitUntilProjectIdle(App()->c_app());
    }

    // The screen now, kept as the step's artifact; the image.
    QImage Shot(const std::string& step) {
        QCoreApplication::processEvents();
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        char prefix[16];  // room for any int
        std::snprintf(prefix, sizeof prefix, "%02d-", ++shots_);
        EXPECT_TRUE(image.save(QString::fromStdString(artifacts + "/" + prefix + step + ".png")))
            << "the artifact of " << step;
        return image;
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
    // A new project `name` with `clip` imported through "Add Medias..." and dropped on the main track
    // at 0 s, the timeline fitted to `spanMs`; whether every step went.
    bool NewProjectWithClipOnTheMainTrack(const QString& name, const std::string& clip, double spanMs) {
        if (!StartWithNewProject(name) ||
            !SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000) ||
            !SpinUntil([this] { return !App()->c_app()->IsLoading(); }, 60000) || !ImportThroughAddMedias(clip)) {
            return false;
        }
        View()->timelineArea()->ruler()->fitSizeToTimeRange(0, spanMs);
        QTest::qWait(100);
        std::unique_ptr<QMimeData> data;
        return SpinUntil([&] { return (data = fwtest::FirstTileDragData(View()->libraryPane()->mResourceVC())) != nullptr; },
                         10000) &&
               DropOnTable(*data, MainRowAt(0.0)) && MainTrack()->GetChildCount() == 1;
    }
    // The main preview's picture view on the screen.
    QRect PreviewOnScreen() const {
        QWidget* picture = View()->previewContainer()->holdView();
        return QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size());
    }
    // The share of the picture (not the black around it) in `part` of the preview (fractions of its
    // width and height) that passes `test`.
    double PreviewShare(const QRectF& part, const std::function<bool(QRgb)>& test) const {
        const QImage screen = ScreenImage();
        const QRect preview = PreviewOnScreen();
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
    }
    // The main preview paused on the frame at `ms`.
    void SeekPreview(double ms) {
        MediaPlayerWrapper* player = View()->currPlayer();
        player->seek(ms);
        player->stateRecovery();
        player->refreshFrame();
        QTest::qWait(150);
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
    // Answers the export window as a person works in it: once it shows, `work` runs in it with a
    // guard of the window (null once it is gone) while the window runs its own loop. With
    // `endWithinMs`, a window still up that long after it opened fails the test and is closed.
    void AnswerExportWindow(std::function<void(QPointer<NewExportWndController>)> work, int endWithinMs = 0) {
        modals.handlers["NewExportWndController"] = [work, endWithinMs](QDialog& dialog) {
            auto& window = dynamic_cast<NewExportWndController&>(dialog);
            QPointer<NewExportWndController> guard(&window);
            QTimer::singleShot(0, &window, [work, guard] {
                if (guard == nullptr || !QTest::qWaitForWindowExposed(guard.data())) {
                    ADD_FAILURE() << "the export window never showed";
                    return;
                }
                work(guard);
            });
            if (endWithinMs > 0) {
                QTimer::singleShot(endWithinMs, &window, [guard] {
                    if (guard != nullptr && guard->isVisible()) {
                        ADD_FAILURE() << "the export did not end";
                        guard->done(0);
                    }
                });
            }
            return dialog.exec();
        };
    }

    // One "Add Medias..." import of `file` through the add menu and the open panel.
    bool ImportThroughAddMedias(const std::string& file) {
        menus.answer = fwtest::PickAddMedias;
        modals.handlers["LibraryOpenPanel"] = [file](QDialog& dialog) {
            return fwtest::OpenInFilePanel(dialog, file);
        };
        const bool done = fwtest::ClickAddAndAwaitImport(View()->libraryPane()->addSourceButton());
        Idle();
        menus.answer = nullptr;
        modals.handlers.erase("LibraryOpenPanel");
        return done;
    }

    std::unique_ptr<ScratchDir> scratch;
    std::string home;
    std::string artifacts;
    ScriptedAlerts alerts;
    RoadModals modals;
    fwtest::AnsweringMenus menus;
    RevealKeeper reveals;
    std::vector<int> exits;
    std::unique_ptr<AppDelegate> delegate;

private:
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    int shots_ = 0;
};

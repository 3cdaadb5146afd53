// The program's windows over its own start-up (the application delegate with main()'s options over
// the staged install tree, on a private X server with a fresh home), as a new user meets them:
// - the order in which its windows come on screen: at a first start the splash, the hardware test
//   (nothing else while it runs, not even a project handed over on the command line), the main
//   window, then the new-project window or the handed-over project; at a later start the splash,
//   the main window, the new-project window;
// - a walk over every window the program opens (main window with a clip and with a transition
//   selected, new project with its quit question, the preferences panes, export, audio export, the
//   sub-editors, shortcuts, about, log): no visible text is a bare key of the
//   language table, and at 1366x768, 1600x900 and 1920x1080 every visible label and button has room
//   for its whole text and no two sibling texts overlap.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QUrl>
#include <QFileDialog>
#include <QTextEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProgramStartup.h"
#include "support/ScopedEnv.h"
#include "app/CMacApplication.h"
#include "base/BuildPlace.h"
#include "bridge/AppConfWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/AppInfo.h"
#include "controls/CNAlert.h"
#include "controls/LFileLoadWindowController.h"
#include "controls/ColorBGButtons.h"
#include "controls/LIconButton.h"
#include "controls/LSegmentControl.h"
#include "controls/MenuRunner.h"
#include "controls/MouseOverButton.h"
#include "controls/MouseTrackingCollectionView.h"
#include "controls/ToolbarOverflowRow.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
#include "inspector/PitchOpt.h"
#include "inspector/TextOptions.h"
#include "shell/EditorPropertyPanels.h"
#include "library/ExportWndController.h"
#include "library/VEResourceViewController.h"
#include "model/MainTimeline.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "shell/AppDelegate.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/EditorToolbar.h"
#include "shell/HardwareAccelManager.h"
#include "shell/NewProjWndController.h"
#include "shell/PWKPreferenceWindowController.h"
#include "shell/PreferenceFolderPane.h"
#include "shell/VEAppShortcutsWindowController.h"
#include "shell/SplashWindow.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "support/AnsweringMenus.h"
#include "support/ProjectIdle.h"
#include "support/LibraryToTimeline.h"
#include "support/MediaFixtures.h"
#include "audioeditor/AEEqualizerWindowController.h"
#include "audioeditor/LAudioEditorController.h"
#include "shell/EditorWindowRules.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "audioeditor/LWaveManager.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/ScriptedAlerts.h"
#include "support/SpawnCapture.h"
#include "support/SpinEventLoop.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/TimelineTrackWrapper.h"
#include "WindowWalk.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace fs = std::filesystem;

namespace {

// The icon a window manager or task bar reads from `window`'s _NET_WM_ICON (width and height of its
// first picture, and how many pixels follow), read with a connection of the test's own.
struct WindowIcon {
    unsigned long width = 0;
    unsigned long height = 0;
    unsigned long pixels = 0;
};
WindowIcon IconOf(QWidget* window) {
    WindowIcon found;
    ::Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) {
        return found;
    }
    const Atom icon = XInternAtom(x, "_NET_WM_ICON", kXlibFalse);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, static_cast<Window>(window->winId()), icon, 0, 2, kXlibFalse, AnyPropertyType, &type, &format,
                           &count, &after, &data) == kXlibSuccess &&
        data != nullptr && format == 32 && count == 2) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        found.width = values[0];
        found.height = values[1];
        found.pixels = after / 4;
    }
    if (data != nullptr) {
        XFree(data);
    }
    XCloseDisplay(x);
    return found;
}

// Whether `window` shows the program's icon: a picture of some size with all its pixels.
std::string IconProblem(const QString& where, QWidget* window) {
    const WindowIcon icon = IconOf(window);
    if (icon.width == 0 || icon.height == 0 || icon.pixels < icon.width * icon.height) {
        return where.toStdString() + ": no window icon (" + std::to_string(icon.width) + " x " +
               std::to_string(icon.height) + ", " + std::to_string(icon.pixels) + " pixels)";
    }
    return {};
}

// The desktop's opener as the program finds it on PATH, standing in for a file manager: a script
// that notes each address it is asked to open and answers that a program took it; no file manager
// service on the session bus.
class DesktopOpenerStandIn {
public:
    explicit DesktopOpenerStandIn(const std::string& folder)
        : bin_(folder + "/bin"), asked_(folder + "/asked.txt"),
          path_("PATH", (bin_ + ":" + (std::getenv("PATH") != nullptr ? std::getenv("PATH") : "")).c_str()),
          bus_("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/no-bus").c_str()) {
        fs::create_directories(bin_);
        std::ofstream(bin_ + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << asked_ << "'\nexit 0\n";
        fs::permissions(bin_ + "/xdg-open", fs::perms::owner_all);
    }
    // The addresses asked for so far.
    QList<QUrl> urls() const {
        QList<QUrl> asked;
        std::ifstream in(asked_);
        for (std::string line; std::getline(in, line);) {
            asked << QUrl(QString::fromStdString(line));
        }
        return asked;
    }

private:
    std::string bin_;
    std::string asked_;
    ScopedEnv path_;
    ScopedEnv bus_;
};

// The top-level windows in the order they come on screen (each once, by object name or class).
class ShowOrder : public QObject {
public:
    ShowOrder() { qApp->installEventFilter(this); }
    ~ShowOrder() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow() &&
            widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip) {
            const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                                 : widget->objectName();
            if (!order.contains(name)) {
                order << name;
            }
        }
        return false;
    }
    QStringList order;
};

class ProgramWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        scratch = std::make_unique<ScratchDir>();
        home = *scratch / "home";
        fs::create_directories(home);
        env_.push_back(std::make_unique<ScopedEnv>("HOME", home.c_str()));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_VIDEOS_DIR",
                                 "XDG_MUSIC_DIR", "XDG_PICTURES_DIR", "XDG_RUNTIME_DIR"}) {
            env_.push_back(std::make_unique<ScopedEnv>(name, nullptr));
        }
        SetUserDefaultsFile(QString::fromStdString(home + "/.config/Morvanta/Framewick.conf"));
        PrepareProgramApplication();
        InstallProgramServices();
    }
    void TearDown() override {
        StopProgram();
        RemoveProgramServices();
        if (scratch) {  // not when the set-up failed before it
            SetUserDefaultsFile(QString::fromStdString(*scratch / "after.conf"));
        }
    }

    // A machine whose hardware encoder test ran before: no first-run view.
    void HardwareTested() {
        fs::create_directories(home + "/.local/share/Morvanta/Framewick");
        std::ofstream(HardwareResult()) << R"({"h264":{},"hevc":{},"detected":true})";
    }
    std::string HardwareResult() const { return home + "/.local/share/Morvanta/Framewick/hwaccel"; }

    // The program's launch as main() runs it, with `project` handed over as main() hands over its
    // argument; whether it launched.
    bool Launch(const QString& project = QString()) {
        AppDelegate::Options options = ProgramDelegateOptions(&alerts, false, {}, QString::fromUtf8(FW_E2E_STAGE_DIR));
        options.exit = [](int) {};
        delegate = std::make_unique<AppDelegate>(std::move(options));
        if (!delegate->applicationDidFinishLaunching()) {
            ADD_FAILURE() << "the program did not start";
            return false;
        }
        if (!project.isEmpty() && !delegate->openFile(project)) {
            ADD_FAILURE() << "the program did not take " << project.toStdString();
            return false;
        }
        return true;
    }
    bool MainOnScreen() const {
        return delegate->videoEditorController() != nullptr && Window()->isVisible() &&
               Window()->windowHandle() != nullptr && Window()->windowHandle()->isExposed();
    }
    void StopProgram() {
        if (delegate) {
            delegate->closeWindows();
            delegate.reset();
        }
        QCoreApplication::processEvents();
    }
    // The new-project window answered as a person does: the name typed, "New" clicked; `seen` (when
    // given) sees the window on the screen first.
    static int MakeProjectIn(QDialog& dialog, const QString& name, const std::function<void(QDialog&)>& seen = {}) {
        auto& window = dynamic_cast<NewProjWndController&>(dialog);
        QTimer::singleShot(0, &window, [&window, name, seen] {
            if (!QTest::qWaitForWindowExposed(&window)) {
                ADD_FAILURE() << "the new-project window never showed";
                window.done(0);
                return;
            }
            if (seen) {
                QTest::qWait(150);  // the last layout passes
                seen(window);
            }
            window.nameField()->selectAll();
            QTest::keyClicks(window.nameField(), name);
            fwtest::ClickThroughWindow(window.projectNewButton());
        });
        return dialog.exec();
    }
    VideoEditorWndController* Window() const { return delegate->videoEditorController(); }
    VE2ViewController* View() const { return Window()->videoEditorView(); }
    VideoEditorAppWrapper* App() const { return delegate->appWrapper(); }
    VideoTrack* MainTrack() const { return App()->c_app()->GetMainTimeline()->GetMainVideoTrack(); }
    LTimelineTableView* Table() const {
        return View()->timelineWidgets() != nullptr ? View()->timelineWidgets()->table() : nullptr;
    }
    void Idle() {
        fwtest::WaitUntilProjectIdle(App()->c_app());
    }

    // The first-run view's button ("Start Test", later "Next Step"), clicked through its window.
    QPushButton* FirstRunButton() const {
        QWidget* check = delegate->hardwareCheckWnd();
        return check != nullptr ? check->findChild<QPushButton*>() : nullptr;
    }
    // Runs the first-run hardware test as a person does: Start Test, then Next Step once it ends.
    void RunHardwareTest() {
        ASSERT_NE(FirstRunButton(), nullptr);
        fwtest::ClickThroughWindow(FirstRunButton());
        ASSERT_TRUE(SpinUntil([this] { return FirstRunButton()->isEnabled() &&
                                              FirstRunButton()->text() == QStringLiteral("Next Step"); },
                              120000))
            << "the hardware test ended";
        fwtest::ClickThroughWindow(FirstRunButton());
    }

    // ---- the walk's project: two clips with sound on the main track and a dissolve between ----
    bool ImportThroughAddMedias(const std::string& file) {
        menus.answer = fwtest::PickAddMedias;
        walk.handlers["LibraryOpenPanel"] = [file](QDialog& dialog) { return fwtest::OpenInFilePanel(dialog, file); };
        const bool done = fwtest::ClickAddAndAwaitImport(View()->libraryPane()->addSourceButton());
        Idle();
        menus.answer = nullptr;
        walk.handlers.erase("LibraryOpenPanel");
        return done;
    }
    // The row of the first track of `kind` (-1 without one).
    int RowOf(int kind) const {
        const auto tracks = App()->timeline()->tracks();
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->type() == kind) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // The viewport point over the main track's row (or the row of `kind`) at `ms` (a dragged item's
    // left edge lies 20 points left of the pointer: `dragged`).
    QPoint MainRowAt(double ms, bool dragged, int kind = TRACK_KIND_VIDEO) const {
        LTimelineTableView* table = Table();
        const QRectF row = table->rectOfRow(std::max(RowOf(kind), 0));
        const double x = table->rulerView()->posFromMsec(ms) + (dragged ? 21.0 : 0.0);
        return table->viewportPointFromTable(QPointF(x, row.center().y())).toPoint();
    }
    bool DropOnTable(const QMimeData& data, const QPoint& to) {
        return fwtest::DragAndDrop(Table()->viewport(), data, to, 60, [this] { Idle(); });
    }
    // A new project "Walk" made in the new-project window (which `visit` sees first, with its quit
    // question), two clips imported and dropped, a dissolve between them.
    // Runs this program's test `name` in a process of its own (the screen and scale its environment
    // names), expecting it to pass; its output tells what it found when it does not.
    static void RunOnItsOwn(const std::string& name) {
        const std::optional<std::string> run =
            fwtest::RunOutput({fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
                               "--gtest_filter=ProgramWindowsTest." + name});
        ASSERT_TRUE(run.has_value()) << name << " did not start";
        EXPECT_NE(run->find("[  PASSED  ] 1 test"), std::string::npos) << *run;
    }

    // RunOnItsOwn on a 1920 x 1080 screen at Qt's scale factor 2 (a desktop at 200 %).
    static void RunOnAFullHdScreenAtScale2(const std::string& name) {
        ScopedEnv screen("FW_TEST_SCREEN", "1920x1080x24");
        ScopedEnv scale("QT_SCALE_FACTOR", "2");
        RunOnItsOwn(name);
    }

    void MakeWalkProject(const fwtest::WindowWalk::Visit& visit) {
        walk.visit = visit;
        const std::string first = *scratch / "first.mp4";
        const std::string second = *scratch / "second.mp4";
        ASSERT_TRUE(fwtest::MakeColourClipWithTone(first, "red", 440, 3.0, "320x180"));
        ASSERT_TRUE(fwtest::MakeColourClipWithTone(second, "blue", 660, 3.0, "320x180"));
        const std::string tone = *scratch / "tone.m4a";
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-ac",
                                       "2", "-c:a", "aac", "-b:a", "128k", tone}));
        HardwareTested();
        walk.within["NewProjWndController"] = [](QDialog& dialog) {
            auto& window = dynamic_cast<NewProjWndController&>(dialog);
            window.reject();  // the quit question, answered "Stay"
            window.nameField()->selectAll();
            QTest::keyClicks(window.nameField(), QStringLiteral("Walk"));
            fwtest::ClickThroughWindow(window.projectNewButton());
        };
        walk.within["quitQuestion"] = [](QDialog& dialog) { dialog.done(1000); };
        ASSERT_TRUE(Launch());
        ASSERT_TRUE(SpinUntil([this] { return App()->hasProject(); }, 60000)) << "the project was made";
        walk.within.erase("NewProjWndController");
        walk.within.erase("quitQuestion");
        walk.visit = nullptr;
        Idle();
        ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
        ASSERT_TRUE(ImportThroughAddMedias(first));
        ASSERT_TRUE(ImportThroughAddMedias(second));
        View()->timelineArea()->ruler()->fitSizeToTimeRange(0, 8000);
        QTest::qWait(100);
        VEResourceViewController* media = View()->libraryPane()->mResourceVC();
        std::unique_ptr<QMimeData> tile;
        ASSERT_TRUE(SpinUntil([&] { return (tile = fwtest::TileNamed(media, "first")) != nullptr; }, 10000));
        ASSERT_TRUE(DropOnTable(*tile, MainRowAt(0.0, true)));
        tile = fwtest::TileNamed(media, "second");
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(DropOnTable(*tile, MainRowAt(3000.0, true)));
        ASSERT_EQ(MainTrack()->GetChildCount(), 2);
        // A music clip on the audio row, for the audio editor.
        ASSERT_TRUE(ImportThroughAddMedias(tone));
        ASSERT_TRUE(SpinUntil([&] { return (tile = fwtest::TileNamed(media, "tone")) != nullptr; }, 10000));
        ASSERT_TRUE(DropOnTable(*tile, MainRowAt(0.0, true, TRACK_KIND_AUDIO)));
        ShowLibrarySection(1);
        ASSERT_TRUE(SpinUntil([&] { return View()->libraryPane()->currentResourceViewIndex() == 1; }, 5000));
        ASSERT_TRUE(SpinUntil(
            [&] {
                tile = fwtest::TileDragData(View()->libraryPane()->ttResourceVC(),
                                    [](const ILibraryNode& node) { return node.name() == QLatin1String("Fade"); });
                return tile != nullptr;
            },
            10000));
        ASSERT_TRUE(DropOnTable(*tile, MainRowAt(3000.0, true)));
        ASSERT_EQ(MainTrack()->GetTransitions().size(), 1u);
        // A title on the overlay row, for the inspector's text module and its font pop-ups.
        ShowLibrarySection(2);
        ASSERT_TRUE(SpinUntil([&] { return View()->libraryPane()->currentResourceViewIndex() == 2; }, 5000));
        ASSERT_TRUE(SpinUntil(
            [&] {
                tile = fwtest::TileDragData(View()->libraryPane()->teResourceVC(), [](const ILibraryNode& node) {
                    return node.name() == QLatin1String("Plain Title");
                });
                return tile != nullptr;
            },
            10000));
        ASSERT_TRUE(DropOnTable(*tile, MainRowAt(0.0, true, TRACK_KIND_OVERLAY)));
        ASSERT_GE(RowOf(TRACK_KIND_OVERLAY), 0);
        ShowLibrarySection(0);
        Idle();
    }

    // Shows the library's section `index` with a click on its tab, or, where the tabs folded into
    // one "More" button (a narrow library pane), as the button's menu item does.
    void ShowLibrarySection(int index) {
        LSegmentControl* segments = View()->resourceSegment();
        if (segments->isNarrow()) {
            segments->singleSegmentItemAction(2000 + index);
            return;
        }
        ASSERT_GT(segments->buttons().size(), static_cast<size_t>(index));
        fwtest::ClickThroughWindow(segments->buttons()[static_cast<size_t>(index)]);
    }

    // The main window at `size` (as on a screen of that size), laid out.
    void MainWindowAt(QSize size) {
        Window()->showNormal();
        // The smallest size the window takes on a screen of that size (on this larger screen it
        // would keep its 1440 x 900 minimum).
        Window()->setMinimumSize(PlaceEditorWindow(QRect(QPoint(0, 0), size)).minimum);
        Window()->setGeometry(QRect(QPoint(0, 0), size));
        SpinUntil([&] { return Window()->size() == size; }, 5000);
        EXPECT_EQ(Window()->size(), size) << "the main window at a screen's size";
        QTest::qWait(400);
        Idle();
    }
    // Selects what lies on the main track at `ms` with a click through the window.
    bool SelectOnMainTrack(double ms, int kind = TRACK_KIND_VIDEO) {
        LTimelineTableView* table = Table();
        table->viewport()->activateWindow();
        // On a low screen the row may be scrolled under the ruler or below the viewport: scrolled
        // into view first, as a person would.
        QPoint at = MainRowAt(ms, false, kind);
        const QWidget* hit = QApplication::widgetAt(table->viewport()->mapToGlobal(at));
        if (!table->viewport()->rect().contains(at) || hit == nullptr || hit == table->rulerView() ||
            table->rulerView()->isAncestorOf(hit)) {
            QScrollBar* bar = table->verticalScrollBar();
            bar->setValue(bar->value() + at.y() - table->viewport()->height() / 2);
            QTest::qWait(150);
            at = MainRowAt(ms, false, kind);
        }
        fwtest::ClickThroughWindow(table->viewport(), at);
        Idle();
        QTest::qWait(200);
        return View()->userSelectedObject() != nullptr;
    }

    // The walk over every window the program opens; `visit` sees each once it is on screen.
    void WalkEveryWindow(const fwtest::WindowWalk::Visit& visit) {
        walk.visit = visit;
        // The main window: nothing selected, a clip selected, the dissolve selected.
        visit(QStringLiteral("main window"), Window());
        const TransitionBlock* dissolve = MainTrack()->GetTransitions().front();
        ASSERT_TRUE(SelectOnMainTrack((dissolve->GetStart() + dissolve->GetEnd()) / 2.0));
        visit(QStringLiteral("main window, dissolve selected"), Window());
        ASSERT_TRUE(SelectOnMainTrack(1000.0));
        visit(QStringLiteral("main window, clip selected"), Window());
        // The music clip's inspector with its pitch presets open and scrolled into view (the
        // presets' names are drawn by the grid's items).
        ASSERT_TRUE(SelectOnMainTrack(1000.0, TRACK_KIND_AUDIO));
        Idle();
        PitchOpt* pitch = nullptr;
        ASSERT_TRUE(SpinUntil(
            [&] {
                for (PitchOpt* module : Window()->findChildren<PitchOpt*>()) {
                    if (module->isVisible()) {
                        pitch = module;
                    }
                }
                return pitch != nullptr;
            },
            5000))
            << "the music clip's pitch module";
        if (pitch->isDisclosed()) {
            pitch->disclosure(true);
        }
        for (QWidget* w = pitch->parentWidget(); w != nullptr; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(pitch->presetCollectionView());
                break;
            }
        }
        pitch->presetCollectionView()->viewport()->repaint();
        QTest::qWait(150);
        visit(QStringLiteral("main window, music clip selected"), Window());
        // The title's inspector, with its font pop-ups.
        ASSERT_TRUE(SelectOnMainTrack(1000.0, TRACK_KIND_OVERLAY)) << "the title";
        QTest::qWait(200);
        bool fontShown = false;
        for (QWidget* family : Window()->findChildren<QWidget*>(QStringLiteral("familyPopupButton"))) {
            fontShown = fontShown || family->isVisible();
        }
        EXPECT_TRUE(fontShown) << "the title's font pop-ups";
        visit(QStringLiteral("main window, title selected"), Window());

        // The preferences, pane by pane.
        walk.within["PWKPreferenceWindowController"] = [visit](QDialog& dialog) {
            auto& window = dynamic_cast<PWKPreferenceWindowController&>(dialog);
            QListWidget* list = window.preferenceList();
            for (int row = 1; row < list->count(); ++row) {
                const QRect cell = list->visualItemRect(list->item(row));
                fwtest::ClickThroughWindow(list->viewport(), cell.center());
                QTest::qWait(200);
                EXPECT_EQ(window.selectedRow(), row);
                visit(QStringLiteral("preferences pane %1").arg(row), &window);
            }
        };
        const auto command = [this](const char* name) {
            QAction* action = delegate->menuAction(QString::fromLatin1(name));
            ASSERT_NE(action, nullptr) << name;
            delegate->validateMenuItems();
            ASSERT_TRUE(action->isEnabled()) << name;
            const size_t before = walk.seen.size();
            action->trigger();
            EXPECT_GT(walk.seen.size(), before) << name << " opened no window";
        };
        command("onApplicationPreferences");
        command("tag6001");  // export
        command("tag6003");  // audio export
        command("onApplicationShortcuts");
        // The sub-editors of the selected clip, from the toolbar.
        for (const char* name : {"opCropVideoButton", "opAdvanceCropButton", "opColorEditorButton", "changeSpeedBtn"}) {
            ASSERT_TRUE(SelectOnMainTrack(1000.0)) << name;
            QAbstractButton* button = View()->toolbar()->button(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            ASSERT_TRUE(button->isEnabled()) << name;
            const size_t before = walk.seen.size();
            fwtest::ClickThroughWindow(button);
            SpinUntil([&] { return walk.seen.size() > before && QApplication::activeModalWidget() == nullptr; }, 30000);
            EXPECT_GT(walk.seen.size(), before) << name << " opened no window";
            Idle();
        }
        // The audio editor of the music clip, stopped and then playing (its play button reads
        // "Pause" then).
        walk.within["LAudioEditorController"] = [this, visit](QDialog& dialog) {
            auto& editor = dynamic_cast<LAudioEditorController&>(dialog);
            if (!SpinUntil([&] { return editor.waveManager()->loadSucceeded() && editor.progressOverlay()->isHidden(); },
                           30000)) {
                ADD_FAILURE() << "the audio editor did not load";
            } else {
                QTest::qWait(150);
                visit(QStringLiteral("audio editor"), &editor);
                // The effect window of the whole clip (its grid of effects, seen by the walk).
                fwtest::ClickThroughWindow(editor.button(QStringLiteral("selectAllButton")));
                QPushButton* effect = editor.button(QStringLiteral("effectButton"));
                if (!SpinUntil([&] { return effect->isEnabled(); }, 5000)) {
                    ADD_FAILURE() << "no effect button after Select All";
                } else {
                    const auto effectWindows = [this] {
                        return std::count(walk.seen.begin(), walk.seen.end(), QStringLiteral("AEAudioEffectWindowController"));
                    };
                    const auto before = effectWindows();
                    fwtest::ClickThroughWindow(effect);
                    if (!SpinUntil([&] { return effectWindows() > before && QApplication::activeModalWidget() == &editor; },
                                   30000)) {
                        ADD_FAILURE() << "the effect window did not open and close";
                    }
                }
                QPushButton* play = editor.button(QStringLiteral("playButton"));
                fwtest::ClickThroughWindow(play);
                if (!SpinUntil([&] { return play->text() == QLatin1String("Pause"); }, 5000)) {
                    ADD_FAILURE() << "the audio editor did not play: its button reads " << play->text().toStdString();
                }
                QTest::qWait(150);
                visit(QStringLiteral("audio editor, playing"), &editor);
                fwtest::ClickThroughWindow(play);
            }
            editor.setQuitType(LAudioEditorController::kDiscard);
            editor.closeDirectly();
        };
        {
            ASSERT_TRUE(SelectOnMainTrack(1000.0, TRACK_KIND_AUDIO)) << "the music clip";
            QAbstractButton* audioEditor = View()->toolbar()->button(QStringLiteral("opAudioEditorButton"));
            ASSERT_NE(audioEditor, nullptr);
            ASSERT_TRUE(audioEditor->isEnabled());
            const size_t before = walk.seen.size();
            // On a narrow window the button is in the toolbar's "more" menu, whose item clicks it.
            if (audioEditor->isVisible()) {
                fwtest::ClickThroughWindow(audioEditor);
            } else {
                audioEditor->click();
            }
            SpinUntil([&] { return walk.seen.size() > before && QApplication::activeModalWidget() == nullptr; }, 60000);
            EXPECT_GT(walk.seen.size(), before) << "the audio editor opened no window";
            EXPECT_TRUE(std::find(walk.seen.begin() + static_cast<std::ptrdiff_t>(before), walk.seen.end(),
                                  QStringLiteral("LAudioEditorController")) != walk.seen.end());
            Idle();
            walk.within.erase("LAudioEditorController");
        }
        command("onApplicationAbout");
        // Archive Project: the save panel answered with a new folder; the alert that reports the end
        // (a sheet over the main window) is seen once it is on screen and closed with "Done".
        {
            const QString archive = QString::fromStdString(*scratch / ("Walk archive " + std::to_string(++archives)));
            walk.handlers["QFileDialog"] = [archive](QDialog& dialog) {
                auto* panel = qobject_cast<QFileDialog*>(&dialog);
                if (panel == nullptr) {
                    return static_cast<int>(QDialog::Rejected);
                }
                panel->selectFile(archive);
                return static_cast<int>(QDialog::Accepted);
            };
            QAction* archiveCommand = delegate->menuAction(QStringLiteral("onArchiveProject"));
            ASSERT_NE(archiveCommand, nullptr);
            delegate->validateMenuItems();
            archiveCommand->trigger();
            CNAlert* finished = nullptr;
            ASSERT_TRUE(SpinUntil(
                [&] {
                    finished = Window()->findChild<CNAlert*>(QStringLiteral("archiveFinishedAlert"));
                    return finished != nullptr && finished->isVisible() && finished->windowHandle() != nullptr &&
                           finished->windowHandle()->isExposed();
                },
                60000))
                << "the archive's end alert";
            walk.handlers.erase("QFileDialog");
            QTest::qWait(150);
            visit(QStringLiteral("archiveFinishedAlert"), finished);
            ASSERT_FALSE(finished->buttons().empty());
            finished->selectButton(finished->buttons().front());  // Done
            Idle();
        }
        // The log window stays up beside the main window.
        QAction* log = delegate->menuAction(QStringLiteral("onAppLoggerAction"));
        ASSERT_NE(log, nullptr);
        log->trigger();
        QWidget* logWindow = nullptr;
        ASSERT_TRUE(SpinUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->objectName() == QStringLiteral("LogWindowController") && w->isVisible() &&
                        w->windowHandle() != nullptr && w->windowHandle()->isExposed()) {
                        logWindow = w;
                    }
                }
                return logWindow != nullptr;
            },
            10000))
            << "the log window";
        QTest::qWait(150);
        visit(QStringLiteral("LogWindowController"), logWindow);
        logWindow->close();
        walk.within.erase("PWKPreferenceWindowController");
        walk.visit = nullptr;
    }

    // The hidden buttons of the main window's toolbar rows that their row's "more" menu does not list
    // (each menu opened with a click through the window).
    std::vector<std::string> UnreachableTools(const QString& at) {
        std::vector<std::string> found;
        for (ToolbarOverflowRow* row : Window()->findChildren<ToolbarOverflowRow*>()) {
            QStringList hidden;
            for (QAbstractButton* button : row->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
                if (button != row->moreButton() && button->isHidden()) {
                    hidden << button->objectName();
                }
            }
            if (hidden.isEmpty()) {
                continue;
            }
            if (!row->moreButton()->isVisible()) {
                found.push_back(row->objectName().toStdString() + at.toStdString() + ": buttons hidden, no \"more\"");
                continue;
            }
            QStringList listed;
            menus.answer = [&listed](QMenu& menu) {
                for (const QAction* action : menu.actions()) {
                    listed << action->objectName();
                }
            };
            fwtest::ClickThroughWindow(row->moreButton());
            menus.answer = nullptr;
            for (const QString& name : hidden) {
                if (!listed.contains(name)) {
                    found.push_back(row->objectName().toStdString() + at.toStdString() + ": " + name.toStdString() +
                                    " is hidden and not in the \"more\" menu");
                }
            }
        }
        return found;
    }

    std::unique_ptr<ScratchDir> scratch;
    std::string home;
    int archives = 0;
    ScriptedAlerts alerts;
    fwtest::WindowWalk walk;
    fwtest::AnsweringMenus menus;
    std::unique_ptr<AppDelegate> delegate;

private:
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

TEST_F(ProgramWindowsTest, FirstStartRunsTheHardwareTestBeforeTheMainAndNewProjectWindows) {
    ShowOrder shown;
    bool testRunning = false;
    walk.handlers["NewProjWndController"] = [&](QDialog& dialog) {
        testRunning = delegate->hardwareTesting();
        return MakeProjectIn(dialog, QStringLiteral("First"));
    };
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(SpinUntil([this] { return delegate->hardwareCheckWnd() != nullptr && FirstRunButton() != nullptr &&
                                          FirstRunButton()->isVisible(); },
                          60000))
        << "the first-run hardware test";
    // The main window is made; the new-project window used to open 0.1 s after that, over the test.
    QTest::qWait(1500);
    EXPECT_FALSE(Window()->isVisible()) << "the main window waits for the test";
    EXPECT_FALSE(shown.order.contains(QStringLiteral("NewProjWndController"))) << "nothing over the test";
    RunHardwareTest();
    ASSERT_TRUE(SpinUntil([this] { return MainOnScreen() && App()->hasProject(); }, 60000));
    EXPECT_FALSE(testRunning) << "the new-project window came after the test";
    EXPECT_EQ(shown.order.join(", ").toStdString(), "SplashWindow, hardwareCheckWnd, VideoEditorWndController, NewProjWndController");
    Idle();
    const QString project = QString::fromStdString(App()->c_app()->GetCurrentProject()->folder);
    StopProgram();

    // A first start (a fresh process: the result of a hardware test holds for the rest of a run) with
    // that project handed over, as on the command line.
    ScopedEnv given("FW_E2E_PROJECT", project.toUtf8().constData());
    const std::optional<std::string> run =
        fwtest::RunCapture({fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
                            "--gtest_filter=ProgramWindowsTest.DISABLED_FirstStartOpensAHandedOverProjectAfterTheTest"});
    EXPECT_TRUE(run.has_value()) << "the first start with a handed-over project failed (" << project.toStdString()
                                 << "); run the disabled test with FW_E2E_PROJECT set for its report";
    EXPECT_NE(run.value_or("").find("[  PASSED  ] 1 test"), std::string::npos) << run.value_or("");
}

// Run by the test above in a process of its own: a first start with the project FW_E2E_PROJECT handed
// over opens it once the test is over and the main window is up; no new-project window comes.
TEST_F(ProgramWindowsTest, DISABLED_FirstStartOpensAHandedOverProjectAfterTheTest) {
    const char* given = std::getenv("FW_E2E_PROJECT");
    ASSERT_NE(given, nullptr);
    const QString project = QString::fromUtf8(given);
    ShowOrder shown;
    walk.handlers["NewProjWndController"] = [](QDialog&) {
        ADD_FAILURE() << "a new-project window instead of the handed-over project";
        return 0;
    };
    ASSERT_TRUE(Launch(project));
    ASSERT_TRUE(SpinUntil([this] { return delegate->hardwareCheckWnd() != nullptr && FirstRunButton() != nullptr &&
                                          FirstRunButton()->isVisible(); },
                          60000));
    QTest::qWait(1500);
    EXPECT_FALSE(App()->hasProject()) << "the project waits for the test";
    RunHardwareTest();
    ASSERT_TRUE(SpinUntil([this] { return MainOnScreen() && App()->hasProject(); }, 60000));
    Idle();
    EXPECT_EQ(QString::fromStdString(App()->c_app()->GetCurrentProject()->folder), project);
    EXPECT_EQ(shown.order.join(", ").toStdString(),
              "SplashWindow, hardwareCheckWnd, VideoEditorWndController, LFileLoadWindowController");
}

TEST_F(ProgramWindowsTest, LaterStartShowsTheMainWindowThenTheNewProjectWindow) {
    HardwareTested();
    ShowOrder shown;
    walk.handlers["NewProjWndController"] = [](QDialog& dialog) { return MakeProjectIn(dialog, QStringLiteral("Later")); };
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(SpinUntil([this] { return MainOnScreen() && App()->hasProject(); }, 60000));
    EXPECT_EQ(shown.order.join(", ").toStdString(), "SplashWindow, VideoEditorWndController, NewProjWndController");
    EXPECT_EQ(delegate->hardwareCheckWnd(), nullptr);
}

// Every window the walk opens shows its texts as words (this desktop's words: no other desktop's
// file manager or key signs, no command on the Super key), says what its clocks count (the main
// window's clocks, a clip's times in the inspector among them, all count frames, as the player's
// and the timeline's do) and carries the program's icon for window managers and task bars. The
// archive's end alert offers "Show in Folder" and says what to do with the folder.
TEST_F(ProgramWindowsTest, NoWindowShowsABareKeyAnUnexplainedClockOrAnotherDesktopsWords) {
    const QJsonObject english = fwtest::EnglishTable(QString::fromUtf8(FW_E2E_STAGE_DIR) + QStringLiteral("/share/framewick"));
    ASSERT_FALSE(english.isEmpty()) << "the English table is staged";
    std::vector<std::string> found;
    QStringList visited;
    const auto visit = [&](const QString& name, QWidget* window) {
        visited << name;
        for (std::string& key : fwtest::BareKeys(name, window, english)) {
            found.push_back(std::move(key));
        }
        for (std::string& clock : fwtest::UnexplainedClocks(name, window)) {
            found.push_back(std::move(clock));
        }
        for (std::string& words : fwtest::ForeignDesktopWords(name, window)) {
            found.push_back(std::move(words));
        }
        if (name.startsWith(QLatin1String("main window"))) {
            // One time, one clock: every clock of the main window counts frames.
            for (const fwtest::ShownText& t : fwtest::ShownTexts(window)) {
                if (t.widget->toolTip().startsWith(QLatin1String("Hours:minutes:seconds.")) &&
                    t.widget->toolTip() != QLatin1String("Hours:minutes:seconds.frames")) {
                    found.push_back(name.toStdString() + ": " + t.widget->objectName().toStdString() + " \"" +
                                    t.text.toStdString() + "\" counts " + t.widget->toolTip().toStdString());
                }
            }
        }
        if (auto* alert = qobject_cast<CNAlert*>(window); alert != nullptr && name == QLatin1String("archiveFinishedAlert")) {
            QStringList titles;
            for (const QPushButton* button : alert->buttons()) {
                titles << button->text();
            }
            EXPECT_EQ(titles.join(QLatin1String(", ")).toStdString(), "Done, Show in Folder");
            EXPECT_EQ(alert->informationView()->toPlainText().toStdString(),
                      "The project has been archived to your folder, you can compress the folder and send it to any "
                      "partner to continue editing.");
        }
        if (std::string problem = IconProblem(name, window); !problem.empty()) {
            found.push_back(std::move(problem));
        }
    };
    MakeWalkProject(visit);
    ASSERT_FALSE(HasFatalFailure());
    WalkEveryWindow(visit);
    EXPECT_TRUE(visited.contains(QStringLiteral("quitQuestion"))) << visited.join(", ").toStdString();
    EXPECT_TRUE(visited.contains(QStringLiteral("archiveFinishedAlert"))) << visited.join(", ").toStdString();
    EXPECT_GE(visited.size(), 17) << visited.join(", ").toStdString();
    for (const std::string& key : found) {
        ADD_FAILURE() << key;
    }
}

// At each size every text has its room, and what a toolbar row gave up to fit stays reachable: each
// hidden button is an item of the row's "more" menu (opened with a click through the window), and at
// 1366 points the menu's "Add Marker" adds a marker as the button does.
TEST_F(ProgramWindowsTest, EveryTextHasItsRoomAtCommonScreenSizes) {
    std::vector<std::string> found;
    MakeWalkProject([&](const QString& name, QWidget* window) {
        for (std::string& problem : fwtest::TextFitProblems(name, window)) {
            found.push_back(std::move(problem));
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    for (const QSize size : {QSize(1366, 768), QSize(1600, 900), QSize(1920, 1080)}) {
        const QString at = QStringLiteral(" at %1x%2").arg(size.width()).arg(size.height());
        MainWindowAt(size);
        WalkEveryWindow([&](const QString& name, QWidget* window) {
            for (std::string& problem : fwtest::TextFitProblems(name + at, window)) {
                found.push_back(std::move(problem));
            }
        });
        ASSERT_FALSE(HasFatalFailure());
        for (std::string& problem : UnreachableTools(at)) {
            found.push_back(std::move(problem));
        }
        // The playback row's buttons sit under the middle of the picture (give or take the editor
        // view's small offset at 1920), with both side panes and with the inspector folded (the
        // picture then has room beside the row, which the offset had pushed to the bar's left end).
        for (const bool inspectorShown : {true, false}) {
            if (!inspectorShown) {
                View()->displayPropertyPart(0);
                QTest::qWait(300);
                Idle();
            }
            const QString how = at + (inspectorShown ? QString() : QStringLiteral(", inspector folded"));
            QWidget* row = Window()->findChild<QWidget*>(QStringLiteral("centerControlPartContainerView"));
            QWidget* picture = View()->previewContainer()->holdView();
            QRect kept;
            if (row != nullptr) {
                for (QWidget* button : row->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
                    if (button->isVisible()) {
                        kept |= QRect(button->mapTo(Window(), QPoint(0, 0)), button->size());
                    }
                }
            }
            if (kept.isEmpty() || picture == nullptr) {
                found.push_back("no playback row" + how.toStdString());
            } else {
                const int pictureMiddle = picture->mapTo(Window(), picture->rect().center()).x();
                if (std::abs(kept.center().x() - pictureMiddle) > 16) {
                    found.push_back("the playback row's buttons" + how.toStdString() + " span x " +
                                    std::to_string(kept.left()) + " to " + std::to_string(kept.right()) +
                                    ", the picture's middle is at " + std::to_string(pictureMiddle));
                }
            }
        }
        View()->displayPropertyPart(1);
        QTest::qWait(300);
        Idle();
    }
    MainWindowAt(QSize(1366, 768));
    auto* toolbar = Window()->findChild<ToolbarOverflowRow*>(QStringLiteral("timelineToolbar"));
    ASSERT_NE(toolbar, nullptr);
    const QAbstractButton* marker = View()->opAddTimelineTagButton();
    ASSERT_TRUE(marker->isHidden()) << "1366 points leave no room for Add Marker";
    const size_t markers = App()->timeline()->tags().size();
    menus.answer = [](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (action->objectName() == QLatin1String("opAddTimelineTagButton")) {
                action->trigger();
            }
        }
    };
    fwtest::ClickThroughWindow(toolbar->moreButton());
    menus.answer = nullptr;
    Idle();
    EXPECT_EQ(App()->timeline()->tags().size(), markers + 1) << "the menu's Add Marker added a marker";
    for (const std::string& problem : found) {
        ADD_FAILURE() << problem;
    }
}

}  // namespace

namespace {

// No command of the program needs the Super key (Qt's Meta), which this desktop keeps for itself:
// every key of the running menus is read, the shortcuts window lists Export Audio on Ctrl+Shift+E,
// and that key pressed in the main window opens the audio export.
TEST_F(ProgramWindowsTest, NoCommandNeedsTheSuperKeyAndExportAudioAnswersCtrlShiftE) {
    HardwareTested();
    walk.handlers["NewProjWndController"] = [](QDialog& dialog) { return MakeProjectIn(dialog, QStringLiteral("Keys")); };
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(SpinUntil([this] { return MainOnScreen() && App()->hasProject(); }, 60000));
    walk.handlers.erase("NewProjWndController");
    Idle();
    // A clip on the main track: the audio export has something to export.
    const std::string clip = *scratch / "clip.mp4";
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(clip, "red", 440, 2.0, "320x180"));
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    ASSERT_TRUE(ImportThroughAddMedias(clip));
    std::unique_ptr<QMimeData> tile;
    ASSERT_TRUE(SpinUntil([&] { return (tile = fwtest::TileNamed(View()->libraryPane()->mResourceVC(), "clip")) != nullptr; },
                          10000));
    ASSERT_TRUE(DropOnTable(*tile, MainRowAt(0.0, true)));
    const QKeySequence ctrlShiftE(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
    QAction* exportAudio = nullptr;
    for (QAction* action : delegate->allMenuActions()) {
        for (const QKeySequence& keys : action->shortcuts()) {
            for (int i = 0; i < keys.count(); ++i) {
                EXPECT_FALSE(keys[i].keyboardModifiers() & Qt::MetaModifier)
                    << action->text().toStdString() << " answers " << keys.toString().toStdString();
            }
        }
        if (action->objectName() == QLatin1String("tag6003")) {
            exportAudio = action;
        }
    }
    ASSERT_NE(exportAudio, nullptr);
    EXPECT_EQ(exportAudio->shortcut(), ctrlShiftE) << exportAudio->shortcut().toString().toStdString();
    for (std::string& words : fwtest::ForeignDesktopWords(QStringLiteral("main window"), Window())) {
        ADD_FAILURE() << words;
    }

    // The shortcuts window lists the key as the menu has it.
    QString listed;
    walk.visit = [&](const QString& name, QWidget* window) {
        for (std::string& words : fwtest::ForeignDesktopWords(name, window)) {
            ADD_FAILURE() << words;
        }
        if (auto* shortcuts = dynamic_cast<VEAppShortcutsWindowController*>(window)) {
            for (const auto& row : shortcuts->shortcutsArray()) {
                EXPECT_FALSE(row->scKeyString().contains(QLatin1String("Meta"))) << row->scName().toStdString();
                if (row->scName() == QLatin1String("Export Audio")) {
                    listed = row->scKeyString();
                }
            }
        }
    };
    QAction* shortcutsCommand = delegate->menuAction(QStringLiteral("onApplicationShortcuts"));
    ASSERT_NE(shortcutsCommand, nullptr);
    shortcutsCommand->trigger();
    walk.visit = nullptr;
    EXPECT_EQ(listed, ctrlShiftE.toString(QKeySequence::NativeText));

    // The key, pressed as a person presses it, opens the audio export (once the player knows the
    // clip's sound, which the command needs).
    ASSERT_TRUE(SpinUntil(
        [&] {
            Idle();
            delegate->validateMenuItems();
            return exportAudio->isEnabled();
        },
        20000))
        << "Export Audio stays disabled";
    std::vector<int> exports;  // the purposes of the export windows opened
    walk.handlers["NewExportWndController"] = [&exports](QDialog& dialog) {
        exports.push_back(dynamic_cast<NewExportWndController&>(dialog).expType());
        return static_cast<int>(QDialog::Rejected);
    };
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    QTest::keyClick(Window()->windowHandle(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(SpinUntil([&] { return !exports.empty(); }, 10000)) << "Ctrl+Shift+E opened no export";
    EXPECT_EQ(exports, std::vector<int>{NewExportWndController::kAudioOnly}) << "the export of the sound alone";
    walk.handlers.erase("NewExportWndController");
}

// Window > Log opens the log window beside the main window, inside the screen's usable area, and
// Escape or Ctrl+W pressed in it closes it, as they close the other tool windows.
TEST_F(ProgramWindowsTest, TheLogWindowOpensBesideTheMainWindowAndClosesWithEscapeOrCtrlW) {
    HardwareTested();
    walk.handlers["NewProjWndController"] = [](QDialog& dialog) { return MakeProjectIn(dialog, QStringLiteral("Log")); };
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(SpinUntil([this] { return MainOnScreen() && App()->hasProject(); }, 60000));
    walk.handlers.erase("NewProjWndController");
    Idle();
    // A main window with room beside it, as a person may leave it.
    Window()->showNormal();
    Window()->setMinimumSize(0, 0);
    const QRect available = Window()->screen()->availableGeometry();
    Window()->setGeometry(QRect(available.topLeft() + QPoint(40, 60), QSize(available.width() / 2, available.height() / 2)));
    ASSERT_TRUE(SpinUntil([&] { return Window()->width() == available.width() / 2; }, 5000));
    QAction* command = delegate->menuAction(QStringLiteral("onAppLoggerAction"));
    ASSERT_NE(command, nullptr);
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier}, {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        command->trigger();
        QWidget* log = nullptr;
        ASSERT_TRUE(SpinUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->objectName() == QLatin1String("LogWindowController") && w->isVisible() &&
                        w->windowHandle() != nullptr && w->windowHandle()->isExposed()) {
                        log = w;
                    }
                }
                return log != nullptr;
            },
            10000))
            << "the log window";
        const QRect frame = log->frameGeometry();
        const QRect main = Window()->frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << "the log at " << frame.x() << "," << frame.y() << " " << frame.width()
                                               << "x" << frame.height();
        EXPECT_FALSE(frame.intersects(main)) << "beside the main window, not over it";
        EXPECT_EQ(frame.top(), main.top()) << "level with the main window";
        log->activateWindow();
        // Qt counts a tool window active as soon as its owner is: the keys reach the log window's
        // own commands once it has the keyboard itself.
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == log; }, 5000)) << "the log window has the keyboard";
        QTest::keyClick(log->windowHandle(), k.key, k.modifiers);
        EXPECT_TRUE(SpinUntil([&] { return !log->isVisible(); }, 3000)) << k.what << " left the log window open";
        EXPECT_TRUE(Window()->isVisible()) << "and the main window stays";
    }
}

// Preferences > Folder: each open button opens its chosen folder itself through the desktop (the
// address the program hands the desktop is caught), not the folder above it.
TEST_F(ProgramWindowsTest, ThePreferencesFolderButtonOpensTheChosenFolderItself) {
    HardwareTested();
    walk.handlers["NewProjWndController"] = [](QDialog& dialog) { return MakeProjectIn(dialog, QStringLiteral("Folders")); };
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(SpinUntil([this] { return MainOnScreen() && App()->hasProject(); }, 60000));
    walk.handlers.erase("NewProjWndController");
    Idle();
    const std::string exports = *scratch / "my exports";
    fs::create_directories(exports);
    App()->appSetting()->setConfigureValue(QString::fromStdString(exports), QStringLiteral("ProjectOutputPath"));
    DesktopOpenerStandIn desktop(*scratch / "desktop");
    bool clicked = false;
    walk.handlers["PWKPreferenceWindowController"] = [&](QDialog& dialog) {
        auto& window = dynamic_cast<PWKPreferenceWindowController&>(dialog);
        QTimer::singleShot(0, &window, [&] {
            if (!QTest::qWaitForWindowExposed(&window)) {
                ADD_FAILURE() << "the preferences never showed";
                window.reject();
                return;
            }
            // The categories' rows clicked in turn until the Folder pane shows.
            QListWidget* list = window.preferenceList();
            VEFolderSettingViewController* pane = nullptr;
            for (int row = 0; row < list->count() && pane == nullptr; ++row) {
                fwtest::ClickThroughWindow(list->viewport(), list->visualItemRect(list->item(row)).center());
                QTest::qWait(200);
                for (auto* candidate : window.findChildren<VEFolderSettingViewController*>()) {
                    pane = candidate->isVisible() ? candidate : pane;
                }
            }
            if (pane == nullptr) {
                ADD_FAILURE() << "no Folder pane";
            } else {
                EXPECT_EQ(pane->outputFolderField()->text().toStdString(), exports);
                fwtest::ClickThroughWindow(pane->outputFolderOpenButton());
                clicked = true;
                SpinUntil([&] { return !desktop.urls().isEmpty(); }, 5000);
            }
            window.reject();
        });
        return dialog.exec();
    };
    QAction* preferences = delegate->menuAction(QStringLiteral("onApplicationPreferences"));
    ASSERT_NE(preferences, nullptr);
    delegate->validateMenuItems();
    preferences->trigger();
    walk.handlers.erase("PWKPreferenceWindowController");
    ASSERT_TRUE(clicked);
    ASSERT_EQ(desktop.urls().size(), 1);
    EXPECT_EQ(desktop.urls().front(), QUrl::fromLocalFile(QString::fromStdString(exports)))
        << desktop.urls().front().toString().toStdString();
}

// Two loose project files in one folder title the window with their own names, not the folder's;
// a project file cut inside a string names the reason in one sentence with its place.
TEST_F(ProgramWindowsTest, LooseProjectFilesTitleTheWindowAndADamagedOneSaysWhy) {
    HardwareTested();
    walk.handlers["NewProjWndController"] = [](QDialog& dialog) { return MakeProjectIn(dialog, QStringLiteral("Made")); };
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(SpinUntil([this] { return MainOnScreen() && App()->hasProject(); }, 60000));
    walk.handlers.erase("NewProjWndController");
    Idle();
    ASSERT_TRUE(App()->saveProject(true));
    const std::string made = App()->projectFilePath().toStdString();
    ASSERT_TRUE(fs::is_regular_file(made)) << made;
    const fs::path loose = *scratch / "loose";
    fs::create_directories(loose);
    for (const char* name : {"first.fwd", "second.fwd"}) {
        fs::copy_file(made, loose / name);
    }
    EXPECT_EQ(Window()->windowTitle().toStdString(), "Made.mfw");
    for (const char* name : {"first.fwd", "second.fwd"}) {
        // The program takes a file once its main window is in front again (the load of the one
        // before may still show its progress under load).
        ASSERT_TRUE(SpinUntil([&] { return delegate->canTakeHandOver(); }, 30000)) << name;
        ASSERT_TRUE(delegate->openFile(QString::fromStdString((loose / name).string()))) << name;
        ASSERT_TRUE(SpinUntil([&] { return App()->hasProject() && App()->projectFilePath().endsWith(QLatin1String(name)); },
                              60000))
            << name;
        Idle();
        EXPECT_EQ(Window()->windowTitle().toStdString(), name);
    }

    // A project file whose text stops inside a string.
    std::string text;
    {
        std::ifstream in(made);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t quote = text.find('"', text.size() / 2);
    ASSERT_NE(quote, std::string::npos);
    const fs::path broken = loose / "broken.fwd";
    std::ofstream(broken) << text.substr(0, quote + 1) << "cut here";
    ASSERT_TRUE(delegate->openFile(QString::fromStdString(broken.string())));
    QString shown;
    ASSERT_TRUE(SpinUntil(
        [&] {
            for (auto* sheet : Window()->findChildren<LFileLoadWindowController*>()) {
                if (sheet->isVisible() && sheet->textView() != nullptr && sheet->textView()->isVisible()) {
                    shown = sheet->textView()->toPlainText();
                }
            }
            return !shown.isEmpty();
        },
        60000))
        << "the load panel's reason";
    EXPECT_TRUE(shown.contains(QLatin1String(" at offset "))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1String(". at "))) << shown.toStdString();
    for (auto* sheet : Window()->findChildren<LFileLoadWindowController*>()) {
        if (sheet->isVisible()) {
            fwtest::ClickThroughWindow(sheet->okButton());
        }
    }
    Idle();
}


// On a 1366 x 768 screen every window keeps all its buttons on the screen and within reach of a
// click (run in a process of its own on such a screen, below), every sub-editor's caption has its
// room, and each sub-editor closes with its Done clicked through its window.
TEST_F(ProgramWindowsTest, EveryWindowKeepsItsButtonsOnA1366x768Screen) {
    ScopedEnv screen("FW_TEST_SCREEN", "1366x768x24");
    RunOnItsOwn("DISABLED_EveryWindowKeepsItsButtonsOnTheScreen");
}

// On a full-HD screen at Qt's scale factor 2 (960 x 540 points) the Speed Editor keeps its buttons
// on the screen and each caption its room, and closes with its Done (run in a process of its own at
// that scale, below).
TEST_F(ProgramWindowsTest, TheSpeedEditorFitsAFullHdScreenAtScale2) {
    RunOnAFullHdScreenAtScale2("DISABLED_TheSpeedEditorFitsTheScreen");
}

// Run by the test above.
TEST_F(ProgramWindowsTest, DISABLED_TheSpeedEditorFitsTheScreen) {
    ASSERT_NE(std::getenv("QT_SCALE_FACTOR"), nullptr);
    std::vector<std::string> found;
    bool closed = false;
    walk.within["VESubWindowController"] = [&](QDialog& dialog) {
        const QString name = QStringLiteral("sub-editor ") + dialog.windowTitle();
        for (std::string& problem : fwtest::ButtonsOffTheScreen(name, &dialog)) {
            found.push_back(std::move(problem));
        }
        for (std::string& problem : fwtest::TextFitProblems(name, &dialog)) {
            found.push_back(std::move(problem));
        }
        auto* done = dialog.findChild<QAbstractButton*>(QStringLiteral("doneButton"));
        if (done == nullptr || !done->isVisible()) {
            ADD_FAILURE() << name.toStdString() << ": no Done button in view";
            dialog.reject();
            return;
        }
        fwtest::ClickThroughWindow(done);
        closed = SpinUntil([&] { return !dialog.isVisible(); }, 10000);
    };
    const fwtest::WindowWalk::Visit shown = [](const QString&, QWidget*) {};  // `within` looks at it
    MakeWalkProject(shown);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Window()->screen()->geometry().size(), QSize(960, 540));
    walk.visit = shown;  // the project's making let it go
    ASSERT_TRUE(SelectOnMainTrack(1000.0));
    QAbstractButton* speed = View()->toolbar()->button(QStringLiteral("changeSpeedBtn"));
    ASSERT_NE(speed, nullptr);
    const size_t before = walk.seen.size();
    speed->click();  // on this screen it may be in the toolbar's "more" menu
    SpinUntil([&] { return walk.seen.size() > before && QApplication::activeModalWidget() == nullptr; }, 30000);
    EXPECT_GT(walk.seen.size(), before) << "Speed opened no window";
    EXPECT_TRUE(closed) << "the Speed Editor did not close with its Done";
    for (const std::string& problem : found) {
        ADD_FAILURE() << problem;
    }
}

// On a full-HD screen at Qt's scale factor 2 (a desktop at 200 %: 960 x 540 points) the new-project
// window keeps all its buttons on the screen (run in a process of its own at that scale, below).
TEST_F(ProgramWindowsTest, TheNewProjectWindowFitsAFullHdScreenAtScale2) {
    RunOnAFullHdScreenAtScale2("DISABLED_TheNewProjectWindowKeepsItsButtonsOnTheScreen");
}

// Run by the test above.
TEST_F(ProgramWindowsTest, DISABLED_TheNewProjectWindowKeepsItsButtonsOnTheScreen) {
    ASSERT_NE(std::getenv("QT_SCALE_FACTOR"), nullptr);
    HardwareTested();
    std::vector<std::string> found;
    bool seen = false;
    walk.handlers["NewProjWndController"] = [&](QDialog& dialog) {
        return MakeProjectIn(dialog, QStringLiteral("Dense"), [&](QDialog& window) {
            seen = true;
            found = fwtest::ButtonsOffTheScreen(QStringLiteral("NewProjWndController"), &window);
        });
    };
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(SpinUntil([this] { return MainOnScreen() && App()->hasProject(); }, 60000));
    EXPECT_TRUE(seen);
    for (const std::string& problem : found) {
        ADD_FAILURE() << problem;
    }
}

// Run by the test above on the screen FW_TEST_SCREEN names: the walk over the program's windows with
// the advanced text editor of a title and the audio editor's equaliser besides.
TEST_F(ProgramWindowsTest, DISABLED_EveryWindowKeepsItsButtonsOnTheScreen) {
    ASSERT_NE(std::getenv("FW_TEST_SCREEN"), nullptr);
    std::vector<std::string> found;
    QStringList checked;
    const auto check = [&](const QString& name, QWidget* window) {
        checked << name;
        for (std::string& problem : fwtest::ButtonsOffTheScreen(name, window)) {
            found.push_back(std::move(problem));
        }
    };
    const QStringList windows = {QStringLiteral("NewProjWndController"), QStringLiteral("PWKPreferenceWindowController"),
                                 QStringLiteral("preferences pane"), QStringLiteral("NewExportWndController"),
                                 QStringLiteral("audio editor")};
    const auto visit = [&](const QString& name, QWidget* window) {
        if (name == QLatin1String("VESubWindowController")) {
            // A sub-editor also gives each caption its room (its rows are narrowest here).
            const QString editor = QStringLiteral("sub-editor ") + window->windowTitle();
            check(editor, window);
            for (std::string& problem : fwtest::TextFitProblems(editor, window)) {
                found.push_back(std::move(problem));
            }
            return;
        }
        for (const QString& listed : windows) {
            if (name.startsWith(listed)) {
                check(name, window);
            }
        }
    };
    // Each sub-editor ends with its Done.
    int donePressed = 0;
    walk.within["VESubWindowController"] = [&](QDialog& dialog) {
        QAbstractButton* done = nullptr;
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if ((button->objectName() == QLatin1String("doneButton") || button->objectName() == QLatin1String("applyButton")) &&
                button->isVisible() && button->window() == &dialog) {
                done = button;
            }
        }
        if (done == nullptr) {
            ADD_FAILURE() << dialog.windowTitle().toStdString() << ": no Done button in view";
            return;
        }
        fwtest::ClickThroughWindow(done);
        if (SpinUntil([&] { return !dialog.isVisible(); }, 10000)) {
            ++donePressed;
        } else {
            ADD_FAILURE() << dialog.windowTitle().toStdString() << " did not close with its Done";
        }
    };
    MakeWalkProject(visit);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Window()->screen()->geometry().size(), QSize(1366, 768));
    // The project's duration stays on the timeline's toolbar; commands went to its "more" menu.
    QLabel* duration = View()->timelineDurationLabel();
    EXPECT_TRUE(duration->isVisible()) << "the duration is in the \"more\" menu";
    const QRect durationRect(duration->mapToGlobal(QPoint(0, 0)), duration->size());
    EXPECT_TRUE(Window()->screen()->availableGeometry().contains(durationRect));
    WalkEveryWindow(visit);
    ASSERT_FALSE(HasFatalFailure());
    walk.visit = visit;  // the walk's end let it go

    // The advanced text editor of a text added with the toolbar's Text, from its panel's "Advanced
    // Edit".
    QAbstractButton* addText = View()->toolbar()->button(QStringLiteral("opAddTextButton"));
    ASSERT_NE(addText, nullptr);
    addText->click();  // on this screen it may be in the toolbar's "more" menu
    Idle();
    QPushButton* advanced = nullptr;
    ASSERT_TRUE(SpinUntil(
        [&] {
            Idle();
            auto* pane = dynamic_cast<EditorPropertyPane*>(View()->curPropertyVC());
            auto* panel = pane != nullptr ? pane->findChild<TextEditorViewController*>() : nullptr;
            auto* module = panel != nullptr ? dynamic_cast<TextEditorOpt*>(panel->moduleWithCode(MODULE_TEXT_EDITOR))
                                            : nullptr;
            if (module == nullptr || !module->editBtn()->isVisible()) {
                return false;
            }
            advanced = module->editBtn();
            panel->scrollArea()->ensureWidgetVisible(advanced);
            return true;
        },
        10000))
        << "the added text's panel with Advanced Edit";
    QTest::qWait(150);
    const size_t before = walk.seen.size();
    fwtest::ClickThroughWindow(advanced);
    SpinUntil([&] { return walk.seen.size() > before && QApplication::activeModalWidget() == nullptr; }, 30000);
    EXPECT_GT(walk.seen.size(), before) << "Advanced Edit opened no window";
    Idle();

    // The audio editor's equaliser (a window of its own over the editor).
    walk.within["LAudioEditorController"] = [&](QDialog& dialog) {
        auto& editor = dynamic_cast<LAudioEditorController&>(dialog);
        if (!SpinUntil([&] { return editor.waveManager()->loadSucceeded() && editor.progressOverlay()->isHidden(); },
                       30000)) {
            ADD_FAILURE() << "the audio editor did not load";
        } else {
            fwtest::ClickThroughWindow(editor.button(QStringLiteral("selectAllButton")));
            QPushButton* equaliser = editor.button(QStringLiteral("equalizerButton"));
            if (!SpinUntil([&] { return equaliser->isEnabled(); }, 5000)) {
                ADD_FAILURE() << "no equaliser button after Select All";
            } else {
                bool seen = false;
                QTimer poll;
                poll.setInterval(50);
                QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
                    AEEqualizerWindowController* window = editor.equalizerWindowController();
                    if (window == nullptr || !window->isVisible() || window->windowHandle() == nullptr ||
                        !window->windowHandle()->isExposed()) {
                        return;
                    }
                    poll.stop();
                    QTest::qWait(150);
                    check(QStringLiteral("equaliser"), window);
                    seen = true;
                    window->reject();
                });
                poll.start();
                fwtest::ClickThroughWindow(equaliser);
                EXPECT_TRUE(SpinUntil([&] { return seen && QApplication::activeModalWidget() == &editor; }, 30000))
                    << "the equaliser did not open and close";
                poll.stop();
            }
        }
        editor.setQuitType(LAudioEditorController::kDiscard);
        editor.closeDirectly();
    };
    ASSERT_TRUE(SelectOnMainTrack(1000.0, TRACK_KIND_AUDIO)) << "the music clip";
    QAbstractButton* audioEditor = View()->toolbar()->button(QStringLiteral("opAudioEditorButton"));
    ASSERT_NE(audioEditor, nullptr);
    const size_t opened = walk.seen.size();
    audioEditor->click();  // on this screen it may be in the toolbar's "more" menu
    SpinUntil([&] { return walk.seen.size() > opened && QApplication::activeModalWidget() == nullptr; }, 60000);
    walk.within.erase("LAudioEditorController");

    const QString all = checked.join(QStringLiteral(", "));
    for (const char* name : {"NewProjWndController", "PWKPreferenceWindowController", "NewExportWndController",
                             "sub-editor Crop", "sub-editor Motion Editor", "sub-editor Color Editor",
                             "sub-editor Speed Editor", "audio editor", "equaliser"}) {
        EXPECT_TRUE(checked.contains(QString::fromLatin1(name))) << name << " was not seen; seen: " << all.toStdString();
    }
    EXPECT_EQ(donePressed, 5) << "the crop, motion, colour, speed and text editors closed with Done; seen: "
                              << all.toStdString();
    for (const std::string& problem : found) {
        ADD_FAILURE() << problem;
    }
}

}  // namespace

// The split between the preview and the timeline is the same at every start and every reopen of a
// project: the timeline area's top edge, in the window, is where the first start put it.
// The first start's window is made before the hardware test and shown after it (its view has its
// size before it shows); a later start shows it at once.
TEST_F(ProgramWindowsTest, TheTimelineBeginsAtTheSameHeightAtEveryStartAndReopen) {
    const auto timelineTop = [this] {
        QWidget* area = View()->mainSplitView()->widget(1);
        return area->mapTo(Window(), QPoint(0, 0)).y();
    };
    std::vector<int> tops;
    QString project;
    // Start 0 is a first start (the hardware test, a new project); starts 1 and 3 are handed the
    // project, start 2 makes another; each opens the first project again in the running program.
    for (int start = 0; start < 4; ++start) {
        const bool handedOver = start % 2 == 1;
        walk.handlers.erase("NewProjWndController");
        if (!handedOver) {
            walk.handlers["NewProjWndController"] = [start](QDialog& dialog) {
                return MakeProjectIn(dialog, QStringLiteral("Split%1").arg(start));
            };
        }
        ASSERT_TRUE(Launch(handedOver ? project : QString())) << "start " << start;
        if (start == 0) {
            ASSERT_TRUE(SpinUntil([this] { return FirstRunButton() != nullptr && FirstRunButton()->isVisible(); },
                                  60000))
                << "the first-run hardware test";
            QTest::qWait(1500);  // the test's window laid out at its size
            RunHardwareTest();
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_TRUE(SpinUntil([this] { return MainOnScreen() && App()->hasProject(); }, 60000)) << "start " << start;
        Idle();
        QTest::qWait(300);
        tops.push_back(timelineTop());
        if (project.isEmpty()) {
            project = QString::fromStdString(App()->c_app()->GetCurrentProject()->folder);
        }
        // The same project opened again in the running program.
        ASSERT_TRUE(delegate->openFile(project)) << "start " << start;
        ASSERT_TRUE(SpinUntil([this] { return App()->hasProject(); }, 60000));
        Idle();
        QTest::qWait(300);
        tops.push_back(timelineTop());
        StopProgram();
    }
    std::string all;
    for (const int top : tops) {
        all += std::to_string(top) + " ";
    }
    for (const int top : tops) {
        EXPECT_EQ(top, tops.front()) << "the timeline's top at each start and reopen: " << all;
    }
}


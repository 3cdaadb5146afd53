// The first-run hardware test, the preferences and the shortcuts window in real windows on the
// private X server, over the program's start-up with the real engine behind the bridge (temporary
// home, render nodes looked up in an empty folder, the installed ffmpeg): the test's button runs the
// series, every GPU row ends unsupported and the result panel slides in; "Next Step" shows the main
// window; Ctrl+, opens the four panes, whose auto-save interval field is stepped with the mouse; the
// Help command shows the 29 shortcuts in two columns. The screen is read back at the widgets'
// rectangles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <filesystem>
#include <functional>

#include "EditorCoordinationFixture.h"
#include "SpineFixture.h"
#include "base/BuildPlace.h"
#include "bridge/AppConfWrapper.h"
#include "controls/HADTableView.h"
#include "controls/LStepperField.h"
#include "library/AppNodeFactory.h"
#include "platform/ChildProcess.h"
#include "shell/HADFirstRunViewController.h"
#include "shell/HardwareAccelManager.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/EditorProjectLoader.h"
#include "shell/PWKPreferenceWindowController.h"
#include "shell/PreferenceEditorPane.h"
#include "shell/PreferenceSettingChanges.h"
#include "shell/VE2ViewController.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "shell/PreferenceGeneralPane.h"
#include "shell/PreferenceWindows.h"
#include "shell/VEAppShortcutsWindowController.h"
#include "shell/VEGPUSettingViewController.h"
#include "controls/HADTableIconHelper.h"
#include "support/RgbWithin.h"
#include "support/SpinEventLoop.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "MainWindowScreen.h"

namespace {

using Rgb = std::array<int, 3>;
bool Red(const Rgb& c) { return c[0] > 170 && c[1] < 120 && c[2] < 110; }
bool Green(const Rgb& c) { return c[1] > 150 && c[0] < 110 && c[2] < 140; }
bool Light(const Rgb& c) { return c[0] > 140 && c[1] > 140 && c[2] > 140; }
bool Bright(const Rgb& c) { return c[0] > 0xb8 && c[1] > 0xb8 && c[2] > 0xb8; }
bool MidGrey(const Rgb& c) { return c[0] > 0x60 && c[0] < 0xa8 && std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12; }

// The pixels of `window` once `ready` holds for them (bounded wait).
std::unique_ptr<WindowPixels> GrabWindowWhen(::Display* x, QWidget* window,
                                             const std::function<bool(const WindowPixels&)>& ready) {
    std::unique_ptr<WindowPixels> shot;
    const bool seen = QTest::qWaitFor(
        [&] {
            XSync(x, kXlibFalse);
            shot = std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), window->width(),
                                                  window->height());
            return shot->valid() && ready(*shot);
        },
        10000);
    EXPECT_TRUE(seen) << "the window never showed what was expected";
    return shot;
}

int Count(const WindowPixels& pixels, const QRect& rect, bool (*match)(const Rgb&)) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            n += match(pixels.rgb(x, y));
        }
    }
    return n;
}

QRect InWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

// Runs `command` (which returns when its modal window closed); `act` plays the user on the modal
// window of type T once it is up and active, and closes it by answering true. Popups are closed
// first; gives up (closing the window) after 300 polls.
template <typename T>
T* DriveModalWindow(const std::function<void()>& command, const std::function<bool(T*)>& act) {
    T* seen = nullptr;
    int attempts = 0;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        QWidget* modal = QApplication::activeModalWidget();
        T* window = dynamic_cast<T*>(modal);
        if (++attempts > 300) {
            ADD_FAILURE() << "the window never showed or never finished; modal: "
                          << (modal != nullptr ? modal->metaObject()->className() : "none");
            if (modal != nullptr) {
                modal->close();
            }
            poll.stop();
            return;
        }
        if (window == nullptr || !window->isVisible() || !window->isActiveWindow()) {
            return;
        }
        seen = window;
        if (act(window)) {
            poll.stop();
            window->close();
        }
    });
    poll.start();
    command();
    poll.stop();
    return seen;
}

class FirstRunPrefShortcutWindowTest : public SpineFixture {
protected:
    void SetUp() override {
        if (!WindowEnvironment::why().empty()) {
            GTEST_FAIL() << "no X server could be started (" << WindowEnvironment::why() << ")";
        }
        SpineFixture::SetUp();
        InstallLibraryNodeFactory();
        std::filesystem::create_directories(scratch / "no-nodes");
        manager = std::make_unique<HardwareAccelManager>();  // reads the (absent) cache of this home
        manager->setRenderNodeFolderForTesting(scratch / "no-nodes");
        RegisterPreferenceWindows(registry, &alerts, manager.get());
        const auto make = registry.makeFirstRunView;
        registry.makeFirstRunView = [this, make] {
            auto view = make();
            firstRun = dynamic_cast<HADFirstRunViewController*>(view.get());
            return view;
        };
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
    }
    void TearDown() override {
        if (x_ != nullptr) {
            XCloseDisplay(x_);
        }
        SpineFixture::TearDown();
    }
    // The pixels of `window` once `ready` holds for them (bounded wait).
    std::unique_ptr<WindowPixels> GrabWhen(QWidget* window, const std::function<bool(const WindowPixels&)>& ready) {
        return GrabWindowWhen(x_, window, ready);
    }
    template <typename T>
    T* DriveModal(const std::function<void()>& command, const std::function<bool(T*)>& act) {
        return DriveModalWindow<T>(command, act);
    }
    // Ctrl+, in the active main window, retried until `opened` says the preferences came (the key
    // acts only once the window is active).
    static void PressPreferencesKey(QWidget* main, const std::function<bool()>& opened) {
        for (int tries = 0; tries < 10 && !opened(); ++tries) {
            main->activateWindow();
            SpinUntil([&] { return main->isActiveWindow(); }, 2000);
            QTest::keyClick(main, Qt::Key_Comma, Qt::ControlModifier);
        }
    }

    std::unique_ptr<HardwareAccelManager> manager;
    HADFirstRunViewController* firstRun = nullptr;
    ::Display* x_ = nullptr;
};

TEST_F(FirstRunPrefShortcutWindowTest, TheFirstRunTestThenPreferencesAndShortcuts) {
    ASSERT_FALSE(manager->detected());
    ASSERT_TRUE(LaunchToWindow());
    // After the splash the first-run view, six test rows, waits for its button.
    ASSERT_NE(firstRun, nullptr);
    QWidget* view = firstRun->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    EXPECT_FALSE(delegate->videoEditorController()->isVisible());
    EXPECT_EQ(firstRun->formView()->rowCount() - 1, 6);
    QTest::mouseClick(firstRun->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(firstRun->runningTest());
    ASSERT_TRUE(SpinUntil([&] { return firstRun->actionTag() == 200; }, 30000)) << "the six tests end within seconds";
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(firstRun->outcomeCellState(row, 3), "AEHADNonSupport");
    }
    ASSERT_TRUE(SpinUntil([&] { return !firstRun->formView()->isVisible(); }, 5000)) << "the panel slid in";
    // On screen: the non-support pictures at the GPU groups' image rectangles, the software
    // records' "4K (4096x2160)" in the CPU value labels.
    using G = HADFirstRunViewController;
    const QRect gpuImages[] = {InWindow(firstRun->group(G::kH264Gpu).encoderImageView),
                               InWindow(firstRun->group(G::kH265Gpu).statusImageView)};
    const QRect cpuImage = InWindow(firstRun->group(G::kH264Cpu).decoderImageView);
    const QRect cpuValues[] = {InWindow(firstRun->group(G::kH264Cpu).maxResLabel),
                               InWindow(firstRun->group(G::kH265Cpu).maxResLabel)};
    auto shot = GrabWhen(view->window(), [&](const WindowPixels& p) {
        return Count(p, gpuImages[0], Red) > 40 && Count(p, gpuImages[1], Red) > 40 && Count(p, cpuImage, Green) > 40 &&
               Count(p, cpuValues[0], Light) > 20 && Count(p, cpuValues[1], Light) > 20;
    });
    EXPECT_GT(Count(*shot, gpuImages[0], Red), 40);
    EXPECT_EQ(Count(*shot, gpuImages[0], Green), 0);
    EXPECT_GT(Count(*shot, cpuImage, Green), 40);
    EXPECT_GT(Count(*shot, cpuValues[1], Light), 20);
    // "Next Step": the main window, and the result saved.
    QTest::mouseClick(firstRun->actionButton(), Qt::LeftButton);
    QWidget* main = delegate->videoEditorController();
    ASSERT_TRUE(SpinUntil([&] { return main->isVisible(); }, 10000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    EXPECT_TRUE(std::filesystem::exists(scratch / "data/Morvanta/Framewick/hwaccel"));
    EXPECT_TRUE(HardwareAccelManager().detected()) << "the next start shows no first-run view";
    // The staged program on this home: straight to its main window, no hardware test in its log.
    {
        const std::string logPath = scratch / "data/Morvanta/Framewick/Framewick.log";
        const auto logged = std::filesystem::exists(logPath) ? std::filesystem::file_size(logPath) : 0;
        ChildProcess program;
        std::string why;
        ASSERT_TRUE(program.start(FW_FRAMEWICK_PROGRAM, {"--exit-after-show"}, std::string(), &why)) << why;
        std::atomic<bool> ended{false};
        std::thread guard([&] {
            for (int i = 0; i < 600 && !ended; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!ended) {
                program.kill();  // fails the test below instead of hanging it
            }
        });
        const int status = program.waitForExit([](std::string_view) {}, 200);
        ended = true;
        guard.join();
        EXPECT_EQ(status, 0);
        std::ifstream file(logPath);
        file.seekg(static_cast<std::streamoff>(logged));
        const std::string later((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(later.find("main window shown"), std::string::npos) << later;
        EXPECT_EQ(later.find("Test hardare encoder performance"), std::string::npos) << later;
    }

    // Ctrl+, opens the four panes; the auto-save interval is stepped up with the mouse and auto-save
    // switched off, which greys its title and unit; closing applies the change.
    AppConfWrapper* settings = app()->appSetting();
    settings->setConfigureValue(true, "GeneralAutomaticallySaveProject");
    settings->setConfigureValue(3, "GeneralAutomaticallySaveProjectInterval");
    app()->restartAutosaveTimer();
    QStringList titles;
    int valueLight = 0;
    int unitGrey = 0;
    int unitBright = -1;
    int stage = 0;
    int paintWaits = 0;
    auto* prefs = DriveModal<PWKPreferenceWindowController>(
        [&] { PressPreferencesKey(main, [&] { return stage != 0; }); },
        [&](PWKPreferenceWindowController* window) {
            auto* general = window->findChild<VEGeneralSettingViewController*>();
            if (general == nullptr || !general->isVisible()) {
                return false;
            }
            LStepperField* field = general->autoSaveFrequencyStepperField();
            if (stage == 0) {
                for (const PWKPreferenceObject& pane : window->preferences()) {
                    titles << pane.preferenceTitle().value_or(QString());
                }
                QTest::mouseClick(field->stepperUpButton(), Qt::LeftButton);
                stage = 1;
                return false;
            }
            if (stage == 1) {
                XSync(x_, kXlibFalse);
                WindowPixels pixels(x_, static_cast<Window>(window->winId()), window->width(), window->height());
                valueLight = Count(pixels, InWindow(field->stepperValueField()), Light);
                if (valueLight < 10 && ++paintWaits < 40) {
                    return false;  // not painted yet
                }
                QTest::mouseClick(general->autoSaveCheckbox(), Qt::LeftButton, {},
                                  QPoint(8, general->autoSaveCheckbox()->height() / 2));
                stage = 2;
                return false;
            }
            XSync(x_, kXlibFalse);
            WindowPixels pixels(x_, static_cast<Window>(window->winId()), window->width(), window->height());
            const QRect unit = InWindow(general->unitLabel());
            unitGrey = Count(pixels, unit, MidGrey);
            unitBright = Count(pixels, unit, Bright);
            return unitGrey > 10 || ++stage > 60;
        });
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(titles, (QStringList{"General", "Folder", "Editor", "GPU Setting"}));
    EXPECT_GT(valueLight, 10) << "the stepped value is drawn";
    EXPECT_GT(unitGrey, 10) << "the unit greys with auto-save off";
    EXPECT_EQ(unitBright, 0);
    EXPECT_EQ(settings->getConfigureValue("GeneralAutomaticallySaveProjectInterval", AppConfWrapper::kNumber).toDouble(), 4);
    EXPECT_FALSE(settings->getConfigureValue("GeneralAutomaticallySaveProject", AppConfWrapper::kBool).toBool());
    EXPECT_EQ(app()->autoSaveInterval(), -1) << "closing restarted the timer: off now";

    // Help > Keyboard Shortcuts: 29 entries in two columns, their names drawn in both.
    int leftText = 0;
    int rightText = 0;
    size_t entries = 0;
    auto* shortcuts = DriveModal<VEAppShortcutsWindowController>(
        [&] { delegate->menuAction(QStringLiteral("onApplicationShortcuts"))->trigger(); },
        [&](VEAppShortcutsWindowController* window) {
            entries = window->shortcutsArray().size();
            MouseTrackingCollectionView* grid = window->shortcutCollectionView();
            const QRect first = grid->viewportRectForItem({0, 0}).translated(grid->viewport()->mapTo(window, QPoint()));
            const QRect second = grid->viewportRectForItem({0, 1}).translated(grid->viewport()->mapTo(window, QPoint()));
            XSync(x_, kXlibFalse);
            WindowPixels pixels(x_, static_cast<Window>(window->winId()), window->width(), window->height());
            leftText = Count(pixels, first, Light);
            rightText = Count(pixels, second, Light);
            return (leftText > 20 && rightText > 20 && first.y() == second.y() && second.x() > first.right());
        });
    ASSERT_NE(shortcuts, nullptr);
    EXPECT_EQ(entries, 29u);
    EXPECT_GT(leftText, 20);
    EXPECT_GT(rightText, 20);
}

// The program's own preferences window, "GPU Setting": the hardware pane's Test runs the series
// with Debian's ffmpeg (each run held half a second, so a grab meets it running) against a
// render-node file that is no device; spinners turn in the rows not tested yet and the button is disabled; at the
// end the summary shows the non-support mark in both GPU groups and the support mark in the CPU
// ones, and the results are saved for the next start.
TEST_F(FirstRunPrefShortcutWindowTest, TheProgramsGpuPaneRunsTheHardwareTestOnScreen) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/ffmpeg"));
    const std::string tool = scratch / "ffmpeg";
    std::ofstream(tool) << "#!/bin/sh\nsleep 0.5\nexec /usr/bin/ffmpeg \"$@\"\n";
    ::chmod(tool.c_str(), 0755);
    manager->setFfmpegProgramForTesting(tool);
    // A render-node file that is no device: ffmpeg runs each GPU row and its encoders cannot open.
    std::filesystem::create_directories(scratch / "nodes");
    std::ofstream(scratch / "nodes/renderD128") << "";
    manager->setRenderNodeFolderForTesting(scratch / "nodes");
    registry.hardwareDetected = [] { return true; };  // straight to the main window
    ASSERT_TRUE(LaunchToWindow());
    QWidget* main = delegate->videoEditorController();
    ASSERT_TRUE(SpinUntil([&] { return main->isVisible(); }, 10000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ASSERT_FALSE(manager->detected());

    using G = HADPreferenceViewController;
    auto lightGrey = [](const Rgb& c) { return c[0] > 0x80 && std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12; };
    auto red = [](const Rgb& c) { return RgbWithin(c, HADTableIconHelper::nonSupportColor().rgb(), 12); };
    auto green = [](const Rgb& c) { return RgbWithin(c, HADTableIconHelper::supportColor().rgb(), 12); };
    int stage = 0;
    int idlePolls = 0;
    int spinnerRows = 0;
    bool buttonDisabledWhileRunning = false;
    int gpuRed[2] = {0, 0};
    int gpuGreen[2] = {-1, -1};
    int cpuGreen[2] = {0, 0};
    QString gpuMax[2];
    QString cpuMax[2];
    auto* prefs = DriveModal<PWKPreferenceWindowController>(
        [&] { PressPreferencesKey(main, [&] { return stage != 0; }); },
        [&](PWKPreferenceWindowController* window) {
            if (stage == 0) {
                QListWidget* list = window->preferenceList();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualItemRect(list->item(3)).center());
                stage = 1;
                return false;
            }
            auto* gpu = window->findChild<VEGPUSettingViewController*>();
            G* had = gpu != nullptr ? gpu->hrvc() : nullptr;
            if (had == nullptr || !had->isVisible()) {
                return false;
            }
            if (stage == 1) {
                QTest::mouseClick(had->actionButton(), Qt::LeftButton);
                stage = 2;
                return false;
            }
            if (stage == 2) {
                if (!had->isTestRunning()) {
                    if (++idlePolls > 100) {
                        stage = 3;  // never seen running: fails below
                    }
                    return false;
                }
                buttonDisabledWhileRunning = !had->actionButton()->isEnabled();
                HADTableView* table = had->formView();
                const int encoder = table->columnOfIdentifier(QStringLiteral("Encoder"));
                XSync(x_, kXlibFalse);
                WindowPixels pixels(x_, static_cast<Window>(window->winId()), window->width(), window->height());
                int rows = 0;
                for (int row = 1; row <= 6; ++row) {
                    if (had->formDatas()[static_cast<size_t>(row - 1)].allowEncode != -1) {
                        continue;
                    }
                    QWidget* cell = table->cellWidget(row, encoder);
                    if (cell != nullptr && cell->isVisible() && Count(pixels, InWindow(cell), lightGrey) >= 4) {
                        ++rows;
                    }
                }
                if (rows > 0) {
                    spinnerRows = rows;
                    stage = 3;
                }
                return false;
            }
            if (had->isTestRunning() || !had->showsSummary() || had->nextStepView()->pos() != QPoint(0, 0)) {
                return false;
            }
            XSync(x_, kXlibFalse);
            WindowPixels pixels(x_, static_cast<Window>(window->winId()), window->width(), window->height());
            const G::Group gpus[] = {G::kH264, G::kH265};
            const G::Group cpus[] = {G::kH264CPU, G::kH265CPU};
            for (int i = 0; i < 2; ++i) {
                gpuRed[i] = Count(pixels, InWindow(had->group(gpus[i]).stateView), red);
                gpuGreen[i] = Count(pixels, InWindow(had->group(gpus[i]).stateView), green);
                cpuGreen[i] = Count(pixels, InWindow(had->group(cpus[i]).stateView), green);
                gpuMax[i] = had->group(gpus[i]).maxResLabel->text();
                cpuMax[i] = had->group(cpus[i]).maxResLabel->text();
            }
            return gpuRed[0] > 20 && gpuRed[1] > 20 && cpuGreen[0] > 20 && cpuGreen[1] > 20;
        });
    ASSERT_NE(prefs, nullptr);
    EXPECT_GT(spinnerRows, 0) << "spinners in the rows not tested yet";
    EXPECT_TRUE(buttonDisabledWhileRunning);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(gpuRed[i], 20) << "the non-support mark in GPU group " << i;
        EXPECT_EQ(gpuGreen[i], 0);
        EXPECT_EQ(gpuMax[i], QStringLiteral("N/A"));
        EXPECT_GT(cpuGreen[i], 20) << "the support mark in CPU group " << i;
        EXPECT_EQ(cpuMax[i], QStringLiteral("4K (4096x2160)"));
    }
    EXPECT_TRUE(manager->detected());
    EXPECT_TRUE(HardwareAccelManager().detected()) << "the results are saved for the next start";
}

// The Editor pane's clip pictures, in the real main window over a project with a 2 s clip: with
// pictures on the clip shows thumbnails along its length; unticked in the preferences window and the
// window closed, the row redraws the clip with its one cover picture and "VideoTrackSnapShot" is 0.
class PrefPaneClipPictureWindowTest : public MainWindowScreen<shelltest::EditorCoordinationFixture> {};

bool Colourful(const Rgb& c) {
    const QColor colour(c[0], c[1], c[2]);
    return colour.saturation() > 90 && colour.value() > 70;
}

TEST_F(PrefPaneClipPictureWindowTest, UntickingClipPicturesRedrawsTheClipWithItsCoverOnly) {
    ASSERT_TRUE(OpenWithDemo());
    VE2ViewController* view = window->videoEditorView();
    view->projectLoader()->reloadTimelineDataAndUI();
    QTest::qWait(100);
    AppConfWrapper* settings = wrapper->appSetting();
    ASSERT_TRUE(settings->getConfigureValue("VideoTrackSnapShot", AppConfWrapper::kBool).toBool());
    ASSERT_NE(PutClip(2.0), nullptr);
    LTimelineTableView* table = view->timelineWidgets()->table();
    const int row = RowOfType(1);
    ASSERT_GE(row, 0);
    LTimelineTableCellView* cell = nullptr;
    ASSERT_TRUE(SpinUntil(
        [&] {
            cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(row));
            return cell != nullptr && !cell->clipCells().empty();
        },
        10000));
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 4000);
    QTest::qWait(300);
    LTimelineClipView* clip = cell->clipCells().front();
    auto tail = [&] {
        // The clip's right half, where only further thumbnails put colour.
        const QRect body(cell->mapTo(window.get(), clip->geometry().topLeft()), clip->geometry().size());
        return QRect(body.x() + body.width() / 2, body.y() + 4, body.width() / 2 - 4, body.height() - 8);
    };
    ASSERT_GT(tail().width(), 60);
    int before = 0;
    ASSERT_TRUE(SpinUntil([&] { return (before = Count(*Grab(), tail(), Colourful)) > 300; }, 20000))
        << "thumbnails along the clip: " << before;

    // The preferences as the command runs them: the Editor pane's box unticked, the window closed.
    PreferenceSettingChanges changes(wrapper.get(), PreferenceSettingChanges::RealActions(wrapper.get(), [view] {
                                         return view->currPlayer();
                                     }));
    changes.perferencesWndWillDisplay();
    modals.answer = [](QDialog& dialog) { return dialog.exec(); };  // the real modal run
    int stage = 0;
    auto* prefs = DriveModalWindow<PWKPreferenceWindowController>(
        [&] { RunPreferencesWindow(window.get(), MakePreferencePanes(wrapper.get(), &alerts)); },
        [&](PWKPreferenceWindowController* prefsWindow) {
            auto* editor = prefsWindow->findChild<VEEditorSettingViewController*>();
            if (stage == 0) {
                QListWidget* list = prefsWindow->preferenceList();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
                stage = 1;
                return false;
            }
            if (editor == nullptr || !editor->isVisible()) {
                return false;
            }
            QCheckBox* box = editor->trackSnapshotEnableButton();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            return !box->isChecked();
        });
    modals.answer = nullptr;
    ASSERT_NE(prefs, nullptr);
    changes.perferencesWndWillClose();
    EXPECT_EQ(settings->getConfigureValue("VideoTrackSnapShot", AppConfWrapper::kNumber).toDouble(), 0);
    int after = before;
    EXPECT_TRUE(SpinUntil([&] { return (after = Count(*Grab(), tail(), Colourful)) < before / 10; }, 10000))
        << "the clip's right half still shows " << after << " coloured pixels (" << before << " before)";
}

}  // namespace

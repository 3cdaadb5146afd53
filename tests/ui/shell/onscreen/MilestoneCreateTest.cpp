// The milestone's create step in real windows: the main window opens on a fresh home without a
// project, the new-project window comes up over it (read back through the X server: its 0x292929,
// the preset's title, the proposed name), a click on New makes Demo, and the main window shows
// "Demo.mfw" and "1080P".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <array>

#include "ProjectWindowStandIns.h"
#include "ShellFixture.h"
#include "controls/ColorBGButtons.h"
#include "controls/DarkPopups.h"
#include "shell/EditorProjectLoader.h"
#include "shell/NewProjWndController.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "MainWindowScreen.h"

namespace {

// The new-project window as the program opens it: through the editor view's loader.
struct LoaderWindows : StandInWindows {
    void showNewProjectWindow() override {
        StandInWindows::showNewProjectWindow();
        if (window != nullptr) {
            window->videoEditorView()->projectLoader()->showNewProjWnd();
        }
    }
    // Borrowed, not owned: the test sets it once the window is constructed, and releaseWindows
    // clears it before the window is destroyed.
    VideoEditorWndController* window = nullptr;
};

class MilestoneCreateTest : public MainWindowScreen<ShellFixture> {
protected:
    // Order matters: the borrowed pointer goes first, so no request can reach a window being
    // destroyed. The base then destroys the window, and the X connection closes last; display()
    // would open a new one if called again.
    void releaseWindows() override {
        loaderWindows.window = nullptr;
        MainWindowScreen::releaseWindows();
        x_.reset();
    }
    // Light (text) pixels in `rect` of the grab.
    static int LightPixels(const WindowPixels& pixels, const QRect& rect) {
        // QRect's right() and bottom() are the last pixels inside the rectangle, hence the
        // inclusive loops.
        int count = 0;
        for (int py = rect.top(); py <= rect.bottom(); ++py) {
            for (int px = rect.left(); px <= rect.right(); ++px) {
                const std::array<int, 3> rgb = pixels.rgb(px, py);
                // All three channels must pass 110, so the 0x29 (41) background and a pure red of
                // 255, 0, 0 both count as nothing.
                count += rgb[0] > 110 && rgb[1] > 110 && rgb[2] > 110 ? 1 : 0;
            }
        }
        return count;
    }

    LoaderWindows loaderWindows;
    ScriptedModalRunner runner;
    StandInPanels panels;
};

// The tolerance applies to each channel separately: with 0x29 (41) and the default 2, values from
// 39 to 43 pass.
bool MilestoneCreateNear(const std::array<int, 3>& rgb, int r, int g, int b, int tolerance = 2) {
    return std::abs(rgb[0] - r) <= tolerance && std::abs(rgb[1] - g) <= tolerance && std::abs(rgb[2] - b) <= tolerance;
}

TEST_F(MilestoneCreateTest, CreateStep) {
    ASSERT_TRUE(Start());
    const std::string work = scratch / "work";
    std::filesystem::create_directories(work);
    // Set before the window opens, so the project lands in the scratch folder, where the file
    // checks at the end look for it.
    wrapper->appSetting()->setConfigureValue(QString::fromStdString(work), "ProjectSavePath");

    // The scripted step fills these by reference while the event loop spins below; they are
    // checked only after that wait.
    bool grabbed = false;
    QString proposed;
    QString preset;
    // The person at the new-project window: looks, types the name, clicks New.
    runner.steps.push_back({0, [&](QDialog& dialog) {
                                // A cast to a reference throws std::bad_cast if another kind of
                                // dialog comes up first.
                                auto& newProject = dynamic_cast<NewProjWndController&>(dialog);
                                dialog.show();
                                if (!QTest::qWaitForWindowExposed(&dialog)) {
                                    // ASSERT macros return void and cannot be used in a lambda
                                    // that returns a value, so failures are recorded and 0 is
                                    // returned by hand.
                                    ADD_FAILURE() << "the new-project window was not exposed";
                                    return 0;
                                }
                                QTest::qWait(300);
                                QCoreApplication::processEvents();
                                // Waits until the server has handled this connection's requests;
                                // the False argument keeps queued events.
                                XSync(display(), kXlibFalse);
                                WindowPixels pixels(display(), static_cast<Window>(dialog.winId()), dialog.width(),
                                                    dialog.height());
                                grabbed = pixels.valid();
                                if (!grabbed) {
                                    return 0;
                                }
                                for (const auto& [px, py] : {std::pair{6, 6}, std::pair{dialog.width() - 6, 6},
                                                             std::pair{6, dialog.height() - 6}}) {
                                    EXPECT_TRUE(MilestoneCreateNear(pixels.rgb(px, py), 0x29, 0x29, 0x29))
                                        << "the window's 0x292929 at " << px << "," << py;
                                }
                                // Maps to the dialog's own origin, which is also the origin of the
                                // grabbed pixels.
                                const auto inDialog = [&dialog](const QWidget* widget) {
                                    return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
                                };
                                preset = newProject.videoResolutionPopup()->currentText();
                                proposed = newProject.nameField()->text();
                                const QRect popup = inDialog(newProject.videoResolutionPopup());
                                // The inset drops the edges and 30 pixels at the right: a 200 x 24
                                // popup would be counted over 162 x 16.
                                EXPECT_GT(LightPixels(pixels, popup.adjusted(8, 4, -30, -4)), 30) << "the preset's title";
                                const QRect name = inDialog(newProject.nameField());
                                EXPECT_GT(LightPixels(pixels, name.adjusted(2, 2, -2, -2)), 30) << "the proposed name";

                                // Replaces the proposed name, which was read and measured above;
                                // the folder and title checks rely on "Demo".
                                newProject.nameField()->setText("Demo");
                                QTest::mouseClick(newProject.projectNewButton(), Qt::LeftButton);
                                // Read after the click, so the dialog's result reflects what the
                                // New button did.
                                return newProject.newProj();
                            }});

    VideoEditorWndController::Options options;
    options.updates = &updates;
    // The test's own windows object replaces the fixture's, so a new-project request opens the
    // real dialog through the loader.
    options.windows = &loaderWindows;
    options.terminate = [] {};
    options.popupTimer = false;
    window = std::make_unique<VideoEditorWndController>(wrapper.get(), options);
    loaderWindows.window = window.get();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // With no project the new-project window opens (0.1 s after launch) and is answered above.
    ASSERT_TRUE(SpinUntil([this] { return !runner.names.empty() && wrapper->hasProject(); }, 20000));
    Idle();
    // front() is valid because the wait above required a non-empty list.
    ASSERT_EQ(runner.names.front(), "NewProjWndController");
    EXPECT_TRUE(grabbed);
    EXPECT_EQ(preset, "1920 x 1080 (16 : 9) 1080P");
    // Only the prefix is compared: year and month joined, a dash, the day, a dash. Whatever
    // follows is left open.
    EXPECT_TRUE(proposed.startsWith(QDate::currentDate().toString("yyyyMM-dd-"))) << proposed.toStdString();

    EXPECT_TRUE(std::filesystem::is_directory(work + "/Demo.mfw"));
    EXPECT_TRUE(std::filesystem::is_regular_file(work + "/Demo.mfw/Demo.fwd"));
    EXPECT_EQ(window->windowTitle(), "Demo.mfw");
    QToolButton* resolution = window->videoEditorView()->projectLoader()->veResolutionPickButton();
    ASSERT_NE(resolution, nullptr);
    // The button carries only the last part of the preset's title checked above.
    EXPECT_EQ(resolution->text(), "1080P");
    EXPECT_TRUE(resolution->isVisible());
}

}  // namespace

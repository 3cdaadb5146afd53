// The program's start in real windows on the private X server: the splash over the real engine
// wrapper and the real video-effect family of the staged install tree shows the counted loading
// percentage inside its label (read back from the server at the label's rectangle) and ends at
// 100 %; in the main window the Play menu's frame keys (Right, Left) step the play-head one frame;
// the resolution picker's grid shows its preset pictures and takes a click on a cell; Save chosen by
// its key on a project of many clips shows the progress sheet a quarter of a second after the key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "SpineClips.h"
#include "app/VideoEffectLoader.h"
#include "base/BuildPlace.h"
#include "resource/ResourceLists.h"
#include "shell/SplashWindow.h"
#include "shell/VE2ViewController.h"
#include "shell/VEResolutionPickWindowController.h"
#include "shell/VideoEditorWndController.h"
// Includes Xlib: included last.
#include "SpineClipsOnScreen.h"

namespace {

// Passes every event on to the application delegate and lets the test look after each plug-in
// progress report, while the loading thread still waits for the report to be handled.
class WatchingDelegate : public AppWrapperDelegate {
public:
    AppWrapperDelegate* target = nullptr;
    std::function<void(double progress)> afterProgress;

    void appWrapperStartLoadPlugin(VideoEditorAppWrapper* wrapper) override { target->appWrapperStartLoadPlugin(wrapper); }
    void appWrapperLoadPluginProgress(VideoEditorAppWrapper* wrapper, double progress, const QString& message) override {
        target->appWrapperLoadPluginProgress(wrapper, progress, message);
        if (afterProgress) {
            afterProgress(progress);
        }
    }
    void appWrapperFinishedLoadPlugin(VideoEditorAppWrapper* wrapper) override {
        target->appWrapperFinishedLoadPlugin(wrapper);
    }
    void appWrapperStartSaveProject(VideoEditorAppWrapper* wrapper) override { target->appWrapperStartSaveProject(wrapper); }
    void appWrapperFinishedSaveProject(VideoEditorAppWrapper* wrapper, bool success, std::error_code error) override {
        target->appWrapperFinishedSaveProject(wrapper, success, error);
    }
};

bool SpineStartWindowLight(const std::array<int, 3>& c) { return c[0] > 180 && c[1] > 180 && c[2] > 180; }

class SpineStartWindowTest : public SpineClipsOnScreenFixture {
protected:
    std::unique_ptr<WindowPixels> Grab(QWidget* window) {
        XSync(x, kXlibFalse);
        return std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), window->width(), window->height());
    }

};

TEST_F(SpineStartWindowTest, TheSplashCountsTheRealEffectLibrariesInItsLabel) {
    WatchingDelegate watch;
    std::vector<QString> shown;  // the label's text after each counted report
    int labelLight = -1;
    int groundLight = -1;
    QString grabbedText;
    AppDelegate::Options options = Options();
    options.makeWrapper = [this, &watch](AppWrapperDelegate* owner) -> std::unique_ptr<VideoEditorAppWrapper> {
        watch.target = owner;
        VideoEditorAppWrapper::Options wrapperOptions;
        wrapperOptions.name = "Framewick";
        wrapperOptions.installPrefix = FW_STAGE_DIR;
        wrapperOptions.alerts = &alerts;
        wrapperOptions.families.videoEffects = std::make_unique<VideoEffectLoader>();
        return VideoEditorAppWrapper::create(&watch, std::move(wrapperOptions));
    };
    options.screenFrame = [] { return QRect(0, 0, 1920, 1080); };
    delegate = std::make_unique<AppDelegate>(std::move(options));
    watch.afterProgress = [&](double progress) {
        SplashWindow* splash = delegate->splashWindow();
        if (splash == nullptr || progress < 0.0) {
            return;
        }
        QLabel* label = splash->progressFiled();
        shown.push_back(label->text());
        if (labelLight >= 0) {
            return;
        }
        // The first counted report: the label as the server shows it now.
        grabbedText = label->text();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(splash));
        const QRect rect(label->mapTo(splash, QPoint(0, 0)), label->size());
        std::unique_ptr<WindowPixels> pixels;
        const bool painted = QTest::qWaitFor(
            [&] {
                pixels = Grab(splash);
                if (!pixels->valid()) {
                    return false;
                }
                labelLight = 0;
                for (int y = rect.top(); y <= rect.bottom(); ++y) {
                    for (int x = rect.left(); x <= rect.right(); ++x) {
                        labelLight += SpineStartWindowLight(pixels->rgb(x, y)) ? 1 : 0;
                    }
                }
                return labelLight > 10;
            },
            10000);
        EXPECT_TRUE(painted) << "the percentage never reached the screen";
        // Beside the label (left of it, at its height) the splash's dark ground.
        groundLight = 0;
        for (int y = rect.top(); y <= rect.bottom() && pixels && pixels->valid(); ++y) {
            for (int x = std::max(0, rect.left() - 12); x < rect.left() - 2; ++x) {
                groundLight += SpineStartWindowLight(pixels->rgb(x, y)) ? 1 : 0;
            }
        }
    };
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController() != nullptr; }, 120000));

    ASSERT_FALSE(shown.empty()) << "no counted report from the effect libraries";
    RecordProperty("reports", static_cast<int>(shown.size()));
    RecordProperty("first", grabbedText.toStdString());
    const QRegularExpression percent(QStringLiteral("^(\\d{1,3}) %$"));
    const QRegularExpressionMatch first = percent.match(grabbedText);
    ASSERT_TRUE(first.hasMatch()) << grabbedText.toStdString();
    EXPECT_LT(first.captured(1).toInt(), 100) << "the first report is a share of the effects";
    EXPECT_GT(labelLight, 10) << "the percentage's light pixels inside its label";
    EXPECT_EQ(groundLight, 0) << "dark ground beside the label";
    EXPECT_EQ(shown.back(), QStringLiteral("100 %"));
    EXPECT_EQ(delegate->splashWindow()->progressFiled()->text(), QStringLiteral("100 %"));
    // The family's catalogue came with it.
    EXPECT_GT(app()->c_app()->GetResourceLists(CApplication::LIST_VIDEO_EFFECTS)->GetChildCount(), 0);
}

TEST_F(SpineStartWindowTest, FrameKeysOfThePlayMenuStepThePlayHeadOneFrame) {
    Ready(Options());
    const std::shared_ptr<ILibraryNode> video = Import("video.mp4", MakeVideoClip);
    ASSERT_TRUE(video);
    ASSERT_TRUE(Put({video}, 0, 0.0));
    VideoEditorWndController* main = delegate->videoEditorController();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    VE2ViewController* view = main->videoEditorView();
    ASSERT_TRUE(SpinUntil([view] { return view->currentPlayer() != nullptr; }, 20000));
    // One owner per key: the menu's items carry Left and Right, the window's own commands none.
    QAction* previous = delegate->menuAction(QStringLiteral("tag5007"));
    QAction* next = delegate->menuAction(QStringLiteral("tag5008"));
    ASSERT_TRUE(previous && next);
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::Key_Left));
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_Right));
    EXPECT_TRUE(main->moveLeftAction()->shortcut().isEmpty());
    EXPECT_TRUE(main->moveRightAction()->shortcut().isEmpty());

    // The play-head's time: a frame step moves it at once (the player is seeked after it).
    const auto at = [view] { return view->playHead()->getMarkerLoctionInMsec(); };
    QWidget* target = main->focusWidget() != nullptr ? main->focusWidget() : main;
    const double start = at();
    QTest::keyClick(target, Qt::Key_Right);
    ASSERT_TRUE(SpinUntil([&] { return at() > start + 1.0; }, 10000)) << "Right stepped nothing";
    EXPECT_NEAR(at() - start, 40.0, 1.0) << "one frame of 25 per second";
    const double stepped = at();
    target = main->focusWidget() != nullptr ? main->focusWidget() : main;
    QTest::keyClick(target, Qt::Key_Right);
    ASSERT_TRUE(SpinUntil([&] { return at() > stepped + 1.0; }, 10000));
    EXPECT_NEAR(at() - stepped, 40.0, 1.0);
    const double twice = at();
    target = main->focusWidget() != nullptr ? main->focusWidget() : main;
    QTest::keyClick(target, Qt::Key_Left);
    ASSERT_TRUE(SpinUntil([&] { return at() < twice - 1.0; }, 10000)) << "Left stepped nothing";
    EXPECT_NEAR(at(), stepped, 1.0);

    // A text input keeps its keys: the caret moves, the play-head stays.
    auto* field = new QLineEdit(QStringLiteral("abc"), main);
    field->show();
    field->setFocus();
    ASSERT_TRUE(SpinUntil([field] { return QApplication::focusWidget() == field; }));
    field->setCursorPosition(3);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::qWait(200);
    EXPECT_EQ(field->cursorPosition(), 2);
    EXPECT_NEAR(at(), stepped, 1.0);
    delete field;
}

// Save Project's key, pressed at the main window as a person presses it: Qt hands it to the menu's
// command. The sheet's quarter of a second counts from the key, not from when the engine, after the
// project's picture is taken on the window's thread, reports the save's start.
TEST_F(SpineStartWindowTest, SaveByItsKeyShowsTheSheetAQuarterSecondAfterTheKey) {
    ASSERT_NO_FATAL_FAILURE(ReadyWithManyClips());
    VideoEditorWndController* main = delegate->videoEditorController();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    const QKeySequence save = delegate->menuAction(QStringLiteral("onSaveProject"))->shortcut();
    ASSERT_EQ(save, QKeySequence(Qt::CTRL | Qt::Key_S));
    ExpectTheSaveSheetOnTime([main] { QTest::keyClick(main->windowHandle(), Qt::Key_S, Qt::ControlModifier); });
}

bool Blue(const std::array<int, 3>& c) { return c[2] > 150 && c[2] - c[0] > 60 && c[1] < 150; }
bool DarkGrey(const std::array<int, 3>& c) {
    return c[0] < 0x48 && std::abs(c[0] - c[1]) <= 3 && std::abs(c[1] - c[2]) <= 3;
}

int CountIn(const WindowPixels& pixels, const QRect& rect, bool (*match)(const std::array<int, 3>&)) {
    int n = 0;
    for (int y = std::max(0, rect.top()); y <= std::min(pixels.height() - 1, rect.bottom()); ++y) {
        for (int x = std::max(0, rect.left()); x <= std::min(pixels.width() - 1, rect.right()); ++x) {
            n += match(pixels.rgb(x, y)) ? 1 : 0;
        }
    }
    return n;
}

TEST_F(SpineStartWindowTest, ThePickersGridShowsThePresetPicturesAndTakesAClick) {
    ResolutionPicker::Input input;
    input.size = QSize(1920, 1080);
    input.fps = 25;
    input.color = Qt::black;
    VEResolutionPickWindowController picker(input);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    MouseTrackingCollectionView* grid = picker.resolutionCollectionView();
    const auto cellInWindow = [&](int index) {
        const QRect cell = grid->viewportRectForItem(CVIndexPath{0, index});
        return QRect(grid->viewport()->mapTo(&picker, cell.topLeft()), cell.size());
    };
    const auto pictureInWindow = [&](int index) {
        const QRect cell = cellInWindow(index);
        return VEResolutionPickItem::ImageRect(QRectF(cell)).toRect().adjusted(2, 2, -2, -2);
    };
    // The 1080P cell selected (blue), the 720P one not (dark grey); both show their picture's light
    // outline.
    std::unique_ptr<WindowPixels> shot;
    const bool drawn = QTest::qWaitFor(
        [&] {
            shot = Grab(&picker);
            return shot->valid() && CountIn(*shot, cellInWindow(2), Blue) > 500 &&
                   CountIn(*shot, pictureInWindow(3), SpineStartWindowLight) > 20;
        },
        10000);
    ASSERT_TRUE(drawn) << "the grid never showed its selected cell and pictures";
    EXPECT_EQ(CountIn(*shot, cellInWindow(3), Blue), 0);
    EXPECT_GT(CountIn(*shot, cellInWindow(3), DarkGrey), 500);
    EXPECT_GT(CountIn(*shot, pictureInWindow(2), SpineStartWindowLight), 20);

    // A click on the portrait 1080 x 1920 cell chooses it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewportRectForItem(CVIndexPath{0, 4}).center());
    EXPECT_EQ(picker.selectedPresetIndex(), 4);
    EXPECT_EQ(picker.videoSize(), QSize(1080, 1920));
    EXPECT_FALSE(picker.customCheckButton()->isChecked());
    EXPECT_EQ(picker.widthComboBox()->currentText(), "1080");
    const bool moved = QTest::qWaitFor(
        [&] {
            shot = Grab(&picker);
            return shot->valid() && CountIn(*shot, cellInWindow(4), Blue) > 500 &&
                   CountIn(*shot, cellInWindow(2), Blue) == 0;
        },
        10000);
    EXPECT_TRUE(moved) << "the selection's blue did not move to the clicked cell";
    // The portrait picture is higher than wide on screen.
    int left = 10000;
    int right = -1;
    int top = 10000;
    int bottom = -1;
    const QRect picture = pictureInWindow(4);
    for (int y = picture.top(); y <= picture.bottom(); ++y) {
        for (int x = picture.left(); x <= picture.right(); ++x) {
            if (SpineStartWindowLight(shot->rgb(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, left);
    EXPECT_GT(bottom - top, right - left);
    picker.canceSave();
}

}  // namespace

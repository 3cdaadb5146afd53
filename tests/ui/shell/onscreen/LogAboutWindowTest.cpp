// The program's log and about commands and the library's state dot in the real main window on the
// private X server, over the real engine behind the bridge (temporary home): the Log command shows
// the start-up lines and a warning logged on a worker thread in yellow; the About command runs the
// about window over the main window; a clip imported into the library gets the green dot left of its
// name. The screen is read back at the widgets' rectangles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <array>
#include <cstdlib>
#include <thread>

#include "SpineFixture.h"
#include "base/CLog.h"
#include "library/AppNodeFactory.h"
#include "library/ResourceCollectionViewItem.h"
#include "library/VEResourceViewController.h"
#include "shell/AppLogger.h"
#include "shell/EditorLibraryPane.h"
#include "shell/LAboutWindowController.h"
#include "shell/LogWindowController.h"
#include "shell/VE2ViewController.h"
#include "support/MediaFixtures.h"
#include "support/SpinEventLoop.h"
#include "util/NotificationCenter.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

bool Yellow(const std::array<int, 3>& c) { return c[0] > 150 && c[1] > 120 && c[2] < 90 && c[0] - c[2] > 100; }
bool LogAboutWindowGreen(const std::array<int, 3>& c) { return c[1] > 180 && c[0] < 110 && c[2] < 110; }

class LogAboutWindowTest : public SpineFixture {
protected:
    void SetUp() override {
        if (!WindowEnvironment::why().empty()) {
            GTEST_FAIL() << "no X server could be started (" << WindowEnvironment::why() << ")";
        }
        SpineFixture::SetUp();
        InstallLibraryNodeFactory();  // as the program does before the bridge reads the catalogues
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
    }
    void TearDown() override {
        if (x_ != nullptr) {
            XCloseDisplay(x_);
        }
        SpineFixture::TearDown();
    }
    // The program's main window, shown.
    QWidget* ShowMainWindow() {
        if (!LaunchToWindow()) {
            return nullptr;
        }
        QWidget* main = delegate->videoEditorController();
        main->show();
        return QTest::qWaitForWindowExposed(main) ? main : nullptr;
    }
    // The pixels of `widget`'s window once `ready` holds for them (bounded wait).
    std::unique_ptr<WindowPixels> GrabWhen(QWidget* widget, const std::function<bool(const WindowPixels&)>& ready) {
        QWidget* window = widget->window();
        std::unique_ptr<WindowPixels> shot;
        const bool seen = QTest::qWaitFor(
            [&] {
                XSync(x_, kXlibFalse);
                shot = std::make_unique<WindowPixels>(x_, static_cast<Window>(window->winId()), window->width(),
                                                      window->height());
                return shot->valid() && ready(*shot);
            },
            10000);
        EXPECT_TRUE(seen) << "the window never showed what was expected";
        return shot;
    }
    static int Count(const WindowPixels& pixels, const QRect& rect, bool (*match)(const std::array<int, 3>&)) {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                n += match(pixels.rgb(x, y));
            }
        }
        return n;
    }
    ::Display* x_ = nullptr;
};

TEST_F(LogAboutWindowTest, TheLogCommandShowsTheStartUpLinesAndAWorkersWarningInYellow) {
    QWidget* main = ShowMainWindow();
    ASSERT_NE(main, nullptr);
    const size_t startUp = AppLogger::Instance().log().size();
    ASSERT_GT(startUp, 0u) << "the engine's start-up lines reached the collector";
    QAction* command = delegate->menuAction(QStringLiteral("onAppLoggerAction"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(delegate->validateMenuItem(command));
    command->trigger();
    LogWindowController* log = sharedLogWindow();
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(log));
    QPlainTextEdit* text = log->textview();
    EXPECT_GE(static_cast<size_t>(text->document()->blockCount()), startUp);
    EXPECT_EQ(text->document()->firstBlock().text(), AppLogger::Instance().log().front().text);

    std::thread worker([] { FW_LOG(LOG_WARN, "a worker's warning WWWWWWWWWWWWWWWWWWWW"); });
    worker.join();
    ASSERT_TRUE(SpinUntil(
        [&] { return text->document()->lastBlock().text().endsWith(QLatin1String("WWWWWWWWWWWWWWWWWWWW")); }, 10000));
    QCoreApplication::processEvents();
    // The last line's rectangle in the log window: yellow text pixels there, none on the line before.
    QTextCursor last(text->document()->lastBlock());
    const QRect line = text->cursorRect(last);
    const QRect inWindow(text->viewport()->mapTo(log, QPoint(0, line.top())), QSize(text->viewport()->width(), line.height()));
    auto shot = GrabWhen(log, [&](const WindowPixels& p) { return Count(p, inWindow, Yellow) > 30; });
    EXPECT_GT(Count(*shot, inWindow, Yellow), 30);
    // The line before is yellow only when it is a warning too.
    const bool warningBefore = last.block().previous().text().contains(QLatin1String("[WARN]"));
    EXPECT_EQ(Count(*shot, inWindow.translated(0, -line.height()), Yellow) > 0, warningBefore);
    // Showing it again keeps the one window and its lines.
    const int blocks = text->document()->blockCount();
    command->trigger();
    EXPECT_EQ(sharedLogWindow(), log);
    EXPECT_EQ(text->document()->blockCount(), blocks);
    delete log;
}

TEST_F(LogAboutWindowTest, TheAboutCommandRunsTheAboutWindowOverTheMainWindowUntilItCloses) {
    QWidget* main = ShowMainWindow();
    ASSERT_NE(main, nullptr);
    QAction* command = delegate->menuAction(QStringLiteral("onApplicationAbout"));
    ASSERT_NE(command, nullptr);
    LAboutWindowController* seen = nullptr;
    int titleLight = 0;
    int attempts = 0;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        auto* about = qobject_cast<LAboutWindowController*>(QApplication::activeModalWidget());
        if (++attempts > 200) {
            ADD_FAILURE() << "the about window never showed";
            if (about != nullptr) {
                about->close();
            }
            poll.stop();
            return;
        }
        if (about == nullptr || !about->isVisible() || !about->isActiveWindow()) {
            return;
        }
        seen = about;
        // The name's light pixels inside the title label's rectangle.
        XSync(x_, kXlibFalse);
        WindowPixels pixels(x_, static_cast<Window>(about->winId()), about->width(), about->height());
        const QRect title = about->titleLabel()->geometry();
        titleLight = Count(pixels, title, [](const std::array<int, 3>& c) { return c[0] > 180 && c[1] > 180; });
        if (titleLight > 20 || attempts > 150) {
            about->close();
            poll.stop();
        }
    });
    poll.start();
    command->trigger();  // returns when the window closed
    poll.stop();
    ASSERT_NE(seen, nullptr);
    EXPECT_GT(titleLight, 20);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LogAboutWindowTest, AnImportedClipsTileShowsTheGreenDotLeftOfItsName) {
    QWidget* main = ShowMainWindow();
    ASSERT_NE(main, nullptr);
    Demo();
    VE2ViewController* view = delegate->videoEditorController()->videoEditorView();
    ASSERT_NE(view, nullptr);
    const std::string clip = scratch / "dot.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=1", "-c:v", "libx264",
                                   "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    bool announced = false;
    QObject context;
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &context,
                                                [&announced](QObject*, const QVariantMap&) { announced = true; });
    VEResourceViewController* grid = view->libraryPane()->mResourceVC();
    grid->loadMediaFromPathOrURL({QString::fromStdString(clip)});
    ASSERT_TRUE(SpinUntil([&] { return announced; }, 60000));
    IdleApp();
    // The tile of the new clip, with its dot.
    std::optional<CVIndexPath> tile;
    ASSERT_TRUE(SpinUntil(
        [&] {
            MouseTrackingCollectionView* collection = grid->collectionView();
            for (int section = 0; section < grid->numberOfSections(collection) && !tile; ++section) {
                for (int item = 0; item < grid->numberOfItemsInSection(collection, section); ++item) {
                    auto* cell = dynamic_cast<ResourceCollectionViewItem*>(collection->itemAtIndexPath({section, item}));
                    if (cell != nullptr && cell->isStateDotDisplayed()) {
                        tile = CVIndexPath{section, item};
                        break;
                    }
                }
            }
            return tile.has_value();
        },
        10000));
    MouseTrackingCollectionView* collection = grid->collectionView();
    collection->scrollToItem(*tile);
    QCoreApplication::processEvents();
    const QRect frame = collection->viewportRectForItem(*tile);
    const QRectF label = ResourceGridItem::textRect(QRectF(frame));
    const QRect labelInWindow(collection->viewport()->mapTo(main, label.topLeft().toPoint()), label.size().toSize());
    auto shot = GrabWhen(main, [&](const WindowPixels& p) { return Count(p, labelInWindow, LogAboutWindowGreen) >= 12; });
    // The green pixels lie left of the name's first light pixel.
    int greenRight = -1;
    int textLeft = -1;
    for (int x = labelInWindow.left(); x <= labelInWindow.right(); ++x) {
        for (int y = labelInWindow.top(); y <= labelInWindow.bottom(); ++y) {
            const auto c = shot->rgb(x, y);
            if (LogAboutWindowGreen(c)) {
                greenRight = x;
            } else if (textLeft < 0 && c[0] > 150 && c[1] > 150 && c[2] > 150) {
                textLeft = x;
            }
        }
    }
    EXPECT_GE(Count(*shot, labelInWindow, LogAboutWindowGreen), 12);
    ASSERT_GT(textLeft, 0);
    EXPECT_LT(greenRight, textLeft);
}

}  // namespace

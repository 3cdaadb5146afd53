// The update check and the news in the real program window on the private X server, with a local
// HTTPS server as the web service (temporary home, the real engine behind the bridge): the automatic
// check brings two news items and lights the title bar's news button; the Help menu's check shows
// the new version line with its orange part and the notes; the news button opens the news room with
// its two rows, the first selected with its page; a click on the second row clears the bubble; closing
// announces the window with its picture. The screen is read back at the widgets' rectangles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>

#include "SpineFixture.h"
#include "controls/LIconButton.h"
#include "controls/LSegmentControl.h"
#include "controls/MouseOverButton.h"
#include "shell/CurlHttpClient.h"
#include "shell/FCUpdateService.h"
#include "shell/LADManager.h"
#include "shell/NewsRoomWindowController.h"
#include "shell/UpgradeWindowController.h"
#include "shell/VEADTableRowView.h"
#include "shell/VideoEditorWndController.h"
#include "support/LocalHttpsServer.h"
#include "support/SpinEventLoop.h"
#include "util/NotificationCenter.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

// Accepts red from 215 up, green 81 to 169 and blue 4 to 102, so glyph edges partly blended with
// the background still count while grey text and white do not.
bool Orange(const std::array<int, 3>& c) {
    return std::abs(c[0] - 0xFE) < 40 && std::abs(c[1] - 0x7D) < 45 && std::abs(c[2] - 0x35) < 50 && c[0] - c[2] > 90;
}
// Each channel has to be below 110, so black text and its darker edge pixels match and a light
// background does not.
bool DarkText(const std::array<int, 3>& c) { return c[0] < 110 && c[1] < 110 && c[2] < 110; }
bool UnreadRed(const std::array<int, 3>& c) { return c[0] > 170 && c[1] < 120 && c[2] < 120; }
// The selected row's grey is 0x39, or 57, and 54 to 60 passes. The band is this narrow because the
// fill is flat and has no blended edges to allow for.
bool RowSelected(const std::array<int, 3>& c) {
    return std::abs(c[0] - 0x39) <= 3 && std::abs(c[1] - 0x39) <= 3 && std::abs(c[2] - 0x39) <= 3;
}

// QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
// both loops: a rectangle with top 10 and height 5 covers rows 10 to 14. The limits are clipped to
// the picture, so a rectangle partly outside is counted where it overlaps and one wholly outside
// gives 0. `match` is a plain function pointer, which takes a lambda only if it captures nothing.
int NewsUpdateWindowCount(const WindowPixels& pixels, const QRect& rect, bool (*match)(const std::array<int, 3>&)) {
    int n = 0;
    for (int y = std::max(0, rect.top()); y <= std::min(pixels.height() - 1, rect.bottom()); ++y) {
        for (int x = std::max(0, rect.left()); x <= std::min(pixels.width() - 1, rect.right()); ++x) {
            n += match(pixels.rgb(x, y));
        }
    }
    return n;
}

class NewsUpdateWindowTest : public SpineFixture {
protected:
    void SetUp() override {
        // GTEST_FAIL returns from SetUp here, but GoogleTest still runs TearDown, which therefore
        // has to cope with a display and a server that were never made.
        if (!WindowEnvironment::why().empty()) {
            GTEST_FAIL() << "no X server could be started (" << WindowEnvironment::why() << ")";
        }
        SpineFixture::SetUp();
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
        server = std::make_unique<fwtest::LocalHttpsServer>(scratch.path());
        const std::string why = server->start();
        ASSERT_TRUE(why.empty()) << why;
        // The client is told to accept the local server's own certificate authority, and a request
        // is cut off after 5 seconds. These are the defaults for clients made later, so they are
        // set before the test makes the update service, and TearDown puts plain options back.
        CurlHttpOptions options;
        options.caFile = server->caFile();
        options.totalTimeoutMs = 5000;
        SetDefaultCurlHttpOptionsForTesting(options);
        ServiceHosts hosts;
        hosts.main = server->host();
        SetServiceHostsForTesting(hosts);
        // Has to be lower than the 5.3 in the reply below, or the check would find nothing to
        // upgrade to.
        AppSetting::shareSetting().setShortVersion(QStringLiteral("5.2.9"));
        // The manager is shared by the whole process. Starting it on a folder under this test's
        // scratch directory lets the test expect exactly two news items after the check.
        LADManager::defaultManager().resetForTesting(QString::fromStdString(scratch / "support"));
        registry.showUpgradeWindow = [](QWidget* main, const QString& url) { ShowCheckingUpgradeWindow(main, url); };
        // The address without its number: the reply below appends 1 or 2, giving /page1 and
        // /page2, which the loop after it serves.
        const std::string page = server->url(QStringLiteral("/page")).toStdString();
        // One reply carries both halves: the `update` object for the upgrade window and the `news`
        // array for the news room. The raw string is interrupted twice to splice in the page
        // address, so the quotes around each address belong to the JSON.
        server->setReply(QStringLiteral("/r/ms.php"),
                         {200, QByteArray::fromStdString(
                                   R"({"statuscode":200,"update":{"version":"5.3","title":"<b>Spring release</b>",
                                   "url":"https://example.invalid/dl","log":["<p>Faster export of long timelines</p>",
                                   "<p>New title styles</p>"]},"news":[{"id":"1","ver":"1","tag":["news"],
                                   "headline":"Launch day","url":")" + page + R"(1"},{"id":"2","ver":"1","tag":["news"],
                                   "headline":"Trim faster","url":")" + page + R"(2"}]})")});
        for (int i = 1; i <= 2; ++i) {
            server->setReply(QStringLiteral("/page%1").arg(i),
                             {200, QStringLiteral("<html><body><h1>Story number %1</h1></body></html>").arg(i).toUtf8(),
                              QStringLiteral("text/html")});
        }
    }
    // The order matters. The delegate goes before the service because it was given a bare pointer
    // to it. Reports still under way are waited for while the server is up, and only then are the
    // shared manager and the client options reset and the server stopped.
    void TearDown() override {
        delegate.reset();
        service.reset();
        LADManager::defaultManager().waitForReports();
        LADManager::defaultManager().resetForTesting(QString::fromStdString(scratch / "gone"));
        SetDefaultCurlHttpOptionsForTesting(CurlHttpOptions());
        server.reset();
        if (x_ != nullptr) {
            XCloseDisplay(x_);
        }
        SpineFixture::TearDown();
    }
    // XSync covers only this test's own connection to the X server, not Qt's. A single grab can
    // thus come before the widget has painted, which is why callers that depend on the drawing go
    // through GrabWhen.
    std::unique_ptr<WindowPixels> Grab(QWidget* window) {
        XSync(x_, kXlibFalse);
        return std::make_unique<WindowPixels>(x_, static_cast<Window>(window->winId()), window->width(), window->height());
    }
    // Grabs until `ready` holds for the pixels (bounded).
    std::unique_ptr<WindowPixels> GrabWhen(QWidget* window, const std::function<bool(const WindowPixels&)>& ready) {
        std::unique_ptr<WindowPixels> shot;
        // qWaitFor runs the event loop between tries, which is what lets the window paint. It
        // evaluates the condition at least once, so `shot` is set even on a timeout; the failure
        // is not fatal, and the caller's own count then reports how far off the last picture was.
        const bool seen = QTest::qWaitFor(
            [&] {
                shot = Grab(window);
                return shot->valid() && ready(*shot);
            },
            10000);
        EXPECT_TRUE(seen) << "the window never showed what was expected";
        return shot;
    }
    // Window coordinates match those of the grabbed picture. mapTo needs `window` to be an
    // ancestor of `widget`.
    static QRect In(QWidget* widget, QWidget* window) { return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()); }

    std::unique_ptr<fwtest::LocalHttpsServer> server;
    std::unique_ptr<FCUpdateService> service;  // outlives the delegate
    ::Display* x_ = nullptr;
};

TEST_F(NewsUpdateWindowTest, TheCheckAndTheNewsRoomInTheRealWindows) {
    service = std::make_unique<FCUpdateService>();  // once the fixture's defaults and store are in place
    AppDelegate::Options options = Options();
    options.updates = service.get();
    delegate = std::make_unique<AppDelegate>(std::move(options));
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // The main window is made from the event loop after launching has returned, so the controller
    // is waited for rather than read at once.
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController() != nullptr; }, 30000));
    VideoEditorWndController* main = delegate->videoEditorController();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // The window can be on screen before the server has answered. The news count and the button's
    // image are checked only after the background check has ended.
    ASSERT_TRUE(SpinUntil([&] { return main->backgroundCheckFinished(); }, 20000));
    ASSERT_EQ(LADManager::defaultManager().allAdvertisments().size(), 2) << "the automatic check brought the news";

    // The news button shows the unread image.
    MouseOverButton* news = main->newsButton();
    ASSERT_TRUE(news->isVisible());
    const QRect button = In(news, main);
    auto shot = GrabWhen(main, [&](const WindowPixels& p) { return NewsUpdateWindowCount(p, button, UnreadRed) > 10; });
    EXPECT_GT(NewsUpdateWindowCount(*shot, button, UnreadRed), 10);

    // Help > Check for Updates...: the window checks and shows the new version; read at its labels.
    QAction* command = delegate->menuAction(QStringLiteral("onCheckUpdateAction"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(delegate->validateMenuItem(command));
    // The upgrade window runs its own loop inside trigger(), so it has to be read from a timer
    // firing in that loop. What is read is copied into these locals, and afterwards `seen` is only
    // compared with null, never followed.
    UpgradeWindowController* seen = nullptr;
    QString line;
    int orange = 0;
    int notes = 0;
    int attempts = 0;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        UpgradeWindowController* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<UpgradeWindowController*>(top); candidate != nullptr && candidate->isVisible()) {
                window = candidate;
            }
        }
        // 400 ticks of 50 ms are about 20 seconds. Closing the window here is what lets trigger()
        // return after a failure.
        if (++attempts > 400) {
            ADD_FAILURE() << "the update window never showed the new version";
            if (window != nullptr) {
                window->close();
            }
            poll.stop();
            return;
        }
        // The window starts out checking. Its version line and notes are read only once the reply
        // has put it in the Available state.
        if (window == nullptr || window->state() != UpgradeWindowController::State::Available) {
            return;
        }
        seen = window;
        line = window->haveNewVersionTitleLabel()->text();
        const std::unique_ptr<WindowPixels> pixels = Grab(window);
        orange = NewsUpdateWindowCount(*pixels, In(window->haveNewVersionTitleLabel(), window), Orange);
        notes = NewsUpdateWindowCount(*pixels, In(window->whatsNewFiled1()->viewport(), window), DarkText);
        // Closes as soon as both texts are drawn. From tick 351, about 17.5 seconds in, it closes
        // with whatever was counted, so a missing colour fails in the expectations below with its
        // number instead of running into the limit of 400.
        if ((orange > 20 && notes > 20) || attempts > 350) {
            window->close();
            poll.stop();
        }
    });
    poll.start();
    command->trigger();  // returns when the window closed
    poll.stop();
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(line.contains(QStringLiteral("Please upgrade to:5.3")));
    EXPECT_GT(orange, 20) << "the orange version in the version line";
    EXPECT_GT(notes, 20) << "the notes' text";

    // The news button opens the news room: two 94-px rows, the first selected with its page.
    QTest::mouseClick(news, Qt::LeftButton);
    NewsRoomWindowController* room = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Keeps the first news room found. The search comes straight after the click with no
        // waiting, so the button has to make the window within its click handler.
        room = room != nullptr ? room : qobject_cast<NewsRoomWindowController*>(widget);
    }
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
    QListWidget* list = room->newsListView();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 94);
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 94);
    EXPECT_EQ(room->selectedRow(), 0);
    ASSERT_TRUE(SpinUntil([&] { return room->webview()->toPlainText().contains(QStringLiteral("Story number 1")); }));
    // The number on the button at index i of the segment control. With two news items and the
    // first opened by being selected, index 0 reads 1; opening the second brings it to 0.
    const auto bubble = [room](int i) { return room->newsListSeg()->buttons()[static_cast<size_t>(i)]->bubbleCount(); };
    ASSERT_TRUE(SpinUntil([&] { return bubble(0) == 1; }));
    // visualItemRect answers in the viewport's coordinates. The corner is mapped to the room's,
    // because the picture is of the whole window.
    const QRect first(list->viewport()->mapTo(room, list->visualItemRect(list->item(0)).topLeft()),
                      list->visualItemRect(list->item(0)).size());
    const QRect second(list->viewport()->mapTo(room, list->visualItemRect(list->item(1)).topLeft()),
                       list->visualItemRect(list->item(1)).size());
    const QRect page = In(room->webview()->viewport(), room);
    // Waits for both rows together: the first filled with the selection grey and the second nearly
    // free of it. A few matching pixels are allowed in the second, since blended text edges can
    // come out in that shade.
    shot = GrabWhen(room, [&](const WindowPixels& p) {
        return NewsUpdateWindowCount(p, first, RowSelected) > 200 && NewsUpdateWindowCount(p, second, RowSelected) < 50;
    });
    EXPECT_GT(NewsUpdateWindowCount(*shot, first, RowSelected), 200) << "the first row is drawn selected";

    // A click on the second row: its page, and the bubble of "All Message" reads 0.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).topLeft() + QPoint(40, 30));
    ASSERT_TRUE(SpinUntil([&] { return room->webview()->toPlainText().contains(QStringLiteral("Story number 2")); }));
    EXPECT_EQ(room->selectedRow(), 1);
    EXPECT_EQ(bubble(0), 0);
    shot = GrabWhen(room, [&](const WindowPixels& p) { return NewsUpdateWindowCount(p, second, RowSelected) > 200; });
    EXPECT_GT(NewsUpdateWindowCount(*shot, second, RowSelected), 200);
    // Compared with the second row instead of with zero, for the same reason of stray matching
    // pixels in the text.
    EXPECT_LT(NewsUpdateWindowCount(*shot, first, RowSelected), NewsUpdateWindowCount(*shot, second, RowSelected));
    EXPECT_GT(NewsUpdateWindowCount(*shot, page, [](const std::array<int, 3>& c) { return c[0] > 150 && c[1] > 150 && c[2] > 150; }), 20)
        << "the page's heading";

    // Closing announces the window with its picture.
    QImage announced;
    QObject observer;
    // Registered before close(), so an announcement sent from within the closing is not missed.
    // The callback copies the picture out, and the wait below also allows for one that comes
    // later.
    NotificationCenter::defaultCenter().observe(QStringLiteral("NewsWindowWillClose"), &observer,
                                                [&](QObject*, const QVariantMap& info) {
                                                    announced = info.value(QStringLiteral("snapshot")).value<QImage>();
                                                });
    room->close();
    ASSERT_TRUE(SpinUntil([&] { return !announced.isNull(); }));
    // `room` is still read after close(), so the window must not delete itself on closing.
    EXPECT_EQ(announced.size(), room->closeScreenshot().size());
    EXPECT_GE(announced.width(), room->width());
}

}  // namespace

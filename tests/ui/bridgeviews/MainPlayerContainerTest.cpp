// The main preview's container on the offscreen platform: rulers around the fitted picture and their
// unit, the dark frame, clicks, the layer-order menu with a scripted choice, full screen (the
// container's side: its window, margins, rulers, keys and clicks, the bar's relays) and the strip
// under the preview.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <string>
#include <vector>

#include "controls/DNControlButtons.h"
#include "ui/bridge/QuietPlayerDelegate.h"
#include "bridgeviews/MainPlayerCtrlView.h"
#include "bridgeviews/MainPlayerViewContianer.h"

namespace {

// Checks the main preview's container by calling it or sending it Qt events, then reading widget
// geometry and an ordered log of delegate calls. The log keeps each relay as a short string, so
// one vector comparison covers which calls came, their arguments and their order. Simple cases
// share a fixed 400 x 300 rig that is never shown; the full-screen cases about returning to a slot
// build a real layout or splitter. Entering and leaving full screen finish part of their work
// after the current event, so those tests look at the state both before and after running the
// event loop.
class RecordingRelays : public MediaPlayerViewContianerProtocol {
public:
    void doubleClickCallback() override { calls.push_back("double"); }
    void disableClickCallback() override { calls.push_back("outside"); }
    bool fullScreenStartState() override { return false; }
    void fullScreenPlayStateChange(int state) override { calls.push_back("play " + std::to_string(state)); }
    // The position is cut to whole units, and the flag becomes a word: 1200 with more to come is
    // logged as "position 1200 more", the final one as "position 1300 last".
    void fullScreenProgressChange(double progress, bool more) override {
        calls.push_back("position " + std::to_string(static_cast<int>(progress)) + (more ? " more" : " last"));
    }
    void fullScreenPlayItemChange(int item) override { calls.push_back("item " + std::to_string(item)); }
    void fullScreenDidExit() override { calls.push_back("exited"); }
    void showRefline() override { calls.push_back("refline"); }
    void hiddenEditorIfneed() override { calls.push_back("hideEditor"); }
    std::vector<std::string> calls;
};

// A container of 400 x 300 holding a plain widget at 16:9.
struct Rig {
    Rig() {
        held = new QWidget(&container);
        container.setHoldView(held);
        container.setDelegate(&relays);
        container.resize(400, 300);
        container.setAspectValue(16.0 / 9.0);
        // A widget that has never been shown gets its resize event only later, so the layout is
        // asked for here rather than left to resize().
        container.updateHoldView();
    }
    MainPlayerViewContianer container;
    // Owned by the container as its Qt child; the rig must not delete it.
    QWidget* held = nullptr;
    RecordingRelays relays;
};

// The order is left, right, top, bottom, and the expected vectors must follow it.
std::vector<QRect> RulerFrames(const MainPlayerViewContianer& c) {
    return {c.left()->geometry(), c.right()->geometry(), c.top()->geometry(), c.bottom()->geometry()};
}

TEST(MainPlayerContainer, RulersHugTheFittedPictureWithTheirStyles) {
    Rig rig;
    EXPECT_EQ(rig.container.margin(), 22.0);
    // The width is the limit: 400 less two margins of 22 leaves 356, and 356 x 9 / 16 is 200.25,
    // so 200 high, well within the 256 available. Centred in 300 that puts the picture at y 50.
    // Each ruler is 22 thick and touches one edge, so the right one starts at 22 + 356 = 378 and
    // the top one at 50 - 22 = 28.
    EXPECT_EQ(rig.held->geometry(), QRect(22, 50, 356, 200));
    EXPECT_EQ(RulerFrames(rig.container), (std::vector<QRect>{QRect(0, 50, 22, 200), QRect(378, 50, 22, 200),
                                                              QRect(22, 28, 356, 22), QRect(22, 250, 356, 22)}));
    // The styles pair up differently per property: left and top have the numbers and the lighter
    // text, left and bottom are flipped, and the line type is 2 for the side rulers and 1 for the
    // top and bottom ones.
    const struct {
        DragEmitorView* ruler;
        bool flip;
        QColor text;
        int32_t type;
        bool numbers;
    } styles[] = {{rig.container.left(), true, QColor(0x49, 0x49, 0x49), 2, true},
                  {rig.container.right(), false, QColor(0x36, 0x36, 0x36), 2, false},
                  {rig.container.top(), false, QColor(0x49, 0x49, 0x49), 1, true},
                  {rig.container.bottom(), true, QColor(0x36, 0x36, 0x36), 1, false}};
    for (const auto& s : styles) {
        EXPECT_EQ(s.ruler->parentWidget(), &rig.container);
        EXPECT_EQ(s.ruler->flip(), s.flip);
        EXPECT_EQ(s.ruler->rulerTextColor(), s.text);
        EXPECT_EQ(s.ruler->backgroundColor(), QColor(0x1B, 0x1B, 0x1B));
        EXPECT_EQ(s.ruler->dragLineType(), s.type);
        EXPECT_EQ(s.ruler->displayPixelNumber(), s.numbers);
        EXPECT_TRUE(s.ruler->enableDrag());
    }

    // An unusable aspect keeps the picture and the rulers where they are.
    for (double bad : {0.0, -1.0, std::nan("")}) {
        // NaN is in the list because it compares false with everything, so a plain "not above
        // zero" test written as value <= 0 would not catch it.
        rig.container.setAspectValue(bad);
        rig.container.updateHoldView();
        EXPECT_EQ(rig.held->geometry(), QRect(22, 50, 356, 200)) << bad;
        EXPECT_EQ(rig.container.top()->geometry(), QRect(22, 28, 356, 22)) << bad;
    }
    // A usable ratio is set again so that the steps below do not depend on what the bad values
    // left behind.
    rig.container.setAspectValue(16.0 / 9.0);

    rig.container.setResolution(1920, 1080);
    EXPECT_EQ(rig.container.top()->pixels(), 1920);
    EXPECT_EQ(rig.container.bottom()->pixels(), 1920);
    EXPECT_EQ(rig.container.left()->pixels(), 1080);
    for (DragEmitorView* r : {rig.container.left(), rig.container.right(), rig.container.top(), rig.container.bottom()}) {
        // 1920 / 200 is 9.6, so nine whole long units. The side rulers, 1080 pixels long, report
        // the same nine although only five would fit their own length: the figures come from the
        // width alone.
        EXPECT_EQ(r->unitInfo().pixelLongUnit, 200);
        EXPECT_EQ(r->unitInfo().nbLongUnit, 9);
    }
    rig.container.setResolution(1200, 1920);
    // The side rulers now span 1920 pixels, a length that gave a unit of 200 when it was the
    // width. Getting 100 here shows that the width of 1200 decides.
    EXPECT_EQ(rig.container.left()->unitInfo().pixelLongUnit, 100) << "the width's unit on every ruler";

    rig.container.setLineColor(0x00FF00);
    rig.container.setDrageEnable(false);
    for (DragEmitorView* r : {rig.container.left(), rig.container.right(), rig.container.top(), rig.container.bottom()}) {
        EXPECT_EQ(r->lineColor(), 0x00FF00u);
        EXPECT_FALSE(r->enableDrag());
    }

    rig.container.setRulerHidden(true);
    EXPECT_EQ(rig.container.margin(), 0.0);
    EXPECT_EQ(rig.container.margins().top, 0.0);
    // Without margins the picture takes the full 400, is 400 x 9 / 16 = 225 high and starts at
    // (300 - 225) / 2 = 37.5, cut to 37. No updateHoldView() call comes before this: hiding the
    // rulers has to lay the picture out again by itself.
    EXPECT_EQ(rig.held->geometry(), QRect(0, 37, 400, 225));
    // isHidden() is used because the rig is never shown: isVisible() would be false for every
    // ruler, hidden or not.
    EXPECT_TRUE(rig.container.top()->isHidden());
    rig.container.setRulerHidden(false);
    EXPECT_EQ(rig.held->geometry(), QRect(22, 50, 356, 200));
    EXPECT_FALSE(rig.container.left()->isHidden());
}

TEST(MainPlayerContainer, PaintsTheDarkFrameAroundThePicture) {
    Rig rig;
    // grab() renders the widget into a pixmap without a window on screen, so the colours can be
    // read from a rig that was never shown.
    const QImage image = rig.container.grab().toImage();
    const QColor frame(0x1B, 0x1B, 0x1B);
    for (const QPoint p : {QPoint(5, 5), QPoint(200, 10), QPoint(10, 150), QPoint(390, 150), QPoint(200, 290),
                           QPoint(395, 295)}) {
        EXPECT_EQ(image.pixelColor(p), frame) << p.x() << "," << p.y();
    }
    // The held widget is a plain QWidget that fills no background of its own, so the container's
    // painting shows through it here.
    EXPECT_EQ(image.pixelColor(200, 150), QColor(Qt::black)) << "under the picture";

    MainPlayerViewContianer empty;
    empty.resize(100, 100);
    // This background is one step darker per channel than the 0x1B frame, so the comparison has to
    // be exact to tell the two apart.
    EXPECT_EQ(empty.grab().toImage().pixelColor(50, 50), QColor(0x1A, 0x1A, 0x1A)) << "no picture: the background";
}

TEST(MainPlayerContainer, ClicksOutsideAlsoCloseTheGeometryEditor) {
    Rig rig;
    const auto press = [&rig](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, QPointF(at), rig.container.mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent() delivers before it returns, so the log can be checked straight after each
        // press.
        QApplication::sendEvent(&rig.container, &event);
    };
    // Not reporting clicks: only the editor is closed by a click off the picture.
    press(QEvent::MouseButtonPress, {200, 150});
    // The picture covers x 22 to 377 and y 50 to 249, so y 10 is above it, while (200, 150) in the
    // press before is inside.
    press(QEvent::MouseButtonPress, {200, 10});
    EXPECT_EQ(rig.relays.calls, (std::vector<std::string>{"hideEditor"}));
    rig.relays.calls.clear();
    rig.container.setHandleMouseEvent(true);
    press(QEvent::MouseButtonPress, {200, 150});
    EXPECT_TRUE(rig.relays.calls.empty()) << "a single click inside reports nothing";
    // The double click is sent alone, without the press that would come before it from a real
    // mouse. The next press, at x 5, is left of the picture and must log "outside" before
    // "hideEditor".
    press(QEvent::MouseButtonDblClick, {200, 150});
    press(QEvent::MouseButtonPress, {5, 150});
    EXPECT_EQ(rig.relays.calls, (std::vector<std::string>{"double", "outside", "hideEditor"}));

    rig.relays.calls.clear();
    // The runner answers for the drag at once; a real QDrag::exec() would wait until the user
    // dropped.
    rig.container.top()->setDragRunner([](QDrag*) { return Qt::IgnoreAction; });
    QMouseEvent onRuler(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(rig.container.top(), &onRuler);
    EXPECT_EQ(rig.relays.calls, (std::vector<std::string>{"refline"})) << "a ruler drag shows the lines";
}

TEST(MainPlayerContainer, OrderMenuEnablesTheFlaggedItemsAndReturnsTheChoice) {
    Rig rig;
    int shown = 0;
    int pick = -1;
    std::vector<bool> enabled;
    std::vector<std::string> titles;
    // The chooser takes the place of the popup: it notes what the menu offers and answers from
    // pick, where a negative pick acts as a menu closed without a choice. The lists are cleared on
    // each call, but shown keeps counting, so it can prove that no menu was opened.
    rig.container.setOrderMenuChooser([&](QMenu& menu) -> QAction* {
        ++shown;
        enabled.clear();
        titles.clear();
        for (QAction* item : menu.actions()) {
            enabled.push_back(item->isEnabled());
            titles.push_back(item->text().toStdString());
        }
        return pick < 0 ? nullptr : menu.actions().at(pick);
    });
    EXPECT_EQ(rig.container.showOrderMenu(0), -1);
    EXPECT_EQ(shown, 0) << "flags 0: no menu";

    pick = 2;
    // Bit n of the flags enables item n: 5 is binary 0101, so items 0 and 2 can be chosen and 1
    // and 3 are greyed.
    EXPECT_EQ(rig.container.showOrderMenu(5), 2);
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(titles, (std::vector<std::string>{"Bring to Front", "Bring Forward", "Send Backward", "Send to Back"}));
    // The first row picks item 1 while flags 5 leave it disabled, so the choice is turned down
    // with -1; the second closes the menu without choosing. The others pick an item whose bit is
    // set, such as 8 for item 3.
    const struct {
        int flags;
        int pick;
        int result;
    } table[] = {{5, 1, -1}, {5, -1, -1}, {15, 3, 3}, {8, 3, 3}, {2, 1, 1}, {1, 0, 0}};
    for (const auto& row : table) {
        pick = row.pick;
        EXPECT_EQ(rig.container.showOrderMenu(row.flags), row.result) << row.flags << " " << row.pick;
        // The stored value follows the latest result, -1 included, so an earlier choice does not
        // linger after a dismissed menu.
        EXPECT_EQ(rig.container.menuValue(), row.result);
    }
}

QRect ScreenRect() { return QGuiApplication::primaryScreen()->geometry(); }

TEST(MainPlayerFullScreen, TheContainerCoversTheScreenAndGoesBackToItsLayoutSlot) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* above = new QWidget(&window);
    // The fixed widget above puts the container at index 1, so a container merely inserted at the
    // front on its return would be noticed.
    above->setFixedHeight(40);
    layout->addWidget(above);
    auto* container = new MainPlayerViewContianer(&window);
    layout->addWidget(container);
    auto* held = new QWidget(container);
    container->setHoldView(held);
    RecordingRelays relays;
    container->setDelegate(&relays);
    window.resize(500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Taken only once the window is exposed, when the layout has given the container its real
    // place.
    const QRect home = container->geometry();

    container->setFullScreenState(true);
    EXPECT_TRUE(container->isPlaying());
    container->enterFullScreen();
    EXPECT_TRUE(container->isFullScreen());
    EXPECT_TRUE(container->isWindow());
    EXPECT_FALSE(container->isFullScreenPlayed()) << "cleared on entering";
    EXPECT_EQ(container->geometry(), ScreenRect());
    EXPECT_EQ(container->margin(), 0.0);
    EXPECT_EQ(container->margins().left, 0.0);
    EXPECT_TRUE(container->top()->isHidden());
    EXPECT_EQ(held->width(), ScreenRect().width()) << "the picture fills the screen's width";
    // The flag cleared on entering is set again by a state that arrives during full screen. No bar
    // exists yet, as the event loop has not run since entering.
    container->setFullScreenState(true);
    EXPECT_TRUE(container->isFullScreenPlayed());
    container->setFullScreenMax(90000, 0, 1500, 25);
    EXPECT_EQ(container->maxValue(), 90000);
    EXPECT_EQ(container->currValue(), 1500);

    QTest::keyClick(container, Qt::Key_Escape);
    EXPECT_FALSE(container->isFullScreen());
    EXPECT_FALSE(container->isWindow());
    EXPECT_EQ(container->parentWidget(), &window);
    EXPECT_EQ(layout->indexOf(container), 1) << "back in its slot";
    EXPECT_TRUE(container->isVisible());
    EXPECT_FALSE(container->top()->isHidden());
    EXPECT_EQ(container->margin(), 22.0);
    // qWaitFor() tests its condition before it runs any events. With the geometry already restored
    // it returns at once, and the exit relay is still pending for the check below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return container->geometry() == home; }, 2000));
    EXPECT_TRUE(relays.calls.empty()) << "told of the exit after the current event";
    QCoreApplication::processEvents();
    EXPECT_EQ(relays.calls, (std::vector<std::string>{"exited"}));

    // Escape outside full screen changes nothing.
    QTest::keyClick(container, Qt::Key_Escape);
    EXPECT_FALSE(container->isFullScreen());
    EXPECT_EQ(container->parentWidget(), &window);
}

TEST(MainPlayerFullScreen, HiddenRulersStayHiddenAndADoubleClickLeaves) {
    QSplitter splitter;
    auto* container = new MainPlayerViewContianer;
    splitter.addWidget(container);
    auto* second = new QWidget;
    splitter.addWidget(second);
    auto* held = new QWidget(container);
    container->setHoldView(held);
    RecordingRelays relays;
    container->setDelegate(&relays);
    container->setRulerHidden(true);
    splitter.resize(600, 300);
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));

    container->autoFullScreenState();
    ASSERT_TRUE(container->isFullScreen());
    // The rulers' state is remembered on entry because full screen hides them in any case; without
    // it, leaving could not tell rulers the user had hidden from those to show again.
    EXPECT_TRUE(container->rulerHiddenBeforeEnterFS());
    QTest::mouseDClick(container, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(container->isFullScreen()) << "a double click anywhere leaves";
    EXPECT_EQ(splitter.indexOf(container), 0) << "back in its slot";
    EXPECT_EQ(splitter.count(), 2);
    EXPECT_FALSE(container->isWindow());
    EXPECT_TRUE(container->isVisible());
    EXPECT_TRUE(container->top()->isHidden());
    EXPECT_TRUE(container->left()->isHidden());
    EXPECT_EQ(container->margins().top, 0.0);
    EXPECT_EQ(container->margin(), 0.0);

    // A double click on the held picture (its own events) leaves as well; a single one does not.
    container->enterFullScreen();
    ASSERT_TRUE(container->isFullScreen());
    QTest::mouseClick(held, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(container->isFullScreen());
    QTest::mouseDClick(held, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(container->isFullScreen());
    container->setFullScreenExit();  // nothing to leave
    EXPECT_FALSE(container->isFullScreen());
    QCoreApplication::processEvents();
    // Two entries for two real exits: the setFullScreenExit() call made outside full screen must
    // not add a third.
    EXPECT_EQ(relays.calls, (std::vector<std::string>{"exited", "exited"}));
}

TEST(MainPlayerFullScreen, TheBarComesWithTheRememberedStateRelaysAndGoesOnExit) {
    Rig rig;
    // These values arrive before there is a bar, so the container has to keep them and hand them
    // over when it makes one.
    rig.container.setFullScreenMax(5400000, 0, 1500, 25);
    rig.container.setFullScreenState(false);
    rig.container.enterFullScreen();
    ASSERT_TRUE(rig.container.isFullScreen());
    EXPECT_EQ(rig.container.controlBar(), nullptr) << "made after the current event";
    QCoreApplication::processEvents();
    // A QPointer turns null when its object is deleted, which lets the end of the test tell a bar
    // merely taken down from one that is gone.
    QPointer<DNQTControlBar> bar = rig.container.controlBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->controlDelegate(), &rig.container);
    EXPECT_TRUE(bar->isMonitoring());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->playPause()->state(), 1) << "not playing";
    EXPECT_EQ(bar->progressBar()->maxValue(), 5400000);
    EXPECT_EQ(bar->progressBar()->doubleValue(), 1500);
    // 5400000 ms is 5400 s, or 90 minutes.
    EXPECT_EQ(bar->timeRight()->text(), "01:30:00.00");

    // While the bar exists the updates go to it.
    rig.container.setFullScreenState(true);
    EXPECT_EQ(bar->playPause()->state(), 0);
    EXPECT_TRUE(rig.container.isFullScreenPlayed());
    EXPECT_FALSE(rig.container.isPlaying()) << "not remembered while the bar shows it";
    rig.container.setFullScreenMax(5400000, 0, 60000, 25);
    EXPECT_EQ(bar->progressBar()->doubleValue(), 60000);
    // The container still holds the 1500 given before the bar existed; the 60000 went only to the
    // slider.
    EXPECT_EQ(rig.container.currValue(), 1500);

    // The bar's buttons reach the player through the container.
    bar->onPlayPauseClicked();
    bar->onPlayingProgressChanged(1200, true);
    bar->onPlayingProgressChanged(1300, false);
    bar->onBackwardClicked();
    bar->onForwardClicked();
    // The state relayed is the one the button shows, 0 since the update above. Backward is item 0
    // and forward item 1.
    EXPECT_EQ(rig.relays.calls, (std::vector<std::string>{"play 0", "position 1200 more", "position 1300 last",
                                                          "item 0", "item 1"}));
    // Its exit button leaves full screen; the bar is taken down at once and deleted after the click.
    bar->onExitFullScreen();
    EXPECT_FALSE(rig.container.isFullScreen());
    EXPECT_EQ(rig.container.controlBar(), nullptr);
    // The exit starts inside the bar's own handler, so the object must outlive that call; it can
    // still be asked about its delegate and visibility here.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->controlDelegate(), nullptr);
    EXPECT_FALSE(bar->isMonitoring());
    EXPECT_FALSE(bar->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(bar, nullptr);
    EXPECT_EQ(rig.relays.calls.back(), "exited");

    // Leaving before the bar was made: none comes.
    rig.container.enterFullScreen();
    // No events run between entering and leaving, so the bar's creation is still pending when full
    // screen ends and must then come to nothing.
    rig.container.exitFullScreen();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.container.controlBar(), nullptr);
}

class EditorTarget : public QuietPlayerDelegate {
public:
    void hiddenGeomotryEditor() override { ++hidden; }
    int hidden = 0;
};

TEST(MainPlayerCtrlStrip, AClickClosesTheGeometryEditorAfterTheClick) {
    MainPlayerCtrlView strip;
    strip.resize(300, 30);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(10, 10));
    // Running the events here also uses up anything the first click queued, so it cannot reach the
    // target set next and spoil the count.
    QCoreApplication::processEvents();  // no target: nothing happens
    EditorTarget target;
    strip.setMTarget(&target);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(target.hidden, 0) << "queued, not at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(target.hidden, 1);
}

}  // namespace

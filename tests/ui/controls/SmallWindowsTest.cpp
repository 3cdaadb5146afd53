// The kit's small windows: the tip, the modal view runner with its optional completion members, the
// information popover and the sheet offset (offscreen; the runner's modal loop is real).

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "KitFixture.h"
#include "controls/CNAlert.h"
#include "controls/JRunModalWindowController.h"
#include "controls/JWindowPresentPosDelegate.h"
#include "controls/LTipWindowController.h"
#include "controls/PopoverVC.h"
#include "support/SpinEventLoop.h"

namespace {

// A view controller whose optional members are switched on one by one.
class SmallWindowsContent : public JRunModalProtocol {
public:
    // The label, fields and button are children of root and go with it, so the plain pointers to
    // them are valid only while root exists.
    explicit SmallWindowsContent(QSize size = QSize(300, 200)) : root(new QWidget()) {
        root->resize(size);
        new QLabel(QStringLiteral("Name"), root);
        first = new QLineEdit(root);
        second = new QLineEdit(root);
        done = new QPushButton(QStringLiteral("OK"), root);
    }
    // Deletes the view only if nobody has taken it. Once it has a parent, the parent owns it, and
    // if that parent is already gone the QPointer reads null, so the view is never deleted twice.
    ~SmallWindowsContent() override {
        if (root && root->parent() == nullptr) {
            delete root.data();
        }
    }
    QWidget* view() override { return root; }
    // A null button stands for a view controller that does not offer one.
    QAbstractButton* getDoneButton() override { return offersButton ? done : nullptr; }
    bool setDoneTargetAction(JRunModalWindowController* target,
                             void (JRunModalWindowController::*action)(QObject*)) override {
        // Returning false, with nothing stored, tells the runner that this way of completing is
        // not offered.
        if (!offersTarget) {
            return false;
        }
        // Keeps the runner's action as a plain call with no sender. It holds a bare pointer to the
        // runner, so finish may be called only while the runner lives.
        finish = [target, action] { (target->*action)(nullptr); };
        return true;
    }
    bool setDoneCallback(std::function<void()> block) override {
        if (!offersCallback) {
            return false;
        }
        finish = std::move(block);
        return true;
    }
    // Counts each question so that tests can tell whether the runner asked before closing. An
    // empty answer stands for a view controller without an opinion, and closing is then allowed;
    // false keeps the window open.
    std::optional<bool> shouldDone() override {
        ++asked;
        return answer;
    }

    QPointer<QWidget> root;
    QLineEdit* first;
    QLineEdit* second;
    QPushButton* done;
    // Set inside the factory passed to the runner, so they are in place before the runner first
    // sees the content.
    bool offersButton = false, offersTarget = false, offersCallback = false;
    std::optional<bool> answer;
    // Filled by whichever of the two setters accepts; calling it acts like the user finishing the
    // view.
    std::function<void()> finish;
    int asked = 0;
};

}  // namespace

TEST_F(KitTest, TipReadsSaveSuccessfullyOnARoundedGreyBody) {
    LTipWindowController tip;
    EXPECT_EQ(tip.text(), "Save successfully");
    EXPECT_TRUE(tip.windowFlags() & Qt::ToolTip);
    EXPECT_TRUE(tip.testAttribute(Qt::WA_TranslucentBackground));
    // An image with alpha, cleared to transparent, so the body's translucency and the empty
    // corners can be measured.
    QImage image(tip.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the corners.
    tip.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Body grey 50 at alpha 0.7 (premultiplied 35) inside; the rounded corner stays clear.
    const QColor inside = image.pixelColor(6, tip.height() / 2);
    // 0.7 * 255 = 178.5, hence 179. The red value is read with pixel(), which gives the stored
    // premultiplied value, 50 * 0.7 = 35; pixelColor() would undo the multiplication.
    EXPECT_NEAR(inside.alpha(), 179, 2);
    EXPECT_NEAR(QColor::fromRgba(image.pixel(6, tip.height() / 2)).red(), 35, 2);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(tip.backgroundView()->geometry(), tip.rect());
}

TEST(JRunModalGeometry, CentringOffsetAndClipping) {
    // Centring by hand: x = 100 + (800 - 200) / 2 = 400 and y = 100 + (600 - 100) / 2 = 350. The
    // offset (10, 20) then gives 400 + 10 and 350 - 20.
    const QRect parent(100, 100, 800, 600);
    EXPECT_EQ(JRunModalWindowController::computeGoodPosition(parent, QSize(200, 100), QPoint()),
              QRect(400, 350, 200, 100));
    // Positive y moves up (screen y grows downwards).
    EXPECT_EQ(JRunModalWindowController::computeGoodPosition(parent, QSize(200, 100), QPoint(10, 20)),
              QRect(410, 330, 200, 100));
    // A size larger than the visible area is cut to it and takes its origin, including the 25
    // points at the top. A smaller one keeps its size and is centred: (1280 - 300) / 2 = 490 and
    // (800 - 200) / 2 = 300.
    EXPECT_EQ(JRunModalWindowController::adjustedFrame(QSize(3000, 3000), QRect(0, 25, 1280, 800)),
              QRect(0, 25, 1280, 800));
    EXPECT_EQ(JRunModalWindowController::adjustedFrame(QSize(300, 200), QRect(0, 0, 1280, 800)),
              QRect(490, 300, 300, 200));
}

// presentForWindow blocks in its own event loop, so everything to be checked while the window is
// open runs from a timer. The step counter takes that timer through one refused close, some
// waiting and one accepted close.
TEST_F(KitTest, RunnerClipsItsViewFocusesTheFirstFieldAndAsksBeforeClosing) {
    auto runner = JRunModalWindowController::LoadWithViewController([] {
        auto content = std::make_unique<SmallWindowsContent>(QSize(3000, 3000));
        content->offersButton = content->offersTarget = content->offersCallback = true;
        content->answer = false;
        return content;
    });
    ASSERT_NE(runner, nullptr);
    auto* content = static_cast<SmallWindowsContent*>(runner->viewController());
    // A fixed visible area makes the clipped size independent of the screen the test runs on.
    runner->setVisibleFrame(QRect(0, 0, 1280, 800));
    QWidget parentWindow;
    parentWindow.setGeometry(0, 0, 800, 600);
    bool returned = false;
    int step = 0;
    QTimer poke;
    poke.setInterval(20);
    QObject::connect(&poke, &QTimer::timeout, [&] {
        // Ticks before the window appears, or after it has closed, do nothing and do not advance
        // the step.
        if (!runner->isVisible()) {
            return;
        }
        if (step == 0) {
            // The done button took the completion (it comes first).
            EXPECT_EQ(runner->connectedBy(), 1);
            // The content asked for 3000 by 3000; the runner clips itself and resizes the view to
            // match.
            EXPECT_EQ(runner->size(), QSize(1280, 800));
            EXPECT_EQ(content->root->geometry(), QRect(0, 0, 1280, 800));
            EXPECT_EQ(runner->focusWidget(), content->first);
            EXPECT_EQ(runner->modalWindow2(), &parentWindow);
            content->done->click();  // shouldDone NO: still open
            ++step;
        } else if (step < 4) {
            // Three more ticks pass with the window still open, so a close that came late after
            // the refusal would be noticed.
            EXPECT_TRUE(runner->isVisible());
            ++step;
        } else if (step == 4) {
            // From here the same button is allowed to close: the second click asks again and gets
            // true.
            content->answer = true;
            content->done->click();
            ++step;
        }
    });
    poke.start();
    // Timers on the runner: one still pending when the test ends goes with it, and never fires
    // into a later test's event loop with this test's locals gone.
    QTimer::singleShot(8000, runner.get(), [&] {
        if (runner->isVisible()) {
            ADD_FAILURE() << "the runner never closed";
            runner->abortPresentWindow();
        }
    });
    // Returns only when the window has closed. The timer is stopped straight afterwards, while the
    // locals it refers to still exist.
    runner->presentForWindow(&parentWindow);
    returned = true;
    poke.stop();
    EXPECT_TRUE(returned);
    // 5 means that every stage ran, the accepted click included. The two questions below are one
    // for each click.
    EXPECT_EQ(step, 5);
    EXPECT_EQ(content->asked, 2);
    EXPECT_FALSE(runner->isVisible());
}

TEST_F(KitTest, RunnerWiresTheFirstCompletionTheViewControllerOffersAndCentresOverTheParent) {
    struct Case {
        bool button, target, callback;
        int expected;
    };
    // The order of preference is button, then target, then callback, and connectedBy reports the
    // one taken as 1, 2 or 3, or 0 for none. Each row drops the preferred way of the row before.
    for (const Case& c : {Case{true, true, true, 1}, Case{false, true, true, 2}, Case{false, false, true, 3},
                          Case{false, false, false, 0}}) {
        auto runner = JRunModalWindowController::LoadWithViewController([&c] {
            auto content = std::make_unique<SmallWindowsContent>();
            content->offersButton = c.button;
            content->offersTarget = c.target;
            content->offersCallback = c.callback;
            return content;  // shouldDone absent: closing allowed
        });
        auto* content = static_cast<SmallWindowsContent*>(runner->viewController());
        QWidget parentWindow;
        parentWindow.setGeometry(50, 60, 800, 600);
        QRect shown;
        // A zero timer set before the blocking call fires once the runner's loop is running, so
        // the geometry is read while the window is open.
        QTimer::singleShot(0, runner.get(), [&] {
            shown = runner->geometry();
            if (c.expected == 1) {
                content->done->click();
            } else if (c.expected > 1) {
                content->finish();
            } else {
                // With no way to complete, only aborting ends the loop, and aborting does not ask
                // shouldDone: asked stays 0 in that row.
                runner->abortPresentWindow();
            }
        });
        // Ends the loop if completing fails, so a broken row reports failed checks instead of
        // hanging.
        QTimer::singleShot(5000, runner.get(), [&] { runner->abortPresentWindow(); });
        runner->presentForWindow(&parentWindow);
        EXPECT_EQ(runner->connectedBy(), c.expected);
        EXPECT_EQ(content->asked, c.expected > 0 ? 1 : 0);  // no answer: closing allowed
        EXPECT_EQ(shown.center(), parentWindow.frameGeometry().center()) << c.expected;
        EXPECT_FALSE(runner->isVisible());
    }
    // An empty factory yields no runner at all.
    EXPECT_EQ(JRunModalWindowController::LoadWithViewController({}), nullptr);
}

TEST_F(KitTest, PopoverShowsItsTextAtTheAnchorsRightEdge) {
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    auto* anchor = new QPushButton(QStringLiteral("?"), &window);
    anchor->setGeometry(20, 40, 30, 20);
    window.show();
    // The popover is placed from the anchor's screen position, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PopoverVC* popover = ShowInfoPopover(anchor, QStringLiteral("Hardware encoding is faster."));
    ASSERT_TRUE(popover->isVisible());
    // The text gets an empty line above and below it.
    EXPECT_EQ(popover->infoLabel()->text(), "\nHardware encoding is faster.\n");
    const QPoint anchorRight = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() / 2));
    // The popover starts at the anchor's right edge, 150 + 30 = 180, and is centred on it
    // vertically: 140 + 10 - 30 = 120.
    EXPECT_EQ(PopoverVC::popoverOrigin(QRect(150, 140, 30, 20), QSize(100, 60)), QPoint(180, 120));
    // The offscreen platform adds its 2-point frame margin to windows placed before they show.
    EXPECT_NEAR(popover->frameGeometry().x(), anchorRight.x(), 2);
    EXPECT_NEAR(popover->frameGeometry().center().y(), anchorRight.y(), 3);
    // Nobody deletes the popover here: closing it must lead to its deletion, which may come only
    // after further events, hence the wait of up to 2 seconds.
    QPointer<PopoverVC> gone(popover);
    popover->close();
    ASSERT_TRUE(SpinUntil([&] { return gone.isNull(); }, 2000));
}

TEST_F(KitTest, SheetsOfAWindowWithTheDelegateComeOut22Lower) {
    QWidget window;
    window.setGeometry(100, 100, 800, 600);
    QWidget sheet;
    sheet.resize(200, 100);
    const QRect standard = PositionSheet(&window, &sheet);
    // Without a delegate the sheet is centred across the window and starts at its top: 100 + (800
    // - 200) / 2 = 400, and y = 100.
    EXPECT_EQ(standard, QRect(400, 100, 200, 100));
    auto* delegate = new JWindowPresentPosDelegate();
    EXPECT_EQ(delegate->position(), 22);
    JWindowPresentPosDelegate::install(&window, delegate);
    EXPECT_EQ(PositionSheet(&window, &sheet), standard.translated(0, 22));
    // Changed after installation and still obeyed, so the offset is read at each placement, not
    // copied when installed.
    delegate->setPosition(40);
    EXPECT_EQ(PositionSheet(&window, &sheet), standard.translated(0, 40));
    // The alert panel's sheet goes through the same placement.
    delegate->setPosition(22);
    auto* alert = new CNAlert();
    alert->setMessageText(QStringLiteral("Sheet"));
    alert->addButtonWithTitle(QStringLiteral("OK"));
    // The call returns with the sheet still open, so its frame can be checked at once; the
    // completion handler is not used.
    alert->beginSheetModalForWindow(&window, [](int) {});
    EXPECT_NEAR(alert->frameGeometry().y(), window.y() + 22, 2);
    // Tells the shifted place, about 122, from the unshifted 100 with a wide margin.
    EXPECT_GT(alert->frameGeometry().y(), window.y() + 10);
    alert->close();
}

// The image-swapping buttons: hover, press and disabled images, the on/off switch, the repeating
// button on an injected timer and on the real one, and the enable/disable buttons' images and greys.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <vector>

#include "KitFixture.h"
#include "controls/EnableDisableButton.h"
#include "controls/EnableDisableTrackingButton.h"
#include "controls/MouseOverSimpleSwitchButton.h"
#include "controls/RepeatActionButton.h"

namespace {

using namespace std::chrono_literals;

// Each call makes a new pixmap with its own cache key, so two results of the same colour still
// count as different images in Same().
QPixmap Filled(QColor c) {
    QPixmap p(20, 20);
    p.fill(c);
    return p;
}

// Compares identity, not pixels: copies of a pixmap share its key, while a separately filled one
// does not. Two null pixmaps both have key 0 and so compare as the same.
bool Same(const QPixmap& a, const QPixmap& b) {
    return a.cacheKey() == b.cacheKey();
}

// Pointer entry (true) or exit, delivered straight to the widget.
void Cross(QWidget* w, bool enter) {
    if (enter) {
        // The same point serves as local and window position; only the global one is mapped.
        // sendEvent() delivers at once, so the widget has handled the crossing when this returns,
        // and the real pointer does not move.
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
}

// A repeat timer driven by the test: advance() fires it at the times it would have fired.
class ManualRepeatTimer : public RepeatTimer {
public:
    // Starting again discards the earlier schedule: the clock returns to zero, which lets the
    // first delay be stored directly as the time of the next firing.
    void start(std::chrono::milliseconds first, std::chrono::milliseconds interval,
               std::function<void()> fire) override {
        active_ = true;
        now_ = 0ms;
        next_ = first;
        interval_ = interval;
        fire_ = std::move(fire);
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    // Steps through every due time up to the new one instead of firing once. With a first delay of
    // 1000 ms and an interval of 200 ms, advancing by 1450 fires at 1000, 1200 and 1400 and leaves
    // 1600 as the next. The interval must be above zero, or the loop would not end.
    void advance(std::chrono::milliseconds by) {
        const auto until = now_ + by;
        // The active flag is tested again before each firing, because the callback may stop the
        // timer. The <= makes a firing due exactly at the end count.
        while (active_ && next_ <= until) {
            now_ = next_;
            // The next time is set before the callback runs, so the schedule is already consistent
            // while it executes.
            next_ += interval_;
            fire_();
        }
        // Keeps the remainder, so two advances of 500 ms reach a firing due at 1000.
        now_ = until;
    }

private:
    bool active_ = false;
    std::chrono::milliseconds now_{0}, next_{0}, interval_{0};
    // Called on the test's own stack from advance(), with no event loop involved.
    std::function<void()> fire_;
};

// A shown repeating button on a manual timer; returns the timer (owned by the button).
ManualRepeatTimer* OnManualTimer(RepeatActionButton& b) {
    // The size matters to the callers: (5, 5) is inside these 40 by 30 pixels and (100, 5) is
    // outside.
    b.resize(40, 30);
    b.show();
    auto owned = std::make_unique<ManualRepeatTimer>();
    // Taken before the move, since the unique_ptr is empty afterwards. The pointer is valid only
    // as long as the button keeps this timer.
    ManualRepeatTimer* timer = owned.get();
    b.setRepeatTimer(std::move(owned));
    return timer;
}

using ImageButtons = KitTest;

TEST_F(ImageButtons, MouseOverButtonWalksNormalHoverPressedNormal) {
    const QPixmap normal = Filled(Qt::gray), hover = Filled(Qt::white), pressed = Filled(Qt::black);
    QWidget window;
    window.resize(200, 120);
    auto* b = new MouseOverButton(&window);  // owned by window
    b->setGeometry(60, 40, 40, 30);
    b->setImage(normal);
    b->setMouseoverImage(hover);
    b->setAlternateImage(pressed);
    int entered = 0, exited = 0;
    // The callbacks count crossings, which gives the test something to wait for before it looks at
    // the image.
    b->enteredBlock = [&entered](MouseOverButton*) { ++entered; };
    b->exitedBlock = [&exited](MouseOverButton*) { ++exited; };
    window.show();
    window.activateWindow();
    // The hover image appears only in an active window, as the next test shows, so activation has
    // to be complete before the pointer moves.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Parks the pointer outside the button, which covers x 60 to 99 and y 40 to 69, so that the
    // next move is a true entry.
    QTest::mouseMove(&window, QPoint(10, 10));
    EXPECT_TRUE(Same(b->currentImage(), normal));
    QTest::mouseMove(b, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&entered] { return entered == 1; }, 2000));
    EXPECT_TRUE(Same(b->currentImage(), hover));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Same(b->currentImage(), pressed));
    EXPECT_EQ(b->grab().toImage().pixelColor(20, 15), QColor(Qt::black));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    // The pointer is still over the button, so the release leads back to the hover image, not to
    // the normal one.
    EXPECT_TRUE(Same(b->currentImage(), hover));
    QTest::mouseMove(&window, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&exited] { return exited == 1; }, 2000));
    EXPECT_TRUE(Same(b->currentImage(), normal));
    // Pressing and releasing in between did not count as another entry.
    EXPECT_EQ(entered, 1);
    // The grab shows the image drawn now.
    EXPECT_EQ(b->grab().toImage().pixelColor(20, 15), QColor(Qt::gray));
}

TEST_F(ImageButtons, MouseOverButtonInAnInactiveWindowShowsNoHoverButCallsBack) {
    QWidget window, other;
    window.resize(200, 120);
    auto* b = new MouseOverButton(&window);  // owned by window
    b->setGeometry(60, 40, 40, 30);
    b->setImage(Filled(Qt::gray));
    b->setMouseoverImage(Filled(Qt::white));
    int entered = 0;
    b->enteredBlock = [&entered](MouseOverButton*) { ++entered; };
    window.show();
    other.show();
    // A second window takes the activation away, leaving the button's own window visible but
    // inactive.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(window.isActiveWindow());
    QTest::mouseMove(&window, QPoint(10, 10));
    QTest::mouseMove(b, QPoint(5, 5));
    // The callback is proof that the entry arrived; only then does an unchanged image mean that
    // hover was held back.
    ASSERT_TRUE(QTest::qWaitFor([&entered] { return entered == 1; }, 2000));
    EXPECT_TRUE(Same(b->currentImage(), b->normalImage()));
}

TEST_F(ImageButtons, MouseOverButtonDisablesToItsDisabledImageOnlyWhenSet) {
    const QPixmap normal = Filled(Qt::gray), disabled = Filled(Qt::darkGray);
    // Without a disabled image the button keeps its normal one, and with it the images swap. Both
    // runs must end on the normal image again.
    for (bool withDisabled : {false, true}) {
        MouseOverButton b;
        b.setImage(normal);
        if (withDisabled) {
            b.setDisStateImage(disabled);
        }
        b.setEnabled(false);
        EXPECT_TRUE(Same(b.currentImage(), withDisabled ? disabled : normal)) << withDisabled;
        Cross(&b, true);  // entering a disabled button changes no image
        EXPECT_TRUE(Same(b.currentImage(), withDisabled ? disabled : normal)) << withDisabled;
        b.setEnabled(true);
        EXPECT_TRUE(Same(b.currentImage(), normal)) << withDisabled;
        // The stored normal image is not overwritten by the disabled one.
        EXPECT_TRUE(Same(b.normalImage(), normal));
    }
}

TEST_F(ImageButtons, SwitchButtonTakesItsImagesOnceAndShowsThemByState) {
    const QPixmap off = Filled(Qt::gray), on = Filled(Qt::green);
    MouseOverSimpleSwitchButton b;
    b.setImage(off);
    b.setAlternateImage(on);
    // Takes over the two images as the off and on pictures and clears the alternate image. It has
    // to come after both setters.
    b.getImages();
    EXPECT_TRUE(b.alternateImage().isNull());
    b.setState(1);
    EXPECT_TRUE(Same(b.currentImage(), on));
    // The switch replaces the normal image itself, so normalImage() also reports the picture of
    // the current state.
    EXPECT_TRUE(Same(b.normalImage(), on));
    // A later setImage() changes neither captured picture, so state 0 still brings back the grey
    // one.
    b.setImage(Filled(Qt::red));  // not captured again
    b.setState(0);
    EXPECT_TRUE(Same(b.currentImage(), off));
    // A state of 7 shows the off picture, the same as 0.
    b.setState(7);
    EXPECT_TRUE(Same(b.currentImage(), off));
}

TEST_F(ImageButtons, RepeatButtonFiresFromOneSecondEveryFifthOfASecond) {
    struct Case {
        std::chrono::milliseconds held;
        bool releasedInside;
        int timerActions;
    };
    // Timed actions fall at 1000 ms and every 200 ms after it. Holding for 2000 gives 1000, 1200,
    // 1400, 1600, 1800 and 2000, six in all, while 1199 ends just before the second. A release
    // inside adds one ordinary click, a release outside none.
    for (const Case& c : {Case{500ms, true, 0}, Case{1450ms, true, 3}, Case{1000ms, true, 1},
                          Case{1199ms, false, 1}, Case{2000ms, true, 6}}) {
        RepeatActionButton b;
        ManualRepeatTimer* timer = OnManualTimer(b);
        // Timed actions and the click on release both arrive as clicked(), so one spy counts their
        // sum.
        QSignalSpy clicks(&b, &QAbstractButton::clicked);
        EXPECT_FALSE(b.mouseUpFlag());
        QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(b.isRepeating());
        // The flag stays false while the button is held and turns true on release, whether that
        // happens inside or outside.
        EXPECT_FALSE(b.mouseUpFlag());
        timer->advance(c.held);
        EXPECT_EQ(clicks.count(), c.timerActions) << c.held.count();
        QTest::mouseRelease(&b, Qt::LeftButton, {}, c.releasedInside ? QPoint(5, 5) : QPoint(100, 5));
        EXPECT_FALSE(b.isRepeating());
        EXPECT_TRUE(b.mouseUpFlag());
        EXPECT_EQ(clicks.count(), c.timerActions + (c.releasedInside ? 1 : 0)) << c.held.count();
        // A timer left running would fire several times in this extra second.
        timer->advance(1000ms);  // stopped: nothing more
        EXPECT_EQ(clicks.count(), c.timerActions + (c.releasedInside ? 1 : 0)) << c.held.count();
    }
}

TEST_F(ImageButtons, RepeatButtonStopsWhenDisabledOrHiddenMidPress) {
    // No release is sent in either run, so the button must end the repetition by itself when it is
    // disabled or hidden.
    for (bool hide : {false, true}) {
        RepeatActionButton b;
        ManualRepeatTimer* timer = OnManualTimer(b);
        QSignalSpy clicks(&b, &QAbstractButton::clicked);
        QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
        if (hide) {
            b.hide();
        } else {
            b.setEnabled(false);
        }
        EXPECT_FALSE(b.isRepeating()) << hide;
        // Long enough for six actions had the timer survived.
        timer->advance(2000ms);
        EXPECT_EQ(clicks.count(), 0) << hide;
    }
}

TEST_F(ImageButtons, RepeatButtonOnTheRealTimerRepeatsWhileHeld) {
    RepeatActionButton b;
    b.resize(40, 30);
    b.show();
    QSignalSpy clicks(&b, &QAbstractButton::clicked);
    QElapsedTimer held;
    // Started before the press, so the measured time cannot be shorter than the button's own
    // delays.
    held.start();
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    // The second click is due 1200 ms after the press; the 5 s limit only bounds a failing run.
    ASSERT_TRUE(QTest::qWaitFor([&clicks] { return clicks.count() >= 2; }, 5000));
    EXPECT_GE(held.elapsed(), 1000 + 200);  // never before the first delay and one interval
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(b.isRepeating());
}

TEST_F(ImageButtons, RepeatColorButtonStylesItsTitleWhenAwoken) {
    RepeatActionColorButton b;
    b.setText(QStringLiteral("Step"));
    b.setTitleColor(QColor(0x12, 0x34, 0x56));
    // The colour is held back until awakeFromNib(): before that call titleColor() is an empty
    // optional.
    EXPECT_FALSE(b.titleColor().has_value());
    b.awakeFromNib();
    EXPECT_EQ(b.titleColor(), QColor(0x12, 0x34, 0x56));
    // Styling the title leaves its text as it was.
    EXPECT_EQ(b.text(), QStringLiteral("Step"));
}

TEST_F(ImageButtons, EnableDisableButtonsSwapImagesOnlyWithTheirFullSets) {
    const QPixmap enOn = Filled(Qt::green), enOff = Filled(Qt::gray), disOn = Filled(Qt::darkGreen),
                  disOff = Filled(Qt::darkGray);
    struct Case {
        bool enableOn, enableOff, disableOn, disableOff;
        bool plainSwaps, trackingSwaps;
    };
    // The plain button swaps when both disabled images exist, whatever the enabled ones are. The
    // tracking button needs all four, so the last two cases, which lack an enabled image, separate
    // the two classes.
    for (const Case& c :
         {Case{true, true, true, true, true, true}, Case{true, true, true, false, false, false},
          Case{true, true, false, true, false, false}, Case{false, false, true, true, true, false},
          Case{true, false, true, true, true, false}}) {
        EnableDisableButton plain;
        EnableDisableTrackingButton tracking;
        // A generic lambda, because the two button classes go through the same steps. It returns
        // whether disabling changed both images.
        const auto setUp = [&](auto& b) {
            b.setImage(c.enableOff ? enOff : QPixmap());
            b.setAlternateImage(c.enableOn ? enOn : QPixmap());
            // The enabled images are set before this call and the disabled ones are filled in
            // after it, through images().
            b.awakeFromNib();
            b.images().disableOnImage = c.disableOn ? disOn : QPixmap();
            b.images().disableOffImage = c.disableOff ? disOff : QPixmap();
            const QPixmap before = b.image();
            b.setEnabled(false);
            const bool swapped = Same(b.image(), disOff) && Same(b.alternateImage(), disOn);
            // With an incomplete set the shown image must stay exactly as it was; null before and
            // null after also counts as unchanged.
            EXPECT_TRUE(swapped || Same(b.image(), before));
            b.setEnabled(true);
            if (swapped) {
                // Enabling restores what was there earlier, even if that was nothing: the image is
                // null exactly when the case has no enabled off image.
                EXPECT_TRUE(b.image().isNull() == !c.enableOff);
            }
            return swapped;
        };
        EXPECT_EQ(setUp(plain), c.plainSwaps) << c.enableOn << c.enableOff << c.disableOn << c.disableOff;
        EXPECT_EQ(setUp(tracking), c.trackingSwaps)
            << c.enableOn << c.enableOff << c.disableOn << c.disableOff;
    }
    // The alternate image shows while pressed.
    EnableDisableButton b;
    b.resize(30, 30);
    b.setImage(enOff);
    b.setAlternateImage(enOn);
    // No disabled images are needed for this: pressing shows the alternate image and releasing
    // brings back the normal one.
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Same(b.currentImage(), enOn));
    EXPECT_EQ(b.grab().toImage().pixelColor(15, 15), QColor(Qt::green));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Same(b.currentImage(), enOff));
}

TEST_F(ImageButtons, EnableDisableTrackingTitleGreysFollowTheState) {
    EnableDisableTrackingButton b;
    b.resize(80, 24);
    b.show();
    b.setTitle(QStringLiteral("Export"));
    // The title's colour for each state; while the pointer is inside, a press takes precedence
    // over hover.
    const QColor normal(178, 178, 178), disabled(76, 76, 76), hover(255, 255, 255), pressed(204, 204, 204);
    EXPECT_EQ(b.titleColor(), normal);
    Cross(&b, true);
    EXPECT_EQ(b.titleColor(), hover);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.titleColor(), pressed);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    // Released with the pointer still inside, so the title returns to the hover colour first and
    // to the normal one only on leaving.
    EXPECT_EQ(b.titleColor(), hover);
    Cross(&b, false);
    EXPECT_EQ(b.titleColor(), normal);

    b.setEnabled(false);
    EXPECT_EQ(b.titleColor(), disabled);
    Cross(&b, true);
    // The press is built by hand and sent straight to the disabled button. Entry, press and exit
    // must all leave the disabled grey in place.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), b.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, {});
    QCoreApplication::sendEvent(&b, &press);
    Cross(&b, false);
    EXPECT_EQ(b.titleColor(), disabled);
    b.setEnabled(true);
    // The pointer left while the button was disabled, so enabling it gives the normal grey with no
    // leftover hover or press.
    EXPECT_EQ(b.titleColor(), normal);
    b.setTitle(QStringLiteral("Share"));
    // A new title takes the colour of the current state.
    EXPECT_EQ(b.titleColor(), normal);
    EXPECT_EQ(b.text(), QStringLiteral("Share"));
}

}  // namespace

// A track header's controls as the main editor view connects them: lock, mute, visible, the
// percentage stepper and pop-up slider, visibility by type, hit tests. Offscreen widgets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <vector>

#include "controls/CellSlider.h"
#include "controls/ColorBGButtons.h"
#include "controls/ColorView.h"
#include "controls/MouseOverButton.h"
#include "controls/Stepper.h"
#include "controls/TitleColorButtons.h"
#include "support/SpinEventLoop.h"
#include "timeline/VEHeaderItemBaseViewController.h"

namespace {

// What the connected actions received.
struct Recorder {
    // Names in the order the actions fired, so a test can check sequence and repeats as well as
    // presence.
    std::vector<std::string> calls;
    std::vector<HeaderTransparencyChange> changes;

    // The callbacks keep this recorder's address, so they write to this object and not to a copy
    // of it. It has to stay in place while a connected header can still call them.
    HeaderItemActions actions() {
        HeaderItemActions a;
        // Builds a callback that only notes its own name. The name is kept as a pointer, which is
        // fine for the string literals passed here.
        auto named = [this](const char* name) {
            return [this, name](VEHeaderItemBaseViewController*) { calls.emplace_back(name); };
        };
        a.insert = named("insert");
        a.deleteTrack = named("delete");
        a.drag = named("drag");
        a.lock = named("lock");
        a.muteOrLink = named("muteOrLink");
        a.hidden = named("hidden");
        a.transparency = [this](VEHeaderItemBaseViewController*, const HeaderTransparencyChange& c) {
            changes.push_back(c);
        };
        return a;
    }
};

// Keeps a header on screen for the length of a test. A child widget reports itself visible only
// when its ancestors are shown, so the visibility checks depend on this. The destructor body hides
// the view before the header member is destroyed.
struct ShownHeader {
    explicit ShownHeader(int32_t type, int height = 61) : header(type) {
        header.view()->resize(200, height);
        header.view()->show();
    }
    ~ShownHeader() { header.view()->hide(); }
    VEHeaderItemBaseViewController header;
};

}  // namespace

TEST(HeaderItem, LockFlipsItsButtonAndTheDeleteButtonOnlyWhenConnected) {
    ShownHeader shown(4, 79);
    VEHeaderItemBaseViewController& h = shown.header;
    // The insert and delete buttons show only on a highlighted header, and this test clicks both
    // further down.
    h.setHighlighted(true);
    // Without a target nothing changes, for every switch.
    QTest::mouseClick(h.trackLockButton(), Qt::LeftButton);
    QTest::mouseClick(h.trackVisibleButton(), Qt::LeftButton);
    h.muteOrLink();
    EXPECT_EQ(h.trackLockButton()->state(), 0);
    EXPECT_EQ(h.trackVisibleButton()->state(), 0);
    EXPECT_EQ(h.trackMuteOrLinkButton()->state(), 0);
    EXPECT_TRUE(h.trackDeleteButton()->isEnabled());

    // From here on the same clicks have a target, so each one both flips its switch and is
    // reported.
    Recorder rec;
    h.connectActions(rec.actions());
    QTest::mouseClick(h.trackLockButton(), Qt::LeftButton);
    EXPECT_EQ(h.trackLockButton()->state(), 1);
    EXPECT_FALSE(h.trackDeleteButton()->isEnabled());
    // Unlocking also enables the delete button again, which the delete click below needs in order
    // to be reported.
    QTest::mouseClick(h.trackLockButton(), Qt::LeftButton);
    EXPECT_EQ(h.trackLockButton()->state(), 0);
    EXPECT_TRUE(h.trackDeleteButton()->isEnabled());
    QTest::mouseClick(h.trackVisibleButton(), Qt::LeftButton);
    EXPECT_EQ(h.trackVisibleButton()->state(), 1);
    QTest::mouseClick(h.trackDeleteButton(), Qt::LeftButton);
    QTest::mouseClick(h.trackInsertButton(), Qt::LeftButton);
    // Lock appears twice because locking and unlocking call the same action; the receiver has to
    // read the button's state to tell them apart. The visible button reports as "hidden".
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"lock", "lock", "hidden", "delete", "insert"}));
}

TEST(HeaderItem, StepperSendsCurrentAndConfirmWithoutBegin) {
    ShownHeader shown(2);
    VEHeaderItemBaseViewController& h = shown.header;
    Recorder rec;
    h.connectActions(rec.actions());
    // Setting the value from code sends no change: after this line and one step, exactly one
    // change is recorded.
    h.trackTransparencyStepper()->setDoubleValue(40);
    h.trackTransparencyStepper()->step(+1);
    ASSERT_EQ(rec.changes.size(), 1u);
    // A step is complete in itself, 40 to 41, so it arrives already confirmed and has no start
    // value.
    EXPECT_EQ(rec.changes[0], (HeaderTransparencyChange{std::nullopt, 41, true}));
    const QVariantMap info = rec.changes[0].toUserInfo();
    // A missing start value leaves the key out of the map altogether, so receivers must test for
    // the key.
    EXPECT_FALSE(info.contains(QStringLiteral("begin")));
    EXPECT_EQ(info.value(QStringLiteral("current")).toLongLong(), 41);
    EXPECT_TRUE(info.value(QStringLiteral("confirm")).toBool());
    EXPECT_EQ(h.trackTransparencyButton()->text(), QStringLiteral("Volume: 41%"));

    // Unconnected: the title still follows.
    VEHeaderItemBaseViewController lone(3);
    lone.trackTransparencyStepper()->setDoubleValue(70);
    lone.trackTransparencyStepper()->step(-1);
    EXPECT_EQ(lone.trackTransparencyButton()->text(), QStringLiteral("Opacity: 69%"));
}

// Follows one slider gesture through its stages: opening the menu fixes the start value, moving
// sends unconfirmed changes, and closing the menu sends the single confirmed one.
TEST(HeaderItem, SliderGestureSendsItsStartAndOneConfirmAtClosing) {
    ShownHeader shown(4, 79);
    VEHeaderItemBaseViewController& h = shown.header;
    Recorder rec;
    h.connectActions(rec.actions());
    h.trackTransparencyStepper()->setDoubleValue(60);
    QTest::mouseClick(h.trackTransparencyButton(), Qt::LeftButton);
    ASSERT_NE(h.transparencyMenu(), nullptr);
    // The menu may take some turns of the event loop to appear, so the test waits before it
    // touches the slider.
    ASSERT_TRUE(SpinUntil([&] { return h.transparencyMenu()->isVisible(); }));
    // The start value comes from the stepper, which was set to 60 above.
    EXPECT_EQ(h.sliderStartValue(), 60);
    CellSlider* slider = h.transparencySlider();
    EXPECT_EQ(slider->size(), QSize(200, 14));
    // Drag the slider's knob by mouse across its track.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(100, 7));
    QTest::mouseMove(slider, QPoint(150, 7));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(150, 7));
    // Only a lower limit is checked, because how many changes press, move and release produce is
    // not part of the contract.
    ASSERT_GE(rec.changes.size(), 2u);
    for (const auto& c : rec.changes) {
        // Every change during the drag carries the value from the opening, 60, and not the value
        // of the change before it.
        EXPECT_EQ(c.begin, std::optional<int64_t>(60));
        EXPECT_FALSE(c.confirm);
    }
    // The exact percentage depends on how the slider maps x 150 to a value, so it is read from the
    // record and used as the reference for the title, the stepper and the closing change.
    const int64_t last = rec.changes.back().current;
    EXPECT_GT(last, 60);
    EXPECT_EQ(h.trackTransparencyButton()->text(), QStringLiteral("Opacity: %1%").arg(last));
    EXPECT_EQ(std::llround(h.trackTransparencyStepper()->doubleValue()), last);
    const size_t moving = rec.changes.size();
    h.transparencyMenu()->close();
    ASSERT_TRUE(SpinUntil([&] { return !h.transparencyMenu()->isVisible(); }));
    // Releasing the mouse confirmed nothing; closing the menu adds exactly one change, which
    // repeats the last value with the confirm flag set.
    ASSERT_EQ(rec.changes.size(), moving + 1);
    EXPECT_EQ(rec.changes.back(), (HeaderTransparencyChange{60, last, true}));

    // A second opening starts from the new value.
    QTest::mouseClick(h.trackTransparencyButton(), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return h.transparencyMenu()->isVisible(); }));
    EXPECT_EQ(h.sliderStartValue(), last);
    h.transparencyMenu()->close();
    ASSERT_TRUE(SpinUntil([&] { return !h.transparencyMenu()->isVisible(); }));
    // Closing without moving the slider still sends a confirmed change, with start and current
    // equal.
    EXPECT_EQ(rec.changes.back(), (HeaderTransparencyChange{last, last, true}));
}

// Type 1 is the odd one out: it has the mute button but no delete button, even when highlighted.
// Types 2 to 4 have the percentage control, titled "Volume" for 2 and "Opacity" for 3 and 4.
TEST(HeaderItem, PercentageControlAndDeleteButtonByType) {
    struct Case {
        int32_t type;
        const char* title;  // null: no percentage control
        bool deleteWhenHighlighted;
        bool mute;
    };
    const Case cases[] = {
        {1, nullptr, false, true},
        {2, "Volume: 100%", true, false},
        {3, "Opacity: 100%", true, false},
        {4, "Opacity: 100%", true, false},
        {5, nullptr, true, false},
    };
    for (const Case& c : cases) {
        ShownHeader shown(c.type, c.type == 1 ? 118 : 61);
        VEHeaderItemBaseViewController& h = shown.header;
        h.setHighlighted(true);
        EXPECT_EQ(h.trackTransparencyButton()->isVisible(), c.title != nullptr) << c.type;
        EXPECT_EQ(h.trackTransparencyStepper()->isVisible(), c.title != nullptr) << c.type;
        if (c.title) {
            EXPECT_EQ(h.trackTransparencyButton()->text(), QString::fromLatin1(c.title));
        }
        EXPECT_EQ(h.trackDeleteButton()->isVisible(), c.deleteWhenHighlighted) << c.type;
        EXPECT_EQ(h.trackMuteOrLinkButton()->isVisible(), c.mute) << c.type;
        EXPECT_TRUE(h.trackInsertButton()->isVisible());
        EXPECT_EQ(h.trackBGView()->backgroundColor(), QColor(0x25, 0x25, 0x25));
        h.setHighlighted(false);
        EXPECT_FALSE(h.trackDeleteButton()->isVisible());
        EXPECT_FALSE(h.trackInsertButton()->isVisible());
        // The two colour checks read different views: the highlighted colour from the whole
        // background, the plain colour from the icon's background.
        EXPECT_EQ(h.trackIconBGView()->backgroundColor(), QColor(0x1a, 0x1a, 0x1a));
    }
}

TEST(HeaderItem, DragRectAnswersOnlyOnTheHandleWhileDraggingIsEnabled) {
    QWidget parent;
    parent.resize(300, 300);
    VEHeaderItemBaseViewController h(4);
    // The view is attached before the parent is shown, so it appears together with it; a child
    // given to a parent already on screen would stay hidden until shown itself.
    h.view()->setParent(&parent);
    h.view()->setGeometry(0, 100, 200, 79);
    parent.show();
    h.setHighlighted(true);
    // The hit tests take points in the coordinates of the header's parent, so the handle's
    // rectangle is moved by the background's offset and then by the view's own.
    const QRect handle = h.trackDragImage()->geometry().translated(h.trackBGView()->pos() + h.view()->pos());
    const QPointF onHandle = QRectF(handle).center();
    EXPECT_FALSE(h.mouseDownInDragRect(onHandle));  // dragging disabled
    EXPECT_FALSE(h.trackDragImage()->isVisible());
    h.setDragEnabled(true);
    EXPECT_TRUE(h.trackDragImage()->isVisible());
    EXPECT_TRUE(h.mouseDownInDragRect(onHandle));
    EXPECT_TRUE(h.mouseDownInDragRect(QPointF(handle.topLeft())));
    // Uses left plus width because QRect::right() is one less and still lies inside the handle.
    EXPECT_FALSE(h.mouseDownInDragRect(QPointF(handle.left() + handle.width(), handle.top())));  // right edge excluded
    EXPECT_FALSE(h.mouseDownInDragRect(QPointF(10, 110)));
    // The header starts at y 100 in its parent, so y 110 is inside it and y 90 is above it.
    EXPECT_TRUE(h.mouseDownInRect(QPointF(10, 110)));
    EXPECT_FALSE(h.mouseDownInRect(QPointF(10, 90)));
    const QPixmap thumb = h.draggedThumbnail();
    EXPECT_EQ(thumb.deviceIndependentSize().toSize(), QSize(200, 79));
    // pixelColor counts device pixels, so x is scaled by the pixmap's ratio to stay at the middle
    // of the 200 wide header.
    EXPECT_EQ(thumb.toImage().pixelColor(100 * thumb.devicePixelRatio(), 2), QColor(0x25, 0x25, 0x25));
    h.removeViewFromSuperView();
    EXPECT_EQ(h.view()->parentWidget(), nullptr);
    EXPECT_FALSE(h.view()->isVisible());
}

TEST(HeaderItem, PercentageFormatFillsOnlyTheValueAndPercent) {
    VEHeaderItemBaseViewController audio(2);
    // The format is printf style: %ld takes the value and %% becomes a single percent sign, so 0
    // gives "Volume: 0%".
    EXPECT_EQ(audio.opacityStringFormat(), QStringLiteral("Volume: %ld%%"));
    EXPECT_EQ(audio.percentageTitle(0), QStringLiteral("Volume: 0%"));
    // The title does not clamp: 250 here and -3 below are printed as they are.
    EXPECT_EQ(audio.percentageTitle(250), QStringLiteral("Volume: 250%"));
    VEHeaderItemBaseViewController overlay(4);
    EXPECT_EQ(overlay.opacityStringFormat(), QStringLiteral("Opacity: %ld%%"));
    EXPECT_EQ(overlay.percentageTitle(-3), QStringLiteral("Opacity: -3%"));
}

// The value-control family of the text editor's groups over the real subtitle model: typed numbers
// are refused outside the slider's range and leave no step, an unchanged value does nothing, a
// slider drag is one undo step with the field following, a stepper click moves by its increment,
// and without a line nothing happens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "TextValueFixture.h"
#include "controls/ArrowStepper.h"
#include "controls/StepSlider.h"
#include "subeditors/text/TextColourControls.h"
#include "subeditors/text/TextLayoutControls.h"

namespace texttest {
namespace {

// Drives the text editor's value controls with key and mouse events and checks that the line, the
// field's text, the slider and the undo steps agree afterwards. Text is typed over the selected
// old content and committed with Return; mouse input is sent either as whole clicks or as single
// press, move and release events. Three control groups share one host, so a change in one of them
// shows in the same counters. Tests write start values straight to the line and must reload the
// groups before sending input. Counting steps replaces the host's line, so the line is read
// through the host each time.
void Type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A Qt move event names no button of its own; the pressed ones travel in `held`. For a release,
// `held` must already leave out the button let go. `sendEvent` delivers before it returns and does
// not take ownership, so the event can live on the stack and callers can check results at once.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class TextValues : public TextGroupTest {
protected:
    void SetUp() override {
        TextGroupTest::SetUp();
        // An ASSERT in the base SetUp leaves only that function; going on would build the groups
        // on a null window.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        layout = new TextLayoutControls(host, window.get());
        border = new TextBorderControls(host, window.get());
        shadow = new TextShadowControls(host, window.get());
        // Spreads the groups down the 720 pixel high window instead of leaving all three at its
        // origin.
        border->move(0, 260);
        shadow->move(0, 420);
        window->show();
    }
    // Needed after each direct write to the line, which the controls are not told of. It is not
    // hooked to `host.reloadAll`, so `setupDialogue` does not run it here.
    void ReloadAll() {
        layout->reload();
        border->reload();
        shadow->reload();
    }

    TextLayoutControls* layout = nullptr;
    TextBorderControls* border = nullptr;
    TextShadowControls* shadow = nullptr;
};

TEST_F(TextValues, TypedNumbersAreStoredOrRefusedByTheSliderRange) {
    struct Case {
        const char* what;
        std::function<TextValueControl&()> member;
        std::function<void(double)> store;
        std::function<double()> stored;
        double before;
        const char* typed;
        // Equals `before` when the entry is refused or makes no change.
        double after;
        const char* shown;
        // Kept apart from `after` because the two can differ: typing 0.503 over 0.5 leaves the
        // line at 0.5 and the field at "0.50", but moves the slider to 0.503.
        double slider;
        int steps;
    };
    // The lambdas keep the host, not its line, because `Steps` replaces the line between storing
    // and reading.
    auto* L = &host;
    // The member lambdas spell out their reference return type; without it they would deduce a
    // plain value and try to return a copy of the control.
    const std::vector<Case> cases = {
        {"rotation above 360", [&]() -> TextValueControl& { return layout->rotate(); },
         [L](double v) { L->line->setRotation(v); }, [L] { return L->line->rotation(); }, 30, "400", 30, "30",
         30, 0},
        {"rotation not a number", [&]() -> TextValueControl& { return layout->rotate(); },
         [L](double v) { L->line->setRotation(v); }, [L] { return L->line->rotation(); }, 30, "abc", 30, "30",
         30, 0},
        {"rotation unchanged", [&]() -> TextValueControl& { return layout->rotate(); },
         [L](double v) { L->line->setRotation(v); }, [L] { return L->line->rotation(); }, 30, "30", 30, "30",
         30, 0},
        {"rotation within", [&]() -> TextValueControl& { return layout->rotate(); },
         [L](double v) { L->line->setRotation(v); }, [L] { return L->line->rotation(); }, 30, "45", 45, "45",
         45, 1},
        {"scale below 10", [&]() -> TextValueControl& { return layout->scale(); },
         [L](double v) { L->line->setScale(v); }, [L] { return L->line->scale(); }, 100, "5", 100, "100", 100,
         0},
        {"scale within", [&]() -> TextValueControl& { return layout->scale(); },
         [L](double v) { L->line->setScale(v); }, [L] { return L->line->scale(); }, 100, "150", 150, "150",
         150, 1},
        {"x position", [&]() -> TextValueControl& { return layout->posX(); },
         [L](double v) { L->line->setPosX(v); }, [L] { return L->line->posX(); }, 0.5, "0.8", 0.8, "0.80",
         0.8, 1},
        {"x position above 1", [&]() -> TextValueControl& { return layout->posX(); },
         [L](double v) { L->line->setPosX(v); }, [L] { return L->line->posX(); }, 0.5, "1.5", 0.5, "0.50",
         0.5, 0},
        {"y position within the tolerance", [&]() -> TextValueControl& { return layout->posY(); },
         [L](double v) { L->line->setPosY(v); }, [L] { return L->line->posY(); }, 0.5, "0.503", 0.5, "0.50",
         0.503, 0},
        {"border size not a number", [&]() -> TextValueControl& { return border->size(); },
         [L](double v) { L->line->setBorderSize(static_cast<int>(v)); },
         [L] { return static_cast<double>(L->line->borderSize()); }, 0, "abc", 0, "0", 0, 0},
        {"border opacity negative", [&]() -> TextValueControl& { return border->opacity(); },
         [L](double v) { L->line->setBorderOpacity(static_cast<int>(v)); },
         [L] { return static_cast<double>(L->line->borderOpacity()); }, 100, "-3", 100, "100", 100, 0},
        {"shadow distance", [&]() -> TextValueControl& { return shadow->distance(); },
         [L](double v) { L->line->setShadowDist(static_cast<int>(v)); },
         [L] { return static_cast<double>(L->line->shadowDist()); }, 0, "12", 12, "12", 12, 1},
    };
    // Each member's controls are enabled whatever the line's border and shadow flags.
    host.line->setBorderEnable(true);
    host.line->setShadowEnable(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.store(c.before);
        ReloadAll();
        // Counted after the start value is stored and loaded, so the difference below covers the
        // typed entry alone.
        const int stepsBefore = host.Steps();
        const int refreshesBefore = host.refreshes;
        Type(c.member().field(), QString::fromLatin1(c.typed));
        EXPECT_NEAR(c.stored(), c.after, 1e-9);
        EXPECT_EQ(c.member().field()->text(), QString::fromLatin1(c.shown));
        // A number within the range goes to the slider even when it leaves the line unchanged.
        EXPECT_NEAR(c.member().slider()->doubleValue(), c.slider, 1e-9);
        EXPECT_EQ(host.Steps() - stepsBefore, c.steps);
        // A recorded change asks for exactly one refresh, and a refused or unchanged entry asks
        // for none.
        EXPECT_EQ(host.refreshes - refreshesBefore, c.steps);
    }
    // Summed over all cases: whatever was opened must have been closed, also where an entry was
    // refused.
    EXPECT_EQ(host.opened, host.closed);
}

TEST_F(TextValues, SliderDragIsOneStepWithTheFieldFollowing) {
    host.line->setPosX(0.5);
    ReloadAll();
    ExtStepSlider* slider = layout->posX().slider();
    QLineEdit* field = layout->posX().field();
    const int y = slider->height() / 2;
    const int stepsBefore = host.Steps();

    // The press alone opens the change, before any movement; the later checks expect that no move
    // opens another.
    SendMouse(slider, QEvent::MouseButtonPress, QPoint(slider->width() / 2, y), Qt::LeftButton);
    EXPECT_EQ(host.opened, 1);
    // Lies below the slider's range, so the check for more than 0.7 fails if no move was made.
    double last = -1;
    for (int x = slider->width() / 2; x <= slider->width() * 8 / 10; x += 7) {
        SendMouse(slider, QEvent::MouseMove, QPoint(x, y), Qt::LeftButton);
        // The field follows with two decimals and the line takes every value of the drag.
        EXPECT_EQ(field->text(), QString::number(slider->doubleValue(), 'f', 2));
        EXPECT_DOUBLE_EQ(host.line->posX(), slider->doubleValue());
        last = slider->doubleValue();
    }
    // The moves go in strides of 7 pixels and may stop short of this point. On a slider 200 wide
    // they run from 100 to 156 while the release is at 160. The line must still equal the last
    // move's value, so the release may end the change but not store a new position.
    SendMouse(slider, QEvent::MouseButtonRelease, QPoint(slider->width() * 8 / 10, y), Qt::NoButton);
    EXPECT_GT(last, 0.7);
    EXPECT_EQ(host.opened, 1);
    EXPECT_EQ(host.closed, 1);
    // Only a lower bound, because the number of moves depends on the slider's width.
    EXPECT_GE(host.refreshes, 2);
    EXPECT_EQ(host.Steps() - stepsBefore, 1);
    // `Steps` has just undone, redone and read the document again, so this looks at what the
    // document holds and not at the wrapper used during the drag.
    EXPECT_DOUBLE_EQ(host.line->posX(), last);

    // Undoing the one step brings back the position before the drag.
    host.doc->subUndo();
    // Same order as in `Steps`: the document is read again after the undo, and only then is a new
    // wrapper fetched, so that the old one's values are not checked.
    host.doc->reload();
    host.Select(0);
    EXPECT_NEAR(host.line->posX(), 0.5, 1e-9);
}

TEST_F(TextValues, StepperClicksMoveByTheirIncrementAsOneStepEach) {
    host.line->setPosX(0.5);
    host.line->setRotation(10);
    ReloadAll();
    struct Case {
        TextValueControl* member;
        bool up;
        std::function<double()> stored;
        double expected;
        const char* shown;
    };
    auto* L = &host;
    // The cases build on each other, with no reset between them: 0.5 goes up to 0.51, then down to
    // 0.50. Rotation moves from 10 to 11, so the increment belongs to the member.
    const std::vector<Case> cases = {
        {&layout->posX(), true, [L] { return L->line->posX(); }, 0.51, "0.51"},
        {&layout->posX(), false, [L] { return L->line->posX(); }, 0.50, "0.50"},
        {&layout->rotate(), true, [L] { return L->line->rotation(); }, 11, "11"},
    };
    for (const Case& c : cases) {
        const int stepsBefore = host.Steps();
        ArrowStepper* stepper = c.member->stepper();
        // The upper part of the stepper counts up and the lower part down. At a height of 20 the
        // clicks land at y 3 and y 17.
        const QPoint at(stepper->width() / 2, c.up ? 3 : stepper->height() - 3);
        QTest::mouseClick(stepper, Qt::LeftButton, {}, at);
        EXPECT_NEAR(c.stored(), c.expected, 1e-9);
        EXPECT_EQ(c.member->field()->text(), QString::fromLatin1(c.shown));
        EXPECT_NEAR(c.member->slider()->doubleValue(), c.expected, 1e-9);
        EXPECT_EQ(host.Steps() - stepsBefore, 1);
    }
}

// Unlike the slider members, which refuse a number outside their range, letter spacing moves it to
// the nearest limit and records that.
TEST_F(TextValues, LetterSpacingIsLimitedAndShownAsStored) {
    struct Case {
        const char* typed;
        double stored;
        const char* shown;
        int steps;
    };
    // Run in this order from 20, the line goes to 100, 0 and 37.5. The repeated 37.5 finds its
    // value already stored and adds no step.
    const Case cases[] = {
        {"150", 100, "100", 1}, {"-5", 0, "0", 1}, {"37.5", 37.5, "37.5", 1}, {"37.5", 37.5, "37.5", 0}};
    host.line->setTextSpace(20);
    ReloadAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int stepsBefore = host.Steps();
        Type(layout->textSpaceField(), QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(host.line->textSpace(), c.stored);
        EXPECT_EQ(layout->textSpaceField()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(host.Steps() - stepsBefore, c.steps);
    }
    // The stepper adds one from the stored value.
    const int stepsBefore = host.Steps();
    // Three pixels from the top is the upward part, so 37.5 becomes 38.5; the fraction is kept.
    QTest::mouseClick(layout->textSpaceStepper(), Qt::LeftButton, {}, QPoint(7, 3));
    EXPECT_DOUBLE_EQ(host.line->textSpace(), 38.5);
    EXPECT_EQ(layout->textSpaceField()->text(), QStringLiteral("38.5"));
    EXPECT_EQ(host.Steps() - stepsBefore, 1);
}

TEST_F(TextValues, WithoutALineNothingChanges) {
    host.line.reset();
    host.line = nullptr;
    ReloadAll();
    // The typed numbers are within their ranges, so it is the missing line, not a refusal, that
    // must keep them from having an effect.
    Type(layout->rotate().field(), QStringLiteral("90"));
    Type(border->opacity().field(), QStringLiteral("20"));
    Type(layout->textSpaceField(), QStringLiteral("5"));
    QTest::mouseClick(layout->posX().stepper(), Qt::LeftButton, {}, QPoint(7, 3));
    QTest::mouseClick(layout->alignButton(7), Qt::LeftButton);
    QTest::mouseClick(layout->textSpaceStepper(), Qt::LeftButton, {}, QPoint(7, 3));
    ExtStepSlider* slider = layout->scale().slider();
    // A full drag, since with a line the press would already open a change and the release close
    // it.
    SendMouse(slider, QEvent::MouseButtonPress, QPoint(10, slider->height() / 2), Qt::LeftButton);
    SendMouse(slider, QEvent::MouseMove, QPoint(40, slider->height() / 2), Qt::LeftButton);
    SendMouse(slider, QEvent::MouseButtonRelease, QPoint(40, slider->height() / 2), Qt::NoButton);
    EXPECT_EQ(host.opened, 0);
    EXPECT_EQ(host.closed, 0);
    EXPECT_EQ(host.refreshes, 0);
    // Has to stay last: `Steps` selects the line again, which would end the state under test.
    EXPECT_EQ(host.Steps(), 0);
}

}  // namespace
}  // namespace texttest

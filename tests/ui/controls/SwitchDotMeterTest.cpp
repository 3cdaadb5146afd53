// The on/off switch, the state-dot field and the level meter: their rules on plain classes, then the
// widgets driven with QTest (offscreen) and painted into images.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include <vector>

#include "KitFixture.h"
#include "support/SpinEventLoop.h"
#include "controls/ARAudioLevelView.h"
#include "controls/LiOSLikeSwitch.h"
#include "controls/StateTextField.h"

namespace {

// Collects the Qt warnings printed while alive.
class WarningCapture {
public:
    // The message handler is global to the process, so the previous one is kept and put back on
    // destruction. The list is shared too: creating a second capture empties what the first has
    // gathered.
    WarningCapture() {
        Messages().clear();
        previous_ = qInstallMessageHandler(&WarningCapture::Handler);
    }
    ~WarningCapture() { qInstallMessageHandler(previous_); }
    // The list is static because Qt takes a plain function pointer as handler, which carries no
    // object to store into.
    static QStringList& Messages() {
        static QStringList messages;
        return messages;
    }

private:
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& message) { Messages() << message; }
    QtMessageHandler previous_;
};

// A bound object: the switch writes its dynamic property "value".
struct Model : QObject {
    QVariant value() const { return property("value"); }
    // Setting an invalid QVariant removes a dynamic property. After a reset, a value that is still
    // invalid proves that the switch wrote nothing.
    void reset() { setProperty("value", QVariant()); }
};

// The animation duration is shared by all switches, not kept in each one. Zero makes the knob jump
// straight to its end, so its position can be checked right after a click. TearDown destroys the
// switch first and then puts 400 back for whatever runs next.
class SwitchTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        LiOSLikeSwitch::setAnimationDuration(0);
        sw = std::make_unique<LiOSLikeSwitch>();
        sw->resize(50, 30);
        QObject::connect(sw.get(), &LiOSLikeSwitch::actionTriggered, [this] { ++actions; });
    }
    void TearDown() override {
        sw.reset();
        LiOSLikeSwitch::setAnimationDuration(400);
        KitTest::TearDown();
    }
    // The widget's own background is left out and the image is black, so whatever the switch draws
    // is blended over black. The half-opacity check depends on this.
    QImage Paint() {
        QImage image(sw->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        sw->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // Spins until the knob rests at the on end; `furthest` the largest x seen on the way.
    bool SpinUntilSettled(double& furthest) {
        return SpinUntil([&] {
            furthest = std::max(furthest, sw->knobRect().x());
            return sw->knobRect().x() == 21 && furthest > 0;
        }, 3000);
    }
    std::unique_ptr<LiOSLikeSwitch> sw;
    int actions = 0;
};

}  // namespace

TEST(SwitchPressState, KnobGeometryAndPressCycle) {
    // 50 x 30: a 28-point knob at x 1 off, 21 on.
    EXPECT_EQ(SwitchPressState::rectForKnob(QSizeF(50, 30), false), QRectF(1, 1, 28, 28));
    EXPECT_EQ(SwitchPressState::rectForKnob(QSizeF(50, 30), true), QRectF(21, 1, 28, 28));
    SwitchPressState state;
    state.press();
    EXPECT_TRUE(state.active);
    // release returns the value the switch should take and leaves checked as it was, so the test
    // assigns it itself. Without a drag the result is the opposite of the current value.
    EXPECT_TRUE(state.release());  // a click toggles
    state.checked = true;
    state.press();
    // The middle of a 50-wide switch is 25, so 30 counts as on and 10 as off. After a drag,
    // release returns the side last dragged to, here off, and clears the press flags for the next
    // cycle.
    state.drag(30, 50);
    EXPECT_TRUE(state.knobOn());
    state.drag(10, 50);
    EXPECT_FALSE(state.knobOn());  // the knob follows the pointer's half, not the value
    EXPECT_FALSE(state.release());
    EXPECT_FALSE(state.active || state.dragged || state.towardsOn);
}

TEST_F(SwitchTest, AClickTogglesAndSendsOnce) {
    QTest::mouseClick(sw.get(), Qt::LeftButton, {}, QPoint(10, 15));
    EXPECT_TRUE(sw->isChecked());
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(sw->knobRect(), QRectF(21, 1, 28, 28));
    // On: the track is the tint; the knob's pixels are white.
    const QImage on = Paint();
    // The knob now covers x 21 to 49, so column 8 shows bare track and column 35 the knob. The
    // second click lies at 40, in the on half, and still switches off: without a drag the position
    // does not count.
    EXPECT_EQ(on.pixelColor(8, 15).green(), 219);
    EXPECT_EQ(on.pixelColor(35, 15), QColor(Qt::white));
    QTest::mouseClick(sw.get(), Qt::LeftButton, {}, QPoint(40, 15));
    EXPECT_FALSE(sw->isChecked());
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(sw->knobRect(), QRectF(1, 1, 28, 28));
}

TEST_F(SwitchTest, DragRightThenLeftKeepsTheValueAndTintsOnlyInTheRightHalf) {
    QTest::mousePress(sw.get(), Qt::LeftButton, {}, QPoint(5, 15));
    EXPECT_TRUE(sw->isActive());
    // The knob and the track colour follow the pointer across the middle at 25 straight away,
    // while the value waits for the release.
    QTest::mouseMove(sw.get(), QPoint(40, 15));
    EXPECT_TRUE(sw->hasDragged());
    EXPECT_TRUE(sw->isDraggingTowardsOn());
    EXPECT_EQ(sw->trackColor(), sw->tintColor());
    EXPECT_EQ(sw->knobRect().x(), 21);
    QTest::mouseMove(sw.get(), QPoint(8, 15));
    EXPECT_FALSE(sw->isDraggingTowardsOn());
    EXPECT_EQ(sw->trackColor(), sw->disabledBorderColor());
    // Released in the left half, the switch comes out off, as it was before the press, so no
    // action is sent.
    QTest::mouseRelease(sw.get(), Qt::LeftButton, {}, QPoint(8, 15));
    EXPECT_FALSE(sw->isChecked());
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(sw->isActive() || sw->hasDragged());
    // A drag that ends in the right half turns it on and sends once.
    QTest::mousePress(sw.get(), Qt::LeftButton, {}, QPoint(5, 15));
    QTest::mouseMove(sw.get(), QPoint(30, 15));
    QTest::mouseRelease(sw.get(), Qt::LeftButton, {}, QPoint(30, 15));
    EXPECT_TRUE(sw->isChecked());
    EXPECT_EQ(actions, 1);
}

TEST_F(SwitchTest, SetCheckedSendsNothingAndPushesChangesThroughTheBinding) {
    Model model;
    int reversed = 0;
    // The transformer is used in the direction from switch to model: true becomes "yes" and false
    // "no". The counter shows how often a value was actually pushed.
    SwitchValueTransformer invert{[&reversed](const QVariant& v) {
        ++reversed;
        return QVariant(v.toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
    }};
    sw->bindChecked(&model, "value", invert);
    sw->setChecked(true);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(model.value().toString(), "yes");
    EXPECT_EQ(reversed, 1);
    // The property is removed first so that an unwanted second push would be visible.
    model.reset();
    sw->setChecked(true);  // equal: nothing pushed
    EXPECT_FALSE(model.value().isValid());
    EXPECT_EQ(reversed, 1);
    // A user toggle pushes too.
    QTest::mouseClick(sw.get(), Qt::LeftButton, {}, QPoint(10, 15));
    EXPECT_EQ(model.value().toString(), "no");

    // A transformer without reverse: the value goes on unchanged, with the warning.
    WarningCapture warnings;
    // Binding again replaces the earlier binding. The click above left the switch off, so setting
    // it on is a real change and is pushed. Each step from here on flips the value for the same
    // reason, as an equal value would push nothing.
    sw->bindChecked(&model, "value", SwitchValueTransformer{});
    sw->setChecked(true);
    EXPECT_EQ(model.value(), QVariant(true));
    ASSERT_EQ(warnings.Messages().size(), 1);
    EXPECT_TRUE(warnings.Messages()[0].startsWith(
        "WARNING: binding \"checked\" has value transformer, but it doesn't allow reverse transformations"));
    // An object gone or no property: an error line, nothing written.
    sw->bindChecked(&model, QByteArray());
    sw->setChecked(false);
    EXPECT_EQ(model.value(), QVariant(true));
    ASSERT_EQ(warnings.Messages().size(), 2);
    EXPECT_TRUE(warnings.Messages()[1].startsWith("ERROR:"));
    {
        // The bound object dies at the end of this block while the binding still names it. The
        // switch has to notice that and report an error instead of writing to a destroyed object.
        Model gone;
        sw->bindChecked(&gone, "value");
    }
    sw->setChecked(true);
    ASSERT_EQ(warnings.Messages().size(), 3);
    EXPECT_TRUE(warnings.Messages()[2].startsWith("ERROR:"));
}

TEST_F(SwitchTest, DisabledDrawsAtHalfOpacityIgnoresTheMouseButKeysStillAct) {
    const QImage enabled = Paint();
    sw->setEnabled(false);
    EXPECT_EQ(sw->drawnOpacity(), 0.5);
    const QImage disabled = Paint();
    // The white knob over black at half opacity.
    EXPECT_EQ(enabled.pixelColor(15, 15), QColor(Qt::white));
    // White at half opacity over black is 255 / 2, about 128, with a little room for rounding.
    EXPECT_NEAR(disabled.pixelColor(15, 15).red(), 128, 2);
    QTest::mouseClick(sw.get(), Qt::LeftButton, {}, QPoint(10, 15));
    EXPECT_FALSE(sw->isChecked());
    EXPECT_EQ(actions, 0);
    // Disabling blocks mouse input, but these methods called directly still change the value and
    // send the action. The three actions counted at the end are the first move right, the move
    // left and the space key; moving right when already on and the A key add none.
    sw->moveRight();
    EXPECT_TRUE(sw->isChecked());
    sw->moveRight();  // already on: nothing
    EXPECT_EQ(actions, 1);
    sw->moveLeft();
    EXPECT_FALSE(sw->isChecked());
    EXPECT_TRUE(sw->performKeyEquivalent(Qt::Key_Space));
    EXPECT_TRUE(sw->isChecked());
    EXPECT_FALSE(sw->performKeyEquivalent(Qt::Key_A));
    EXPECT_EQ(actions, 3);
}

TEST_F(SwitchTest, KeysWithFocusAndTheSpringAnimation) {
    EXPECT_EQ(sw->focusPolicy(), Qt::StrongFocus);
    // The first Right switches on, the second finds it on already, Space switches off and Left
    // finds it off, so four keys send two actions.
    QTest::keyClick(sw.get(), Qt::Key_Right);
    QTest::keyClick(sw.get(), Qt::Key_Right);
    EXPECT_TRUE(sw->isChecked());
    QTest::keyClick(sw.get(), Qt::Key_Space);
    EXPECT_FALSE(sw->isChecked());
    QTest::keyClick(sw.get(), Qt::Key_Left);
    EXPECT_EQ(actions, 2);
    // With the animation on, a shown switch's knob overshoots past the on end before settling.
    LiOSLikeSwitch::setAnimationDuration(400);
    sw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sw.get()));
    sw->setChecked(true);
    double furthest = 0;
    ASSERT_TRUE(SpinUntilSettled(furthest));
    EXPECT_GT(furthest, 21.5);
    EXPECT_EQ(sw->knobRect().x(), 21);
}

TEST(StateTextFieldCell, DotPlaceAndTextRectangle) {
    const QRectF bounds(0, 0, 100, 20);
    // 40-wide text in a 100-wide field: the dot at 24, 6 before where centred text would start.
    EXPECT_EQ(StateTextFieldCell::dotRect(bounds, 40), QRectF(24, 7, 6, 6));
    EXPECT_EQ(StateTextFieldCell::dotRect(bounds, 140).x(), 0);
    EXPECT_EQ(StateTextFieldCell::dotRect(bounds, 100).x(), 0);
    StateTextFieldCell cell;
    cell.displayDot(true);
    // The text gives up 6 points on the left, the width of the dot, and keeps its right edge: 100
    // - 6 leaves 94.
    EXPECT_EQ(cell.drawingRectForBounds(bounds), QRectF(6, 0, 94, 20));
    cell.displayDot(false);
    EXPECT_EQ(cell.drawingRectForBounds(bounds), bounds);
}

TEST_F(KitTest, StateTextFieldPaintsTheDotLeftOfItsTextUntilTurnedOff) {
    StateTextField field;
    field.resize(100, 20);
    field.setText(QStringLiteral("clip"));
    // Black behind white text leaves the dot as the one green thing in the image, so counting
    // green pixels finds it.
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::Text, Qt::white);
    field.setPalette(palette);
    field.setAutoFillBackground(true);
    auto paint = [&field] {
        QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        field.render(&image);
        return image;
    };
    auto greenPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The comparison adds 1 or 0. The upper limits on red and blue keep white text out
                // of the count.
                n += c.green() > 150 && c.red() < 90 && c.blue() < 90;
            }
        }
        return n;
    };
    field.displayStateDot(true);
    EXPECT_TRUE(field.cell().isDotDisplayed());
    const QRectF dot = StateTextField::stateDotRect(QRectF(field.rect()), field.text(), field.font());
    const QImage with = paint();
    // A circle 6 points across covers about 28 pixels, so more than 20 leaves room for blended
    // pixels at its rim.
    EXPECT_GT(greenPixels(with), 20);
    EXPECT_EQ(with.pixelColor(dot.center().toPoint()), QColor(0, 255, 0));
    // The text (white) starts right of the dot.
    int firstText = -1;
    // Columns are searched from the left, and the first one holding a bright pixel ends both
    // loops. Asking for red and blue as well as green passes over the dot. If no text was painted,
    // the result stays -1 and the comparison with the dot fails.
    for (int x = 0; x < with.width() && firstText < 0; ++x) {
        for (int y = 0; y < with.height(); ++y) {
            const QColor c = with.pixelColor(x, y);
            if (c.red() > 120 && c.green() > 120 && c.blue() > 120) {
                firstText = x;
                break;
            }
        }
    }
    EXPECT_GT(firstText, dot.right());
    field.displayStateDot(false);
    EXPECT_EQ(greenPixels(paint()), 0);
}

TEST(AudioLevelGeometry, FramesStrokeEndsAndLitBarsOf200Wide) {
    const AudioLevelGeometry meter(200, 20);
    EXPECT_EQ(meter.leftFrame(), QRectF(0, 0, 94, 20));
    EXPECT_EQ(meter.rightFrame(), QRectF(112, 0, 88, 20));
    EXPECT_DOUBLE_EQ(meter.leftStrokeEnd(0.5), 0.44);
    EXPECT_DOUBLE_EQ(meter.rightStrokeEnd(0.5), 0.47);
    // The stroke end is a fraction of 100, half the total width. The left span grows from 94
    // toward the left edge, 94 - 44 = 50, and the right one from 112 to the right, 112 + 47 = 159.
    EXPECT_EQ(meter.leftLitSpan(0.44), std::make_pair(50.0, 94.0));
    const auto right = meter.rightLitSpan(0.47);
    EXPECT_DOUBLE_EQ(right.first, 112);
    EXPECT_DOUBLE_EQ(right.second, 159);
    const std::vector<QRectF> leftBars = meter.leftBars(0.44);
    ASSERT_EQ(leftBars.size(), 5u);
    // Bars are 4 wide, stand 10 apart and are listed from the middle outward: 90, 80, 70, 60, 50
    // on the left and 112 to 152 on the right.
    EXPECT_EQ(leftBars.front(), QRectF(90, 0, 4, 20));
    EXPECT_EQ(leftBars.back(), QRectF(50, 0, 4, 20));
    const std::vector<QRectF> rightBars = meter.rightBars(0.47);
    ASSERT_EQ(rightBars.size(), 5u);
    EXPECT_EQ(rightBars.front(), QRectF(112, 0, 4, 20));
    EXPECT_EQ(rightBars.back(), QRectF(152, 0, 4, 20));
    // 1.2 or more: both whole rows, clipped at the frames.
    struct Case {
        double level;
        size_t left, right;
    };
    // A full left row runs from 90 down to 0, ten bars, and a full right row from 112 to 192,
    // nine. Levels above 1.2 add no more, and zero or negative levels light none.
    for (const Case& c : {Case{1.2, 10, 9}, Case{5, 10, 9}, Case{0, 0, 0}, Case{-3, 0, 0}}) {
        EXPECT_EQ(meter.leftBars(meter.leftStrokeEnd(c.level)).size(), c.left) << c.level;
        EXPECT_EQ(meter.rightBars(meter.rightStrokeEnd(c.level)).size(), c.right) << c.level;
    }
    EXPECT_EQ(meter.leftBars(1).back().left(), 0);
    // The last bar on the right starts at 192 and is 4 wide, so it ends at 196, short of the
    // frame's edge at 200.
    EXPECT_EQ(meter.rightBars(1).back().right(), 196);
}

TEST(ARAudioLevelViewTest, UpdatesStoreTheLevelAndRepaintOnlyWhatChanged) {
    ARAudioLevelView view;
    view.resize(200, 20);
    view.setForgroundColor(Qt::white);
    view.updateAudioLevel(0.5, true);
    EXPECT_DOUBLE_EQ(view.leftStrokeEnd(), 0.44);
    EXPECT_DOUBLE_EQ(view.rightStrokeEnd(), 0.47);
    // One update that moves both sides accounts for two requests. The total then stays at 2 for
    // the same level, for a difference of a millionth, and for an update whose second argument is
    // false, which does not store its level either.
    EXPECT_EQ(view.repaintRequests(), 2);
    view.updateAudioLevel(0.5, true);
    view.updateAudioLevel(0.500001, true);
    view.updateAudioLevel(0.9, false);
    EXPECT_EQ(view.repaintRequests(), 2);
    EXPECT_DOUBLE_EQ(view.lastLevel(), 0.5);
    // A negative level is stored as 0, so both the level and the stroke end read 0 afterwards.
    view.updateAudioLevel(-1, true);
    EXPECT_EQ(view.lastLevel(), 0);
    EXPECT_EQ(view.leftStrokeEnd(), 0);
    // Painted: lit white bars inside the span, grey unlit bars beyond it and in the gaps.
    view.updateAudioLevel(0.5, true);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    auto at = [&image](int x) { return image.pixelColor(x, 10); };
    // At 0.5 the lit bars start at 50 to 90 and at 112 to 152, so these columns fall inside them.
    // Columns 42, 2, 164 and 194 hit bars beyond the lit spans. 88 and 118 fall between bars, and
    // 100 and 105 in the space between the two frames, where the black image shows through.
    for (int x : {92, 82, 52, 114, 154}) {
        EXPECT_EQ(at(x), QColor(Qt::white)) << x;
    }
    for (int x : {42, 2, 164, 194}) {
        EXPECT_EQ(at(x), QColor(51, 51, 51)) << x;
    }
    for (int x : {88, 118, 100, 105}) {
        EXPECT_EQ(at(x), QColor(Qt::black)) << x;
    }
}

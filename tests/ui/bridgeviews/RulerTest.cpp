// The preview's rulers and line-drag buttons: the unit, tick and label arithmetic as plain
// functions, a ruler's painting and cache, the drags they start (recorded in place of QDrag::exec)
// and a guide drop into a preview view over a real GL device (offscreen platform).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridgeviews/DragEmitorView.h"
#include "bridgeviews/RulerTicks.h"
#include "gl/EglGLDevice.h"
#include "preview/GLPreviewView.h"
#include "util/DragToken.h"

namespace {

// The x (or y) of each tick of a path, with its length along the other axis.
struct Tick {
    // For a vertical ruler this is the y coordinate, and from and to are x coordinates.
    double at;
    double from;
    double to;
};

// Relies on the path being a run of separate lines, each a move followed by a line, so elements
// are read two at a time. The i + 1 bound makes an empty path give no ticks.
std::vector<Tick> TicksOf(const QPainterPath& path, bool vertical) {
    std::vector<Tick> ticks;
    for (int i = 0; i + 1 < path.elementCount(); i += 2) {
        const QPainterPath::Element a = path.elementAt(i);
        const QPainterPath::Element b = path.elementAt(i + 1);
        ticks.push_back(vertical ? Tick{a.y, a.x, b.x} : Tick{a.x, a.y, b.y});
    }
    return ticks;
}

// Converts the labels to std::string so a whole list can be compared, and printed on failure, in
// one expectation.
std::vector<std::string> NumbersOf(const RulerTicks& ticks) {
    std::vector<std::string> numbers;
    for (const RulerTextPos& label : ticks.labels) {
        numbers.push_back(label.number().toStdString());
    }
    return numbers;
}

// The limit of twelve applies to the count after rounding down: 3840 / 300 = 12.8 counts as 12 and
// is accepted, while 1300 / 100 = 13 is not, so 1300 moves on to a unit of 200. Zero pixels keeps
// the smallest unit with a count of 0.
TEST(RulerArithmetic, LongUnitIsTheSmallestHundredGivingAtMostTwelveUnits) {
    const struct {
        int32_t pixels;
        int32_t unit;
        int32_t count;
    } table[] = {{1920, 200, 9}, {1200, 100, 12}, {1300, 200, 6}, {3840, 300, 12}, {0, 100, 0}, {720, 100, 7}};
    for (const auto& row : table) {
        const RulerUnitInfo info = rulers::UnitForPixels(row.pixels);
        EXPECT_EQ(info.pixelLongUnit, row.unit) << row.pixels;
        EXPECT_EQ(info.nbLongUnit, row.count) << row.pixels;
    }
}

TEST(RulerArithmetic, HorizontalTicksLabelEveryTenthStepButTheFirst) {
    // The pair in braces is the unit count and then the pixels per unit. The two flags are flip
    // and displayPixelNumber.
    RulerSpec spec{QSizeF(500, 22), 1920, {9, 200}, false, true};
    const RulerTicks ticks = rulers::PathForHorizontal(spec);
    const std::vector<Tick> all = TicksOf(ticks.path, false);
    // 1920 / 200 = 9.6 long units share the 500 points, and each has ten steps, so a step is about
    // 5.208.
    const double step = 500.0 / 9.6 / 10.0;
    // The 9.6 units give 96 ticks, numbered 0 to 95. A 97th would fall at exactly 500, where
    // floating point rounding decides whether it still counts as inside, so both totals are
    // accepted.
    ASSERT_GE(all.size(), 96u);
    EXPECT_LE(all.size(), 97u);
    for (size_t i = 0; i < all.size(); ++i) {
        const double expected = std::floor(static_cast<double>(i) * step + 1e-9) + 0.5;
        // The tolerance of 1 covers positions that are whole numbers in theory, such as 24 steps =
        // 125: a sum a hair below that floors to 124. The added 0.5 puts a one pixel line in the
        // middle of a pixel column.
        EXPECT_NEAR(all[i].at, expected, 1.0) << i;
        EXPECT_EQ(all[i].from, 0.0) << i;
        // Every tenth tick spans the full thickness of 22, and the others are 6 long.
        EXPECT_EQ(all[i].to, i % 10 == 0 ? 22.0 : 6.0) << i;
        EXPECT_LT(all[i].at, 500.0);
    }
    EXPECT_EQ(all[10].at, 52.5);  // floor(52.08) + 0.5
    EXPECT_EQ(NumbersOf(ticks),
              (std::vector<std::string>{"200", "400", "600", "800", "1000", "1200", "1400", "1600", "1800"}));
    // The first label belongs to tick 10 and stands 3.5 to the right of its 52.5.
    EXPECT_EQ(ticks.labels[0].point(), QPointF(56.0, 8.0));

    // Flipped: ticks hang from the far edge inwards, labels at 2.
    spec.flip = true;
    const RulerTicks flipped = rulers::PathForHorizontal(spec);
    const std::vector<Tick> hanging = TicksOf(flipped.path, false);
    EXPECT_EQ(hanging[0].from, 22.0);
    EXPECT_EQ(hanging[0].to, 0.0);
    // A short tick keeps its length of 6 but is now measured from the far edge: 22 - 6 = 16.
    EXPECT_EQ(hanging[1].to, 16.0);
    EXPECT_EQ(flipped.labels[0].point(), QPointF(56.0, 2.0));

    // Without numbers: the same ticks, no labels.
    spec.displayPixelNumber = false;
    EXPECT_TRUE(rulers::PathForHorizontal(spec).labels.empty());
}

TEST(RulerArithmetic, VerticalTicksRunAlongYAndLabelsTurnAQuarter) {
    // 1080 / 100 = 10.8 units over 300 points gives 108 steps of about 2.78, with long ticks at
    // 10, 20 and so on up to 100, hence ten labels.
    RulerSpec spec{QSizeF(22, 300), 1080, {10, 100}, true, true};
    const RulerTicks ticks = rulers::PathForVertical(spec);
    const std::vector<Tick> all = TicksOf(ticks.path, true);
    ASSERT_GE(all.size(), 108u);
    EXPECT_EQ(all[0].at, 0.5);
    EXPECT_EQ(all[0].from, 22.0);  // flipped: from the right edge
    EXPECT_EQ(all[0].to, 0.0);
    EXPECT_EQ(all[1].to, 16.0);
    ASSERT_EQ(ticks.labels.size(), 10u);
    EXPECT_EQ(ticks.labels[0].number(), "100");
    // 300 / 10.8 = 27.78 floors to 27, so the tick is at 27.5 and the label 2 below it, at 29.5.
    EXPECT_EQ(ticks.labels[0].point(), QPointF(2.0, std::floor(300.0 / 10.8) + 0.5 + 2.0));
    spec.flip = false;
    EXPECT_EQ(rulers::PathForVertical(spec).labels[0].point().x(), 8.0);

    // A quarter turn about the point (x towards y), then 10 to the right.
    const QTransform m = rulers::VerticalLabelMatrix(QPointF(8, 30));
    EXPECT_EQ(m.map(QPointF(8, 30)), QPointF(18, 30));
    // One step along x before the transform becomes one step along y after it, so the text reads
    // downwards.
    const QPointF along = m.map(QPointF(9, 30));
    EXPECT_NEAR(along.x(), 18.0, 1e-9);
    EXPECT_NEAR(along.y(), 31.0, 1e-9);
}

TEST(RulerArithmetic, NothingToDrawWithoutLengthPixelsOrUnit) {
    // Each spec spoils one input of the step calculation: the length, the pixel count, or the
    // unit. All three must give an empty result instead of a division by zero or a step that does
    // not advance.
    for (const RulerSpec& spec : {RulerSpec{QSizeF(0, 22), 1920, {9, 200}, false, true},
                                  RulerSpec{QSizeF(500, 22), 0, {0, 100}, false, true},
                                  RulerSpec{QSizeF(500, 22), 1920, {-1, -1}, false, true}}) {
        const RulerTicks ticks = rulers::PathForHorizontal(spec);
        EXPECT_TRUE(ticks.path.isEmpty());
        EXPECT_TRUE(ticks.labels.empty());
    }
}

TEST(RulerArithmetic, RulersHugThePictureAndTheFrameFillsTheRest) {
    // Each ruler is 22 thick and touches the picture from outside: the top one starts at 50 - 22 =
    // 28, and the right one at 22 + 356 = 378.
    const rulers::RulerFrames frames = rulers::PlaceAround(QRectF(22, 50, 356, 200), 22);
    EXPECT_EQ(frames.left, QRectF(0, 50, 22, 200));
    EXPECT_EQ(frames.right, QRectF(378, 50, 22, 200));
    EXPECT_EQ(frames.top, QRectF(22, 28, 356, 22));
    EXPECT_EQ(frames.bottom, QRectF(22, 250, 356, 22));
    // The bands come in the order top, bottom, left, right. The first two take the full width and
    // the sides only the picture's height, so nothing overlaps: 20000 + 20000 + 4400 + 4400, plus
    // the picture's 71200, is the whole 400 x 300 = 120000.
    const auto bands = rulers::BandsAround(QRectF(0, 0, 400, 300), QRectF(22, 50, 356, 200));
    EXPECT_EQ(bands[0], QRectF(0, 0, 400, 50));
    EXPECT_EQ(bands[1], QRectF(0, 250, 400, 50));
    EXPECT_EQ(bands[2], QRectF(0, 50, 22, 200));
    EXPECT_EQ(bands[3], QRectF(378, 50, 22, 200));
    EXPECT_EQ(RulerTextPos::Create(QPointF(1, 2), -40).number(), "-40");
}

// Drops the alpha byte so that a pixel can be compared with a plain RGB number.
QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

TEST(RulerView, PaintsTicksFromThePictureSideAndRebuildsItsCacheOnEveryFrame) {
    QWidget window;
    window.resize(600, 100);
    auto* ruler = new DragEmitorView(&window);
    ruler->setBackgroundColor(QColor(0x1B, 0x1B, 0x1B));
    ruler->setRulerTextColor(QColor(0x49, 0x49, 0x49));
    ruler->setDisplayPixelNumber(true);
    ruler->setFrame(QRect(10, 10, 500, 22));
    ruler->setPixels(1920);
    ruler->setUnitInfo(rulers::UnitForPixels(1920));
    EXPECT_EQ(ruler->dragLineType(), 1);
    // lineType() is one less than dragLineType(), and it is the value a drag carries: the tests
    // below set 2 and 3 and receive 1 and 2.
    EXPECT_EQ(ruler->lineType(), 0);
    // Setters only drop the cache; painting builds it, so it is empty until the first grab().
    EXPECT_FALSE(ruler->cache().has_value());
    const QImage image = ruler->grab().toImage();
    ASSERT_TRUE(ruler->cache().has_value());
    const QRgb tick = 0x494949;
    const QRgb back = 0x1B1B1B;
    for (int y = 0; y < 22; ++y) {
        // The tick at 52.5 colours pixel column 52 over the whole height. The next one is at
        // floor(57.29) = 57, which leaves column 54 as background.
        EXPECT_EQ(Pixel(image, 52, y), tick) << "a long tick, row " << y;
        EXPECT_EQ(Pixel(image, 54, y), back) << "between ticks, row " << y;
    }
    // Short ticks stand on the picture side (the bottom edge of a top ruler).
    EXPECT_EQ(Pixel(image, 57, 21), tick);
    EXPECT_EQ(Pixel(image, 57, 2), back);

    // setFrame() does not skip an unchanged rectangle, so a repeated frame also forces the ticks
    // to be built again at the next paint.
    ruler->setFrame(ruler->geometry());
    EXPECT_FALSE(ruler->cache().has_value()) << "the same frame drops the cache";
    (void)ruler->grab();
    EXPECT_TRUE(ruler->cache().has_value());
    ruler->setPixels(0);
    EXPECT_FALSE(ruler->cache().has_value());
    const QImage bare = ruler->grab().toImage();
    EXPECT_EQ(Pixel(bare, 52, 10), back) << "no pixels, background only";
}

// A drag runner that keeps what each drag carried.
struct DragRecorder {
    // Takes the place of QDrag::exec, which would block in its own event loop. The lambda keeps a
    // pointer to this recorder, so no drag may start once the recorder is gone.
    DragEmitorView::DragRunner runner() {
        return [this](QDrag* drag) {
            // Starts at a value no test expects, so a failed read also shows up in the recorded
            // pair.
            int32_t type = -1;
            uint32_t colour = 0;
            EXPECT_TRUE(drag->mimeData()->hasFormat(QStringLiteral("com.morvanta.playersplitline")));
            EXPECT_TRUE(GLPreviewView::readLineDragData(drag->mimeData(), &type, &colour));
            drags.push_back({type, colour});
            events.push_back("drag");
            return Qt::CopyAction;
        };
    }
    std::vector<std::pair<int32_t, uint32_t>> drags;
    // Shared with the drag-start actions of the tests, so one list shows the order of "start" and
    // "drag".
    std::vector<std::string> events;
};

// Delivers the event straight to the widget, with no hit testing, so the widget may be hidden and
// the point may lie outside it. `button` is the one that changed and `held` the state afterwards:
// a release passes the left button and NoButton, a move the reverse.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(RulerView, APressStartsOneLineDragAfterTheDragStartAction) {
    DragEmitorView ruler;
    ruler.resize(22, 200);
    ruler.setDragLineType(2);
    ruler.setLineColor(0x00FF8800);
    DragRecorder recorder;
    ruler.setDragRunner(recorder.runner());
    // setTarget() installs the action that runs before the drag, while the line can still be
    // prepared.
    ruler.setTarget([&recorder](DragEmitorView*) { recorder.events.push_back("start"); });
    // For a plain ruler the press alone starts the drag, with no movement needed, and the release
    // after it must not start another.
    SendMouse(&ruler, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&ruler, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start", "drag"}));
    ASSERT_EQ(recorder.drags.size(), 1u);
    EXPECT_EQ(recorder.drags[0], (std::pair<int32_t, uint32_t>{1, 0x00FF8800}));

    ruler.setEnableDrag(false);
    SendMouse(&ruler, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    // The two entries are the earlier "start" and "drag", so the drag-start action is skipped too.
    EXPECT_EQ(recorder.events.size(), 2u) << "no drag while dragging is off";
}

TEST(CrossDragButtonTest, AClickSendsItsActionAndADragStartsOneDragInstead) {
    QWidget window;
    window.resize(200, 100);
    auto* button = new CrossDragButton(&window);
    button->setGeometry(10, 10, 60, 30);
    // Three solid colours, so that a single pixel tells which image the button is showing.
    QPixmap normal(8, 8), on(8, 8), down(8, 8);
    normal.fill(Qt::red);
    on.fill(Qt::green);
    down.fill(Qt::blue);
    button->setNormalImage(normal);
    button->setOnImage(on);
    button->setDownImage(down);
    button->setImage(normal);
    button->setDragLineType(3);
    button->setLineColor(0x123456);
    DragRecorder recorder;
    button->setDragRunner(recorder.runner());
    int clicks = 0;
    int starts = 0;
    button->setClickAction([&clicks](CrossDragButton*) { ++clicks; });
    button->setTarget([&starts](DragEmitorView*) { ++starts; });
    EXPECT_FALSE(button->displayRuler());
    EXPECT_EQ(button->backgroundColor(), QColor(40, 40, 40));

    SendMouse(button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(button->currImage().toImage().pixel(0, 0), down.toImage().pixel(0, 0));
    // Unlike the plain ruler, the button has to wait after a press, since it may still turn out to
    // be a click.
    EXPECT_TRUE(recorder.drags.empty()) << "no drag at mouse down";
    SendMouse(button, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(button->currImage().toImage().pixel(0, 0), on.toImage().pixel(0, 0));

    SendMouse(button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    // The pointer moves 10 and then 20 pixels from the press. However many moves follow, one press
    // may start only one drag.
    SendMouse(button, QEvent::MouseMove, {15, 5}, Qt::NoButton, Qt::LeftButton);
    SendMouse(button, QEvent::MouseMove, {25, 5}, Qt::NoButton, Qt::LeftButton);
    // The flag stays set from the start of the drag until the release, which uses it to hold back
    // the click and then clears it.
    EXPECT_TRUE(button->fireDrag());
    SendMouse(button, QEvent::MouseButtonRelease, {25, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1) << "a drag sends no click";
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(recorder.drags.size(), 1u);
    EXPECT_EQ(recorder.drags[0], (std::pair<int32_t, uint32_t>{2, 0x123456u}));
    EXPECT_FALSE(button->fireDrag());

    // Released outside: the normal image, no click.
    SendMouse(button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    // The button is 60 x 30, so (100, 80) in its own coordinates is outside it.
    SendMouse(button, QEvent::MouseButtonRelease, {100, 80}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currImage().toImage().pixel(0, 0), normal.toImage().pixel(0, 0));
}

// A widget that counts the presses that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    // Accepting the event ends its journey here. As the button's parent, this widget sees only
    // presses that the button did not take.
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

TEST(CrossDragButtonTest, WithDraggingOffClicksPassThrough) {
    PressCounter window;
    window.resize(200, 100);
    auto* button = new CrossDragButton(&window);
    button->setGeometry(10, 10, 60, 30);
    int clicks = 0;
    button->setClickAction([&clicks](CrossDragButton*) { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Sent to the window handle and not to the button, so Qt itself picks the widget under the
    // point. That needs an exposed window, and (20, 20) lies within the button at (10, 10, 60,
    // 30).
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window.presses, 0);
    button->setEnableDrag(false);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window.presses, 1) << "the press reached the view below";
}

// A preview view over a real GL device whose drag callbacks note what reaches them.
struct DropRig {
    // The view is given the device's address, so the device must stay declared before it: it is
    // then built first and destroyed last. The callbacks hold `this`, so a rig must not be copied
    // or moved.
    DropRig() : device(nullptr, true), view(&device) {
        const auto none = [](PairF, MouseButton, int) { return DragArea::Arrow; };
        device.setInputCallbacks(
            none, none, none, none, [](KeyValue) {}, [](KeyValue) {}, [](const std::u16string&) {}, [] {},
            [this](DragEnterFlags f) {
                calls.push_back("enter " + std::to_string(f.lineType) + " " + std::to_string(f.lineColor));
                return DragArea::Arrow;
            },
            [this](PairF) {
                calls.push_back("move");
                return DragArea::Arrow;
            },
            [] { return DragArea::Arrow; },
            [this] {
                calls.push_back("end");
                return DragArea::Arrow;
            });
        view.resize(64, 32);
        view.show();
    }
    // Offers `data` to the view and drops it; whether the view took it.
    bool offer(const QMimeData* data) {
        // Follows Qt's own order: a drop is sent only after the enter event was accepted. The
        // point (16, 16) lies within the 64 x 32 view, and no move event is sent, so "move" is not
        // expected in the log.
        QDragEnterEvent enter(QPoint(16, 16), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(16, 16), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &drop);
        return true;
    }
    EglGLDevice device;
    GLPreviewView view;
    std::vector<std::string> calls;
};

TEST(GuideDrop, ThePreviewTakesTheRulersLineAndRefusesTheFormatFromElsewhere) {
    DropRig rig;
    DragEmitorView ruler;
    ruler.resize(22, 100);
    ruler.setDragLineType(2);
    ruler.setLineColor(0xAABBCC);
    bool taken = false;
    // The offer happens inside the runner because the drag and its data are still alive there.
    ruler.setDragRunner([&rig, &taken](QDrag* drag) {
        taken = rig.offer(drag->mimeData());
        return taken ? Qt::CopyAction : Qt::IgnoreAction;
    });
    SendMouse(&ruler, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(taken);
    // A dragLineType of 2 arrives as line type 1, and the colour arrives unchanged.
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"enter 1 " + std::to_string(0xAABBCC), "end"}));

    // The same format from another program: another token, or none.
    rig.calls.clear();
    int32_t type = 1;
    uint32_t colour = 0xAABBCC;
    // The payload is the 4 byte type, then the 4 byte colour, both in the machine's own byte
    // order, followed by the process token.
    QByteArray line(8, '\0');
    std::memcpy(line.data(), &type, 4);
    std::memcpy(line.data() + 4, &colour, 4);
    QByteArray otherToken = ProcessDragToken();
    // XOR with a non-zero value always changes the byte, so this token is sure to differ. Writing
    // to the QByteArray detaches it, which leaves the real token as it was.
    otherToken[0] = static_cast<char>(otherToken[0] ^ 0x5A);
    // The third payload holds the right token plus one extra byte: the length has to match
    // exactly, not just the beginning.
    for (const QByteArray& payload : {line, line + otherToken, line + ProcessDragToken() + QByteArray(1, 'x')}) {
        QMimeData foreign;
        foreign.setData(QStringLiteral("com.morvanta.playersplitline"), payload);
        EXPECT_FALSE(rig.offer(&foreign)) << payload.size();
    }
    // The refusal comes before the device callbacks, so not even an "enter" is noted.
    EXPECT_TRUE(rig.calls.empty());
    QMimeData ours;
    ours.setData(QStringLiteral("com.morvanta.playersplitline"), line + ProcessDragToken());
    // The same eight bytes with the right token are taken, which shows that the token alone caused
    // the refusals above.
    EXPECT_TRUE(rig.offer(&ours));
}

TEST(GuideDrop, TheTokenIsRandomPerProcessAndStable) {
    const QByteArray token = ProcessDragToken();
    EXPECT_EQ(token.size(), kDragTokenSize);
    // The token is fetched once when a line is packed and again when it is checked, so a value
    // that changed between calls would make the program refuse its own drags.
    EXPECT_EQ(ProcessDragToken(), token);
    EXPECT_NE(token, QByteArray(kDragTokenSize, '\0'));
    EXPECT_TRUE(IsProcessDragToken(token));
    // A matching beginning is not enough; a shortened token is refused.
    EXPECT_FALSE(IsProcessDragToken(token.left(8)));
}

}  // namespace

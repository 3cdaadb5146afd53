// The preview view's input on the offscreen Qt platform, through a real GL device whose dispatchers
// record what reaches them: mouse events with their normalised points, keys, text, line drags and
// the simulated line drag with its application event filter, and the cursor shown.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "gl/EglGLDevice.h"
#include "preview/GLPreviewView.h"

namespace {

// A real device whose callbacks note each call and answer with a chosen cursor.
struct Rig {
    // The callbacks below capture this, so a Rig must stay at the address where it was built: a
    // copy or a moved Rig would leave the device writing into the old object.
    Rig() : device(nullptr, true), view(&device) {
        // Builds one recorder per kind of mouse event. The inner lambda keeps only the pointer to
        // name, which is sound because each caller passes a string literal, and it reads answer
        // when called, so a test can change the reply between two events.
        const auto mouse = [this](const char* name) {
            return [this, name](PairF p, MouseButton b, int m) {
                // std::to_string prints a float with six decimals, hence texts such as "0.250000"
                // in the expectations. Points whose coordinates divide evenly by 64 and 32 keep
                // these strings exact.
                calls.push_back(std::string(name) + " " + std::to_string(p.x) + "," + std::to_string(p.y) +
                                " b" + std::to_string(b) + " m" + std::to_string(m));
                return answer;
            };
        };
        device.setInputCallbacks(
            mouse("press"), mouse("move"), mouse("release"), mouse("double"),
            [this](KeyValue k) { calls.push_back("key " + std::to_string(k)); },
            [this](KeyValue k) { calls.push_back("secondKey " + std::to_string(k)); },
            [this](const std::u16string& t) {
                // The device hands over UTF-16; it is recorded as UTF-8 so that it compares equal
                // to the literals in the tests.
                calls.push_back("text " + QString::fromStdU16String(t).toStdString());
            },
            [this] { calls.push_back("cancel"); },
            [this](DragEnterFlags f) {
                calls.push_back("dragEnter " + std::to_string(f.lineType) + " " +
                                std::to_string(f.lineColor));
                return answer;
            },
            [this](PairF p) {
                calls.push_back("dragMove " + std::to_string(p.x) + "," + std::to_string(p.y));
                return answer;
            },
            [this] {
                calls.push_back("dragExit");
                return answer;
            },
            [this] {
                calls.push_back("dragEnd");
                return answer;
            });
        // This size fixes the arithmetic of the tests: x is divided by 64, and y by 32 and then
        // taken from 1. The point (16, 8) thus arrives as 0.25, 0.75.
        view.resize(64, 32);
        view.show();
        // Showing the view may already have led to calls; the record starts empty for each test.
        calls.clear();
    }

    // Here button is the one that changed and held the set that is down after the event, as Qt
    // reports them: a release names its button but no longer holds it, a move names none.
    // sendEvent delivers synchronously, so calls is up to date on return.
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, view.mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(&view, &event);
    }

    // The order of these members matters: the view is given the device's address, so the device is
    // built before it and destroyed after it.
    EglGLDevice device;
    GLPreviewView view;
    std::vector<std::string> calls;
    DragArea::MouseShape answer = DragArea::Arrow;
};

TEST(PreviewViewInput, MouseEventsReachTheDeviceNormalisedFromTheBottomLeft) {
    Rig rig;
    // Modifiers arrive as one number, 5 for Shift with Control and 2 for Alt further down.
    rig.mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {16, 8},
              Qt::ShiftModifier | Qt::ControlModifier);
    // A move has no button of its own, so the expected b1 can only come from the held buttons;
    // with none held the later move gives b0, and with the right one held b2.
    rig.mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {32, 16});
    rig.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {32, 16}, Qt::AltModifier);
    rig.mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {48, 24});
    // The lower left corner of the view, y = 32 in Qt's downward coordinates, becomes 0, 0, and
    // the upper left corner in the next move becomes 0, 1.
    rig.mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {0, 32});
    rig.mouse(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {0, 0});
    rig.mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {0, 0});  // ignored
    EXPECT_EQ(rig.calls, (std::vector<std::string>{
                             "press 0.250000,0.750000 b1 m5",
                             "move 0.500000,0.500000 b1 m0",
                             "release 0.500000,0.500000 b1 m2",
                             "move 0.750000,0.250000 b0 m0",
                             "press 0.000000,0.000000 b2 m0",
                             "move 0.000000,1.000000 b2 m0",
                         }));
}

TEST(PreviewViewInput, ADoubleClickSendsAPressThenADoubleClick) {
    Rig rig;
    // As the window system delivers a double click to a widget.
    rig.mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {32, 16});
    rig.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {32, 16});
    // Qt sends the double click in place of the second press, so the device sees press, release,
    // double, release and no second "press".
    rig.mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {32, 16});
    rig.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {32, 16});
    EXPECT_EQ(rig.calls, (std::vector<std::string>{
                             "press 0.500000,0.500000 b1 m0", "release 0.500000,0.500000 b1 m0",
                             "double 0.500000,0.500000 b1 m0", "release 0.500000,0.500000 b1 m0"}));
}

TEST(PreviewViewInput, NoMouseEventReachesTheDeviceWithTrackingOffOrWhileSimulating) {
    Rig rig;
    rig.view.setTrackMouseEvent(false);
    rig.mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 10});
    rig.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {10, 10});
    rig.mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {10, 10});
    EXPECT_TRUE(rig.calls.empty());
    rig.view.setTrackMouseEvent(true);
    // Shows that the silence above came from the switch: the same kind of event passes again as
    // soon as tracking is back on.
    rig.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {10, 10});
    EXPECT_EQ(rig.calls.size(), 1u);

    rig.view.performDragSimulate(0);
    // Starting the simulation records a call of its own, which must not count against the
    // emptiness checked below.
    rig.calls.clear();
    // Sent straight to the view (past the application's filter): its own handlers pass nothing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), rig.view.mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // While the simulation runs the view filters the whole application's events and would consume
    // this press before its own handler saw it. Without the filter the event gets as far as the
    // handler, which is what is under test.
    QCoreApplication::instance()->removeEventFilter(&rig.view);
    QApplication::sendEvent(&rig.view, &press);
    EXPECT_TRUE(rig.calls.empty());
}

TEST(PreviewViewInput, KeysAndTextReachTheDevice) {
    Rig rig;
    // Without text input only Escape counts, as a key.
    QTest::keyClick(&rig.view, Qt::Key_Escape);
    QTest::keyClick(&rig.view, Qt::Key_Left);
    QTest::keyClick(&rig.view, Qt::Key_A);
    // One entry for three keys: Left and A leave no trace while no text is being entered.
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"key 8"}));

    rig.calls.clear();
    // From here on the same keys are editing commands. Return arrives as the text "\n" and not as
    // a key, and B as the text "b".
    rig.device.beginTextInput();
    QTest::keyClick(&rig.view, Qt::Key_Escape);  // the cancel command
    QTest::keyClick(&rig.view, Qt::Key_Return);
    QTest::keyClick(&rig.view, Qt::Key_Left);
    QTest::keyClick(&rig.view, Qt::Key_Right);
    QTest::keyClick(&rig.view, Qt::Key_Up);
    QTest::keyClick(&rig.view, Qt::Key_Down);
    QTest::keyClick(&rig.view, Qt::Key_Home);
    QTest::keyClick(&rig.view, Qt::Key_End);
    QTest::keyClick(&rig.view, Qt::Key_Delete);
    QTest::keyClick(&rig.view, Qt::Key_Backspace);
    QTest::keyClick(&rig.view, Qt::Key_B);
    QInputMethodEvent composing("ü", {});
    QApplication::sendEvent(&rig.view, &composing);  // marked text is not kept
    QInputMethodEvent committed;
    committed.setCommitString(QString::fromUtf8("日本"));
    QApplication::sendEvent(&rig.view, &committed);
    // A command with no counterpart on the device adds nothing, so the committed text stays the
    // last entry expected.
    rig.view.doCommand(GLPreviewView::Command::Other);
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"key 8", "text \n", "key 2", "key 3", "key 0", "key 1",
                                                   "key 9", "key 10", "key 4", "key 5", "text b",
                                                   "text 日本"}));
    // Qt asks the focused widget this to decide whether an input method may compose into it; the
    // answer has to follow the device's text input state in both directions.
    EXPECT_TRUE(rig.view.inputMethodQuery(Qt::ImEnabled).toBool());
    rig.device.endTextInput();
    EXPECT_FALSE(rig.view.inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST(PreviewViewInput, TheCursorChangesOnlyWhenTheShapeDiffers) {
    Rig rig;
    // Counted relative to this value, since building and showing the view may already have set a
    // cursor.
    const int before = rig.view.cursorChanges();
    rig.answer = DragArea::Move;
    rig.mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {1, 1});
    rig.mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {2, 2});
    // Two moves with the same answer count as one change, the second being recognised as the shape
    // already shown.
    EXPECT_EQ(rig.view.cursorChanges(), before + 1);
    EXPECT_EQ(rig.view.cursor().shape(), Qt::SizeAllCursor);
    rig.answer = DragArea::TextCursor;
    rig.mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {3, 3});
    EXPECT_EQ(rig.view.cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(rig.view.cursorChanges(), before + 2);

    // Several ids share a Qt cursor (0 and 9, 1 and 8), but no two neighbouring rows do, so each
    // row needs a real change and cannot pass on the cursor left by the row before.
    const struct {
        int shape;
        Qt::CursorShape cursor;
    } table[] = {{0, Qt::SizeVerCursor},   {1, Qt::SizeHorCursor},  {2, Qt::SizeFDiagCursor},
                 {3, Qt::SizeBDiagCursor}, {4, Qt::OpenHandCursor}, {5, Qt::ClosedHandCursor},
                 {6, Qt::SizeAllCursor},   {7, Qt::ArrowCursor},    {8, Qt::SizeHorCursor},
                 {9, Qt::SizeVerCursor},   {10, Qt::IBeamCursor},   {11, Qt::CrossCursor}};
    for (const auto& row : table) {
        rig.view.updateCursor(row.shape);
        EXPECT_EQ(rig.view.cursor().shape(), row.cursor) << row.shape;
    }
    testing::internal::CaptureStderr();
    // An unknown id is reported on stderr and falls back to shape 7, the arrow. The table ended on
    // the cross, so the arrow seen afterwards is not a leftover.
    rig.view.updateCursor(42);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "could not find cursor type with id : 42\n");
    EXPECT_EQ(rig.view.cursorShape(), 7);
    EXPECT_EQ(rig.view.cursor().shape(), Qt::ArrowCursor);
}

TEST(PreviewViewInput, LineDragsWithTheLineFormatOnly) {
    Rig rig;
    rig.answer = DragArea::LineMoveVertical;
    const auto drag = [&rig](QMimeData* data) {
        // Takes over the data, as makeLineDragData leaves its result to the caller. It is declared
        // before the event, which holds a bare pointer to it, and so outlives it.
        std::unique_ptr<QMimeData> owned(data);
        QDragEnterEvent enter(QPoint(16, 16), Qt::CopyAction, owned.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&rig.view, &enter);
        return enter.isAccepted();
    };
    auto* foreign = new QMimeData();
    // Three refusals follow, each for a different reason: the wrong format, the right format with
    // a payload of only 4 bytes, and a well-formed payload with line type 7. None of them may
    // reach the device.
    foreign->setText("1 255");
    EXPECT_FALSE(drag(foreign));
    auto* shortPayload = new QMimeData();
    shortPayload->setData(GLPreviewView::kLineDragFormat, QByteArray(4, '\1'));
    EXPECT_FALSE(drag(shortPayload));
    EXPECT_FALSE(drag(GLPreviewView::makeLineDragData(7, 0)));
    EXPECT_TRUE(rig.calls.empty());

    // One payload serves every event below and has to live until the drop. Its colour 0x112233 is
    // recorded in decimal, as 1122867.
    std::unique_ptr<QMimeData> line(GLPreviewView::makeLineDragData(1, 0x112233));
    QDragEnterEvent enter(QPoint(16, 16), Qt::CopyAction, line.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&rig.view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    const auto move = [&rig, &line](QPoint at) {
        QDragMoveEvent event(at, Qt::CopyAction, line.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&rig.view, &event);
    };
    move({16, 16});
    move({16, 16});  // the same point again: dropped
    move({32, 16});
    // Leaving must also forget the last point. Otherwise the move to (32, 16) after the second
    // enter would be taken for a repeat, and the second "dragMove 0.500000,0.500000" would be
    // absent.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&rig.view, &leave);
    QDragEnterEvent again(QPoint(32, 16), Qt::CopyAction, line.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&rig.view, &again);
    move({32, 16});  // after an exit and a new start the same point passes again
    QDropEvent drop(QPointF(32, 16), Qt::CopyAction, line.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&rig.view, &drop);
    EXPECT_EQ(rig.calls,
              (std::vector<std::string>{"dragEnter 1 1122867", "dragMove 0.250000,0.500000",
                                        "dragMove 0.500000,0.500000", "dragExit", "dragEnter 1 1122867",
                                        "dragMove 0.500000,0.500000", "dragEnd"}));
    // The shape answered by the device during the drag is the one the view shows, just as with
    // plain mouse moves.
    EXPECT_EQ(rig.view.cursorShape(), DragArea::LineMoveVertical);
}

TEST(PreviewViewInput, ASimulatedDragFollowsThePointerAndEndsAtTheNextPress) {
    Rig rig;
    QWidget other;
    other.resize(20, 20);
    other.show();
    // A simulated drag carries no payload to read a colour from, so the view asks this provider;
    // 0xabcdef is recorded as 11259375.
    rig.view.setLineColorProvider([] { return 0xabcdefu; });
    testing::internal::CaptureStderr();
    rig.view.performDragSimulate(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "setup event monitor.\n");
    EXPECT_TRUE(rig.view.isSimulatingDrag());

    // A move over the view goes to the drag and is consumed; one in another window ends the drag
    // but passes on, and the simulation goes on.
    const auto send = [](QWidget& to, QEvent::Type type, QPointF at, Qt::MouseButton button) {
        // Passing through sendEvent matters: that is where the application's event filter sees the
        // event, whichever widget it is meant for.
        QMouseEvent event(type, at, to.mapToGlobal(at), button, button, Qt::NoModifier);
        return QApplication::sendEvent(&to, &event);
    };
    send(rig.view, QEvent::MouseMove, {16, 8}, Qt::NoButton);
    // The same point again is dropped, as in a real drag: only one "dragMove" is expected for the
    // two moves.
    send(rig.view, QEvent::MouseMove, {16, 8}, Qt::NoButton);
    send(other, QEvent::MouseMove, {5, 5}, Qt::NoButton);
    EXPECT_TRUE(rig.view.isSimulatingDrag());
    // A press anywhere in this window ends it, consumed, once the main queue runs.
    send(rig.view, QEvent::MouseButtonPress, {16, 8}, Qt::LeftButton);
    // The end is deferred: the simulation is still on right after the press, and only
    // processEvents lets it finish.
    EXPECT_TRUE(rig.view.isSimulatingDrag());
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.view.isSimulatingDrag());
    // The first "dragEnd" comes from the move in the other window, the second from the press. No
    // "press" is listed, because the filter kept it from the view's own handler.
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"dragEnter 1 11259375", "dragMove 0.250000,0.750000",
                                                   "dragEnd", "dragEnd"}));
    // Back to the view's own tracking.
    rig.calls.clear();
    send(rig.view, QEvent::MouseMove, {32, 16}, Qt::NoButton);
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"move 0.500000,0.500000 b0 m0"}));

    // The number asked for selects the line type: 0 stays 0, and 1 stayed 1 above, while 5 and no
    // number at all both give 2.
    struct Case {
        std::optional<int> number;
        const char* enter;
    };
    for (const Case& c : {Case{0, "dragEnter 0 11259375"}, Case{5, "dragEnter 2 11259375"},
                          Case{std::nullopt, "dragEnter 2 11259375"}}) {
        rig.calls.clear();
        rig.view.performDragSimulate(c.number);
        // Must stop the test here, since front() on an empty vector is undefined.
        ASSERT_FALSE(rig.calls.empty());
        EXPECT_EQ(rig.calls.front(), c.enter);
        // The right button ends the simulation as well. It has to be over before the next round
        // starts another one.
        send(rig.view, QEvent::MouseButtonPress, {1, 1}, Qt::RightButton);
        QCoreApplication::processEvents();
        EXPECT_FALSE(rig.view.isSimulatingDrag());
    }
}

}  // namespace

// The view inside a window whose background takes presses (as the editor view does, taking the
// focus) and whose Left is a window shortcut (the play-head's step): a press on the picture stays
// the picture's; while a title is edited its keys are the text's and the shortcut stays quiet,
// afterwards the shortcut has its key again.
TEST(PreviewViewInput, APressAndTheKeysOfATitleBeingEditedStayInThePicture) {
    // Counts the presses that get through to the parent: Qt passes a mouse press on to the parent
    // widget when the child does not accept it.
    struct Background : QWidget {
        void mousePressEvent(QMouseEvent* event) override {
            ++presses;
            QWidget::mousePressEvent(event);
        }
        int presses = 0;
    };
    // Declared before the window, which owns the view as its child: the window goes first at the
    // end of the test and takes the view with it while the device still exists.
    EglGLDevice device(nullptr, true);
    std::vector<std::string> keys;
    const auto none = [](PairF, MouseButton, int) { return DragArea::Arrow; };
    device.setInputCallbacks(
        none, none, none, none, [&keys](KeyValue k) { keys.push_back("key " + std::to_string(k)); }, [](KeyValue) {},
        [&keys](const std::u16string& t) { keys.push_back("text " + QString::fromStdU16String(t).toStdString()); },
        [] {}, [](DragEnterFlags) { return DragArea::Arrow; }, [](PairF) { return DragArea::Arrow; },
        [] { return DragArea::Arrow; }, [] { return DragArea::Arrow; });
    Background window;
    window.resize(200, 100);
    auto* view = new GLPreviewView(&device, &window);
    view->setGeometry(10, 10, 120, 60);
    int steps = 0;
    auto* step = new QAction(&window);
    step->setShortcut(QKeySequence(Qt::Key_Left));
    QObject::connect(step, &QAction::triggered, [&steps] { ++steps; });
    // A shortcut works only once its action has been added to a widget; having the window as its
    // parent is not enough.
    window.addAction(step);
    window.show();
    window.activateWindow();
    // Window shortcuts fire only in the active window, so the key checks below would mean nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(window.presses, 0) << "the press reached the window's background";
    // Qt offers a key to the focused widget as a ShortcutOverride event before it triggers a
    // shortcut, so the view needs the focus to have a say in who gets Left.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(steps, 1) << "without editing Left is the window's";

    device.beginTextInput();
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_X);
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);  // a command: not the text's
    EXPECT_EQ(steps, 1) << "Left stepped while a title was edited";
    // Left went to the text as key 2 instead of stepping, X became text, and Ctrl+S left no entry.
    EXPECT_EQ(keys, (std::vector<std::string>{"key 2", "text x"}));
    device.endTextInput();
    QTest::keyClick(view, Qt::Key_Left);
    // The count moves from 1 to 2, so the view claims Left only between beginTextInput and
    // endTextInput.
    EXPECT_EQ(steps, 2);
}

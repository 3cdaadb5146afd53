// The motion editor's key-frame list, detail row and bottom bar in a real window: Qt's xcb platform
// on a private X server, over the real key-framed crop of a clip. Synthetic clicks switch modes,
// select and deselect rows, delete one and edit the detail row; the window's pixels, read back
// through the X server, show the stripes, the rows' marks and the detail row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>
#include <QVBoxLayout>
#include <memory>

#include "MotionEditorDouble.h"
#include "MotionPartsFixture.h"
#include "controls/ColorBGButtons.h"
#include "controls/ColorView.h"
#include "controls/MouseOverButton.h"
#include "platform/EglDisplay.h"
#include "subeditors/motion/AlternatingTableView.h"
#include "subeditors/motion/CameraFrameViewController.h"
#include "subeditors/motion/KeyFrameTableCell.h"
#include "support/RgbWithin.h"
#include "support/SpinEventLoop.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

class MotionListWindowTest : public motiontest::MotionPartsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        ASSERT_EQ(EglDisplay::instance().platform(), EglDisplay::Platform::X11)
            << EglDisplay::instance().error();
        MotionPartsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override {
        window.reset();
        if (x != nullptr) {
            XCloseDisplay(x);
        }
        MotionPartsTest::TearDown();
    }
    std::unique_ptr<WindowPixels> Grab() {
        QCoreApplication::processEvents();
        XSync(x, kXlibFalse);
        return std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), window->width(),
                                              window->height());
    }
    QPoint InWindow(QWidget* w, QPoint at = {}) const { return w->mapTo(window.get(), at); }
    // The colour at `at` of widget `w` in a fresh grab is within 2 of `want`, soon.
    bool Shows(QWidget* w, QPoint at, QRgb want) {
        return SpinUntil(
            [&] {
                const QPoint p = InWindow(w, at);
                return RgbWithin(Grab()->rgb(p.x(), p.y()), want, 2);
            },
            3000);
    }

    // The list over the clip's key frames, none chosen, in a window at the screen's corner: the list,
    // its detail row and its bar. Null, with the failure added, when the window never shows.
    std::unique_ptr<MotionListModeBar> ShowList(motiontest::EditorDouble& editor) {
        video->cancelChoosen();
        Sub().Clear();
        editor.video = video;
        editor.range = range;
        editor.fps = fps;
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Motion Editor"));
        auto bar = std::make_unique<MotionListModeBar>(editor, window.get());
        editor.bar = bar.get();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar->tabView(), 1);
        layout->addWidget(bar->bottomViewContainer());
        layout->addWidget(bar->bottomBar());
        window->resize(1400, 320);
        editor.Rebuild();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            ADD_FAILURE() << "the list window never showed";
            return nullptr;
        }
        window->move(0, 0);
        return bar;
    }

    ::Display* x = nullptr;
    std::unique_ptr<QWidget> window;
};

TEST_F(MotionListWindowTest, RowsAreStripedSelectedByClicksDeletedAndTheDetailRowEditsTheSelection) {
    for (double ms : {0.0, 1000.0, 2000.0}) {
        ASSERT_TRUE(AddAt(ms));
    }
    motiontest::EditorDouble editor;
    const std::unique_ptr<MotionListModeBar> shown = ShowList(editor);
    ASSERT_NE(shown, nullptr);
    MotionListModeBar& bar = *shown;

    // The list: three rows on stripes that go on below them, every mark dark.
    QTest::mouseClick(bar.fakeSegmentControlListModeButton(), Qt::LeftButton);
    ASSERT_EQ(bar.mode(), MotionListModeBar::kListMode);
    AlternatingTableView* table = bar.keyframeTable();
    QWidget* rows = table->viewport();
    for (int row = 0; row < 5; ++row) {
        EXPECT_TRUE(Shows(rows, QPoint(8, row * 30 + 2), row % 2 == 0 ? 0x282828 : 0x2c2c2c))
            << "stripe " << row;
    }
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(Shows(rows, QPoint(1, row * 30 + 15), 0x254B33)) << "mark " << row;
    }
    EXPECT_TRUE(Shows(rows, QPoint(1, 3 * 30 + 15), 0x2c2c2c)) << "no fourth row";

    // A click on row 1 chooses its key frame: its mark turns green.
    QTest::mouseClick(bar.rowAt(1), Qt::LeftButton, {}, QPoint(8, 15));
    ASSERT_EQ(editor.selected, editor.tags[1]);
    EXPECT_NEAR(video->cropChoosenNode(), editor.tags[1]->time() + range.location, 1e-6);
    EXPECT_TRUE(Shows(rows, QPoint(1, 30 + 15), 0x01FF59));
    EXPECT_TRUE(Shows(rows, QPoint(1, 15), 0x254B33));
    EXPECT_TRUE(bar.removePointBtn()->isEnabled());
    // A click below the rows lets it go.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(400, 4 * 30 + 10));
    EXPECT_EQ(editor.selected, nullptr);
    EXPECT_LT(video->cropChoosenNode(), 0.0);
    EXPECT_FALSE(bar.removePointBtn()->isEnabled());
    EXPECT_TRUE(Shows(rows, QPoint(1, 30 + 15), 0x254B33));

    // Row 2's delete button: two rows left, the third band bare.
    QTest::mouseClick(bar.cellAt(2)->deleteBtn(), Qt::LeftButton);
    EXPECT_EQ(video->cropNodes().size(), 2);
    ASSERT_EQ(bar.numberOfRows(), 2);
    EXPECT_TRUE(Shows(rows, QPoint(1, 2 * 30 + 15), 0x282828));
    EXPECT_EQ(SubSteps(), 1);

    // Back to the strip: a chosen key frame fills the detail row, whose clockwise step turns it.
    QTest::mouseClick(bar.fakeSegmentControlTLModeButton(), Qt::LeftButton);
    ASSERT_EQ(bar.mode(), MotionListModeBar::kTimelineMode);
    editor.selectCameraTag(editor.tags[0]);
    KeyFrameTableCell* detail = bar.detailCell();
    ASSERT_TRUE(SpinUntil([&] { return bar.bottomViewContainer()->isVisible(); }, 2000));
    EXPECT_TRUE(Shows(detail->tagColorView(), QPoint(1, 15), 0x01FF59));
    const double t0 = editor.tags[0]->time() + range.location;
    QTest::mouseClick(detail->rotateClockwiseButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(video->cropDegreeOfRotate(t0), 1.0);
    EXPECT_EQ(detail->rotateDegreeField()->text(), QStringLiteral("1")) << "the row shows the refreshed tag";
    EXPECT_EQ(SubSteps(), 2);
    // Typed into the angle field, Tab ends the entry.
    QLineEdit* angle = detail->rotateDegreeField();
    window->activateWindow();
    angle->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(SpinUntil([&] { return angle->hasFocus(); }, 3000));
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("45"));
    QTest::keyClick(angle, Qt::Key_Tab);
    EXPECT_FALSE(angle->hasFocus());
    EXPECT_DOUBLE_EQ(video->cropDegreeOfRotate(t0), 45.0);
    EXPECT_EQ(SubSteps(), 3);

    // Its frame popover: a width typed, a click outside closes it; one step that undo takes back.
    video->setCropRatio(t0, 10);
    editor.keyFrameChangePerformed(0);
    Sub().Clear();
    const QSizeF before = video->cropSize(t0);
    QTest::mouseClick(detail->frameEditButton(), Qt::LeftButton);
    ASSERT_NE(detail->popover(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(detail->popover()));
    CameraFrameViewController* frame = detail->frameViewController();
    ASSERT_NE(frame, nullptr);
    QLineEdit* width = frame->wStepperField()->stepperValueField();
    width->setText(QString::number(std::floor(before.width() / 2)));
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(video->cropSize(t0).width(), std::floor(before.width() / 2));
    // The popup has the pointer: a click on the strip reaches it outside its rectangle.
    const QPoint outside = detail->popover()->mapFromGlobal(bar.tabView()->mapToGlobal(QPoint(600, 100)));
    ASSERT_FALSE(detail->popover()->rect().contains(outside));
    for (int tries = 0; tries < 5 && detail->popover()->isVisible(); ++tries) {
        QTest::mouseClick(detail->popover(), Qt::LeftButton, {}, outside);
        SpinUntil([&] { return !detail->popover()->isVisible(); }, 500);
    }
    ASSERT_FALSE(detail->popover()->isVisible()) << "a click outside closes the popover";
    EXPECT_EQ(SubSteps(), 1);
    Sub().Undo();
    EXPECT_DOUBLE_EQ(video->cropSize(t0).width(), before.width());
}

}  // namespace

namespace {

// The detail row's time and duration fields of a chosen key frame, every click and key sent to the
// window: digits typed into the seconds change nothing until the entry ends (a "0" on its way to
// "02" is not a time held to the key frame's bounds), Return ends it with exactly the typed time,
// as one step on the sub-edit's undo stack.
TEST_F(MotionListWindowTest, TimesTypedIntoTheDetailRowGiveExactlyThoseTimesOneStepEach) {
    ASSERT_TRUE(AddAt(0.0));
    ASSERT_TRUE(AddAt(1000.0));
    ASSERT_GT(range.length, 2500.0);
    // Key frame 1 holds for a second, so that a duration of 0 on the way to 2 s would be a change.
    const double firstAt = range.location;
    double maxDuration = 0.0;
    ASSERT_TRUE(video->performSubChange({{QStringLiteral("time"), firstAt}, {QStringLiteral("from"), 0.0},
                                         {QStringLiteral("to"), 1000.0}},
                                        CommandWrapper::NodeDuration));
    ASSERT_NEAR(video->cropGetDuration(firstAt, maxDuration), 1000.0, 1e-6);
    motiontest::EditorDouble editor;
    const std::unique_ptr<MotionListModeBar> shown = ShowList(editor);
    ASSERT_NE(shown, nullptr);
    MotionListModeBar& bar = *shown;
    window->activateWindow();
    QWindow* top = window->windowHandle();
    ASSERT_NE(top, nullptr);
    QTest::mouseClick(bar.fakeSegmentControlTLModeButton(), Qt::LeftButton);
    ASSERT_EQ(bar.mode(), MotionListModeBar::kTimelineMode);

    struct Entry {
        int tag;                 // the key frame chosen
        bool durationField;      // else its time field
        Qt::Key first, second;   // typed into the seconds
        const char* opened;      // the field before
        const char* shown;       // the field after Return
    };
    const Entry entries[] = {{1, false, Qt::Key_0, Qt::Key_2, "00:00:01:00", "00:00:02:00"},
                             {0, true, Qt::Key_0, Qt::Key_2, "00:00:01:00", "00:00:02:00"}};
    int steps = 0;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.shown);
        editor.Rebuild();
        editor.selectCameraTag(editor.tags[static_cast<std::size_t>(e.tag)]);
        KeyFrameTableCell* detail = bar.detailCell();
        ASSERT_TRUE(SpinUntil([&] { return bar.bottomViewContainer()->isVisible(); }, 2000));
        LStepperTimeField* field = e.durationField ? detail->durationStepperField() : detail->timeStepperField();
        EXPECT_EQ(field->timeFieldStringValueFormat().toStdString(), e.opened);
        const std::vector<double> timesBefore = ClipTimes();
        const double durationBefore = video->cropGetDuration(firstAt, maxDuration);
        QTest::mouseClick(top, Qt::LeftButton, {}, InWindow(field, field->fieldRectForIndex(3).center().toPoint()));
        QTest::keyClick(top, e.first);
        EXPECT_TRUE(field->isEntering());
        EXPECT_EQ(ClipTimes(), timesBefore) << "nothing moved while typing";
        EXPECT_DOUBLE_EQ(video->cropGetDuration(firstAt, maxDuration), durationBefore);
        EXPECT_EQ(SubSteps(), steps);
        QTest::keyClick(top, e.second);
        QTest::keyClick(top, Qt::Key_Return);
        EXPECT_FALSE(field->isEntering());
        EXPECT_EQ(field->timeFieldStringValueFormat().toStdString(), e.shown);
        EXPECT_EQ(SubSteps(), ++steps) << "one step per entry";
    }
    const std::vector<double> times = ClipTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[1], 2000.0, 1e-6) << "exactly the typed time";
    EXPECT_NEAR(video->cropGetDuration(firstAt, maxDuration), 2000.0, 1e-6) << "exactly the typed duration";
    Sub().Undo();
    EXPECT_NEAR(video->cropGetDuration(firstAt, maxDuration), 1000.0, 1e-6);
    Sub().Undo();
    EXPECT_NEAR(ClipTimes()[1], 1000.0, 1e-6);
}

}  // namespace

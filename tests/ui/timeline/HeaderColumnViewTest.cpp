// The header column on the offscreen platform: layout, insert/delete/exchange with their slides,
// selection by click, the header drag with its delegate messages and drag image, wheel forwarding.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPropertyAnimation>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <string>
#include <vector>

#include "controls/DoubleStickSlider.h"
#include "controls/ColorBGButtons.h"
#include "controls/ColorView.h"
#include "controls/MouseOverButton.h"
#include "controls/TitleColorButtons.h"
#include "support/SpinEventLoop.h"
#include "timeline/HeaderColumnChangeDelegate.h"
#include "timeline/HeaderColumnView.h"
#include "timeline/VEHeaderItemAudioEditorViewController.h"
#include "timeline/VEHeaderItemBaseViewController.h"

namespace {

// Writes every delegate message down as text in order of arrival, so a test can compare the whole
// sequence and catch a message that should not have come. The rows of the updates are kept in a
// list of their own, because the text says only "update".
struct DelegateLog : HeaderColumnChangeDelegate {
    std::vector<std::string> calls;
    std::vector<double> rows;
    void timelineRowHeaderDragBegin(int64_t index) override { calls.push_back("begin " + std::to_string(index)); }
    void timelineRowHeaderUpdate(double row) override {
        calls.emplace_back("update");
        rows.push_back(row);
    }
    void timelineRowHeaderEnd() override { calls.emplace_back("end"); }
    void timelineRowHeaderDragExit() override { calls.emplace_back("exit"); }
    void timelineHeaderScrolled(QWheelEvent*) override { calls.emplace_back("scrolled"); }
};

// Plays the table's part: it records the rows the column asks to select and hands out the scroll
// view that limits the drag image. The scroll pointer is null until the fixture sets it.
struct TableLog : HeaderColumnTable {
    std::vector<int64_t> selected;
    QWidget* scroll = nullptr;
    void selectRowAlone(int64_t row) override { selected.push_back(row); }
    // The same 400 × 61 picture serves any row. Its width comes back in the expected width of the
    // drag image.
    QPixmap rowImageAtIndex(int64_t) override {
        QPixmap p(400, 61);
        p.fill(Qt::white);
        return p;
    }
    QWidget* enclosingScrollView() override { return scroll; }
};

// Builds a shown window with the column at the left and a plain widget in place of the table's
// scroll view. Both are children of the window and are deleted with it, so the raw pointers need
// no delete. The column reports to the log and the table held here.
class HeaderColumnViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        scroll = new QWidget(&window);  // stands for the table's scroll view
        // The widget has the same top and height as the column, so the band for the drag image
        // runs from 50 to 450 in window coordinates.
        scroll->setGeometry(200, 50, 600, 400);
        column = new HeaderColumnView(&window);
        column->setGeometry(0, 50, 200, 400);
        table.scroll = scroll;
        column->setTableView(&table);
        column->setExchangeDelegate(&log);
        window.show();
        // A fatal failure here keeps the test body from running. The visibility checks need a
        // shown window, since isVisible() is false while a parent is hidden.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Three tracks: main video, two overlays.
    void ThreeTracks() {
        column->insertHeaderItemType(1, 118, 0);
        column->insertHeaderItemType(4, 79, 1);
        column->insertHeaderItemType(4, 79, 2);
        // Turns dragging on for the type 4 headers only; the main track at index 0 stays fixed.
        // The headers now begin at 0, 118 and 197 and end at 276.
        column->setAllSameType(4, true);
    }
    // Gives the handle's centre in the column's coordinates, because the mouse events are sent to
    // the column and not to the header views.
    QPoint HandleCentre(int64_t index) {
        VEHeaderItemBaseViewController* h = column->headerItemAtIndex(index);
        // The handle's geometry is relative to the background view, so that view's position is
        // added before mapping from the header to the column.
        const QRect handle = h->trackDragImage()->geometry().translated(h->trackBGView()->pos());
        return h->view()->mapTo(column, handle.center());
    }
    QPoint InHeader(int64_t index, int dy = 30) {
        // Uses the view's position at the moment of the call, so during a slide the point follows
        // the moving header and not its final place.
        return column->headerItemAtIndex(index)->view()->mapTo(column, QPoint(5, dy));
    }

    QWidget window;
    QWidget* scroll = nullptr;
    HeaderColumnView* column = nullptr;
    DelegateLog log;
    TableLog table;
};

}  // namespace

TEST_F(HeaderColumnViewTest, EmptyColumnWithTheAddButton) {
    int pressed = 0;
    QWidget* sender = nullptr;
    // The target is connected before the button is asked for, and the click further down must
    // still reach it.
    column->connectDefaultNewTrackTarget([&](QWidget* s) {
        ++pressed;
        sender = s;
    });
    column->setInsertButton(true);
    EXPECT_EQ(column->contentView()->height(), 60);
    ASSERT_NE(column->defaultNewTrackButton(), nullptr);
    EXPECT_EQ(column->defaultNewTrackButton()->geometry(), QRect((200 - 34) / 2, 60 - 19 - 34, 34, 34));
    QTest::mouseClick(column->defaultNewTrackButton(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(sender, column->defaultNewTrackButton());
    // Below two headers.
    column->insertHeaderItemType(1, 118, 0);
    column->insertHeaderItemType(2, 61, 1);
    EXPECT_EQ(column->contentView()->height(), 118 + 61 + 60);
    // The strip follows the last header: 118 + 61 = 179, and the button lies 7 below that, at 186.
    EXPECT_EQ(column->defaultNewTrackButton()->geometry().top(), 118 + 61 + 7);
}

TEST_F(HeaderColumnViewTest, InsertsDeletesAndCountsHeaders) {
    ThreeTracks();
    column->insertHeaderItemType(2, 61, 99);  // clamped to the end
    ASSERT_EQ(column->count(), 4);
    // The sum is 337, with no strip of 60, because this column has no add button.
    EXPECT_EQ(column->maxHeight(), 118 + 79 + 79 + 61);
    std::vector<int> tops;
    for (int64_t i = 0; i < column->count(); ++i) {
        tops.push_back(column->headerItemAtIndex(i)->view()->y());
        EXPECT_EQ(column->headerItemAtIndex(i)->view()->width(), 200);
    }
    EXPECT_EQ(tops, (std::vector<int>{0, 118, 197, 276}));
    EXPECT_EQ(column->headerTypeCount(4), 2);
    EXPECT_EQ(column->headerTypeCount(5), 0);
    // The count itself is already out of range; a bad index yields null, so callers have to check.
    EXPECT_EQ(column->headerItemAtIndex(4), nullptr);
    EXPECT_EQ(column->headerItemAtIndex(-1), nullptr);
    VEHeaderItemBaseViewController* third = column->headerItemAtIndex(2);
    // Goes from controller to index, the reverse of headerItemAtIndex, and gives −1 for a
    // controller that is no longer in the column.
    EXPECT_EQ(column->itemViewAtIndex(third), 2);
    EXPECT_TRUE(third->dragEnabled());
    EXPECT_FALSE(column->headerItemAtIndex(0)->dragEnabled());

    // An index that does not exist changes nothing.
    EXPECT_FALSE(column->deleteItemAtIndex(99));
    EXPECT_FALSE(column->deleteItemAtIndex(-1));
    EXPECT_EQ(column->count(), 4);

    // A QPointer turns null when its object dies, which lets the test tell removal from the column
    // apart from the deletion that follows later.
    QPointer<VEHeaderItemBaseViewController> gone = column->headerItemAtIndex(1);
    EXPECT_TRUE(column->deleteItemAtIndex(1));
    EXPECT_EQ(column->count(), 3);
    EXPECT_EQ(column->itemViewAtIndex(gone), -1);
    // The header that stood at 197 closes the gap and moves up to 118.
    EXPECT_EQ(column->headerItemAtIndex(1)->view()->y(), 118);
    ASSERT_FALSE(gone.isNull());  // deleted later, not within the call
    // Delivers the pending deletion now, without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());

    // Scrolling moves the content only.
    column->setContentOffset(50);
    EXPECT_EQ(column->contentView()->y(), -50);
    // Header positions are relative to the content view, so they do not change with the offset.
    EXPECT_EQ(column->headerItemAtIndex(1)->view()->y(), 118);
    column->removeAllTrackHeaders();
    EXPECT_EQ(column->count(), 0);
}

TEST_F(HeaderColumnViewTest, AnimatedInsertSlidesOnlyTheNewHeader) {
    ThreeTracks();
    QWidget* first = column->headerItemAtIndex(0)->view();
    VEHeaderItemBaseViewController* added = column->insertHeaderItemType(4, 79, 1, true);
    QPropertyAnimation* slide = column->lastSlide();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->targetObject(), added->view());
    EXPECT_EQ(slide->duration(), 390);
    EXPECT_EQ(slide->startValue().toPoint(), QPoint(0, 118 - 79));  // one height above its place
    EXPECT_EQ(slide->endValue().toPoint(), QPoint(0, 118));
    EXPECT_EQ(first->pos(), QPoint(0, 0));
    // The header pushed down from 118 to 197 is put there at once; only the new one travels.
    EXPECT_EQ(column->headerItemAtIndex(2)->view()->pos(), QPoint(0, 197));
    // The limit of 3000 leaves ample room for the slide's 390 ms.
    ASSERT_TRUE(SpinUntil([&] { return added->view()->pos() == QPoint(0, 118); }, 3000));
    // A plain insert does not slide.
    QPointer<QPropertyAnimation> before = column->lastSlide();
    column->insertHeaderItemType(3, 61, 0);
    EXPECT_EQ(column->lastSlide(), before.data());
}

TEST_F(HeaderColumnViewTest, ClickSelectsAHeaderAndItsRowAndTheHandleOfAnUnselectedHeaderToo) {
    ThreeTracks();
    QTest::mouseClick(column, Qt::LeftButton, {}, InHeader(1));
    EXPECT_TRUE(column->headerItemAtIndex(1)->isHighlighted());
    EXPECT_EQ(table.selected, (std::vector<int64_t>{1}));
    // The handle of the unselected third header: selected, not dragged.
    QTest::mouseClick(column, Qt::LeftButton, {}, HandleCentre(2));
    EXPECT_TRUE(column->headerItemAtIndex(2)->isHighlighted());
    EXPECT_FALSE(column->headerItemAtIndex(1)->isHighlighted());
    EXPECT_EQ(table.selected, (std::vector<int64_t>{1, 2}));
    // An empty log shows that neither press began a drag, not even the one on the handle.
    EXPECT_TRUE(log.calls.empty());
    // Below every header: nothing.
    QTest::mouseClick(column, Qt::LeftButton, {}, QPoint(5, 390));
    EXPECT_EQ(table.selected.size(), 2u);
    EXPECT_TRUE(column->headerItemAtIndex(2)->isHighlighted());
}

TEST_F(HeaderColumnViewTest, DragReportsRowsBelowTheFirstAndEndsOnRelease) {
    ThreeTracks();
    // The header must be selected first, otherwise pressing its handle would select it and start
    // no drag.
    column->setRow(2, true);
    const QPoint start = HandleCentre(2);
    QTest::mousePress(column, Qt::LeftButton, {}, start);
    ASSERT_TRUE(column->dragState().dragging());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin 2"}));
    ASSERT_NE(column->dragThumbImageView(), nullptr);
    EXPECT_TRUE(column->dragThumbImageView()->isVisible());
    // The image is the header's 200 plus the row picture's 400 wide. Its height is the header's
    // 79, not the picture's 61.
    EXPECT_EQ(column->dragThumbImageView()->size(), QSize(200 + 400, 79));
    // Over the dragged header itself, then over row 1, then over row 0.
    QTest::mouseMove(column, start + QPoint(0, 5));
    QTest::mouseMove(column, InHeader(1));
    QTest::mouseMove(column, InHeader(0));
    // Three moves give one row: over the dragged header there is no target, and row 0 is found but
    // not reported.
    EXPECT_EQ(log.rows, (std::vector<double>{1.0}));
    EXPECT_TRUE(column->dragState().movedUp());
    QTest::mouseRelease(column, Qt::LeftButton, {}, InHeader(0));
    // Letting go over row 0 still ends the drag normally, although that row was never reported.
    EXPECT_EQ(log.calls.back(), "end");
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "exit"), 0);
    EXPECT_FALSE(column->dragThumbImageView()->isVisible());
    EXPECT_FALSE(column->dragState().dragging());
}

TEST_F(HeaderColumnViewTest, AHeaderSlidingAwayAfterAnExchangeIsNoTarget) {
    // As the editor does: each reported row moves the dragged track there at once.
    struct Exchanging : DelegateLog {
        HeaderColumnView* column = nullptr;
        int64_t at = 2;
        void timelineRowHeaderUpdate(double row) override {
            DelegateLog::timelineRowHeaderUpdate(row);
            const auto to = static_cast<int64_t>(row);
            // The variable follows the dragged track. Without updating it, the next exchange would
            // start from the index the track has already left.
            if (to != at) {
                column->exchangeItemAtIndex(at, to);
                at = to;
            }
        }
    } exchanging;
    exchanging.column = column;
    column->setExchangeDelegate(&exchanging);
    ThreeTracks();
    column->setRow(2, true);
    VEHeaderItemBaseViewController* displaced = column->headerItemAtIndex(1);
    const QPoint start = HandleCentre(2);
    QTest::mousePress(column, Qt::LeftButton, {}, start);
    // Up into the overlay header above, then on within its old place while it slides down.
    for (int y = start.y() - 10; y >= 125; y -= 10) {
        QTest::mouseMove(column, QPoint(start.x(), y));
    }
    QTest::mouseRelease(column, Qt::LeftButton, {}, QPoint(start.x(), 125));
    EXPECT_EQ(exchanging.rows, (std::vector<double>{1.0})) << "one move up, never back";
    EXPECT_EQ(column->headerItemAtIndex(2), displaced);
    // The local delegate dies at the end of this body while the column lives on in the fixture, so
    // the column must be pointed back at the fixture's log.
    column->setExchangeDelegate(&log);
}

TEST_F(HeaderColumnViewTest, EscapeCancelsWithoutEnd) {
    ThreeTracks();
    column->setRow(1, true);
    QTest::mousePress(column, Qt::LeftButton, {}, HandleCentre(1));
    QTest::mouseMove(column, InHeader(2));
    EXPECT_EQ(log.rows, (std::vector<double>{2.0}));
    QTest::keyClick(column, Qt::Key_A);  // other keys leave the drag running
    EXPECT_TRUE(column->dragState().dragging());
    QTest::keyClick(column, Qt::Key_Escape);
    // The drag is already over, so this release must add nothing: the sequence closes with "exit"
    // and has no "end".
    QTest::mouseRelease(column, Qt::LeftButton, {}, InHeader(2));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin 1", "update", "exit"}));
    EXPECT_FALSE(column->dragThumbImageView()->isVisible());
}

TEST_F(HeaderColumnViewTest, DragImageStaysWithinTheTablesScrollView) {
    ThreeTracks();
    column->setRow(1, true);
    QTest::mousePress(column, Qt::LeftButton, {}, HandleCentre(1));
    QLabel* image = column->dragThumbImageView();
    ASSERT_NE(image, nullptr);
    // The image is a child of the window and not of the column, so it can reach across the table.
    // It is then also a sibling of the scroll widget, and their positions can be compared
    // directly.
    EXPECT_EQ(image->parentWidget(), &window);
    // These are heights in the column, 50 less than in the window. With an image 79 high its top
    // may lie between 50 and 450 − 79 = 371, however far outside the pointer goes.
    for (const int y : {-300, -10, 0, 120, 250, 399, 700, 2000}) {
        QTest::mouseMove(column, QPoint(20, y));
        EXPECT_GE(image->y(), scroll->y()) << y;
        EXPECT_LE(image->y() + image->height(), scroll->y() + scroll->height()) << y;
    }
    QTest::mouseRelease(column, Qt::LeftButton, {}, QPoint(20, 2000));
}

TEST_F(HeaderColumnViewTest, ExchangeSwapsAndSlidesTheDraggedAndTheDisplacedHeader) {
    ThreeTracks();
    column->setRow(2, true);
    VEHeaderItemBaseViewController* dragged = column->headerItemAtIndex(2);
    VEHeaderItemBaseViewController* other = column->headerItemAtIndex(1);
    QTest::mousePress(column, Qt::LeftButton, {}, HandleCentre(2));
    // The upward step matters: the remembered direction decides from which side each header slides
    // in.
    QTest::mouseMove(column, InHeader(1));  // up
    // The logging delegate exchanges nothing by itself, so the test does what an editor would do
    // on the update.
    column->exchangeItemAtIndex(2, 1);
    EXPECT_EQ(column->headerItemAtIndex(1), dragged);
    EXPECT_EQ(column->headerItemAtIndex(2), other);
    // Moving up: the dragged header comes from below its new place, the displaced one from above.
    QPropertyAnimation* otherSlide = column->lastSlide();
    ASSERT_NE(otherSlide, nullptr);
    EXPECT_EQ(otherSlide->targetObject(), other->view());
    EXPECT_EQ(otherSlide->startValue().toPoint(), QPoint(0, 197 - 79));
    EXPECT_EQ(otherSlide->endValue().toPoint(), QPoint(0, 197));
    QTest::mouseRelease(column, Qt::LeftButton, {}, InHeader(1));
    ASSERT_TRUE(SpinUntil([&] { return dragged->view()->pos() == QPoint(0, 118) && other->view()->pos() == QPoint(0, 197); },
                          3000));
    // Exchanges with an index that does not exist change nothing.
    column->exchangeItemAtIndex(0, 7);
    EXPECT_EQ(column->headerItemAtIndex(1), dragged);
}

TEST_F(HeaderColumnViewTest, WheelGoesToTheDelegate) {
    ThreeTracks();
    // An angle delta of −120 is one notch of an ordinary wheel towards the user.
    QWheelEvent wheel(QPointF(10, 10), column->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(column, &wheel);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"scrolled"}));
}

TEST_F(HeaderColumnViewTest, TypeEightIsTheAudioEditorsChannelHeaderWithItsOwnControls) {
    // A factory that declines leaves the choice to the column.
    int asked = 0;
    // The factory is asked once for each insert, and a null answer makes the column build the
    // header itself. That is why the count below is 2.
    column->setItemFactory([&asked](int32_t) -> VEHeaderItemBaseViewController* {
        ++asked;
        return nullptr;
    });
    column->setInsertButton(false);
    column->insertHeaderItemType(VEHeaderItemAudioEditorViewController::kHeaderType, 90, 0);
    // Inserting at 0 pushes the channel header to index 1, where it is looked up below.
    column->insertHeaderItemType(2, 61, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dynamic_cast<VEHeaderItemAudioEditorViewController*>(column->headerItemAtIndex(0)), nullptr);
    auto* channel = dynamic_cast<VEHeaderItemAudioEditorViewController*>(column->headerItemAtIndex(1));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->headerType(), 8);
    EXPECT_EQ(channel->view()->height(), 90);
    EXPECT_EQ(column->headerTypeCount(8), 1);
    // The track controls are out of sight, the channel's own in the view.
    EXPECT_FALSE(channel->trackLockButton()->isVisible());
    EXPECT_FALSE(channel->trackDeleteButton()->isVisible());
    EXPECT_FALSE(channel->trackTransparencyButton()->isVisible());
    // isVisible() also requires every parent to be shown, so this holds only because the fixture
    // has shown the window.
    for (QWidget* own : std::vector<QWidget*>{channel->trackTitleButton(), channel->trackMuteButton(),
                                              channel->trackVolumeSlider(), channel->trackVolumeValueLabel()}) {
        EXPECT_TRUE(own->isVisible()) << own->objectName().toStdString();
        EXPECT_TRUE(channel->view()->rect().contains(own->geometry())) << own->objectName().toStdString();
    }
    EXPECT_TRUE(channel->trackVolumeSlider()->vertical());

    // Unconnected controls do nothing but show the value.
    QTest::mouseClick(channel->trackMuteButton(), Qt::LeftButton);
    // Changes the text without any callback connected. The 42% stays in the label and is what the
    // first volume report reads further down.
    channel->sliderAction(42.0);
    EXPECT_EQ(channel->trackVolumeValueLabel()->text(), QStringLiteral("42%"));

    std::vector<std::string> calls;
    channel->connectTrackMuteButtonAction([&](VEHeaderItemAudioEditorViewController* h) {
        calls.push_back(h == channel ? "mute" : "mute from another");
    });
    channel->connectTrackEnabledAction([&](VEHeaderItemAudioEditorViewController*) { calls.emplace_back("enabled"); });
    // Reads the label inside the callback, which reveals whether the text is changed before or
    // after the report.
    channel->connectTrackVolumeSliderAction([&](VEHeaderItemAudioEditorViewController* h) {
        calls.push_back("volume " + h->trackVolumeValueLabel()->text().toStdString());
    });
    QTest::mouseClick(channel->trackMuteButton(), Qt::LeftButton);
    QTest::mouseClick(channel->trackTitleButton(), Qt::LeftButton);
    // A click on the slider away from its knob: the volume is reported at the press and at the
    // release, each before the text follows; the value stays.
    DoubleStickSlider* slider = channel->trackVolumeSlider();
    // Setting the value in code reports nothing and leaves the label at 42%, so slider and text
    // differ until the click.
    slider->setDoubleValue(50.0);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() - 1));
    // One call each from mute and title, and two from the slider.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "mute");
    EXPECT_EQ(calls[1], "enabled");
    // The press reports before it rewrites the label, so the old 42% is seen. By the release the
    // label has caught up with the slider's 50.
    EXPECT_EQ(calls[2], "volume 42%");
    EXPECT_EQ(calls[3], "volume 50%");
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 50.0);
    EXPECT_EQ(channel->trackVolumeValueLabel()->text(), QString::number(slider->doubleValue(), 'f', 0) + "%");
}

TEST_F(HeaderColumnViewTest, ChannelVolumeTextIsClampedAndReportedAsASliderChange) {
    // A controller built on its own, outside any column, is enough for this.
    VEHeaderItemAudioEditorViewController channel;
    std::vector<std::string> reported;
    channel.connectTrackVolumeSliderAction([&](VEHeaderItemAudioEditorViewController*) { reported.emplace_back("volume"); });
    struct Case {
        const char* typed;
        double sliderBefore;
        const char* shown;
        double sliderAfter;
    };
    // Text counts as a new value only if it reads as more than 0, and then at most 100. Otherwise
    // the slider's value is written back into the label. For 60.4 the label shows 60%, but the
    // rounding must not reach the slider.
    const Case cases[] = {
        {"35", 60.0, "35%", 35.0},     // inside the range: the slider follows
        {"150%", 60.0, "100%", 100.0}, // above the maximum: the maximum
        {"0", 60.4, "60%", 60.4},      // at the minimum: the slider's value stands, unchanged
        {"-5", 60.0, "60%", 60.0},     // below it likewise
        {"abc", 20.0, "20%", 20.0},    // no number reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared before the slider is set, so a report from the setter would be counted too and
        // break the expected 1.
        reported.clear();
        channel.trackVolumeSlider()->setDoubleValue(c.sliderBefore);
        channel.trackVolumeValueLabel()->setText(QString::fromLatin1(c.typed));
        // Called directly in place of a real edit, so the test needs neither focus nor key events.
        channel.volumeTextDidEndEditing();
        EXPECT_EQ(channel.trackVolumeValueLabel()->text().toStdString(), c.shown);
        EXPECT_DOUBLE_EQ(channel.trackVolumeSlider()->doubleValue(), c.sliderAfter);
        // One report for each finished edit, even where the slider's value did not change.
        EXPECT_EQ(reported.size(), 1u);
    }
}

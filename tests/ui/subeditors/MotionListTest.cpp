// The motion editor's modes, key-frame list, detail row and bottom bar over the real key-framed crop
// of a clip, with the editor played by a small double that does what the editor does with them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include "MotionEditorDouble.h"
#include "MotionPartsFixture.h"
#include "controls/ColorBGButtons.h"
#include "subeditors/motion/AlternatingTableView.h"
#include "subeditors/motion/KeyFrameTableCell.h"
#include "subeditors/motion/MotionListModeBar.h"
#include "timeline/CameraPreviewPosTag.h"
#include "util/NSColorFromHex.h"

namespace {

using motiontest::EditorDouble;

// The double and the bar refer to each other: the bar gets the editor as its delegate, and the
// editor gets the bar to refresh. SetUp ends with three key frames, nothing selected, an empty log
// and the timeline mode shown, and the tests count from there.
class MotionListTest : public motiontest::MotionPartsTest {
protected:
    void SetUp() override {
        MotionPartsTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns only from that function, so it has
        // to be asked for here before the clip is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        for (double ms : {0.0, 1000.0, 2000.0}) {
            ASSERT_TRUE(AddAt(ms));
        }
        // The undo steps of the three additions are dropped, so a test counts only its own: one
        // deletion gives SubSteps() == 1.
        Sub().Clear();
        host = std::make_unique<QWidget>();
        host->resize(1400, 400);
        editor.video = video;
        editor.range = range;
        editor.fps = fps;
        bar = new MotionListModeBar(editor, host.get());
        // Must be set before Rebuild(), which refreshes the bar and reloads its table through this
        // pointer.
        editor.bar = bar;
        bar->tabView()->setGeometry(0, 0, 1400, 200);
        bar->bottomViewContainer()->setGeometry(0, 200, 1400, 38);
        bar->bottomBar()->setGeometry(0, 240, 1400, 44);
        zoom = new QSlider(host.get());
        bar->setZoomControls({zoom});
        video->cancelChoosen();  // the last key frame added is chosen: start without a selection
        // Rebuild() reads the selection back from the model, so the release above has to come
        // first. It also logs "rebuilt", which is why the log is cleared afterwards: tests compare
        // it whole.
        editor.Rebuild();
        ASSERT_EQ(editor.selected, nullptr);
        editor.log.clear();
    }
    // The host goes first, while the editor double and the clip's wrapper still exist. The raw
    // pointers to its children must not be used after this.
    void TearDown() override {
        host.reset();
        MotionPartsTest::TearDown();
    }
    void ToList() { QTest::mouseClick(bar->fakeSegmentControlListModeButton(), Qt::LeftButton); }
    void ToTimeline() { QTest::mouseClick(bar->fakeSegmentControlTLModeButton(), Qt::LeftButton); }
    // The mask strips the alpha byte, so 0xFFFFFFFF compares as 0xFFFFFF. A button without a title
    // colour reads as 0, which matches none of the expected titles.
    QRgb TitleColour(GradienBGMouseOverButton* button) {
        return button->titleColor().value_or(QColor()).rgb() & 0xFFFFFF;
    }

    // Declared before the host, so that it is destroyed after it: the bar was built on a reference
    // to this object.
    EditorDouble editor;
    std::unique_ptr<QWidget> host;
    MotionListModeBar* bar = nullptr;
    QSlider* zoom = nullptr;
};

TEST_F(MotionListTest, TheModeButtonsSwitchOnceAndTheShownModesButtonChangesNothing) {
    EXPECT_EQ(bar->mode(), MotionListModeBar::kTimelineMode);
    EXPECT_TRUE(bar->fakeSegmentControlTLModeButton()->isChecked());
    // The shown mode's button: not even the zoom controls change.
    zoom->setEnabled(false);
    ToTimeline();
    EXPECT_EQ(bar->mode(), MotionListModeBar::kTimelineMode);
    EXPECT_FALSE(zoom->isEnabled());
    // A switch to the timeline mode turns the zoom slider on and asks for thumbnails, as the end
    // of this test shows. A slider still off and a count of 0 prove that no switch ran.
    EXPECT_EQ(editor.thumbnailRequests, 0);
    // A click may by itself uncheck a checkable button, so the shown mode's button has to be seen
    // still checked.
    EXPECT_TRUE(bar->fakeSegmentControlTLModeButton()->isChecked());

    ToList();
    EXPECT_EQ(bar->mode(), MotionListModeBar::kListMode);
    EXPECT_EQ(bar->tabView()->currentWidget(), bar->keyframeTable());
    EXPECT_FALSE(zoom->isEnabled());
    EXPECT_EQ(bar->numberOfRows(), 3);
    // The row's address is kept to tell later whether the same widget is still in the list.
    KeyFrameTableRow* first = bar->rowAt(0);
    ASSERT_NE(first, nullptr);
    ToList();
    EXPECT_EQ(bar->rowAt(0), first) << "the list is not reloaded again";
    EXPECT_TRUE(bar->fakeSegmentControlListModeButton()->isChecked());

    ToTimeline();
    EXPECT_EQ(bar->mode(), MotionListModeBar::kTimelineMode);
    EXPECT_TRUE(zoom->isEnabled());
    EXPECT_EQ(editor.thumbnailRequests, 1) << "back to the strip: thumbnails asked for";
    // A preset's preview flags join the tags in the timeline mode: the list, not told, keeps its rows.
    editor.tags.push_back(std::make_shared<CameraPreviewPosTag>(500.0));
    // The editor now has four tags but the list was last loaded with three, so the row count comes
    // from that load and not from the live tags.
    EXPECT_EQ(bar->numberOfRows(), 3);
    // Paints the list while rows and tags differ in number. Nothing is compared; the painting only
    // has to get through.
    bar->keyframeTable()->viewport()->grab();
}

TEST_F(MotionListTest, AModeButtonLooksOnOrOff) {
    struct Case {
        bool state;
        QRgb end;
        QRgb title;
    };
    for (GradienBGMouseOverButton* button :
         {bar->fakeSegmentControlTLModeButton(), bar->fakeSegmentControlListModeButton()}) {
        // Both looks start at 0x2C2C2C. The on state runs to a darker end, while the off state
        // ends where it starts and so looks flat.
        for (const Case c : {Case{true, 0x1e1d1d, 0xFFFFFF}, Case{false, 0x2C2C2C, 0x808080}}) {
            const QString title = button->text();
            bar->updateFakeSegmentControlImages(button, c.state);
            EXPECT_EQ(button->isChecked(), c.state);
            EXPECT_EQ(button->startColor().rgb() & 0xFFFFFF, 0x2C2C2Cu);
            EXPECT_EQ(button->endColor().rgb() & 0xFFFFFF, c.end);
            EXPECT_EQ(TitleColour(button), c.title);
            EXPECT_EQ(button->text(), title);
            // Hovering whitens the title; leaving restores the state's colour.
            button->enteredBlock(button);
            // Only the off state can show a change here, 0x808080 to white and back; the on
            // state's title is white already.
            EXPECT_EQ(TitleColour(button), 0xFFFFFFu);
            button->exitedBlock(button);
            EXPECT_EQ(TitleColour(button), c.title);
        }
    }
}

TEST_F(MotionListTest, InTheListTheSelectionMovesRowsAndReloadsOnlyThatRow) {
    ToList();
    // Held by pointer because a QSignalSpy is a QObject and cannot be copied or moved into the
    // vector. The spies start after the list is filled, so updates from building the rows are not
    // counted.
    std::vector<std::unique_ptr<QSignalSpy>> updates;
    for (int row = 0; row < 3; ++row) {
        updates.push_back(
            std::make_unique<QSignalSpy>(bar->cellAt(row), &KeyFrameTableCell::controlsUpdated));
    }
    // What the next-key-frame button does: select the tag.
    editor.selectCameraTag(editor.tags[1]);
    // The table is not touched directly: selectCameraTag() stores the tag and then calls
    // updateBottomBarControls(), which moves the row selection.
    EXPECT_TRUE(bar->keyframeTable()->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_EQ(updates[0]->size(), 0);
    EXPECT_EQ(updates[1]->size(), 1);
    EXPECT_EQ(updates[2]->size(), 0);
    EXPECT_TRUE(bar->rowAt(1)->isSelected());
    EXPECT_TRUE(bar->cellAt(1)->cellSelected());
    EXPECT_FALSE(bar->bottomViewContainer()->isVisible());
    editor.selectCameraTag(editor.tags[2]);
    EXPECT_TRUE(bar->keyframeTable()->selectionModel()->isRowSelected(2, QModelIndex()));
    EXPECT_FALSE(bar->rowAt(1)->isSelected());
    // Row 1 loses its selected state without another controls update, so the counts after both
    // selections are 0, 1 and 1.
    EXPECT_EQ(updates[1]->size(), 1);
    EXPECT_EQ(updates[2]->size(), 1);
}

TEST_F(MotionListTest, ClicksSelectARowAndAClickBelowTheRowsClearsTheSelection) {
    host->show();
    ToList();
    QApplication::processEvents();
    // A click on a row outside its controls selects its key frame in the model.
    QTest::mouseClick(bar->rowAt(2), Qt::LeftButton, {}, QPoint(8, 15));
    ASSERT_EQ(editor.selected, editor.tags[2]);
    // Tag times count from the start of the valid range and the model's from the clip, so the
    // range's location is added before comparing.
    EXPECT_NEAR(video->cropChoosenNode(), editor.tags[2]->time() + range.location, 1e-6);
    EXPECT_TRUE(bar->removePointBtn()->isEnabled());

    // Three rows of 30 end at y 90, so y 130 is in the empty part of the list, still inside its
    // 200 points of height.
    QTest::mouseClick(bar->keyframeTable()->viewport(), Qt::LeftButton, {}, QPoint(300, 3 * 30 + 40));
    EXPECT_EQ(editor.selected, nullptr);
    EXPECT_FALSE(bar->removePointBtn()->isEnabled());
    // A negative time from the model means that no key frame is chosen.
    EXPECT_LT(video->cropChoosenNode(), 0.0) << "the chosen key frame is released";
    EXPECT_FALSE(bar->keyframeTable()->selectionModel()->hasSelection());
}

TEST_F(MotionListTest, TheDetailRowShowsTheSelectionOnlyInTheTimelineMode) {
    // A child of a hidden window reports isVisible() as false, so the detail row can only be seen
    // as visible once the host is shown.
    host->show();
    EXPECT_FALSE(bar->bottomViewContainer()->isVisible());
    editor.selectCameraTag(editor.tags[0]);
    ASSERT_TRUE(bar->bottomViewContainer()->isVisible());
    EXPECT_EQ(bar->detailCell()->objectValue(), editor.tags[0]);
    EXPECT_DOUBLE_EQ(bar->detailCell()->presentFPS(), fps);
    EXPECT_EQ(bar->detailCell()->nameField()->text(), QStringLiteral("Keyframe 1"));
    // The row spans its container, centred in its height.
    bar->bottomViewContainer()->resize(1500, 38);
    // With a row 30 high in a container of 38, the top is (38 - 30) / 2 = 4. The width follows the
    // container from 1400 to 1500.
    EXPECT_EQ(bar->detailCell()->geometry(), QRect(0, 4, 1500, KeyFrameTableCell::kRowHeight));
    // The hidden list's selection never changes the editor's.
    editor.log.clear();
    // Puts the hidden table out of step with the editor on purpose. An empty log shows that
    // selectCameraTag() was not called, and entering the list mode below brings the table back to
    // row 0.
    bar->keyframeTable()->selectRow(2);
    EXPECT_TRUE(editor.log.empty());
    EXPECT_EQ(editor.selected, editor.tags[0]);
    ToList();
    EXPECT_FALSE(bar->bottomViewContainer()->isVisible());
    EXPECT_TRUE(bar->keyframeTable()->selectionModel()->isRowSelected(0, QModelIndex()));
    ToTimeline();
    EXPECT_TRUE(bar->bottomViewContainer()->isVisible());
    editor.selectCameraTag(nullptr);
    EXPECT_FALSE(bar->bottomViewContainer()->isVisible());
}

TEST_F(MotionListTest, DeletingFromARowRemovesThenTellsThenRebuildsTheRows) {
    ToList();
    bar->cellAt(1)->deleteBtn()->click();
    // The double rebuilds its tags from the model inside keyFrameNodeDeleted(), so the key frame
    // must already be gone from the model when the row reports it.
    EXPECT_EQ(editor.log, (std::vector<std::string>{"deleted", "rebuilt"}));
    EXPECT_EQ(video->cropNodes().size(), 2);
    EXPECT_EQ(bar->numberOfRows(), 2);
    // Names follow the position: the key frame at 2000 ms was the third and is now the second.
    EXPECT_EQ(bar->cellAt(1)->nameField()->text(), QStringLiteral("Keyframe 2"));
    EXPECT_EQ(bar->cellAt(1)->objectValue(), editor.tags[1]);
    EXPECT_EQ(SubSteps(), 1);
    // The row that was pressed goes once the event loop runs; the rebuilt list stays.
    QApplication::processEvents();
    // The rows are rebuilt while the pressed button is still handling its click, so destroying
    // that row at once would pull the button from under its own handler.
    EXPECT_EQ(bar->numberOfRows(), 2);
}

TEST_F(MotionListTest, TheBarKeepsItsGapsAfterALongTranslationAndFitsTheModeTitle) {
    const QString longTitle = QStringLiteral("A much longer title of another language");
    for (QPushButton* button :
         {bar->playbackButton(), bar->stopButton(), bar->backwardButton(), bar->forwarButton(),
          bar->addPointBtn(), bar->removePointBtn(), bar->prevTagBtn(), bar->nextTagBtn(), bar->undoBtn(),
          bar->redoBtn(), bar->resetBtn()}) {
        button->setText(button->text() + QStringLiteral(" ") + longTitle.left(12));
    }
    // Undo is the fixed point of its group: it keeps its x, and redo, the divider and reset are
    // placed to the right of it.
    const int undoX = bar->undoBtn()->x();
    bar->localizationDetailUpdate();
    // One past the last pixel, unlike QRect::right(), so two buttons that touch have right(a) ==
    // b->x().
    const auto right = [](QWidget* w) { return w->x() + w->width(); };
    EXPECT_EQ(bar->opRightLineView()->x() - right(bar->forwarButton()), 8);
    EXPECT_EQ(right(bar->backwardButton()), bar->forwarButton()->x());
    EXPECT_EQ(right(bar->stopButton()), bar->backwardButton()->x());
    EXPECT_EQ(right(bar->playbackButton()), bar->stopButton()->x());
    EXPECT_EQ(bar->playbackButton()->x() - bar->opLeftLineView()->x(), 9);
    EXPECT_EQ(bar->playbackButton()->x() - right(bar->removePointBtn()), 17);
    EXPECT_EQ(right(bar->addPointBtn()), bar->removePointBtn()->x());
    EXPECT_EQ(bar->prevTagBtn()->x() - right(bar->opRightLineView()), 8);
    EXPECT_EQ(right(bar->prevTagBtn()), bar->nextTagBtn()->x());
    EXPECT_EQ(bar->undoBtn()->x(), undoX);
    EXPECT_EQ(bar->redoBtn()->x() - right(bar->undoBtn()), 5);
    EXPECT_EQ(bar->dividerNearRedo()->x() - right(bar->redoBtn()), 8);
    EXPECT_EQ(bar->resetBtn()->x() - right(bar->dividerNearRedo()), 8);
    EXPECT_EQ(bar->resetBtn()->width(), bar->resetBtn()->sizeHint().width()) << "fitted to its title";
    EXPECT_GT(bar->playbackButton()->width(),
              QFontMetricsF(bar->playbackButton()->font()).horizontalAdvance(longTitle.left(12)));

    // The timeline-mode title: 13 points, or 10 when it is wider than the button.
    GradienBGMouseOverButton* mode = bar->fakeSegmentControlTLModeButton();
    struct Case {
        QString title;
        double points;
    };
    // The short title after the long one shows that the size is chosen afresh on each update: it
    // returns from 10 to 13 points.
    for (const Case& c :
         {Case{QStringLiteral("Timeline"), 13.0}, Case{longTitle, 10.0}, Case{QStringLiteral("TL"), 13.0}}) {
        mode->setText(c.title);
        bar->localizationDetailUpdate();
        EXPECT_DOUBLE_EQ(mode->font().pointSizeF(), c.points) << c.title.toStdString();
    }
}

TEST_F(MotionListTest, TheListIsStripedByRowAlsoBelowItsLastRow) {
    ToList();
    AlternatingTableView* table = bar->keyframeTable();
    // Room for six stripes of 30 with only three rows filled, so stripes 3 to 5 are painted where
    // there is no row.
    table->resize(1400, 200);
    const QImage image = table->viewport()->grab().toImage();
    // x 8: between a row's colour mark and its name; y 2 above its controls.
    for (int row = 0; row < 6; ++row) {
        const QRgb want = row % 2 == 0 ? 0x282828 : 0x2c2c2c;
        EXPECT_EQ(image.pixel(8, row * 30 + 2) & 0xFFFFFF, want) << "row " << row;
    }
    table->setAlternatingColors({QColor(0x10, 0x20, 0x30), QColor(0x40, 0x50, 0x60)});
    const QImage recoloured = table->viewport()->grab().toImage();
    EXPECT_EQ(recoloured.pixel(8, 2) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(recoloured.pixel(8, 32) & 0xFFFFFF, 0x405060u);
    // The count carries on past the last row: y 92 falls in stripe 3, which is odd and takes the
    // second colour, and y 122 in stripe 4, which takes the first.
    EXPECT_EQ(recoloured.pixel(8, 92) & 0xFFFFFF, 0x405060u) << "below the rows";
    EXPECT_EQ(recoloured.pixel(8, 122) & 0xFFFFFF, 0x102030u) << "below the rows";
}

TEST(AlternatingTableView, BandsFollowTheRowPitchFromTheClipsFirstRow) {
    struct Case {
        QRectF clip;
        double spacing;
        std::vector<std::tuple<double, double, int>> bands;  // y, height, row
    };
    const QRectF visible(0, 0, 200, 300);
    // Rows repeat every 30 plus the spacing, and bands are cut to the clip. With spacing 2, row 2
    // covers 64 to 94, so a clip from 70 to 100 gets 24 of it, skips the gap and gets 4 of row 3
    // from 96. A clip ending exactly on a row's edge, 30 to 60, gives no empty band for the next
    // row.
    const std::vector<Case> cases = {
        {QRectF(0, 45, 100, 50), 0.0, {{45, 15, 1}, {60, 30, 2}, {90, 5, 3}}},
        {QRectF(0, 0, 100, 64), 2.0, {{0, 30, 0}, {32, 30, 1}}},
        {QRectF(0, 70, 100, 30), 2.0, {{70, 24, 2}, {96, 4, 3}}},
        {QRectF(10, 30, 50, 30), 0.0, {{30, 30, 1}}},
    };
    for (const Case& c : cases) {
        const auto bands = AlternatingTableView::StripeBands(c.clip, visible, 30.0, c.spacing);
        // Stops here on a wrong count, because the loop below indexes the result by the expected
        // bands.
        ASSERT_EQ(bands.size(), c.bands.size()) << c.clip.y();
        for (size_t i = 0; i < c.bands.size(); ++i) {
            const auto [y, height, row] = c.bands[i];
            EXPECT_DOUBLE_EQ(bands[static_cast<qsizetype>(i)].rect.y(), y);
            EXPECT_DOUBLE_EQ(bands[static_cast<qsizetype>(i)].rect.height(), height);
            EXPECT_EQ(bands[static_cast<qsizetype>(i)].row, row);
            EXPECT_EQ(bands[static_cast<qsizetype>(i)].odd, row % 2 == 1);
            // Bands start at the clip's left edge, not at the visible area's: x is 10 in the last
            // case.
            EXPECT_DOUBLE_EQ(bands[static_cast<qsizetype>(i)].rect.x(), c.clip.x());
        }
    }
}

TEST(MotionSplitLimits, TheDividerStaysWithinHalfAndTwoThirdsOfTheHeight) {
    struct Case {
        double proposed;
        double height;
        double held;
    };
    // At height 600 the limits are 300 and 400, so 100 is raised to 300, 350 stays and 500 is
    // lowered to 400. A proposal exactly on the lower limit, 410 of 820, is kept.
    for (const Case c :
         {Case{100, 600, 300}, Case{350, 600, 350}, Case{500, 600, 400}, Case{410, 820, 410}}) {
        EXPECT_DOUBLE_EQ(MotionSplitLimits::Constrain(c.proposed, c.height), c.held) << c.proposed;
    }
}

}  // namespace

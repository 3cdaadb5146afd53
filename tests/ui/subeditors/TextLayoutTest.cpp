// The text editor's layout group over the real subtitle model: the alignment grid stores keypad
// numbers and the active one records nothing; and the group's part of the layout pass after
// localisation with DejaVu Sans: a long title widens the transform titles, the sliders fill the
// room up to their field boxes, and the alignment columns follow the top row.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "TextValueFixture.h"
#include "controls/StepSlider.h"
#include "subeditors/text/TextLayoutControls.h"

namespace texttest {
namespace {

// Holds one layout group built on the fixture's host and window. The tests write values straight
// to `host.line`, call `reload` to bring them into the controls, and then compare the controls
// with the line and with the number of undo steps.
class TextLayout : public TextGroupTest {
protected:
    void SetUp() override {
        TextGroupTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp only returns from that function, so it has
        // to be looked at here. The base creates the window last, and without this return the
        // group would be built on a null window.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        layout = new TextLayoutControls(host, window.get());
        window->show();
    }
    TextLayoutControls* layout = nullptr;
};

TEST_F(TextLayout, AlignmentButtonsStoreTheirKeypadNumbers) {
    struct Case {
        const char* button;
        int number;
    };
    // The numbers run from the bottom row to the top: 1 to 3, 4 to 6, 7 to 9. The start value 5 is
    // not the first case and no number follows itself, so each click in the loop changes the line.
    const Case cases[] = {{"alignButtonLB", 1}, {"alignButtonB", 2}, {"alignButtonRB", 3},
                          {"alignButtonL", 4},  {"alignButtonC", 5}, {"alignButtonR", 6},
                          {"alignButtonLT", 7}, {"alignButtonT", 8}, {"alignButtonRT", 9}};
    host.line->setAlignment(5);
    layout->reload();
    EXPECT_TRUE(layout->alignButton(5)->isChecked());
    int steps = 0;
    int stored = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = layout->findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button, layout->alignButton(c.number));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(host.line->alignment(), c.number);
        // Clicking the number already stored would add no step. Here 5 goes to 1, then 1 to 2 and
        // on to 9, so the expected total ends at nine.
        steps += c.number == stored ? 0 : 1;
        stored = c.number;
        // `Steps` undoes and redoes the whole stack and then fetches a new wrapper, so `host.line`
        // is a different object afterwards and must not be kept in a local variable.
        EXPECT_EQ(host.Steps(), steps);
        // All nine buttons are looked at, so one left checked from the click before would show up
        // as well as one that failed to switch on.
        for (int n = 1; n <= 9; ++n) {
            EXPECT_EQ(layout->alignButton(n)->isChecked(), n == c.number) << n;
        }
    }
    // The active button clicked again switches the buttons right but records nothing.
    layout->alignButton(1)->setChecked(true);
    // The line holds 9 after the loop, while button 1 was checked by program only. The click has
    // to bring the buttons back in accord with the line, and the count stays at nine.
    QTest::mouseClick(layout->alignButton(9), Qt::LeftButton);
    EXPECT_FALSE(layout->alignButton(1)->isChecked());
    EXPECT_TRUE(layout->alignButton(9)->isChecked());
    EXPECT_EQ(host.Steps(), steps);

    // Loading another line shows its alignment.
    host.Select(2);
    host.line->setAlignment(3);
    // Index 2 is the third dialogue. `Select` swaps only the wrapper and tells the group nothing,
    // so the grid keeps showing 9 until this call.
    layout->reload();
    EXPECT_TRUE(layout->alignButton(3)->isChecked());
    EXPECT_FALSE(layout->alignButton(9)->isChecked());
}

// Rounding belongs to the field's text alone: 29.6 is shown as "30" while the slider keeps 29.6.
// Letter spacing keeps its decimal, "12.5".
TEST_F(TextLayout, LoadingShowsTheLinesTransformInTheMembersFormats) {
    host.line->setRotation(29.6);
    host.line->setScale(150);
    host.line->setPosX(0.25);
    host.line->setPosY(0.126);
    host.line->setTextSpace(12.5);
    layout->reload();
    EXPECT_EQ(layout->rotate().field()->text(), QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(layout->rotate().slider()->doubleValue(), 29.6);
    EXPECT_EQ(layout->scale().field()->text(), QStringLiteral("150"));
    EXPECT_EQ(layout->posX().field()->text(), QStringLiteral("0.25"));
    EXPECT_EQ(layout->posY().field()->text(), QStringLiteral("0.13"));
    // The tolerance is far below the 0.004 between 0.126 and the shown 0.13, so a slider filled
    // from the field's text would fail here.
    EXPECT_NEAR(layout->posY().slider()->doubleValue(), 0.126, 1e-9);
    EXPECT_EQ(layout->textSpaceField()->text(), QStringLiteral("12.5"));
    EXPECT_EQ(host.Steps(), 0);
}

TEST_F(TextLayout, LongTitleWidensTheTransformTitlesAndTheSlidersFollow) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    // Qt silently substitutes another family when the font is missing, and QFontInfo reports the
    // one really used. Stop then, since the measured widths would belong to another font.
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    layout->setFont(font);
    layout->rotate().titleLabel()->setText(QStringLiteral("Rotation angle of the whole text box"));
    layout->transPositionTitleLabel()->setText(QStringLiteral("Anchor of the box"));
    // Comes after the font and both texts are set, because the widths checked below depend on
    // them.
    layout->fitTitles();

    QLabel* titles[] = {layout->rotate().titleLabel(), layout->scale().titleLabel(),
                        layout->posX().titleLabel(), layout->posY().titleLabel(),
                        layout->textSpaceTitleLabel()};
    const int wide = QFontMetrics(font).horizontalAdvance(layout->rotate().titleLabel()->text());
    for (QLabel* title : titles) {
        EXPECT_GE(title->width(), wide);
        EXPECT_EQ(title->width(), titles[0]->width());
    }
    const int titleRight = titles[0]->x() + titles[0]->width();
    for (TextValueControl* row : {&layout->rotate(), &layout->scale(), &layout->posX(), &layout->posY()}) {
        SCOPED_TRACE(row->member().entryName.toStdString());
        EXPECT_EQ(row->slider()->x(), titleRight + 8);
        // With titles ending at 250 and a field box at 300, the slider starts at 258 and must be
        // 34 wide to end at 292, eight pixels before the box.
        EXPECT_EQ(row->slider()->x() + row->slider()->width(), row->fieldBox()->x() - 8);
        EXPECT_EQ(row->field()->parentWidget(), row->fieldBox());
    }
    EXPECT_EQ(layout->textSpaceFieldBox()->x(), titleRight + 8);

    // The alignment grid starts after its own title; the lower rows keep the top row's columns.
    const QLabel* anchor = layout->transPositionTitleLabel();
    EXPECT_GE(anchor->width(), QFontMetrics(font).horizontalAdvance(anchor->text()));
    EXPECT_EQ(layout->alignButton(7)->x(), anchor->x() + anchor->width() + 8);
    EXPECT_EQ(layout->alignButton(8)->x(), layout->alignButton(7)->x() + layout->alignButton(7)->width());
    EXPECT_EQ(layout->alignButton(9)->x(), layout->alignButton(8)->x() + layout->alignButton(8)->width());
    // The remainder picks the column: 1 and 4 map to 7, 2 and 5 to 8, 3 and 6 to 9.
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(layout->alignButton(n)->x(), layout->alignButton(7 + (n - 1) % 3)->x()) << n;
    }
}

}  // namespace
}  // namespace texttest

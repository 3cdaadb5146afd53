// Button and text cells: their places as pure geometry, then buttons and fields that draw through
// them, grabbed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>

#include "KitFixture.h"
#include "KitGrab.h"
#include "controls/ButtonCell.h"
#include "controls/CellButton.h"
#include "controls/ImageMoreCenterFromTopButtonCell.h"
#include "controls/VerticalCenteredTextFieldCell.h"

namespace {

const QColor kDark(0x20, 0x20, 0x20);

// The rows and columns of `shot` holding pixels far from the background `bg`.
QRect InkBounds(const QImage& shot, QColor bg, int tolerance = 60) {
    QRect ink;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!NearColor(shot.pixelColor(x, y), bg, tolerance)) {
                ink = ink.united(QRect(x, y, 1, 1));
            }
        }
    }
    return ink;
}

void DarkWithWhiteText(QWidget& w) {
    QPalette p = w.palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        p.setColor(role, kDark);
    }
    for (auto role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText}) {
        p.setColor(role, Qt::white);
    }
    w.setPalette(p);
    w.setAutoFillBackground(true);
}

TEST(ButtonCells, PlacesOfImagesAndTitles) {
    const QRectF frame(0, 0, 120, 40);
    const QSizeF image(16, 16);
    // The fixed image rectangles ignore the image's size and the bounds' origin.
    EXPECT_EQ(OffsetImageRectButtonCell().imageRect(image, QRectF(3, 4, 120, 40), false), QRectF(10, 15, 10, 10));
    EXPECT_EQ(LeftOffsetImageRectButtonCell().imageRect(image, QRectF(3, 4, 120, 40), false),
              QRectF(20, 13.5, 13, 13));

    ImageMoreCenterFromLeftButtonCell left;
    EXPECT_EQ(left.imageRect(image, frame, false), ButtonCell::DefaultImageRect(image, frame, false).translated(5, 0));
    EXPECT_DOUBLE_EQ(left.leftOffset(), 5.0);
    left.setLeftOffset(12);
    EXPECT_EQ(left.imageRect(image, frame, false).x(), ButtonCell::DefaultImageRect(image, frame, false).x() + 12);

    ImageMoreCenterFromTopButtonCell top;
    int redraws = 0;
    top.setNeedsDisplay([&] { ++redraws; });
    top.setTopOffset(6);
    EXPECT_EQ(redraws, 1);
    for (bool titled : {false, true}) {
        EXPECT_EQ(top.imageRect(image, frame, titled), ButtonCell::DefaultImageRect(image, frame, titled).translated(0, 6));
    }

    // The title is placed by the control's size, not the cell frame's.
    BottomCenteredButtonCell bottom;
    EXPECT_EQ(bottom.titleRectFor(QSizeF(40, 14), QRectF(5, 5, 10, 10), QSizeF(120, 60), false),
              QRectF(40, 60 - 14 - 7, 40, 14));
    EXPECT_DOUBLE_EQ(bottom.bottomDistance(), 7.0);
    bottom.setBottomDistance(12);
    EXPECT_DOUBLE_EQ(bottom.titleRectFor(QSizeF(40, 14), frame, QSizeF(120, 60), false).y(), 60 - 14 - 12);
}

class CellsTest : public KitTest {};

TEST_F(CellsTest, ButtonsDrawWhereTheirCellsSay) {
    {
        CellButton button;
        DarkWithWhiteText(button);
        button.setText(QStringLiteral("Import"));
        button.setCell(std::make_unique<BottomCenteredButtonCell>());
        button.resize(120, 60);
        const QImage shot = ShownGrab(button);
        const QRect ink = InkBounds(shot, kDark);
        const QRectF title = button.titleRect();
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_DOUBLE_EQ(title.bottom(), 60 - 7);
        // Centred across; the glyphs stand inside the title's line, above its bottom.
        EXPECT_NEAR(ink.center().x(), 60, 2);
        EXPECT_GE(ink.top(), title.top() - 1);
        EXPECT_LE(ink.bottom(), title.bottom());
    }
    {
        CellButton button;
        DarkWithWhiteText(button);
        button.setImage(Filled(QColor(0, 200, 0), 30, 30));
        button.setCell(std::make_unique<LeftOffsetImageRectButtonCell>());
        button.resize(80, 33);
        const QImage shot = ShownGrab(button);
        EXPECT_EQ(InkBounds(shot, kDark), QRect(20, 10, 13, 13));
    }
    {
        CellButton button;
        DarkWithWhiteText(button);
        button.setImage(Filled(QColor(0, 200, 0), 16, 16));
        auto cell = std::make_unique<ImageMoreCenterFromTopButtonCell>();
        ImageMoreCenterFromTopButtonCell* top = cell.get();
        top->setNeedsDisplay([&button] { button.update(); });
        button.setCell(std::move(cell));
        button.resize(40, 40);
        EXPECT_EQ(InkBounds(ShownGrab(button), kDark), QRect(12, 12, 16, 16));
        PaintCounter paints(&button);
        top->setTopOffset(8);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints.paints > 0; }, 2000));
        EXPECT_EQ(InkBounds(ShownGrab(button), kDark), QRect(12, 20, 16, 16));
    }
}

TEST(VerticalCenteredTextFieldCell, CentresOnceAndLeavesTallTextAlone) {
    VerticalCenteredTextFieldCell cell;
    EXPECT_EQ(cell.drawingRectForBounds(QRectF(0, 0, 100, 40), 20), QRectF(0, 10, 100, 20));
    EXPECT_EQ(cell.drawingRectForBounds(QRectF(0, 0, 100, 20), 30), QRectF(0, 0, 100, 20));
    EXPECT_EQ(cell.drawingRectForBounds(QRectF(0, 0, 100, 20), 20), QRectF(0, 0, 100, 20));
    QRectF given;
    QRectF askedInside;
    cell.editWithFrame(QRectF(0, 0, 100, 40), 20, [&](const QRectF& r) {
        given = r;
        askedInside = cell.drawingRectForBounds(r, 20);
    });
    EXPECT_EQ(given, QRectF(0, 10, 100, 20));
    // Centred once: asked again while editing, the cell does not centre the centred rectangle.
    EXPECT_EQ(askedInside, given);
    EXPECT_FALSE(cell.isEditing());
}

TEST_F(CellsTest, FieldTextStaysCentredWhileEditedAndTallTextStaysPut) {
    VerticalCenteredTextField field;
    DarkWithWhiteText(field);
    field.setFrame(false);
    field.setText(QStringLiteral("HHHH"));
    field.resize(160, 60);
    QImage shot = ShownGrab(field);
    const QRect ink = InkBounds(shot, kDark);
    ASSERT_FALSE(ink.isEmpty());
    // The text line is centred: its middle within a couple of points of the field's.
    EXPECT_NEAR(field.textLineRect().center().y(), 30, 1.0);
    EXPECT_NEAR(ink.center().y(), 30, 4);

    // Editing keeps the text where it was.
    field.activateWindow();
    field.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, 2000));
    EXPECT_TRUE(InkBounds(ShownGrab(field), kDark).top() == ink.top());

    // A font taller than the field: the text line starts at the field's top; a plain line edit
    // centres the line and lifts the glyphs' tops out of the field.
    auto tallField = [](QLineEdit& edit) {
        DarkWithWhiteText(edit);
        edit.setFrame(false);
        QFont big = edit.font();
        big.setPixelSize(40);
        edit.setFont(big);
        edit.setText(QStringLiteral("HHHH"));
        edit.resize(200, 24);
        return InkBounds(ShownGrab(edit), kDark);
    };
    VerticalCenteredTextField tall;
    QLineEdit plain;
    const QRect tallInk = tallField(tall);
    const QRect plainInk = tallField(plain);
    EXPECT_EQ(tall.textMargins().top(), 0);
    EXPECT_EQ(plainInk.top(), 0);
    EXPECT_GT(tallInk.top(), plainInk.top() + 4);
}

}  // namespace

// Swatches, image views and field decorations, grabbed and sampled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "KitFixture.h"
#include "KitGrab.h"
#include "controls/FieldDecorations.h"
#include "controls/LColorButton.h"
#include "controls/LColorWellButton.h"
#include "controls/MouseOverBGImageView.h"

namespace {

class DecorationsTest : public KitTest {};

TEST_F(DecorationsTest, ColorButtonIsWhiteWithoutColourAndRingedWhenOn) {
    LColorButton button;
    button.resize(30, 30);
    EXPECT_TRUE(NearColor(ShownGrab(button).pixelColor(15, 15), Qt::white));
    button.updateColor(QColor(200, 30, 30));
    EXPECT_TRUE(NearColor(ShownGrab(button).pixelColor(15, 15), QColor(200, 30, 30)));
    button.updateColor(QColor());
    EXPECT_TRUE(NearColor(ShownGrab(button).pixelColor(15, 15), Qt::white));

    button.updateColor(QColor(200, 30, 30));
    EXPECT_FALSE(NearColor(ShownGrab(button).pixelColor(1, 15), QColor(Qt::lightGray)));
    button.setState(true);
    const QImage on = ShownGrab(button);
    // A 5-pt ring centred on the edge: 2.5 pt of it inside.
    EXPECT_TRUE(NearColor(on.pixelColor(1, 15), QColor(Qt::lightGray)));
    EXPECT_TRUE(NearColor(on.pixelColor(15, 15), QColor(200, 30, 30)));
}

TEST_F(DecorationsTest, ColorWellButtonWithoutColourIsThePlainButton) {
    LColorWellButton well;
    QPushButton plain;
    for (QPushButton* b : {static_cast<QPushButton*>(&well), &plain}) {
        b->setText(QStringLiteral("Fill"));
        b->resize(80, 30);
    }
    EXPECT_EQ(ShownGrab(well), ShownGrab(plain));

    well.setColor(QColor(20, 180, 60));
    const QImage shot = ShownGrab(well);
    EXPECT_TRUE(NearColor(shot.pixelColor(40, 15), QColor(20, 180, 60)));
    // The square is bounds inset by 4, outlined in black 2 pt wide on its edge.
    EXPECT_TRUE(NearColor(shot.pixelColor(4, 15), Qt::black, 10));
    EXPECT_TRUE(NearColor(shot.pixelColor(40, 4), Qt::black, 10));
    EXPECT_FALSE(NearColor(shot.pixelColor(1, 15), QColor(20, 180, 60)));
}

TEST_F(DecorationsTest, MouseOverImageViewSwapsBackgroundsAndKeepsSelected) {
    const QPixmap nor = Filled(QColor(10, 10, 200));
    const QPixmap on = Filled(QColor(10, 200, 10));
    const QPixmap selected = Filled(QColor(200, 10, 10));
    const QPixmap fg = Filled(QColor(250, 250, 0), 20, 20);

    // Without a background the image becomes it; after a normal image it is the foreground.
    MouseOverBGImageView bare;
    bare.setImage(fg);
    EXPECT_EQ(bare.currentBGImage().cacheKey(), fg.cacheKey());
    EXPECT_TRUE(bare.foregroundImage().isNull());

    MouseOverBGImageView view;
    view.resize(20, 20);
    EXPECT_TRUE(NearColor(ShownGrab(view).pixelColor(10, 10), view.palette().color(QPalette::Window)));
    view.setNorImage(nor);
    view.setOnImage(on);
    view.setSelectedImage(selected);
    struct Step {
        const char* what;
        std::function<void()> act;
        QColor seen;
    };
    const Step steps[] = {
        {"normal", [] {}, QColor(10, 10, 200)},
        {"entered", [&] { view.setEntered(true); }, QColor(10, 200, 10)},
        {"exited", [&] { view.setEntered(false); }, QColor(10, 10, 200)},
        {"selected", [&] { view.setSelected(true); }, QColor(200, 10, 10)},
        {"selected, entered", [&] { view.setEntered(true); }, QColor(200, 10, 10)},
        {"selected, exited", [&] { view.setEntered(false); }, QColor(200, 10, 10)},
        {"deselected", [&] { view.setSelected(false); }, QColor(10, 10, 200)},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_TRUE(NearColor(ShownGrab(view).pixelColor(10, 10), step.seen)) << step.what;
    }
    view.setImage(fg);
    EXPECT_EQ(view.foregroundImage().cacheKey(), fg.cacheKey());
    EXPECT_TRUE(NearColor(ShownGrab(view).pixelColor(10, 10), QColor(250, 250, 0)));

    IgnoreDragDropOPImageView still;
    still.setPixmap(fg);
    EXPECT_FALSE(still.acceptDrops());
}

TEST_F(DecorationsTest, FieldsDrawTheirLineAndBorder) {
    BorderedTextField bordered;
    QLineEdit plain;
    for (QLineEdit* e : {static_cast<QLineEdit*>(&bordered), &plain}) {
        e->setText(QStringLiteral("caption"));
        e->resize(120, 26);
        // Neither takes the focus (a focused field draws its focus frame and cursor).
        e->setFocusPolicy(Qt::NoFocus);
    }
    EXPECT_EQ(ShownGrab(bordered), ShownGrab(plain));
    bordered.setBorderColor(QColor(230, 40, 40));
    QImage shot = ShownGrab(bordered);
    EXPECT_TRUE(NearColor(shot.pixelColor(0, 13), QColor(230, 40, 40), 60));
    EXPECT_TRUE(NearColor(shot.pixelColor(60, 0), QColor(230, 40, 40), 60));
    // Inside the border the field's own base colour.
    EXPECT_TRUE(NearColor(shot.pixelColor(110, 13), plain.palette().color(QPalette::Base), 10));
    // Taking the colour away gives the plain field back.
    bordered.setBorderColor(QColor());
    EXPECT_EQ(ShownGrab(bordered), ShownGrab(plain));

    TextFieldLine line;
    line.resize(120, 26);
    shot = ShownGrab(line);
    for (int x : {0, 60, 119}) {
        EXPECT_TRUE(NearColor(shot.pixelColor(x, 25), TextFieldLine::LineColor())) << x;
    }
    EXPECT_FALSE(NearColor(shot.pixelColor(60, 23), TextFieldLine::LineColor()));
}

TEST_F(DecorationsTest, RoundContainerDarkensItsInsideUnderAFaintFrame) {
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    parent.setPalette(p);
    parent.resize(100, 60);
    auto* box = new BorderedRoundContainerView(&parent);
    box->setGeometry(0, 0, 100, 60);
    const QImage shot = ShownGrab(parent);
    // Black at 0.15 over 0x80.
    EXPECT_TRUE(NearColor(shot.pixelColor(50, 30), QColor(0x6d, 0x6d, 0x6d), 2));
    // The frame's half pixel on the edge: white at 0.08, half covered, lighter than the grey.
    const QColor edge = shot.pixelColor(50, 0);
    EXPECT_GT(edge.red(), 0x80);
    EXPECT_LT(edge.red(), 0x80 + 16);
    // The rounded corner leaves the very corner pixel nearly untouched.
    EXPECT_TRUE(NearColor(shot.pixelColor(0, 0), QColor(0x80, 0x80, 0x80), 6));
}

}  // namespace

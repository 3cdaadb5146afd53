// The eliding pop-up button: its face keeps a name whole or ends it with an ellipsis (the whole name
// then in its tooltip), never cut at the text field's edge; its open list is as wide as its items.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include "KitFixture.h"
#include "KitGrab.h"
#include "controls/ElidingComboBox.h"
#include "controls/PopupListWidth.h"

namespace {

const QColor kElidingFace(0x20, 0x20, 0x20);

void DarkFaceWithWhiteText(QWidget& w) {
    QPalette p = w.palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        p.setColor(role, kElidingFace);
    }
    for (auto role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText}) {
        p.setColor(role, Qt::white);
    }
    w.setPalette(p);
}

class ElidingComboBoxTest : public KitTest {};

TEST_F(ElidingComboBoxTest, FaceShowsTheWholeNameOrEndsItWithAnEllipsis) {
    struct Case {
        const char* name;
        int width;
        bool whole;
    };
    const Case cases[] = {
        {"Sans", 120, true},
        {"DejaVu Sans", 160, true},
        {"DejaVu Sans", 83, false},
        {"WenQuanYi Zen Hei Sharp", 100, false},
        {"WenQuanYi Zen Hei Sharp", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.width));
        ElidingComboBox box;
        box.setToolTip(QStringLiteral("Font family"));
        box.addItem(QString::fromLatin1(c.name));
        box.resize(c.width, 26);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const QString shown = box.shownText();
        const QFontMetrics metrics(box.font());
        EXPECT_LE(metrics.horizontalAdvance(shown), box.textRoom());
        if (c.whole) {
            EXPECT_EQ(shown, QString::fromLatin1(c.name));
            EXPECT_EQ(box.toolTip(), QStringLiteral("Font family"));
        } else {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(QString::fromLatin1(c.name).startsWith(shown.chopped(1)));
            EXPECT_EQ(box.toolTip(), QString::fromLatin1(c.name));
        }
    }
}

// The tooltip follows the name: the whole name while it is shortened, the owner's own tooltip once
// the face is wide enough or the item short enough again.
TEST_F(ElidingComboBoxTest, TooltipFollowsTheShortenedNameAndComesBack) {
    ElidingComboBox box;
    box.setToolTip(QStringLiteral("Style"));
    box.addItems({QStringLiteral("Regular"), QStringLiteral("Condensed Bold Oblique")});
    box.resize(110, 26);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.toolTip(), QStringLiteral("Style"));
    box.setCurrentIndex(1);
    EXPECT_EQ(box.toolTip(), QStringLiteral("Condensed Bold Oblique"));
    box.resize(400, 26);
    EXPECT_EQ(box.shownText(), QStringLiteral("Condensed Bold Oblique"));
    EXPECT_EQ(box.toolTip(), QStringLiteral("Style"));
    box.resize(110, 26);
    box.setCurrentIndex(0);
    EXPECT_EQ(box.toolTip(), QStringLiteral("Style"));
    // An owner that changes the item with the box's signals blocked: the repaint that follows
    // brings the tooltip along.
    {
        const QSignalBlocker blocker(&box);
        box.setCurrentIndex(1);
    }
    box.repaint();
    EXPECT_EQ(box.toolTip(), QStringLiteral("Condensed Bold Oblique"));
}

// What the face paints: ink of the name only as far as the shown (shortened) text reaches, nothing
// between its end and the text field's edge, where a clipped name would run on.
TEST_F(ElidingComboBoxTest, PaintedNameStopsBeforeTheTextFieldsEdge) {
    ElidingComboBox box;
    DarkFaceWithWhiteText(box);
    box.addItem(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMM"));
    box.resize(120, 26);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QImage shot = ShownGrab(box);
    QStyleOptionComboBox option;
    option.initFrom(&box);
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    const int textEnd = field.left() + 1 + QFontMetrics(box.font()).horizontalAdvance(box.shownText());
    int inkBefore = 0;
    int inkAfter = 0;
    for (int y = field.top() + 2; y < field.bottom() - 1; ++y) {
        for (int x = field.left() + 1; x < field.right(); ++x) {
            if (shot.pixelColor(x, y).lightness() > 160) {
                (x < textEnd ? inkBefore : inkAfter)++;
            }
        }
    }
    EXPECT_GT(inkBefore, 20) << "the name's start is drawn";
    EXPECT_EQ(inkAfter, 0) << "text ink between the ellipsis and the field's edge (x " << textEnd << " to "
                           << field.right() << ")";
}

// The open list is as wide as its widest item needs, whatever the button's own width.
TEST_F(ElidingComboBoxTest, OpenListGivesEveryItemItsRoom) {
    ElidingComboBox box;
    box.addItems({QStringLiteral("C059"), QStringLiteral("WenQuanYi Zen Hei Sharp"), QStringLiteral("DejaVu Sans")});
    box.resize(80, 26);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.showPopup();
    QAbstractItemView* list = box.view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 2000));
    for (int i = 0; i < box.count(); ++i) {
        EXPECT_LE(PopupListItemNeed(&box, i), list->viewport()->width()) << box.itemText(i).toStdString();
    }
    EXPECT_GT(PopupListItemNeed(&box, 1), QFontMetrics(list->font()).horizontalAdvance(box.itemText(1)))
        << "the delegate's check column and margins are counted";
    box.hidePopup();
}

}  // namespace

// The hardware-test table views: the centred text label (absent and empty text, wide text clipped on
// both sides, repaint on every setter), the column icons, and the table without grid lines inside
// its 1 px outline.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTableWidget>
#include <QTest>

#include "KitFixture.h"
#include "controls/HADTableIconHelper.h"
#include "controls/HADTableView.h"
#include "controls/HADTextDrawView.h"
#include "support/RgbWithin.h"

namespace {

// Counts its paints.
class CountingTextView : public HADTextDrawView {
public:
    using HADTextDrawView::HADTextDrawView;
    // Raised once for each paint event delivered. Callers compare it with an earlier reading,
    // since the platform decides how many paints a shown window gets at first.
    int paints = 0;

protected:
    // Counts first, then lets the base class draw, so the view under test behaves as it does
    // outside the test.
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        HADTextDrawView::paintEvent(event);
    }
};

// Counts the pixels of the area that differ from the background in any channel. QRect's bottom()
// and right() are inclusive, hence the <= in both loops: a width of 3 from x 57 reads columns 57,
// 58 and 59. The area must lie inside the image, because pixel() has no valid result beyond it.
int InkPixels(const QImage& image, const QRect& area, QRgb background) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += image.pixel(x, y) != background;
        }
    }
    return n;
}

// Paints the widget onto black without showing it. Passing DrawChildren alone leaves out
// DrawWindowBackground, so the palette's window colour does not cover the black, and a non-black
// pixel is something the widget drew itself.
QImage HADTableRender(QWidget& w) {
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

using HADTableTest = KitTest;

}  // namespace

TEST_F(HADTableTest, TheTextIsCentredShiftedByTheIconOffsetAndAbsentTextDrawsNothing) {
    HADTextDrawView view(QRect(0, 0, 200, 40), nullptr);
    view.setForeground(Qt::white);
    EXPECT_EQ(view.font().pixelSize(), 13);
    // A view that was never given text has a null rectangle; the next step expects the same after
    // an empty string is set.
    EXPECT_TRUE(view.textRect().isNull());
    EXPECT_EQ(InkPixels(HADTableRender(view), view.rect(), qRgb(0, 0, 0)), 0) << "no text: nothing drawn";

    view.setStringValue(QString());
    EXPECT_TRUE(view.textRect().isNull()) << "empty text is not measured";
    EXPECT_EQ(InkPixels(HADTableRender(view), view.rect(), qRgb(0, 0, 0)), 0);

    view.setStringValue(QStringLiteral("H.264"));
    const QRectF measured = view.textRect();
    // Measured independently with the view's own font, so the expected width follows whatever font
    // the machine supplies. The height is not compared, only the centring that results from it.
    const QSizeF text = QFontMetricsF(view.font()).boundingRect(QStringLiteral("H.264")).size();
    EXPECT_NEAR(measured.width(), text.width(), 1.0);
    // Half of the leftover space lies on each side: text 40 wide in the 200 px view would start at
    // x 80.
    EXPECT_NEAR(measured.x(), (200 - measured.width()) / 2, 0.01);
    EXPECT_NEAR(measured.y(), (40 - measured.height()) / 2, 0.01);
    const QImage drawn = HADTableRender(view);
    // The rectangle is rounded outwards to whole pixels and cut to the view, which keeps InkPixels
    // inside the image.
    EXPECT_GT(InkPixels(drawn, measured.toAlignedRect().intersected(view.rect()), qRgb(0, 0, 0)), 10);
    // The strip left of the text stops short of it, leaving room for antialiased edges. With a
    // text x of 80.4 it is 79 wide and covers columns 0 to 78.
    EXPECT_EQ(InkPixels(drawn, QRect(0, 0, static_cast<int>(measured.x()) - 1, 40), qRgb(0, 0, 0)), 0);

    // The offset is added in full after centring, not halved: 7 moves the text by 7.
    view.setIconOffset(7);
    EXPECT_NEAR(view.textRect().x(), measured.x() + 7, 0.01);
}

TEST_F(HADTableTest, TextWiderThanTheViewStaysCentredAndIsClippedOnBothSides) {
    HADTextDrawView view(QRect(0, 0, 60, 30), nullptr);
    view.setForeground(Qt::white);
    view.setStringValue(QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    const QImage drawn = HADTableRender(view);
    // The leftover space is negative here, so the centring formula gives a negative x: text 260
    // wide in 60 px would start at -100. A view that pinned wide text to its left edge would fail
    // this.
    EXPECT_LT(view.textRect().x(), 0);
    EXPECT_NEAR(view.textRect().center().x(), 30, 0.5);
    // Ink reaches both edges.
    EXPECT_GT(InkPixels(drawn, QRect(0, 0, 3, 30), qRgb(0, 0, 0)), 0);
    // The last three columns of the 60 px view, 57 to 59.
    EXPECT_GT(InkPixels(drawn, QRect(57, 0, 3, 30), qRgb(0, 0, 0)), 0);
}

TEST_F(HADTableTest, EverySetterRepaints) {
    CountingTextView view(QRect(0, 0, 120, 30), nullptr);
    // A hidden widget receives no paint events, so the counter would never move.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const std::function<void()> setters[] = {
        [&] { view.setStringValue(QStringLiteral("a")); },
        [&] { view.setForeground(Qt::red); },
        [&] { view.setIconOffset(3); },
        [&] {
            // The font must really change, so the copy gets 20 px in place of the 13 px the view
            // starts with.
            QFont f = view.font();
            f.setPixelSize(20);
            view.setFont(f);
        },
    };
    for (const auto& set : setters) {
        // Read anew for each setter, so a paint caused by an earlier one does not count for this
        // one.
        const int before = view.paints;
        set();
        // update() only schedules a paint, which arrives once the event loop runs; hence the wait
        // instead of a direct comparison.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.paints > before; }, 2000));
    }
}

TEST_F(HADTableTest, EachColumnHasItsIconAndAnyOtherIdentifierNone) {
    const std::pair<const char*, const char*> table[] = {{"Codec", "VEHADCodecIcon"},
                                                         {"Profile", "VEHADProfileIcon"},
                                                         {"Resolution", "VEHADResolutionIcon"},
                                                         {"Encoder", "VEHADEncodeIcon"},
                                                         {"Decoder", "VEHADDecodeIcon"}};
    for (const auto& [identifier, image] : table) {
        // The name and the icon are checked apart: a correct name with no picture behind it would
        // still fail the second check.
        EXPECT_EQ(HADTableIconHelper::imageNameForIdentifier(QString::fromLatin1(identifier)), QString::fromLatin1(image));
        EXPECT_FALSE(HADTableIconHelper::iconWithIdentifier(QString::fromLatin1(identifier)).isNull()) << identifier;
    }
    // Matching is case-sensitive, so "codec" finds nothing, and the name of a result mark is not a
    // column identifier either, although namedImage() knows it.
    for (const char* other : {"", "codec", "Status", "AEHADSupport"}) {
        EXPECT_TRUE(HADTableIconHelper::imageNameForIdentifier(QString::fromLatin1(other)).isEmpty()) << other;
        EXPECT_TRUE(HADTableIconHelper::iconWithIdentifier(QString::fromLatin1(other)).isNull()) << other;
    }
    // The result marks: green and red discs.
    const QImage yes = HADTableIconHelper::namedImage(QStringLiteral("AEHADSupport")).toImage();
    const QImage no = HADTableIconHelper::namedImage(QStringLiteral("AEHADNonSupport")).toImage();
    EXPECT_EQ(yes.pixelColor(10, 3).rgb(), HADTableIconHelper::supportColor().rgb());
    EXPECT_EQ(no.pixelColor(10, 3).rgb(), HADTableIconHelper::nonSupportColor().rgb());
    EXPECT_TRUE(HADTableIconHelper::namedImage(QStringLiteral("nothing")).isNull());
}

TEST_F(HADTableTest, TheTableDrawsNoGridAndAOnePixelOutlineInsetByOne) {
    HADTableView table;
    table.setColumnIdentifiers({"Codec", "Profile", "Resolution", "Encoder", "Decoder"});
    EXPECT_EQ(table.columnCount(), 5);
    // Positions count from zero in the order given, and an unknown identifier yields -1.
    EXPECT_EQ(table.columnOfIdentifier(QStringLiteral("Encoder")), 3);
    EXPECT_EQ(table.columnOfIdentifier(QStringLiteral("Other")), -1);
    EXPECT_FALSE(table.showGrid());
    table.setShowGrid(true);  // a caller's grid setting changes nothing drawn between cells
    table.setRowCount(3);
    table.setColumnCount(2);
    // The outline is drawn in the grid colour, so a bright green makes both the outline and a
    // stray grid line easy to tell from the dark cells.
    table.setGridColor(QColor(0x00, 0xFF, 0x00));
    // Cells and the space around them get the same dark colour, so the scans below can cross both.
    QPalette p = table.palette();
    p.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    table.setPalette(p);
    table.resize(300, 150);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    const QImage shot = table.grab().toImage();
    auto rgb = [&](int x, int y) {
        const QRgb c = shot.pixel(x, y);
        return std::array<int, 3>{qRed(c), qGreen(c), qBlue(c)};
    };
    // At 300 by 150 the outline occupies columns 1 and 298 and rows 1 and 148; column 0 and row 0
    // stay free of it.
    EXPECT_TRUE(RgbWithin(rgb(1, 75), 0x00FF00, 10)) << "left outline";
    EXPECT_TRUE(RgbWithin(rgb(298, 75), 0x00FF00, 10)) << "right outline";
    EXPECT_TRUE(RgbWithin(rgb(150, 1), 0x00FF00, 10)) << "top outline";
    EXPECT_TRUE(RgbWithin(rgb(150, 148), 0x00FF00, 10)) << "bottom outline";
    EXPECT_FALSE(RgbWithin(rgb(0, 75), 0x00FF00, 60)) << "inset by one";
    EXPECT_FALSE(RgbWithin(rgb(150, 0), 0x00FF00, 60));
    // Nothing but the background between the cells inside: no grid line across or down.
    for (int y = 4; y < 146; ++y) {
        // Going down one column crosses the row boundaries, so a horizontal grid line would show
        // up. The range 4 to 145 keeps clear of the outline.
        ASSERT_TRUE(RgbWithin(rgb(100, y), 0x202020, 3)) << "grid line at y " << y;
    }
    for (int x = 4; x < 296; ++x) {
        // Follows the bottom pixel line of the first row, counted from a top of 2: a row height of
        // 30 gives y 31. Running across, it also meets the column boundaries.
        ASSERT_TRUE(RgbWithin(rgb(x, 2 + table.rowHeight(0) - 1), 0x202020, 3)) << "grid line at x " << x;
    }
    // One pixel is taken off each side, so 300 by 150 becomes 298 by 148 starting at (1, 1).
    EXPECT_EQ(HADTableView::OutlineRect(QSizeF(300, 150)), QRectF(1, 1, 298, 148));

    // The spinner is never shown, so its running state depends on the start and stop calls alone.
    HADBusySpinner spinner;
    EXPECT_FALSE(spinner.isAnimating());
    spinner.startAnimation();
    EXPECT_TRUE(spinner.isAnimating());
    spinner.stopAnimation();
    EXPECT_FALSE(spinner.isAnimating());
}

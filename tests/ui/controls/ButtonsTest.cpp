// The tracking base, image buttons, the icon button and the segment controls.
#include <QMenu>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include "KitFixture.h"
#include "controls/JTooltipController.h"
#include "controls/LIconButton.h"
#include "controls/LSegmentControl.h"
#include "controls/TooltipCatalogue.h"
#include "support/ScratchDir.h"

namespace {

// Counts the hooks.
class HookButton : public TrackingButton {
public:
    explicit HookButton(unsigned options) : options_(options) {}
    // The base asks this virtual method which events to follow, so one class covers both a button
    // with hover tracking and one without.
    unsigned trackingOptions() const override { return options_; }
    // The press hooks do not call the base, yet clicks are still expected below. The clicked
    // signal must therefore not depend on what the base's hooks do.
    void handleMouseDown() override { ++downs; }
    void handleMouseUp() override { ++ups; }
    // Hover events are counted and then handed on, so the base's own hover work still takes place.
    void handleMouseEnter(QEvent* e) override {
        ++enters;
        TrackingButton::handleMouseEnter(e);
    }
    void handleMouseExit(QEvent* e) override {
        ++exits;
        TrackingButton::handleMouseExit(e);
    }
    int downs = 0, ups = 0, enters = 0, exits = 0;

private:
    unsigned options_;
};

using Buttons = KitTest;

TEST_F(Buttons, TrackingBaseRunsHoverHooksOnlyWithOptionsAndPressHooksAlways) {
    // A new button is made for each option value, so the counters start at zero in both rounds.
    for (unsigned options : {0u, TrackingButton::kTrackAlways}) {
        HookButton b(options);
        b.resize(60, 20);
        b.show();
        QSignalSpy clicks(&b, &QAbstractButton::clicked);
        Enter(&b);
        Leave(&b);
        EXPECT_EQ(b.enters, options == 0 ? 0 : 1) << options;
        EXPECT_EQ(b.exits, options == 0 ? 0 : 1) << options;
        QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
        // The button is 60 wide and the release comes at x = 200. The release hook still runs, so
        // each press gets its counterpart, but no click is reported.
        QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(200, 5));  // released outside
        EXPECT_EQ(b.downs, 1);
        EXPECT_EQ(b.ups, 1);
        EXPECT_EQ(clicks.count(), 0);
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(clicks.count(), 1);
    }
}

TEST_F(Buttons, TitleStylingIndentsLeftTitlesAndKeepsColoursLeftOut) {
    TrackingButton b;
    b.setAlignment(Qt::AlignLeft);
    b.setupTitle(QStringLiteral("Left"), QColor(Qt::red));
    // A left title is moved in by 5 and a centred one by 0. The indent has to be worked out again
    // with each title, or the 5 would remain after the change to centre below.
    EXPECT_EQ(b.titleIndent(), 5);
    EXPECT_EQ(b.titleAlignment(), Qt::AlignLeft);
    b.setAlignment(Qt::AlignHCenter);
    b.setupAttributedTitle(QStringLiteral("Centre"), std::nullopt, std::nullopt);
    EXPECT_EQ(b.titleIndent(), 0);
    EXPECT_EQ(b.titleAlignment(), Qt::AlignHCenter);
    EXPECT_EQ(b.titleColor(), QColor(Qt::red));  // no colour given: kept
    EXPECT_EQ(b.text(), QStringLiteral("Centre"));
    SetButtonFlag(&b, "allowTouch", true);
    EXPECT_TRUE(ButtonFlag(&b, "allowTouch"));
    // A flag that was never set reads as false; "touch" also shows that part of another flag's
    // name does not match.
    EXPECT_FALSE(ButtonFlag(&b, "touch"));
}

TEST_F(Buttons, HashButtonsShowTheirRecordOnlyWhenAllowed) {
    // The folder does not exist, so no record can be found. The name starting with "##" must then
    // suppress the tooltip instead of letting the plain text through.
    ComplexTooltipCatalogue().setFolder(QString::fromStdString(fwtest::TestTmpDir() + "/nothing-here"));
    HookButton b(TrackingButton::kTrackAlways);
    b.setObjectName(QStringLiteral("##nothing"));
    b.setToolTip(QStringLiteral("plain"));
    b.setGeometry(300, 300, 40, 20);
    QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), b.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&b, &ask);
    EXPECT_FALSE(JTooltipController::Instance().GetTooltipsView()->isVisible());  // no record: no tooltip
    // The catalogue is shared by all buttons, so its folder is put back for the tests that follow.
    ComplexTooltipCatalogue().setFolder(QString());
}

TEST_F(Buttons, IconButtonLayoutTable) {
    const QSizeF I(20, 20);
    const QSizeF T(30, 14);
    // The width left beside title and image is split into seven parts: (100 - 30 - 20) / 7 is
    // about 7.14. Three go on each outer side and one between the two, so at position 0 the image
    // starts at 21.43, the title at 48.57, and 21.43 stays free on the right.
    const double u = (100 - 30 - 20) / 7.0;
    struct Case {
        int position;
        QRectF image, title;
    };
    // Position 2 mirrors position 0. In 1 and 3 the two are stacked and centred, x = (100 - 20) /
    // 2 = 40 for the image and (100 - 30) / 2 = 35 for the title, with a gap of 3: in 1 the image
    // ends at 27 and the title starts at 30.
    const Case cases[] = {
        {0, QRectF(3 * u, 12, 20, 20), QRectF(4 * u + 20, 22, 30, 14)},
        {1, QRectF(40, 7, 20, 20), QRectF(35, 30, 30, 14)},
        {2, QRectF(100 - 3 * u - 20, 3, 20, 20), QRectF(3 * u, 22, 30, 14)},
        {3, QRectF(40, 20, 20, 20), QRectF(35, 3, 30, 14)},
    };
    for (const Case& c : cases) {
        const IconButtonLayout l = LayoutIconButton(100, 60, T, I, c.position);
        EXPECT_NEAR(l.image.x(), c.image.x(), 1e-4) << c.position;
        EXPECT_NEAR(l.image.y(), c.image.y(), 1e-4) << c.position;
        EXPECT_NEAR(l.title.x(), c.title.x(), 1e-4) << c.position;
        EXPECT_NEAR(l.title.y(), c.title.y(), 1e-4) << c.position;
    }
    // Without a title the seven parts are taken from 100 - 20 = 80, so the image starts at about
    // 34.29.
    EXPECT_NEAR(LayoutIconButton(100, 60, QSizeF(0, 0), I, 0).image.x(), 3 * (100 - 20) / 7.0, 1e-4);
    // The badge is centred on the image's top edge, 5 to 15 around y = 10, and starts 4 to the
    // left of its right edge, 30 - 4 = 26.
    EXPECT_EQ(IconButtonBadgeRect(QRectF(10, 10, 20, 20), 10), QRectF(26, 5, 10, 10));
}

TEST_F(Buttons, IconButtonImagesBadgeAndSelection) {
    QWidget window;
    LIconButton b(QRect(0, 0, 100, 60), QStringLiteral("Media"), 11, Filled(Qt::red), Filled(Qt::green),
                  Filled(Qt::blue), Filled(Qt::gray), 1, &window);
    window.show();
    // Each image is filled with a single colour, so one pixel is enough to tell which one is in
    // use.
    const auto colour = [&b] { return b.currentIconImage().toImage().pixelColor(0, 0); };
    EXPECT_EQ(colour(), QColor(Qt::red));
    Enter(&b);
    EXPECT_EQ(colour(), QColor(Qt::green));
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(colour(), QColor(Qt::blue));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    // After the release the normal image returns, not the hover one, although no leave event was
    // sent.
    EXPECT_EQ(colour(), QColor(Qt::red));
    b.setSelected(true);
    Enter(&b);
    Leave(&b);
    EXPECT_EQ(colour(), QColor(Qt::green));  // selected keeps the hover image
    b.setEnabled(false);
    // The disabled image wins over the selected state.
    EXPECT_EQ(colour(), QColor(Qt::gray));
    b.setEnabled(true);
    b.setIconSpace(17);
    b.updateBubble(250, std::nullopt);
    // The count is capped when it is stored, so 250 reads back as 99.
    EXPECT_EQ(b.bubbleCount(), 99);
    // Painting is what records the badge's rectangle and brings the icon space from the 17 set
    // above to 3, so the values below hold after the grab.
    QImage shot = b.grab().toImage();
    EXPECT_EQ(b.iconSpace(), 3);
    ASSERT_TRUE(b.lastBadge());
    EXPECT_EQ(b.bubbleBG(), QColor(0xEC, 0x2D, 0x29));
    int red = 0;
    int all = 0;
    const QRect badge = b.lastBadge()->toRect();
    for (int y = badge.top(); y <= badge.bottom(); ++y) {
        for (int x = badge.left(); x <= badge.right(); ++x, ++all) {
            const QColor c = shot.pixelColor(x, y);
            // The tolerance of 8 per channel admits slight blending, while the white text and the
            // corners outside the circle do not count as red.
            red += std::abs(c.red() - 0xEC) < 8 && std::abs(c.green() - 0x2D) < 8 && std::abs(c.blue() - 0x29) < 8;
        }
    }
    // More than a quarter of the square must be red, which leaves room for the corners and the
    // digits.
    EXPECT_GT(red * 4, all);  // a good part of the circle is the badge red
    // White text inside the badge.
    bool white = false;
    for (int x = static_cast<int>(b.lastBadge()->left()); x < b.lastBadge()->right(); ++x) {
        white = white || shot.pixelColor(x, static_cast<int>(b.lastBadge()->center().y())).lightness() > 200;
    }
    EXPECT_TRUE(white);
    b.updateBubble(0, QColor(Qt::blue));
    b.grab();
    EXPECT_FALSE(b.lastBadge());
    b.updateBubble(-4, std::nullopt);
    // The badge's rectangle changes when the button is painted, so the grab is needed before the
    // check. A negative count hides the badge just as 0 does.
    b.grab();
    EXPECT_FALSE(b.lastBadge());
}

TEST_F(Buttons, SegmentGeometryForms) {
    const SegmentGeometry at400 = SegmentGeometry::For(400, 40, 4, 1);
    EXPECT_EQ(at400.labelWidth, 100);
    EXPECT_EQ(at400.originOffset(), 0);
    // At 600 the four labels do not fill the control: they are 130 wide, 520 together, and 80 is
    // left over. The last argument places that rest: 1 centres the labels (offset 40), 2 moves
    // them right (80) and 0 keeps them left (0).
    const SegmentGeometry at600 = SegmentGeometry::For(600, 40, 4, 1);
    EXPECT_EQ(at600.viewWidth, 520);
    EXPECT_EQ(at600.labelWidth, 130);
    EXPECT_EQ(at600.originOffset(), 40);
    // Label 1 begins at 100 and is 100 wide. With 30 the frame is drawn in by 4.5 on both sides,
    // giving 104.5 and 91; with 50 it fills the label.
    EXPECT_EQ(at400.buttonFrame(1, 30), QRectF(104.5, 0, 91, 40));
    EXPECT_EQ(at400.buttonFrame(1, 50), QRectF(100, 0, 100, 40));
    EXPECT_EQ(SegmentGeometry::For(600, 40, 4, 2).originOffset(), 80);
    EXPECT_EQ(SegmentGeometry::For(600, 40, 4, 0).originOffset(), 0);

    LSegmentControl narrow;
    // The control folds into a single "More" button below 300, and 300 itself still gives the four
    // segments, so both sides of the limit are checked.
    narrow.resize(299, 40);  // below 300 (Qt widths are whole)
    narrow.show();
    ASSERT_EQ(narrow.buttons().size(), 1u);
    EXPECT_EQ(narrow.titles(), QStringList{QStringLiteral("More")});
    LSegmentControl wide;
    wide.resize(300, 40);
    wide.show();
    ASSERT_EQ(wide.buttons().size(), 4u);
    const QStringList ids{QStringLiteral("##2022"), QStringLiteral("##2013"), QStringLiteral("##2014"),
                          QStringLiteral("##2015")};
    // The names follow the order of the segments and are not sorted, while the tags count up from
    // 1000.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(wide.buttons()[i]->objectName(), ids[static_cast<qsizetype>(i)]);
        EXPECT_EQ(wide.buttons()[i]->property("tag").toInt(), 1000 + static_cast<int>(i));
    }
}

TEST_F(Buttons, SegmentClicksReportAndSlideTheIndicator) {
    LSegmentControl c;
    c.resize(600, 40);
    c.show();
    std::vector<std::pair<int, QString>> chosen;
    c.selectBlock = [&chosen](int i, const QString& t) { chosen.emplace_back(i, t); };
    QTest::mouseClick(c.buttons()[2], Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], std::make_pair(2, QStringLiteral("Titles")));
    EXPECT_EQ(c.selectedIndex(), 2);
    ASSERT_NE(c.indicatorAnimation(), nullptr);
    EXPECT_EQ(c.indicatorAnimation()->duration(), 250);
    EXPECT_EQ(c.indicatorAnimation()->easingCurve().type(), QEasingCurve::Linear);
    // The end is the left margin plus two labels: 40 + 2 * 130 = 300.
    EXPECT_EQ(c.indicatorAnimation()->endValue().toPoint(), QPoint(40 + 2 * 130, 0));
    // The slide takes 250 ms, so the position is awaited; the limit of 2000 leaves room for a slow
    // machine.
    ASSERT_TRUE(QTest::qWaitFor([&c] { return c.highlightedView()->x() == 300; }, 2000));
    EXPECT_TRUE(c.buttons()[2]->selected());
    EXPECT_FALSE(c.buttons()[0]->selected());

    // Without a block only the looks change; the indicator stays at the chosen index.
    c.selectBlock = nullptr;
    QTest::mouseClick(c.buttons()[1], Qt::LeftButton);
    // Without a receiver the index stays at 2 while button 1 looks selected, so the index and the
    // looks can differ until the next choice.
    EXPECT_EQ(c.selectedIndex(), 2);
    EXPECT_TRUE(c.buttons()[1]->selected());

    // Silently: no report, the index, the button and the indicator; out of range ignored.
    c.selectBlock = [&chosen](int i, const QString& t) { chosen.emplace_back(i, t); };
    c.setSelectedIndexSilently(3);
    // There are four segments, so 9 is dropped and the index stays at 3.
    c.setSelectedIndexSilently(9);
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(c.selectedIndex(), 3);
    EXPECT_TRUE(c.buttons()[3]->selected());
    ASSERT_TRUE(QTest::qWaitFor([&c] { return c.highlightedView()->x() == 40 + 3 * 130; }, 2000));
    // A rebuild keeps the indicator and mark at the chosen index.
    c.resize(400, 40);
    // At 400 there is no margin and a label is 100 wide, so index 3 sits at 300. It is there at
    // once, with no slide to wait for. The buttons are fetched again below because a rebuild may
    // replace them.
    EXPECT_EQ(c.highlightedView()->x(), 300);
    EXPECT_TRUE(c.buttons()[3]->selected());
    EXPECT_FALSE(c.buttons()[0]->selected());
}

TEST_F(Buttons, NarrowFormChoosesThroughTheMenu) {
    LSegmentControl c;
    c.resize(200, 40);
    c.show();
    std::vector<std::pair<int, QString>> chosen;
    c.selectBlock = [&chosen](int i, const QString& t) { chosen.emplace_back(i, t); };
    QTest::mouseClick(c.buttons()[0], Qt::LeftButton);
    // The click returns while the menu is open, so the menu must not block; the test can then
    // trigger an item itself.
    ASSERT_NE(c.lastMenu(), nullptr);
    QList<QAction*> items = c.lastMenu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[0]->isChecked());
    items[1]->trigger();
    ASSERT_EQ(chosen.size(), 1u);
    // A choice from the menu reports an empty title, unlike a click in the wide form, so a
    // receiver has to go by the index.
    EXPECT_EQ(chosen[0], std::make_pair(1, QString()));
    EXPECT_EQ(c.selectedIndex(), 1);
    c.lastMenu()->close();
    QTest::mouseClick(c.buttons()[0], Qt::LeftButton);
    // The check mark is read from the menu opened by the second click, which has to follow the
    // index chosen through the first.
    EXPECT_TRUE(c.lastMenu()->actions()[1]->isChecked());
    EXPECT_FALSE(c.lastMenu()->actions()[0]->isChecked());
    c.lastMenu()->close();
    c.setSelectedIndexSilently(0);  // silently: no menu
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(Buttons, ShortIconListsAndTheNewsControl) {
    LSegmentControl c;
    c.setTitles({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    // Two icons for four titles: the missing ones give empty images, and all four buttons are
    // still made.
    c.setIcons({Filled(Qt::red), Filled(Qt::green)});
    c.resize(400, 40);
    c.show();
    ASSERT_EQ(c.buttons().size(), 4u);
    EXPECT_FALSE(c.buttons()[1]->currentIconImage().isNull());
    EXPECT_TRUE(c.buttons()[2]->currentIconImage().isNull());
    EXPECT_TRUE(c.buttons()[3]->currentIconImage().isNull());
    // With titles of its own the control gives the button no "##" name, so no tooltip record is
    // tied to it.
    EXPECT_TRUE(c.buttons()[0]->objectName().isEmpty());

    VEADSegmentControl news;
    news.resize(600, 40);
    news.show();
    ASSERT_EQ(news.buttons().size(), 5u);
    // The widths are measured with the application's font at 11 pixels, so the expected minimum
    // follows the fonts installed on the machine.
    QFont f = QApplication::font();
    f.setPixelSize(11);
    double widest = 0;
    for (const QString& t : news.titles()) {
        widest = std::max(widest, QFontMetricsF(f).horizontalAdvance(t));
    }
    // Each of the five segments gets the width of the longest title plus 8; a longest title of 40
    // would give 5 * 48 = 240.
    EXPECT_DOUBLE_EQ(news.minControlWidth(), 5 * (widest + 8));
    EXPECT_EQ(news.backgroundHighlightedColor(), QColor(0xEC, 0x2D, 0x29));
    // The last argument is the segment's index, so the count of 7 has to appear on the third
    // button.
    news.setBubble(7, std::nullopt, 2);
    EXPECT_EQ(news.buttons()[2]->bubbleCount(), 7);
}

}  // namespace

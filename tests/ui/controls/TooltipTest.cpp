// Advanced tooltips: text width, placement, hiding rules and the link.
#include <QEnterEvent>
#include <QPushButton>
#include <QTest>

#include "KitFixture.h"
#include "controls/JTooltipController.h"
#include "controls/TooltipCatalogue.h"
#include "support/ScratchDir.h"

namespace {

QVariantMap Record(const QString& title, const QString& content, const QString& link = {},
                   const QString& linkTitle = {}) {
    QVariantMap r{{QStringLiteral("title"), title}, {QStringLiteral("content"), content}};
    if (!link.isEmpty()) {
        r.insert(QStringLiteral("link_mac"), link);
        r.insert(QStringLiteral("link_title"), linkTitle);
    }
    return r;
}


class Tooltip : public KitTest {
protected:
    void TearDown() override {
        JTooltipController& c = JTooltipController::Instance();
        Leave(c.GetTooltipsView());
        c.mouseInControlView(false);
        c.hiddenTips();
        KitTest::TearDown();
    }
};

TEST_F(Tooltip, TextWidthIsKeptBetween280And500) {
    EXPECT_EQ(TooltipTextWidth(40, std::nullopt), 280);
    EXPECT_EQ(TooltipTextWidth(320, 100.0), 320);
    EXPECT_EQ(TooltipTextWidth(40, 450.0), 450);
    EXPECT_EQ(TooltipTextWidth(900, std::nullopt), 500);

    JTooltipView view;
    view.setTipsContent(Record(QStringLiteral("Split"), QStringLiteral("Cuts the clip at the play-head.")));
    view.buildTips();
    EXPECT_EQ(view.bestStrSize().width(), 300);
    ASSERT_EQ(view.builtTips().size(), 2u);
    const QString longTitle = QStringLiteral("A very long title ").repeated(8);
    view.setTipsContent(Record(longTitle, QStringLiteral("c"), QStringLiteral("https://x.test/h"), QStringLiteral("More")));
    view.buildTips();
    ASSERT_EQ(view.builtTips().size(), 3u);
    EXPECT_EQ(view.bestStrSize().width(), 520);
    const double line = QFontMetricsF(view.builtTips()[0].font).height();
    EXPECT_LE(view.builtTips()[0].size.width(), 500);
    EXPECT_GT(view.builtTips()[0].size.height(), 1.5 * line);  // wrapped
    // A link that is no valid address is left out.
    view.setTipsContent(Record(QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("not a link"), QStringLiteral("More")));
    view.buildTips();
    EXPECT_EQ(view.builtTips().size(), 2u);
}

TEST_F(Tooltip, PlacementAboveBelowAndBeside) {
    const QRectF screen(0, 0, 1000, 800);
    const QSizeF best(300, 60);  // window 310 x 80
    struct Case {
        const char* what;
        QRectF anchor;
        TooltipPointer pointer;
        QRectF frame;
        double pos;
    };
    const Case cases[] = {
        {"above", QRectF(400, 300, 40, 20), TooltipPointer::Bottom, QRectF(265, 220, 310, 80), 155},
        {"below when no room above", QRectF(400, 50, 40, 20), TooltipPointer::Top, QRectF(265, 70, 310, 80), 155},
        {"left edge: right side", QRectF(10, 300, 40, 20), TooltipPointer::Left, QRectF(50, 270, 310, 80), 40},
        {"left edge, narrow: left side", QRectF(5, 300, 800, 20), TooltipPointer::Right, QRectF(-305, 270, 310, 80), 40},
        {"right edge shifts left", QRectF(900, 300, 80, 20), TooltipPointer::Bottom, QRectF(690, 220, 310, 80), 250},
        {"left overshoot clamps to 0", QRectF(20, 300, 40, 20), TooltipPointer::Bottom, QRectF(0, 220, 310, 80), 40},
    };
    for (const Case& c : cases) {
        const TooltipPlacement p = PlaceTooltip(c.anchor, screen, best);
        EXPECT_EQ(p.pointer, c.pointer) << c.what;
        EXPECT_EQ(p.frame, c.frame) << c.what;
        EXPECT_DOUBLE_EQ(p.pointerPos, c.pos) << c.what;
        if (c.pointer == TooltipPointer::Bottom) {
            // The tip (body x 5 + position) stays at the anchor's centre + 5.
            EXPECT_DOUBLE_EQ(p.frame.x() + 5 + p.pointerPos, c.anchor.center().x() + 5) << c.what;
        }
    }
    EXPECT_EQ(TooltipBodyRect(QRectF(0, 0, 310, 80), TooltipPointer::Bottom), QRectF(5, 15, 300, 60));
    EXPECT_EQ(TooltipBodyRect(QRectF(0, 0, 310, 80), TooltipPointer::Left), QRectF(15, 5, 290, 70));
    const QPainterPath path = TooltipBubblePath(QRectF(5, 15, 300, 60), TooltipPointer::Bottom, 155);
    EXPECT_TRUE(path.boundingRect().contains(QPointF(160, 5.5)));  // the tip below the body
    EXPECT_FALSE(path.contains(QPointF(100, 10)));
}

TEST_F(Tooltip, HidingFollowsThePointer) {
    JTooltipController& c = JTooltipController::Instance();
    JTooltipView* view = c.GetTooltipsView();
    c.showTips(Record(QStringLiteral("Split"), QStringLiteral("Cuts.")), QRectF(400, 300, 40, 20));
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->width(), 310);
    EXPECT_TRUE(c.autoHiddenTimer()->isActive());
    c.showTips({}, QRectF(0, 0, 1, 1));  // an empty record changes nothing
    EXPECT_TRUE(view->isVisible());

    // The periodic check, sped up.
    c.autoHiddenTimer()->setInterval(20);
    Enter(view, QPointF(5, 5));
    QTest::qWait(100);
    EXPECT_TRUE(view->isVisible());
    c.autoHiddenTimer()->setInterval(3000);
    c.mouseInControlView(true);
    Leave(view);
    QTest::qWait(600);
    EXPECT_TRUE(view->isVisible());  // the control holds the pointer
    c.mouseInControlView(false);
    Enter(view, QPointF(5, 5));
    Leave(view);
    QTest::qWait(200);
    EXPECT_TRUE(view->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 1000));
    EXPECT_FALSE(c.autoHiddenTimer()->isActive());

    c.autoHiddenTimer()->setInterval(20);
    c.showTips(Record(QStringLiteral("Split"), QStringLiteral("Cuts.")), QRectF(400, 300, 40, 20));
    EXPECT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 1000));
    c.autoHiddenTimer()->setInterval(3000);
}

TEST_F(Tooltip, OnlyTheLinkOpensAndItCarriesTheTipsTag) {
    JTooltipController& c = JTooltipController::Instance();
    JTooltipView* view = c.GetTooltipsView();
    c.showTips(Record(QStringLiteral("Split"), QStringLiteral("Cuts the clip."), QStringLiteral("https://x.test/help"),
                      QStringLiteral("Learn more")),
               QRectF(400, 300, 40, 20));
    const std::vector<QRectF> rects = view->blockRects(true);
    ASSERT_EQ(rects.size(), 3u);
    QTest::mouseClick(view, Qt::LeftButton, {}, rects[0].center().toPoint());
    QTest::mouseClick(view, Qt::LeftButton, {}, rects[1].center().toPoint());
    EXPECT_TRUE(opener.opened.isEmpty());
    QTest::mouseClick(view, Qt::LeftButton, {}, rects[2].center().toPoint());
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened[0].startsWith(QStringLiteral("https://r.test/go?fui=tips&ev=licl&jump=https")));
    // The title is drawn centred, the other blocks at body x + 10.
    const std::vector<QRectF> drawn = view->blockRects(false);
    EXPECT_NEAR(drawn[0].center().x(), view->bestDisplayRect().center().x(), 0.01);
    EXPECT_EQ(drawn[1].x(), view->bestDisplayRect().x() + 10);
}

TEST_F(Tooltip, ControlsWithAHashIdentifierShowTheirRecord) {
    ComplexTooltipCatalogue().setFolder(QString::fromStdString(fwtest::TestTmpDir() + "/none"));
    TooltipCatalogue& catalogue = ComplexTooltipCatalogue();
    QFile f(QString::fromStdString(scratch / "complex_tooltips.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"([{"uuid":"##cut","title":"Cut","content":"Cuts."}])");
    f.close();
    catalogue.setFolder(QString::fromStdString(scratch.path()));

    QPushButton button;
    button.setObjectName(QStringLiteral("##cut"));
    button.setToolTip(QStringLiteral("plain"));
    button.setGeometry(400, 300, 40, 20);
    InstallAdvancedTooltip(&button);
    JTooltipView* view = JTooltipController::Instance().GetTooltipsView();
    QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&button, &ask);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->tipsContent().value(QStringLiteral("title")).toString(), QStringLiteral("Cut"));
    EXPECT_TRUE(JTooltipController::Instance().mouseInControl());
    Leave(&button);
    JTooltipController::Instance().hiddenTips();
    EXPECT_FALSE(view->isVisible());

    links.tooltips = false;  // the application turned advanced tooltips off
    QCoreApplication::sendEvent(&button, &ask);
    EXPECT_FALSE(view->isVisible());
    catalogue.setFolder(QString());
}

}  // namespace

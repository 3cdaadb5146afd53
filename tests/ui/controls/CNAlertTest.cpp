// The alert panel: layout arithmetic, answers, keys, HTML text, sheets and the cancel helper.
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "KitFixture.h"
#include "controls/CNAlert.h"

namespace {

// Tests an alert panel in two ways: LayoutAlert is called directly with made-up sizes, and real
// panels are opened and answered with simulated keys and clicks. runModal blocks until an answer
// arrives, so a modal test first queues a zero-delay timer whose callback runs inside the panel's
// own event loop. Answers are checked as codes: 0 for the built-in button, 1000 plus the position
// for added ones. A sheet returns at once instead and hands its code to a completion.
QPixmap Icon() {
    QPixmap p(64, 64);
    p.fill(Qt::red);
    return p;
}

class Alert : public KitTest {
protected:
    // Presses `key` on the active modal alert once it is up.
    static void pressLater(Qt::Key key) {
        // Must be queued before runModal is called, because nothing after that call runs until the
        // panel closes. The panel is looked up when the timer fires, so the caller passes no
        // pointer.
        QTimer::singleShot(0, qApp, [key] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr) {
                QTest::keyClick(modal, key);
            }
        });
    }
    // Clicks the alert's button at `index` (-1 the built-in one) once the alert is up.
    static void clickLater(CNAlert* alert, int index) {
        QTimer::singleShot(0, alert, [alert, index] {
            QPushButton* b = index < 0 ? alert->defaultButton() : alert->buttons()[static_cast<std::size_t>(index)];
            QTest::mouseClick(b, Qt::LeftButton);
        });
    }
};

TEST_F(Alert, LayoutArithmetic) {
    const auto height = [](double) { return 20.0; };
    struct Case {
        const char* what;
        bool icon;
        std::vector<double> buttons;
        std::vector<double> wantX;
        double wantWidth;
    };
    // Buttons are laid from the right, 16 short of the edge and touching: at 420 wide an 80-wide
    // first button starts at 420 - 16 - 80 = 324, the next at 244. A third would follow at 164 but
    // moves left to 32 or, with an icon, to 116. With widths 80, 100 and 90 it stays at 224 - 90 =
    // 134. Two 200-wide buttons would start at 4, so the panel grows by 13 and both shift with it.
    const Case cases[] = {
        {"no button: OK at the right", false, {}, {324}, 420},
        {"Yes, No: first rightmost", true, {80, 80}, {324, 244}, 420},
        {"three, no icon: third to 32", false, {80, 80, 80}, {324, 244, 32}, 420},
        {"three with icon: third to 116", true, {80, 80, 80}, {324, 244, 116}, 420},
        {"three, too close: stays", true, {80, 100, 90}, {324, 224, 134}, 420},
        {"long row widens", false, {200, 200}, {204 + 13, 4 + 13}, 433},
    };
    for (const Case& c : cases) {
        AlertLayoutInput in;
        if (c.icon) {
            in.icon = QSizeF(64, 64);
        }
        in.buttonWidths = c.buttons;
        in.messageShown = true;
        in.messageHeight = height;
        const AlertLayoutResult out = LayoutAlert(in);
        ASSERT_EQ(out.buttons.size(), c.wantX.size()) << c.what;
        for (std::size_t i = 0; i < c.wantX.size(); ++i) {
            EXPECT_DOUBLE_EQ(out.buttons[i].x(), c.wantX[i]) << c.what << " button " << i;
        }
        EXPECT_DOUBLE_EQ(out.content.width(), c.wantWidth) << c.what;
    }
    // Default size with an icon: texts 276 wide at x = 104; heights add up from the top.
    AlertLayoutInput in;
    in.icon = QSizeF(64, 64);
    in.messageShown = in.informativeShown = true;
    // Answers sensibly only for 276, so the heights checked further down add up only if the
    // message was measured at its final width.
    in.messageHeight = [](double w) { return w == 276 ? 16.0 : -1000.0; };
    in.informativeHeight = [](double) { return 40.0; };
    in.accessory = QSizeF(300, 50);  // wider than 276: the panel and texts grow
    const AlertLayoutResult out = LayoutAlert(in);
    // The accessory needs 300 - 276 = 24 more than the texts have, so the panel grows by the same
    // 24, from 420 to 444.
    EXPECT_EQ(out.textWidth, 300);
    EXPECT_EQ(out.content.width(), 444);
    in.accessory.reset();
    const AlertLayoutResult plain = LayoutAlert(in);
    EXPECT_EQ(plain.textWidth, 276);
    EXPECT_EQ(plain.message->x(), 104);
    EXPECT_EQ(plain.message->y(), 18);
    EXPECT_EQ(plain.informative->y(), 18 + 16 + 10);
    // From the top: margin 18, message 16 and gap 10, informative text 40 and gap 10, buttons 30,
    // margin 16. That makes 140 and puts the button row at 94.
    EXPECT_EQ(plain.content.height(), 18 + 26 + 40 + 10 + 30 + 16);
    EXPECT_EQ(plain.icon->topLeft(), QPointF(20, 18));
    EXPECT_EQ(plain.buttons[0].y(), plain.content.height() - 16 - 30);
}

TEST_F(Alert, AnswersKeysAndTheBuiltInButton) {
    {
        CNAlert alert;
        alert.setMessageText(QStringLiteral("Saved."));
        pressLater(Qt::Key_Return);
        EXPECT_EQ(alert.runModal(), 0);
        EXPECT_TRUE(alert.defaultButton()->isVisible() || alert.code() == 0);
        EXPECT_EQ(alert.defaultButton()->text(), QStringLiteral("OK"));
        EXPECT_EQ(alert.defaultButton()->x() + alert.defaultButton()->width(), alert.width() - 16);
    }
    {
        CNAlert alert;
        alert.setMessageText(QStringLiteral("Save the project?"));
        alert.addButtonWithTitle(QStringLiteral("Yes"));
        alert.addButtonWithTitle(QStringLiteral("No"));
        pressLater(Qt::Key_Return);
        EXPECT_EQ(alert.runModal(), 1000);
        EXPECT_GT(alert.buttons()[0]->x(), alert.buttons()[1]->x());
        EXPECT_EQ(alert.buttons()[1]->x() + alert.buttons()[1]->width(), alert.buttons()[0]->x());
        EXPECT_TRUE(alert.buttons()[0]->isDefault());
        EXPECT_FALSE(alert.buttons()[1]->isDefault());
    }
    {
        CNAlert alert;
        alert.addButtonWithTitle(QStringLiteral("Yes"));
        alert.addButtonWithTitle(QStringLiteral("No"));
        // Escape first (nothing happens), then a click on "No".
        QTimer::singleShot(0, &alert, [&alert] {
            QTest::keyClick(&alert, Qt::Key_Escape);
            // Checked between the two events, so a panel closed by Escape fails here and not just
            // through a wrong final code.
            EXPECT_TRUE(alert.isVisible());
            QTest::mouseClick(alert.buttons()[1], Qt::LeftButton);
        });
        EXPECT_EQ(alert.runModal(), 1001);
        EXPECT_EQ(alert.code(), 1001);
    }
}

TEST_F(Alert, PanelLayoutWithIconAndThreeButtons) {
    CNAlert alert;
    alert.setIcon(Icon());
    alert.setMessageText(QStringLiteral("Replace the file?"));
    alert.setInformativeText(QStringLiteral("A file of that name exists."));
    alert.addButtonWithTitle(QStringLiteral("Replace"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    alert.addButtonWithTitle(QStringLiteral("Keep Both"));
    // Builds and places the views without running the panel, so the geometry can be read with no
    // event loop and no answer.
    alert.setupContentIfNeeded();
    EXPECT_EQ(alert.width(), 420);
    EXPECT_EQ(alert.messageView()->x(), 104);
    EXPECT_EQ(alert.messageView()->width(), 276);
    EXPECT_EQ(alert.buttons()[2]->x(), 116);
    EXPECT_GT(alert.messageView()->height(), 10);
    EXPECT_EQ(alert.informationView()->y(), alert.messageView()->y() + alert.messageView()->height() + 10);
    EXPECT_EQ(alert.buttons()[0]->y() + 30 + 16, alert.height());
}

TEST_F(Alert, HtmlTextKeepsArgumentsLiteralAndLoadsNothing) {
    CNAlert alert;
    // The argument holds markup characters on purpose: put in unescaped, its bold tag would be
    // parsed and vanish from the plain text, while the template's own bold tag has to work as one.
    const QString html = CNAlert::HtmlWithArguments(QStringLiteral("<b>Cannot save</b>\n%1"),
                                                    {QStringLiteral("a<b>&c.fw")});
    alert.setMessageText(html, true);
    const QString plain = alert.messageView()->toPlainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("a<b>&c.fw"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Cannot save")));
    EXPECT_FALSE(plain.contains(QStringLiteral("<b>Cannot")));
    EXPECT_TRUE(alert.messageView()->toHtml().contains(QStringLiteral("DejaVu Sans")));
    // Two lines: the line break became a break in the document.
    EXPECT_TRUE(plain.contains(QStringLiteral("Cannot save\na<b>&c.fw"))) << plain.toStdString();
    alert.setInformativeText(QStringLiteral("<img src=\"https://x.test/a.png\">"), true);
    // Asking a document for a resource also gives it the chance to load it, so an invalid result
    // shows that the image is neither held nor fetched on demand.
    EXPECT_FALSE(alert.informationView()->document()->resource(QTextDocument::ImageResource,
                                                               QUrl(QStringLiteral("https://x.test/a.png")))
                     .isValid());
    alert.setInformativeText(QStringLiteral("<i>kept</i>"));
    EXPECT_EQ(alert.informationView()->toPlainText(), QStringLiteral("<i>kept</i>"));
}

TEST_F(Alert, SheetsHandTheCodeToTheirCompletion) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    // Has no parent and is not deleted by the test: the sheet must delete itself once answered,
    // which the guard shows by turning null.
    auto* alert = new CNAlert;
    alert->addButtonWithTitle(QStringLiteral("Stop"));
    alert->addButtonWithTitle(QStringLiteral("Continue"));
    QPointer<CNAlert> guard(alert);
    int answer = -1;
    // Returns while the sheet is still up, so the click can simply follow. The answer starts at
    // -1, which no button gives, so a completion that never ran would show.
    alert->beginSheetModalForWindow(&window, [&answer](int code) { answer = code; });
    EXPECT_EQ(alert->baseWindow(), &window);
    EXPECT_TRUE(alert->isVisible());
    QTest::mouseClick(alert->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(answer, 1001);
    // The alert is still read after its completion ran, so its deletion has to wait for the event
    // loop; deleting it during the click would leave this pointer dangling.
    EXPECT_EQ(alert->windowOpacity(), 1.0);  // no fade
    EXPECT_TRUE(QTest::qWaitFor([&guard] { return guard.isNull(); }, 2000));
}

TEST_F(Alert, SelectCancelButtonPicksNoOrCancelElseTheLast) {
    const struct {
        QStringList titles;
        int want;
    } cases[] = {
        {{QStringLiteral("Cancel"), QStringLiteral("Stop")}, 1000},
        {{QStringLiteral("Yes"), QStringLiteral("No")}, 1001},
        {{QStringLiteral("Stop"), QStringLiteral("Continue"), QStringLiteral("Later")}, 1002},
    };
    for (const auto& c : cases) {
        CNAlert alert;
        for (const QString& t : c.titles) {
            alert.addButtonWithTitle(t);
        }
        // The helper answers a running panel, so it too is queued to run inside runModal.
        QTimer::singleShot(0, &alert, [&alert] { CNAlertSelectCancelButton(&alert); });
        EXPECT_EQ(alert.runModal(), c.want) << c.titles.join(QLatin1Char(',')).toStdString();
    }
    CNAlert empty;
    CNAlertSelectCancelButton(&empty);  // no added button: left alone
    EXPECT_EQ(empty.code(), 0);
}

TEST_F(Alert, EngineQuestionsGoThroughThePanel) {
    CNAlertService service;
    // The service creates the panel itself, so the callback has to find it as the active modal
    // widget; the cast also proves that it is a CNAlert.
    QTimer::singleShot(0, qApp, [] {
        auto* alert = qobject_cast<CNAlert*>(QApplication::activeModalWidget());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->messageView()->toPlainText(), QStringLiteral("Overwrite?"));
        QTest::mouseClick(alert->buttons()[1], Qt::LeftButton);
    });
    EXPECT_EQ(service.RunModal("Overwrite?", {"Yes", "No"}), 1001);
}

}  // namespace

// The modal colour and font dialogs and the colour well: the button layout as arithmetic, then real
// dialogs run with exec() and answered from inside their event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "KitFixture.h"
#include "KitGrab.h"
#include "controls/JCocoaColorPanel.h"
#include "controls/JCocoaColorWell.h"
#include "controls/JCocoaFontPanel.h"
#include "controls/JNSPanelContentsWrapper.h"

namespace {

// Pins the band arithmetic with no widgets involved. The size hints and margins are plain numbers,
// so a failure here points at Compute and not at a style or at window timing.
TEST(PanelContentsLayout, ButtonsShareTheWiderWidthAtLeast78AndAtMostHalf) {
    struct Case {
        double width;
        QSizeF okFit, cancelFit;
        double buttonWidth, okX, cancelX, buttonHeight;
    };
    // The buttons touch each other and end 9 pt from the right edge. Row one: the wider fit, 70,
    // is raised to 78, so OK starts at 300 - 78 - 9 = 213 and Cancel at 213 - 78 = 135. Row two:
    // 78 does not fit twice, so each gets (150 - 18) / 2 = 66. Row three: the fits 100 and 40
    // exceed the minimums and are taken as they are.
    const Case cases[] = {
        {300, {60, 20}, {70, 20}, 78, 213, 135, 32},
        {150, {60, 20}, {70, 20}, 66, 75, 9, 32},
        {300, {60, 40}, {100, 20}, 100, 191, 91, 40},
    };
    for (const Case& c : cases) {
        const PanelContentsLayout l = PanelContentsLayout::Compute(QSizeF(c.width, 400), c.okFit, c.cancelFit, {});
        EXPECT_DOUBLE_EQ(l.ok.width(), c.buttonWidth) << c.width;
        EXPECT_DOUBLE_EQ(l.cancel.width(), c.buttonWidth) << c.width;
        EXPECT_DOUBLE_EQ(l.ok.x(), c.okX) << c.width;
        EXPECT_DOUBLE_EQ(l.cancel.x(), c.cancelX) << c.width;
        EXPECT_DOUBLE_EQ(l.ok.height(), c.buttonHeight) << c.width;
        // 7 pt under the buttons; the contents fill what is above the band.
        EXPECT_DOUBLE_EQ(l.ok.bottom(), 400 - 7) << c.width;
        EXPECT_DOUBLE_EQ(l.cancel.y(), l.ok.y()) << c.width;
        EXPECT_EQ(l.contents, QRectF(0, 0, c.width, 400 - c.buttonHeight - 7)) << c.width;
    }
    // The margins are taken off the contents alone: the band is still 32 + 7 = 39 high, and the
    // bottom margin of 7 leaves 400 - 39 - 7 = 354 for the contents.
    const PanelContentsLayout font =
        PanelContentsLayout::Compute(QSizeF(300, 400), {60, 20}, {70, 20}, QMarginsF(0, 0, 0, 7));
    EXPECT_EQ(font.contents, QRectF(0, 0, 300, 400 - 39 - 7));
}

// Counts the callbacks and does nothing else, so a click that reached the wrong callback, or
// arrived twice, shows up in the totals.
class NoButtons : public PanelButtonsDelegate {
public:
    void onOkClicked() override { ++ok; }
    void onCancelClicked() override { ++cancel; }
    int ok = 0;
    int cancel = 0;
};

// Answers the modal panel named `name` from inside its session: `act` runs once the panel is up,
// and again every 50 ms while it stays up; after `tries` the panel is rejected and the test fails,
// so a dialog that ignores its answer cannot hang the run.
class ModalAnswer {
public:
    // Build this before calling exec(): exec() blocks, so the timer has to be running already, and
    // its ticks are then delivered by the dialog's own event loop. The default of 40 tries at 50
    // ms gives a panel about two seconds.
    ModalAnswer(QString name, std::function<void(QDialog*)> act, int tries = 40)
        : name_(std::move(name)), act_(std::move(act)), tries_(tries) {
        timer_.setInterval(50);
        // The lambda holds `this`, which is sound because timer_ is a member: the connection ends
        // with the timer when the object is destroyed.
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    bool acted() const { return acted_; }
    bool timedOut() const { return timedOut_; }

private:
    void tick() {
        // An open popup takes mouse and keyboard input ahead of the modal dialog, so it is closed
        // before the panel is answered.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Two situations end here. Before the first answer the panel is not up yet, so the timer
        // keeps waiting and no try is spent; after an answer the panel is gone, so the timer
        // stops.
        if (modal == nullptr || modal->objectName() != name_) {
            if (acted_) {
                timer_.stop();
            }
            return;
        }
        // The count drops before the test, so 40 tries allow 40 calls of act_ and the 41st tick
        // with the panel still up rejects it. The reject makes exec() return, and timedOut_ tells
        // the test why.
        if (--tries_ < 0) {
            timedOut_ = true;
            timer_.stop();
            modal->reject();
            return;
        }
        // Set before the call because act_ normally closes the panel; the next tick without a
        // panel relies on this flag to stop the timer.
        acted_ = true;
        act_(modal);
    }
    QString name_;
    std::function<void(QDialog*)> act_;
    int tries_;
    QTimer timer_;
    bool acted_ = false;
    bool timedOut_ = false;
};

// Searches the whole tree below the panel by object name and gives null when nothing matches, so
// the names used by the tests must stay equal to those set on the buttons.
QPushButton* Button(QDialog* panel, const char* name) {
    return panel->findChild<QPushButton*>(QString::fromLatin1(name));
}

class ColorPanelTest : public KitTest {
protected:
    // The chooser a test installs is a local of the test body and is already destroyed when this
    // runs. Clearing it here, even after a failed assertion, keeps a later test from reaching it.
    void TearDown() override {
        InstallColorChooser(nullptr);
        KitTest::TearDown();
    }
};

TEST_F(ColorPanelTest, WrapperPlacesRealButtonsAtTheComputedPlaces) {
    NoButtons delegate;
    JNSPanelContentsWrapper wrapper(&delegate);
    // Nothing but the parent is given: the wrapper is expected to take a plain child widget as its
    // contents, as the panelContents() check below shows.
    auto* contents = new QWidget(&wrapper);
    wrapper.resize(300, 200);
    wrapper.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wrapper));
    EXPECT_EQ(wrapper.panelContents(), contents);
    // The expected places come from the real buttons' size hints, so the test holds under
    // different styles and fonts. toRect() then rounds them to the whole pixels of a widget's
    // geometry.
    const PanelContentsLayout l = PanelContentsLayout::Compute(
        QSizeF(300, 200), QSizeF(wrapper.okButton()->sizeHint()), QSizeF(wrapper.cancelButton()->sizeHint()), {});
    EXPECT_EQ(wrapper.okButton()->geometry(), l.ok.toRect());
    EXPECT_EQ(wrapper.cancelButton()->geometry(), l.cancel.toRect());
    EXPECT_EQ(contents->geometry(), l.contents.toRect());
    EXPECT_TRUE(wrapper.okButton()->isDefault());
    QTest::mouseClick(wrapper.cancelButton(), Qt::LeftButton);
    QTest::mouseClick(wrapper.okButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.ok, 1);
    EXPECT_EQ(delegate.cancel, 1);
}

TEST_F(ColorPanelTest, DialogAnswersOkCancelCloseEscapeAndReturn) {
    const QColor start(10, 20, 200);
    struct Case {
        const char* what;
        std::function<void(QDialog*)> act;
        bool accepted;
    };
    // Closing the window and Escape must count as Cancel, and Return as OK. Keys go to the focus
    // widget, where real key presses would arrive, or to the dialog itself if nothing has focus.
    const Case cases[] = {
        {"OK", [](QDialog* d) { QTest::mouseClick(Button(d, "panelOkButton"), Qt::LeftButton); }, true},
        {"Cancel", [](QDialog* d) { QTest::mouseClick(Button(d, "panelCancelButton"), Qt::LeftButton); }, false},
        {"close", [](QDialog* d) { d->close(); }, false},
        {"Escape", [](QDialog* d) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape); }, false},
        {"Return", [](QDialog* d) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Return); }, true},
    };
    for (const Case& c : cases) {
        JCocoaColorPanel panel;
        panel.setCurrentColor(start);
        const QColor changed(200, 100, 0);
        // The lambda captures by reference. That works because `answer` is declared after the
        // colours and the panel, so it is destroyed before them.
        ModalAnswer answer(QStringLiteral("colorPanelWindow"), [&](QDialog* d) {
            d->findChild<QColorDialog*>()->setCurrentColor(changed);
            c.act(d);
        });
        EXPECT_EQ(panel.exec(), c.accepted) << c.what;
        EXPECT_TRUE(answer.acted()) << c.what;
        EXPECT_FALSE(answer.timedOut()) << c.what;
        // The helper followed the change whatever the answer.
        EXPECT_EQ(panel.currentColor().toRgb(), changed) << c.what;
        // The panel keeps its contents for the next run.
        EXPECT_EQ(panel.delegate()->wrapper()->panelContents(), panel.delegate()->colorPanel()) << c.what;
    }
}

TEST_F(ColorPanelTest, TranslucentStartShowsTheOpacityControl) {
    // The alpha option is decided by the colour set: alpha 255 leaves it off, 128 turns it on. The
    // second half then checks that alpha survives a run ended with OK: 128 / 255 is about 0.502,
    // hence the tolerance.
    JCocoaColorPanel opaque;
    opaque.setCurrentColor(QColor(10, 20, 30));
    EXPECT_FALSE(opaque.delegate()->colorPanel()->testOption(QColorDialog::ShowAlphaChannel));
    JCocoaColorPanel half;
    half.setCurrentColor(QColor(10, 20, 30, 128));
    EXPECT_TRUE(half.delegate()->colorPanel()->testOption(QColorDialog::ShowAlphaChannel));
    ModalAnswer answer(QStringLiteral("colorPanelWindow"), [](QDialog* d) {
        QTest::mouseClick(Button(d, "panelOkButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(half.exec());
    EXPECT_NEAR(half.currentColor().alphaF(), 0.5, 0.01);
}

TEST_F(ColorPanelTest, WellTakesANewColourOnOkOnly) {
    JCocoaColorWell well;
    EXPECT_EQ(well.getColor(), QColor(Qt::red));
    well.setColor(QColor(0, 0, 255));
    well.resize(44, 24);
    well.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&well));
    // The spies are made after setColor, so the counts below cover just what the clicks cause.
    QSignalSpy sets(&well, &JCocoaColorWell::colorSet);
    QSignalSpy clicks(&well, &JCocoaColorWell::clicked);

    // Several changes, then Cancel: the well keeps its colour and tells nobody.
    {
        // The block destroys the answer before the next one is made. Its timer stops only on a
        // tick that finds no panel, so a leftover one could answer the following panel, which has
        // the same name.
        ModalAnswer answer(QStringLiteral("colorPanelWindow"), [](QDialog* d) {
            auto* chooser = d->findChild<QColorDialog*>();
            chooser->setCurrentColor(QColor(10, 200, 10));
            chooser->setCurrentColor(QColor(200, 200, 10));
            QTest::mouseClick(Button(d, "panelCancelButton"), Qt::LeftButton);
        });
        // This click does not return until the panel it opens has closed, so the results can be
        // checked on the next line without waiting.
        QTest::mouseClick(&well, Qt::LeftButton);
        EXPECT_TRUE(answer.acted());
    }
    EXPECT_EQ(well.getColor(), QColor(0, 0, 255));
    EXPECT_EQ(sets.count(), 0);
    EXPECT_EQ(clicks.count(), 0);

    // OK with the colour unchanged: no new colour, but the click is reported.
    {
        ModalAnswer answer(QStringLiteral("colorPanelWindow"), [](QDialog* d) {
            QTest::mouseClick(Button(d, "panelOkButton"), Qt::LeftButton);
        });
        QTest::mouseClick(&well, Qt::LeftButton);
        EXPECT_TRUE(answer.acted());
    }
    EXPECT_EQ(sets.count(), 0);
    EXPECT_EQ(clicks.count(), 1);

    // OK with a new colour: set once, then reported.
    {
        ModalAnswer answer(QStringLiteral("colorPanelWindow"), [](QDialog* d) {
            d->findChild<QColorDialog*>()->setCurrentColor(QColor(250, 120, 0));
            QTest::mouseClick(Button(d, "panelOkButton"), Qt::LeftButton);
        });
        QTest::mouseClick(&well, Qt::LeftButton);
        EXPECT_TRUE(answer.acted());
    }
    ASSERT_EQ(sets.count(), 1);
    EXPECT_EQ(well.getColor(), QColor(250, 120, 0));
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(NearColor(ShownGrab(well).pixelColor(22, 12), QColor(250, 120, 0)));
}

// Answers at once with the start colour, so a well can be clicked without a modal session and the
// number of requests read afterwards.
class CountingChooser : public ColorChooser {
public:
    std::optional<QColor> chooseColor(const QColor& start) override {
        ++asked;
        return start;
    }
    int asked = 0;
};

TEST_F(ColorPanelTest, DisabledWellIsFaintInAGreyFrameAndAsksNothing) {
    CountingChooser chooser;
    InstallColorChooser(&chooser);
    QWidget parent;
    parent.setAutoFillBackground(true);
    // Black behind the well makes translucent painting measurable: a colour at opacity 0.1 shows
    // as a tenth of its value, so 250 becomes 25.
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, Qt::black);
    parent.setPalette(p);
    parent.resize(60, 40);
    auto* well = new JCocoaColorWell(&parent);
    well->setGeometry(0, 0, 44, 24);
    well->setColor(QColor(250, 0, 0));
    QImage shot = ShownGrab(parent);
    // x 0 lies on the frame and (22, 12) is the middle of the 44 x 24 well; the two points tell
    // frame and fill apart in each state.
    EXPECT_TRUE(NearColor(shot.pixelColor(0, 12), Qt::white));
    EXPECT_TRUE(NearColor(shot.pixelColor(22, 12), QColor(250, 0, 0)));

    well->setEnabled(false);
    shot = ShownGrab(parent);
    EXPECT_TRUE(NearColor(shot.pixelColor(0, 12), QColor(0x4d, 0x4d, 0x4d)));
    // Red at 0.1 over black.
    EXPECT_TRUE(NearColor(shot.pixelColor(22, 12), QColor(25, 0, 0)));
    // Both ways in are tried, the pointer and the direct call, because the disabled state must
    // stop either one.
    QTest::mouseClick(well, Qt::LeftButton);
    well->chooseColor();
    EXPECT_EQ(chooser.asked, 0);

    well->setEnabled(true);
    well->setEnableBorder(false);
    shot = ShownGrab(parent);
    EXPECT_TRUE(NearColor(shot.pixelColor(0, 12), QColor(250, 0, 0)));
    QTest::mouseClick(well, Qt::LeftButton);
    // The single request also shows that the chooser was really installed, which gives the zero
    // above its meaning.
    EXPECT_EQ(chooser.asked, 1);
}

TEST_F(ColorPanelTest, FontDialogAnswersTheChosenFontOnOkAndNoneOnCancel) {
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(20);
    chosen.setBold(true);
    {
        JCocoaFontPanel panel;
        panel.setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        EXPECT_EQ(panel.delegate()->wrapper()->panelContentsMargins(), QMarginsF(0, 0, 0, 7));
        ModalAnswer answer(QStringLiteral("fontPanelWindow"), [&](QDialog* d) {
            d->findChild<QFontDialog*>()->setCurrentFont(chosen);
            QTest::mouseClick(Button(d, "panelOkButton"), Qt::LeftButton);
        });
        // An assertion, not an expectation: the lines after it read the chosen font, which exists
        // only after OK.
        ASSERT_TRUE(panel.exec());
        EXPECT_EQ(panel.currentFont().pointSize(), 20);
        EXPECT_TRUE(panel.currentFont().bold());
        ASSERT_TRUE(panel.delegate()->font().has_value());
        EXPECT_EQ(panel.delegate()->font()->pointSize(), 20);
    }
    {
        JCocoaFontPanel panel;
        panel.setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        ModalAnswer answer(QStringLiteral("fontPanelWindow"), [&](QDialog* d) {
            d->findChild<QFontDialog*>()->setCurrentFont(chosen);
            QTest::mouseClick(Button(d, "panelCancelButton"), Qt::LeftButton);
        });
        EXPECT_FALSE(panel.exec());
        // The dialog's font was changed before Cancel, so an empty result shows that the delegate
        // records a font on OK and not on each change.
        EXPECT_FALSE(panel.delegate()->font().has_value());
    }
}

}  // namespace

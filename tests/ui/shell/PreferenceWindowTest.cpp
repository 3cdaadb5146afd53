// The preferences window over test panes that record their storeSetting calls: the first pane
// shows first with its row drawn as the tab, a click on another row moves the tab and pins that
// pane to the top of the pane area, a click that leaves no selection keeps the pane and its row,
// closing stores every pane once in list order (also when a runner answers without closing), and
// the quit command is refused while the window is up.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

#include "controls/ModalRunner.h"
#include "controls/ScreenFit.h"
#include "shell/PWKPreferenceTitleView.h"
#include "shell/PWKPreferenceWindowController.h"
#include "support/RgbWithin.h"
#include "support/ScopedApplicationFont.h"

namespace {

class CountingPane : public PreferenceBaseViewController {
public:
    CountingPane(int index, std::vector<int>* log) : index_(index), log_(log) { resize(420, 300); }
    void storeSetting() override { log_->push_back(index_); }

private:
    int index_;
    std::vector<int>* log_;
};

QPixmap Swatch(QColor colour) {
    QPixmap p(24, 24);
    p.fill(colour);
    return p;
}

// A runner that plays a person: does `act` with the window shown, then closes it (or not).
class ActingRunner : public ModalRunner {
public:
    ActingRunner() { previous_ = InstallModalRunner(this); }
    ~ActingRunner() override { InstallModalRunner(previous_); }
    int runModal(QDialog& dialog) override {
        ++runs;
        dialog.show();
        if (act) {
            act(dialog);
        }
        if (closeWindow) {
            dialog.close();
        }
        return dialog.result();
    }
    std::function<void(QDialog&)> act;
    bool closeWindow = true;
    int runs = 0;

private:
    ModalRunner* previous_ = nullptr;
};

std::array<int, 3> Rgb(const QImage& image, QPoint at) {
    const QRgb c = image.pixel(at);
    return {qRed(c), qGreen(c), qBlue(c)};
}

class PreferenceWindowTest : public ::testing::Test {
protected:
    std::optional<fwtest::ScopedApplicationFont> font_;
    void SetUp() override {
        font_.emplace(QFont(QStringLiteral("DejaVu Sans")));
        const char* titles[] = {"General", "Folder", "Editor", "GPU Setting"};
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        std::vector<PWKPreferenceObject> preferences;
        for (int i = 0; i < 4; ++i) {
            auto* pane = new CountingPane(i, &stored);
            pane->setObjectName(QStringLiteral("pane%1").arg(i));
            panes.push_back(pane);
            preferences.emplace_back(Swatch(colours[i].darker()), Swatch(colours[i]),
                                     i == 1 ? std::optional<QString>() : std::optional<QString>(titles[i]), pane);
        }
        window = std::make_unique<PWKPreferenceWindowController>(std::move(preferences));
    }
    // Where row `row`'s cell lies in the window.
    QRect RowInWindow(int row) {
        QWidget* cell = window->viewForRow(row);
        return QRect(cell->mapTo(window.get(), QPoint(0, 0)), cell->size());
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QListWidget* list = window->preferenceList();
        const QRect at = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, at.center());
        QCoreApplication::processEvents();
    }
    // The tab fill in the middle of a row and the accent bar at its left edge.
    void ExpectTab(const QImage& shot, int row, bool tab) {
        const QRect r = RowInWindow(row);
        const auto middle = Rgb(shot, r.center());
        const auto edge = Rgb(shot, QPoint(r.left(), r.center().y()));
        EXPECT_EQ(RgbWithin(middle, 0x212121, 2), tab) << "row " << row;
        EXPECT_EQ(RgbWithin(edge, 0xC03737, 2), tab) << "row " << row;
        // The tab leaves 3 px of the list's background above and below it, except at its flared end.
        EXPECT_FALSE(RgbWithin(Rgb(shot, QPoint(r.center().x(), r.top() + 1)), 0x212121, 2)) << "row " << row;
    }
    std::vector<int> stored;
    std::vector<CountingPane*> panes;
    std::unique_ptr<PWKPreferenceWindowController> window;
};

}  // namespace

TEST_F(PreferenceWindowTest, OpensOnTheFirstPaneWithItsRowDrawnAsTheTab) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->selectedRow(), 0);
    EXPECT_EQ(window->preferenceList()->count(), 4);
    EXPECT_EQ(window->preferenceList()->currentRow(), 0);
    EXPECT_TRUE(panes[0]->isVisible());
    EXPECT_FALSE(panes[1]->isVisible());
    EXPECT_EQ(panes[0]->parentWidget(), window->prefereceDetailContainerView());
    EXPECT_EQ(window->prefereceDetailContainerView()->size(),
              QSize(PWKPreferenceWindowController::kPaneAreaWidth, PWKPreferenceWindowController::kPaneAreaHeight));
    EXPECT_EQ(window->preferenceList()->visualItemRect(window->preferenceList()->item(1)).height(), 54);

    const QImage shot = window->grab().toImage();
    ExpectTab(shot, 0, true);
    for (int row = 1; row < 4; ++row) {
        ExpectTab(shot, row, false);
    }
    // Titles: the selected one light, the others grey; the row without a title is empty.
    EXPECT_EQ(window->viewForRow(0)->titleLabel()->text(), QStringLiteral("General"));
    EXPECT_EQ(window->viewForRow(0)->titleLabel()->palette().color(QPalette::WindowText), QColor(0xE6, 0xE6, 0xE6));
    EXPECT_EQ(window->viewForRow(2)->titleLabel()->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(window->viewForRow(1)->titleLabel()->text(), QString());
    // The selected row shows the highlighted icon, the others the normal one.
    EXPECT_EQ(window->viewForRow(0)->iconView()->pixmap().toImage().pixel(3, 3), QColor(Qt::red).rgb());
    EXPECT_EQ(window->viewForRow(3)->iconView()->pixmap().toImage().pixel(3, 3), QColor(Qt::yellow).darker().rgb());
}

TEST_F(PreferenceWindowTest, AClickOnAnotherRowMovesTheTabAndPinsItsPaneToTheTop) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    panes[2]->move(5, 40);  // a pane left lower down by an earlier layout
    ClickRow(2);
    EXPECT_EQ(window->selectedRow(), 2);
    EXPECT_TRUE(panes[2]->isVisible());
    EXPECT_FALSE(panes[0]->isVisible());
    EXPECT_EQ(panes[2]->geometry(), QRect(5, 0, 420, 300));
    const QImage shot = window->grab().toImage();
    ExpectTab(shot, 2, true);
    ExpectTab(shot, 0, false);
    EXPECT_EQ(window->viewForRow(2)->iconView()->pixmap().toImage().pixel(3, 3), QColor(Qt::blue).rgb());
    EXPECT_EQ(window->viewForRow(0)->iconView()->pixmap().toImage().pixel(3, 3), QColor(Qt::red).darker().rgb());
    EXPECT_TRUE(stored.empty()) << "switching panes stores nothing";
}

TEST_F(PreferenceWindowTest, AClickThatLeavesNoSelectionKeepsThePaneAndReselectsItsRow) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ClickRow(3);
    ASSERT_EQ(window->selectedRow(), 3);
    // Ctrl-click on the selected row deselects it in the list; the window keeps row 3.
    ClickRow(3, Qt::ControlModifier);
    EXPECT_EQ(window->selectedRow(), 3);
    EXPECT_EQ(window->preferenceList()->selectedItems().size(), 1);
    EXPECT_EQ(window->preferenceList()->row(window->preferenceList()->selectedItems().first()), 3);
    EXPECT_TRUE(panes[3]->isVisible());
    window->preferenceList()->clearSelection();
    EXPECT_EQ(window->selectedRow(), 3);
    EXPECT_TRUE(window->preferenceList()->item(3)->isSelected());
    ExpectTab(window->grab().toImage(), 3, true);
}

TEST_F(PreferenceWindowTest, ClosingStoresEveryPaneOnceInListOrderAndRefusesQuitMeanwhile) {
    QWidget main;
    main.setGeometry(100, 80, 1600, 1000);
    ActingRunner runner;
    QAction quit;
    quit.setObjectName(QStringLiteral("MyTerminate"));
    QAction other;
    other.setObjectName(QStringLiteral("onApplicationAbout"));
    bool quitAllowed = true;
    bool otherAllowed = false;
    runner.act = [&](QDialog&) {
        ClickRow(2);
        quitAllowed = window->validateMenuItem(&quit);
        otherAllowed = window->validateMenuItem(&other);
    };
    window->showWindow(&main);
    EXPECT_EQ(runner.runs, 1);
    EXPECT_FALSE(quitAllowed);
    EXPECT_TRUE(otherAllowed);
    EXPECT_EQ(stored, (std::vector<int>{0, 1, 2, 3})) << "unseen panes store too, each once";
    // Centred over the main window, then moved inside the screen's available area (this screen is
    // smaller than the main window).
    const QRect available = window->screen()->availableGeometry();
    const QRect centred(PWKPreferenceWindowController::CenteredOrigin(main.geometry(), window->size()), window->size());
    EXPECT_EQ(window->x(), ScreenFit::Place(centred, available).x());
    EXPECT_TRUE(available.contains(QRect(window->pos(), window->size())))
        << window->x() << "," << window->y() << " " << window->width() << "x" << window->height() << " inside "
        << available.x() << "," << available.y() << " " << available.width() << "x" << available.height();
    EXPECT_FALSE(window->isVisible());

    // A second showing stores again; a runner that answers without closing still ends with a store.
    stored.clear();
    runner.act = nullptr;
    runner.closeWindow = false;
    window->showWindow(nullptr);
    EXPECT_EQ(stored, (std::vector<int>{0, 1, 2, 3}));
    window->cancel();
    EXPECT_EQ(stored.size(), 4u) << "closing after the store does not store twice";
}

TEST(PreferenceWindowGeometry, CentresOverTheParentAndDrawsTheFlaredTab) {
    struct Case {
        QRect parent;
        QSize window;
        QPoint origin;
    };
    const Case cases[] = {{QRect(0, 0, 1000, 800), QSize(600, 400), QPoint(200, 200)},
                          {QRect(50, 30, 400, 300), QSize(600, 400), QPoint(-50, -20)},
                          {QRect(10, 10, 601, 401), QSize(600, 400), QPoint(10, 10)}};
    for (const Case& c : cases) {
        EXPECT_EQ(PWKPreferenceWindowController::CenteredOrigin(c.parent, c.window), c.origin);
    }
    const QPainterPath tab = PWKPreferenceTitleView::tabPath(QRectF(0, 0, 200, 54));
    EXPECT_TRUE(tab.contains(QPointF(100, 27)));
    EXPECT_FALSE(tab.contains(QPointF(100, 1.5))) << "3 px inset at the top";
    EXPECT_FALSE(tab.contains(QPointF(100, 52.5))) << "and at the bottom";
    // The right end curves out to the full height; a little further left the inset holds.
    EXPECT_TRUE(tab.contains(QPointF(199.95, 0.8))) << "the right end flares to the full height";
    EXPECT_TRUE(tab.contains(QPointF(199.95, 53.2)));
    EXPECT_TRUE(tab.contains(QPointF(199, 2.9)));
    EXPECT_FALSE(tab.contains(QPointF(197, 1)));
    EXPECT_EQ(PWKPreferenceTitleView::accentBar(54), QRectF(0, 3, 1, 48));
}

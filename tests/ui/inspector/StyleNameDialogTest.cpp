// The style name dialog: trimming and the 32-unit cut (never inside a surrogate pair), the names
// it refuses with a shake and a reason, the question for an existing name, and Cancel; the last
// inside the real modal runner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "inspector/JCustomStyleNameController.h"
#include "support/ScriptedAlerts.h"

namespace {

// Lengths are counted in QString's UTF-16 units, not in visible characters, and trimming has to
// happen on both sides of the cut.
TEST(StyleNameDialog, NamesAreTrimmedAndCutAt32UnitsWithoutSplittingACharacter) {
    const QString forty = QString(40, QChar('a'));
    // The space is the 32nd unit. Cutting at 32 leaves it at the end, so the name must be trimmed
    // again, down to 31 units.
    QString spaceAt32 = QString(31, QChar('b')) + QChar(' ') + QString(8, QChar('c'));
    // The emoji takes units 32 and 33. A plain cut would keep only its first half, so the whole
    // character goes and 31 units remain.
    QString emoji = QString(31, QChar('d')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("ee");
    struct Case {
        QString typed;
        QString name;
    };
    const Case cases[] = {
        {QStringLiteral("  Title  \n"), QStringLiteral("Title")},
        {forty, QString(32, QChar('a'))},
        {spaceAt32, QString(31, QChar('b'))},
        {emoji, QString(31, QChar('d'))},
        {QStringLiteral("   "), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JCustomStyleNameController::CleanName(c.typed), c.name) << c.typed.toStdString();
    }
}

TEST(StyleNameDialog, EmptyAndUnsafeNamesShakeWithAReasonAndKeepTheDialog) {
    JCustomStyleNameController dialog;
    dialog.show();
    EXPECT_FALSE(dialog.doneButton()->isEnabled());
    dialog.inputTextField()->setText(QStringLiteral("   "));
    // The button reacts to the raw text, so blanks enable it. The trimmed name is judged only in
    // shouldDone.
    EXPECT_TRUE(dialog.doneButton()->isEnabled());
    // The expected value is an optional that holds false. An empty optional would not compare
    // equal.
    EXPECT_EQ(dialog.shouldDone(), std::optional<bool>(false));
    EXPECT_EQ(dialog.shakeCount(), 1);
    EXPECT_FALSE(dialog.reasonLabel()->isHidden());

    int asked = 0;
    // Counts the lookups and reports every name as new, so a refusal below can come only from the
    // name itself.
    dialog.setStyleNameExistBlock([&asked](const QString&) {
        ++asked;
        return false;
    });
    // The last entry holds a tab in its middle, where trimming does not remove it.
    for (const char* bad : {"a/b", "a\\b", ".", "..", "tab\there"}) {
        dialog.inputTextField()->setText(QString::fromLatin1(bad));
        EXPECT_TRUE(dialog.reasonLabel()->isHidden()) << "typing clears the reason";
        EXPECT_EQ(dialog.shouldDone(), std::optional<bool>(false)) << bad;
        EXPECT_FALSE(dialog.reasonLabel()->text().isEmpty());
        EXPECT_FALSE(dialog.reasonLabel()->text().contains(QChar('\n')));
    }
    // One shake for the blanks and one for each of the five bad names.
    EXPECT_EQ(dialog.shakeCount(), 6);
    EXPECT_EQ(asked, 0) << "a refused name never reaches the preset store";
    // A dot is refused only when the name is just "." or "..", not inside a longer name.
    dialog.inputTextField()->setText(QStringLiteral("a.b"));
    EXPECT_EQ(dialog.shouldDone(), std::optional<bool>(true));
}

TEST(StyleNameDialog, AnExistingNameAsksWhetherToReplaceIt) {
    JCustomStyleNameController dialog;
    ScriptedAlerts alerts;
    // Answers are used up in order: first Cancel, which keeps the dialog and its text, then OK,
    // which accepts the same name.
    alerts.answers = {1001, 1000};
    dialog.setAlertService(&alerts);
    dialog.setStyleNameExistBlock([](const QString& name) { return name == QStringLiteral("Mine"); });
    dialog.inputTextField()->setText(QStringLiteral("Mine"));
    EXPECT_EQ(dialog.shouldDone(), std::optional<bool>(false));  // Cancel
    EXPECT_EQ(dialog.inputTextField()->text(), QStringLiteral("Mine"));
    EXPECT_EQ(dialog.shouldDone(), std::optional<bool>(true));  // OK
    ASSERT_EQ(alerts.texts.size(), 2u);
    EXPECT_NE(alerts.texts[0].find("Style Exists!"), std::string::npos);
    EXPECT_NE(alerts.texts[0].find("Replace Exist Style?"), std::string::npos);
    EXPECT_EQ(alerts.buttonSets[0], (std::vector<std::string>{"OK", "Cancel"}));
    dialog.inputTextField()->setText(QStringLiteral("Other"));
    EXPECT_EQ(dialog.shouldDone(), std::optional<bool>(true));
    // A name the block does not know is accepted without a question, so the count stays at two.
    EXPECT_EQ(alerts.texts.size(), 2u);
}

TEST(StyleNameDialog, CancelClosesTheRealModalRunnerWithAnEmptyName) {
    JCustomStyleNameController* dialog = nullptr;
    // The factory gives the dialog away to the runner. The raw pointer kept here is valid only
    // while its owner keeps the dialog alive.
    auto runner = JRunModalWindowController::LoadWithViewController([&dialog] {
        auto made = std::make_unique<JCustomStyleNameController>();
        dialog = made.get();
        return std::unique_ptr<JRunModalProtocol>(std::move(made));
    });
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(dialog, nullptr);
    int tries = 0;
    // presentForWindow blocks until the dialog closes, so the clicks must come from a timer that
    // was started before it and fires inside the modal loop.
    QTimer clicker;
    clicker.setInterval(50);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        // A way out after about 5 s (100 ticks of 50 ms), so a dialog that does not close fails
        // the check on tries instead of hanging the run.
        if (++tries > 100) {
            runner->abortPresentWindow();
            return;
        }
        if (tries == 2) {
            dialog->inputTextField()->setText(QStringLiteral("   "));
            dialog->doneButton()->click();  // shakes, stays
        }
        // Two ticks after the refused Done. Cancel is clicked only if the window is still visible,
        // that is, if the blank name did not close it.
        if (tries == 4 && runner->isVisible()) {
            dialog->cancelButton()->click();
        }
    });
    clicker.start();
    runner->presentForWindow(nullptr);
    clicker.stop();
    EXPECT_LT(tries, 100) << "the dialog did not close";
    EXPECT_EQ(dialog->shakeCount(), 1);
    EXPECT_TRUE(dialog->userCancelAction());
    EXPECT_EQ(dialog->getText(), QString());
}

}  // namespace

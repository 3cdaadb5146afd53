// The in-app log collector and its window, and the about window (offscreen; the engine's real log
// sink feeds the collector, also from a worker thread).

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "app/AppLog.h"
#include "base/CLog.h"
#include "base/LanguageBundle.h"
#include "controls/ModalRunner.h"
#include "controls/TitleColorButtons.h"
#include "shell/AppLogger.h"
#include "shell/LAboutWindowController.h"
#include "shell/LogWindowController.h"
#include "shell/WebService.h"
#include "support/SpinEventLoop.h"
#include "controls/AppInfo.h"
#include "controls/WebLinks.h"
#include "support/RecordingLinks.h"
#include "support/ScopedApplicationFont.h"
#include "support/ScratchDir.h"
#include "util/MainThread.h"

namespace {

// Follows a log line from its adding to its text and colour in a view, then checks where the log
// window opens and how the about window fills its labels, opens links and runs modally. AppLogger
// keeps its own list of lines and writes them to the one view attached, so the tests compare log()
// with the blocks of that view's document. Lines from another thread reach the list only while the
// main event loop runs. Both fixtures replace state shared by the process, such as the in-app
// logger, the link opener, the hosts and the defaults file, and have to put it back for the tests
// that follow.
QStringList ViewLines(const QPlainTextEdit& view) {
    return view.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Reads the colour of the block's first piece of text, which is enough because a line is written
// in one colour. Blocks count from 0, and the block must exist and hold text.
QColor LineColour(const QPlainTextEdit& view, int block) {
    const QTextBlock b = view.document()->findBlockByNumber(block);
    return b.begin().fragment().charFormat().foreground().color();
}

// Each test's own logger takes over as the in-app log. TearDown runs before members are destroyed,
// so the shared instance has the role back before this logger goes away.
class AppLoggerTest : public ::testing::Test {
protected:
    void SetUp() override { logger.installAsInAppLog(); }
    void TearDown() override { AppLogger::Instance().installAsInAppLog(); }
    AppLogger logger;
};

}  // namespace

TEST_F(AppLoggerTest, EarlierLinesShowWhenAViewAttachesLaterOnesFollowAndReattachingDuplicatesNothing) {
    logger.add(QStringLiteral("one\n"), Qt::green);
    logger.add(QStringLiteral("<b>two</b> & more\n"), Qt::red);
    QPlainTextEdit view;
    logger.setDisplayView(&view);
    EXPECT_EQ(ViewLines(view), QStringList({"one", "<b>two</b> & more"}));  // markup stays literal
    logger.add(QStringLiteral("three\n"), Qt::yellow);
    EXPECT_EQ(ViewLines(view), QStringList({"one", "<b>two</b> & more", "three"}));
    // Block 1 was added before the view was attached and block 2 after it, so both the replay and
    // the live path must keep the colour.
    EXPECT_EQ(LineColour(view, 1), QColor(Qt::red));
    EXPECT_EQ(LineColour(view, 2), QColor(Qt::yellow));
    // Attaching the same view again must leave three lines; a plain replay would make six.
    logger.setDisplayView(&view);
    EXPECT_EQ(ViewLines(view).size(), 3);
    // Another view takes all of it.
    QPlainTextEdit other;
    logger.setDisplayView(&other);
    EXPECT_EQ(ViewLines(other).size(), 3);
    // Clearing empties both the list and the attached view.
    logger.clear();
    EXPECT_TRUE(other.toPlainText().isEmpty());
    EXPECT_TRUE(logger.log().empty());
}

TEST_F(AppLoggerTest, ClearWithoutAViewLeavesALaterViewEmpty) {
    logger.add(QStringLiteral("before"), Qt::green);
    logger.clear();
    QPlainTextEdit view;
    logger.setDisplayView(&view);
    EXPECT_TRUE(view.toPlainText().isEmpty());
    // A view that goes away detaches itself.
    {
        QPlainTextEdit gone;
        logger.setDisplayView(&gone);
    }
    // The view was destroyed at the end of its scope, so the logger must hold null here. The next
    // add would otherwise write to a widget that no longer exists.
    EXPECT_EQ(logger.displayView(), nullptr);
    logger.add(QStringLiteral("after"), Qt::green);
    // One line, since "before" went with the clear and "after" is kept even with no view attached.
    EXPECT_EQ(logger.log().size(), 1u);
}

TEST_F(AppLoggerTest, LinesFromAWorkerThreadArriveInOrderColouredByLevelThroughTheEngineSink) {
    // The worker's lines are handed over to the main thread, where the view may be touched. This
    // needs the dispatcher in place before the first line.
    InstallMainThreadDispatcher();
    // Any running log is ended first, so the sink is set while no log is active and the new one
    // starts with it.
    CLogEnd();
    CLogSetLogFunc(&AppLogSink);
    CLogStart(LOG_DEBUG, 1024);
    QPlainTextEdit view;
    logger.setDisplayView(&view);
    std::thread worker([] {
        FW_LOG(LOG_ERROR, "first %d", 1);
        FW_LOG(LOG_WARN, "second <%s>", "file.mp4");
        FW_LOG(LOG_INFO, "third");
        FW_LOG(LOG_DEBUG, "fourth");
    });
    // After the join all four lines have been issued, but they still need the event loop below to
    // arrive in the list.
    worker.join();
    ASSERT_TRUE(SpinUntil([&] { return logger.log().size() >= 4; }, 5000));
    // Log and sink are shut down before the local view goes out of scope and before a failed
    // ASSERT below can leave the test.
    CLogEnd();
    CLogSetLogFunc(nullptr);
    const QStringList lines = ViewLines(view);
    ASSERT_EQ(lines.size(), 4);
    struct Want {
        const char* text;
        QColor colour;
    };
    const Want wants[] = {{"[ERR] first 1", QColor(0xE0, 0, 0)},
                          {"[WARN] second <file.mp4>", QColor(0xE0, 0xC0, 0)},
                          {"[INFO] third", QColor(0, 0xA0, 0)},
                          {"[DBG] fourth", QColor(0xC0, 0xC0, 0xC0)}};
    for (int i = 0; i < 4; ++i) {
        // Only the end of the line is compared, which leaves room for anything the log writes
        // ahead of the level tag.
        EXPECT_TRUE(lines[i].endsWith(QString::fromLatin1(wants[i].text))) << lines[i].toStdString();
        EXPECT_EQ(LineColour(view, i), wants[i].colour) << i;
    }
}

TEST_F(AppLoggerTest, KeepsTheNewest100000LinesAndANote) {
    QPlainTextEdit view;
    logger.setDisplayView(&view);
    for (int i = 0; i < 120000; ++i) {
        logger.add(QStringLiteral("line %1").arg(i), Qt::green);
    }
    ASSERT_EQ(logger.log().size(), AppLogger::kMaxLines);
    EXPECT_EQ(logger.droppedLines(), 20000u);
    EXPECT_EQ(logger.log().front().text, "line 20000");
    // The attached view lets its oldest lines go in steps: at most 100,000 under its note, the newest last.
    const size_t shown = logger.viewLines();
    EXPECT_LE(shown, AppLogger::kMaxLines);
    // The view drops lines in batches, so it may hold somewhat fewer than the limit, but never a
    // whole batch of kTrimLines fewer.
    EXPECT_GT(shown, AppLogger::kMaxLines - AppLogger::kTrimLines);
    // No line may be lost from the count: each is either still shown or counted as dropped.
    EXPECT_EQ(logger.viewDroppedLines() + shown, 120000u);
    // The extra block is the note, which sits in block 0; the first real line is therefore block
    // 1.
    EXPECT_EQ(static_cast<size_t>(view.document()->blockCount()), shown + 1);
    EXPECT_EQ(view.document()->firstBlock().text(), AppLogger::droppedNote(logger.viewDroppedLines()));
    EXPECT_EQ(view.document()->findBlockByNumber(1).text(), QStringLiteral("line %1").arg(120000 - shown));
    EXPECT_EQ(view.document()->lastBlock().text(), "line 119999");
    // An undo history would keep the trimmed text in memory and defeat the limit.
    EXPECT_FALSE(view.document()->isUndoAvailable());
    // A view attached now shows the collector's 100,000 under its note.
    QPlainTextEdit later;
    logger.setDisplayView(&later);
    EXPECT_EQ(later.document()->blockCount(), 100001);
    EXPECT_EQ(later.document()->firstBlock().text(), AppLogger::droppedNote(20000));
    EXPECT_EQ(later.document()->findBlockByNumber(1).text(), "line 20000");
    // The view keeps trimming from there, its note renewed.
    for (int i = 120000; i < 121500; ++i) {
        logger.add(QStringLiteral("line %1").arg(i), Qt::green);
    }
    EXPECT_LE(logger.viewLines(), AppLogger::kMaxLines);
    EXPECT_EQ(later.document()->firstBlock().text(), AppLogger::droppedNote(logger.viewDroppedLines()));
    EXPECT_EQ(later.document()->lastBlock().text(), "line 121499");
    // The old note must be replaced and not joined by a second one, or the block count would
    // exceed the lines by more than one.
    EXPECT_EQ(static_cast<size_t>(later.document()->blockCount()), logger.viewLines() + 1);
}

TEST(LogWindow, TheKeptWindowFloatsAndShowsTheSharedCollectorsLines) {
    // The shared collector may hold lines from earlier tests, so it is emptied before its exact
    // content is checked.
    AppLogger::Instance().clear();
    AppLogger::Instance().add(QStringLiteral("start-up line"), Qt::green);
    QWidget main;
    LogWindowController* window = showLogWindow(&main);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowFlags() & Qt::Tool);
    EXPECT_TRUE(window->textview()->isReadOnly());
    EXPECT_EQ(ViewLines(*window->textview()), QStringList({"start-up line"}));
    EXPECT_EQ(showLogWindow(&main), window);  // kept
    // The second call attaches the same view again and must not repeat the line.
    EXPECT_EQ(ViewLines(*window->textview()).size(), 1);
    window->clearButton()->click();
    EXPECT_TRUE(AppLogger::Instance().log().empty());
}

// The log window opens beside the main window inside the screen's usable area (here 0,28 to
// 1920,1080: a panel above): on the side with room, over the window's lower right corner (clear of
// its title and menus) when neither side has room, never above the area's top nor past its edges.
TEST(LogWindow, OpensBesideTheMainWindowInsideTheUsableArea) {
    const QRect available(0, 28, 1920, 1052);
    const QSize size(720, 420);
    // Worked cases for a 720 x 420 window. Room on the right: 100 + 1000 = 1100, and 1100 + 720
    // ends at 1820. Only on the left: 800 - 720 = 80. On neither side: the lower right corners
    // meet, so 1500 - 720 = 780 and 600 - 420 = 180. Too low: y is pulled up from 900 to 1080 -
    // 420 = 660.
    const struct {
        const char* what;
        QRect main;
        QPoint at;
    } cases[] = {
        {"room on the right", QRect(100, 100, 1000, 700), QPoint(1100, 100)},
        {"room on the left only", QRect(800, 200, 1000, 700), QPoint(80, 200)},
        {"filling the area", QRect(0, 28, 1920, 1052), QPoint(1200, 660)},
        {"above the area's top", QRect(1000, 0, 200, 300), QPoint(1200, 28)},
        {"low on the screen", QRect(100, 900, 300, 150), QPoint(400, 660)},
        {"wider than both sides", QRect(500, 100, 1000, 500), QPoint(780, 180)},
    };
    for (const auto& c : cases) {
        const QPoint at = PlaceBesideWindow(c.main, size, available);
        EXPECT_EQ(at, c.at) << c.what;
        EXPECT_TRUE(available.contains(QRect(at, size))) << c.what;
    }
    // A window larger than the area is held to it.
    EXPECT_EQ(PlaceBesideWindow(QRect(0, 28, 100, 100), QSize(3000, 2000), available), available.topLeft());
}

namespace {

// Holds the about window's surroundings still: a fixed font because label widths decide positions,
// a defaults file in the scratch folder because the language is read from it, and recorders in
// place of real link opening. The opener and delegate are passed as pointers to members, so
// TearDown must withdraw them before the members are destroyed.
class AboutWindow : public ::testing::Test {
protected:
    std::optional<fwtest::ScopedApplicationFont> font_;
    void SetUp() override {
        font_.emplace(QFont(QStringLiteral("DejaVu Sans")));
        SetUserDefaultsFile(QString::fromStdString(scratch / "defaults.ini"));
        SetUrlOpener(&opener);
        SetAppLinkDelegate(&links);
        // The first two hosts are the main and the Japanese site, the third stays empty, and the
        // last entry is the feedback address.
        SetServiceHostsForTesting({QStringLiteral("www.main.test"), QStringLiteral("www.ja.test"), QString(),
                                   QStringLiteral("help@main.test")});
    }
    void TearDown() override {
        SetServiceHostsForTesting({});
        SetUrlOpener(nullptr);
        SetAppLinkDelegate(nullptr);
        // Points the defaults at another file, so a language stored by one test is not read by
        // what runs next.
        SetUserDefaultsFile(QString::fromStdString(scratch / "gone.ini"));
    }
    ScratchDir scratch;
    fwtest::RecordingOpener opener;
    fwtest::FakeLinkDelegate links;
    static LAboutWindowController::Facts At(int year, QString date = QStringLiteral("Dec 17, 2026")) {
        LAboutWindowController::Facts facts;
        facts.version = QStringLiteral("1.4.2");
        facts.buildDate = std::move(date);
        // The year is captured by value because the callback is called after At() has returned.
        facts.today = [year] { return QDate(year, 6, 1); };
        return facts;
    }
};

// Stands in for the modal loop: it counts the run and returns at once, without showing the dialog
// or waiting.
class ClosingRunner : public ModalRunner {
public:
    int runModal(QDialog& dialog) override {
        ++runs;
        shown = &dialog;
        return QDialog::Rejected;
    }
    int runs = 0;
    QDialog* shown = nullptr;
};

}  // namespace

TEST_F(AboutWindow, FillsItsLabelsAndPlacesTheDateWithItsMark) {
    struct Case {
        int year;
        const char* copyrightYear;
    };
    for (const Case& c : {Case{2019, "2021"}, Case{2020, "2021"}, Case{2030, "2030"}}) {
        LAboutWindowController about(At(c.year));
        EXPECT_TRUE(about.copyrightLabel()->text().contains(QLatin1String(c.copyrightYear))) << c.year;
        EXPECT_FALSE(about.copyrightLabel()->text().contains(QLatin1String("%@")));
    }
    LAboutWindowController about(At(2026));
    EXPECT_EQ(about.versionLabel()->text(), "Version: 1.4.2");
    EXPECT_EQ(about.buildDateLabel()->text(), "Release Date: Dec 17, 2026");
    for (const QString& date : {QStringLiteral("Dec 17, 2026"),
                                QStringLiteral("Mittwoch, 17. Dezember 2026 um 15:20 Mitteleuropäische Zeit")}) {
        LAboutWindowController placed(At(2026, date));
        const QRect label = placed.buildDateLabel()->geometry();
        // The date's right edge is fixed 40 short of the content width, so a longer date grows to
        // the left and takes the mark along, 12 to the left of the label.
        EXPECT_EQ(label.x() + label.width(), LAboutWindowController::kContentWidth - 40) << date.toStdString();
        EXPECT_EQ(placed.dotImageView()->x(), label.x() - 12);
    }
    EXPECT_EQ(about.homeBtn()->x(), about.visitLabel()->x() + about.visitLabel()->width() + 3);
    // Only the close button in the title bar.
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Text without the placeholder comes back unchanged, with nothing appended.
    EXPECT_EQ(LAboutWindowController::fillPlaceholder(QStringLiteral("Version"), QStringLiteral("1")), "Version");
    // Only %@ is replaced, and neither "%1" in the text nor "%2" in the value counts as an
    // argument. QString::arg would have filled in the "%1".
    EXPECT_EQ(LAboutWindowController::fillPlaceholder(QStringLiteral("v%@ (%1)"), QStringLiteral("%2")),
              "v%2 (%1)");
}

TEST_F(AboutWindow, HomeLinkFollowsTheLanguageWhileItsTitleStaysTheMainSite) {
    for (const char* language : {"en", "ja", "zh-Hans"}) {
        // Stored before the window is built, so that the window and the link it opens both see the
        // language.
        UserDefaults().setValue(QStringLiteral("AppleLanguages"), QStringList{QString::fromLatin1(language)});
        LAboutWindowController about(At(2026));
        EXPECT_EQ(about.homeBtn()->text(), "https://www.main.test") << language;
        opener.opened.clear();
        about.homeBtn()->click();
        ASSERT_EQ(opener.opened.size(), 1) << language;
        // The trace suffix joins the page link first and the whole is then encoded, so the link's
        // own separators cannot be taken for parts of the outer address.
        const QString jump = QString::fromLatin1(
            QUrl::toPercentEncoding(AppendTraceSuffix(HomePageLink(), QStringLiteral("about"))));
        EXPECT_EQ(opener.opened[0], QStringLiteral("https://r.test/go?fui=about&ev=licl&jump=%1").arg(jump));
        // Only "ja" leads to the Japanese host; "zh-Hans" goes to the main one like "en".
        EXPECT_EQ(HomePageLink().contains(QLatin1String("www.ja.test")), QString::fromLatin1(language) == "ja");
    }
    LAboutWindowController about(At(2026));
    opener.opened.clear();
    about.feedbackButton()->click();
    EXPECT_EQ(opener.opened, QStringList({"mailto:help@main.test"}));
    // Nothing configured: no link, no mail.
    SetServiceHostsForTesting({});
    LAboutWindowController bare(At(2026));
    EXPECT_TRUE(bare.homeBtn()->isHidden());
    EXPECT_TRUE(bare.feedbackButton()->isHidden());
    opener.opened.clear();
    // The hidden buttons cannot be clicked, so the handlers are called directly. They must do
    // nothing by themselves when no host or address is set.
    bare.onClickAppHomeButton();
    bare.onSendFeedback();
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(AboutWindow, ATranslationWithoutThePlaceholderShowsItsTextAlone) {
    const std::string bundle = scratch / "bundle";
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle + "/de.json") << R"json({"Version: %@": "Versionsinfo", "Release Date: %@": "Datum: %@ (Build)",
        "Copyright © %@ Morvanta. All rights reserved.": "Alle Rechte vorbehalten", "Visit us at": "Besuchen Sie"})json";
    // The language is chosen before the load, which picks the table for the current language.
    SetLanguageBundleLanguage("de");
    ASSERT_TRUE(LoadLanguageBundle(bundle));
    LAboutWindowController about(At(2026));
    // The labels took their texts when the window was built, so the shared language can go back to
    // English before they are checked.
    SetLanguageBundleLanguage("en");
    LoadLanguageBundle(bundle);  // no English table: keys stay keys
    EXPECT_EQ(about.versionLabel()->text(), "Versionsinfo");
    EXPECT_EQ(about.buildDateLabel()->text(), "Datum: Dec 17, 2026 (Build)");
    EXPECT_EQ(about.copyrightLabel()->text(), "Alle Rechte vorbehalten");
    EXPECT_EQ(about.visitLabel()->text(), "Besuchen Sie");
    EXPECT_EQ(about.homeBtn()->text(), "https://www.main.test");
    EXPECT_EQ(about.homeBtn()->x(), about.visitLabel()->x() + about.visitLabel()->width() + 3);
}

TEST_F(AboutWindow, RunsModallyAndClosingEndsTheRun) {
    ClosingRunner scripted;
    ModalRunner* previous = InstallModalRunner(&scripted);
    showAboutWindow(nullptr, At(2026));
    // The real runner has to be back before the second half, or showWindow would end in the
    // scripted one without any loop.
    InstallModalRunner(previous);
    EXPECT_EQ(scripted.runs, 1);
    // The real modal loop: closing the window (its close button, or cancel) returns.
    LAboutWindowController about(At(2026));
    bool ran = false;
    // Fires inside the modal loop and notes whether the window is visible before cancelling it.
    // With the window as context the timer cannot fire after it is destroyed.
    QTimer::singleShot(50, &about, [&] {
        ran = about.isVisible();
        about.cancel();
    });
    // A second way out after five seconds: if cancel did not end the loop, the test would fail on
    // the elapsed time and not hang.
    QTimer::singleShot(5000, &about, [&] { about.done(QDialog::Rejected); });
    QElapsedTimer clock;
    clock.start();
    about.showWindow(nullptr);
    EXPECT_TRUE(ran);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_FALSE(about.isVisible());
}

// The application menu: the tag table, the general rule (hardware test, sheets, modal windows, no
// editor yet), keys from the shortcut table, the Language submenu with its relaunch, the
// translation of every title, the link and tooltip answers, feedback and the update check, and the
// relaunch helper that waits for the old process.
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>

#include "SpineFixture.h"
#include "base/LanguageBundle.h"
#include "bridge/AppConfWrapper.h"
#include "shell/AppMenus.h"
#include "shell/Relaunch.h"
#include "shell/VE2ViewController.h"
#include "shell/VEResolutionPickWindowController.h"

namespace {

// Each row hands one tag and one set of facts to MenuItemEnabled directly, so the enabling rules
// are checked without launching the application or building a menu.
TEST(SpineMenuRules, TheTagTable) {
    // The baseline is an editor that exists and every other fact at its default. A plain
    // MenuFacts() has no editor, which is why the "untagged, no editor" row can use it as it is
    // and expect a disabled item.
    MenuFacts ready;
    ready.editorExists = true;
    // The lambda holds its own copy of the baseline and changes a further copy for each call, so a
    // fact set for one row cannot leak into the next.
    const auto with = [ready](auto change) {
        MenuFacts facts = ready;
        change(facts);
        return facts;
    };
    struct Case {
        const char* what;
        int tag;
        MenuFacts facts;
        bool enabled;
    };
    // Three kinds of rule meet here. Some tags need their own fact: split all needs splitAllValid.
    // Export video and audio is satisfied by audio alone, while export video is not. The general
    // rule outranks both: splitAllValid together with modalWindow still gives false. Tag 0 has no
    // rule of its own and so shows the general rule by itself.
    const Case cases[] = {
        {"ripple delete, none selected", MenuTag::kRippleDelete, ready, false},
        {"ripple delete, one on an audio track", MenuTag::kRippleDelete,
         with([](MenuFacts& f) { f.rippleDeleteValid = true; }), true},
        {"ripple delete, one on the video track or two", MenuTag::kRippleDelete, ready, false},
        {"split selected", MenuTag::kSplitSelected, with([](MenuFacts& f) { f.splitSelectedValid = true; }), true},
        {"split selected refused", MenuTag::kSplitSelected, ready, false},
        {"split all", MenuTag::kSplitAll, with([](MenuFacts& f) { f.splitAllValid = true; }), true},
        {"split all refused", MenuTag::kSplitAll, ready, false},
        {"previous frame", MenuTag::kPreviousFrame, ready, true},
        {"previous frame, typing", MenuTag::kPreviousFrame, with([](MenuFacts& f) { f.textInputFocused = true; }), false},
        {"next frame, typing", MenuTag::kNextFrame, with([](MenuFacts& f) { f.textInputFocused = true; }), false},
        {"export, empty timeline", MenuTag::kExportVideoAudio, ready, false},
        {"export video, empty timeline", MenuTag::kExportVideo, ready, false},
        {"export audio, empty timeline", MenuTag::kExportAudio, ready, false},
        {"export, audio only", MenuTag::kExportVideoAudio, with([](MenuFacts& f) { f.playerHasAudio = true; }), true},
        {"export video, audio only", MenuTag::kExportVideo, with([](MenuFacts& f) { f.playerHasAudio = true; }), false},
        {"export audio, video only", MenuTag::kExportAudio, with([](MenuFacts& f) { f.playerHasVideo = true; }), false},
        {"import", MenuTag::kImportMedia, ready, true},
        {"play", MenuTag::kPlayPause, ready, true},
        {"untagged", 0, ready, true},
        {"import, hardware test", MenuTag::kImportMedia, with([](MenuFacts& f) { f.hardwareTesting = true; }), false},
        {"untagged, no editor", 0, MenuFacts(), false},
        {"untagged, sheet", 0, with([](MenuFacts& f) { f.sheetAttached = true; }), false},
        {"untagged, modal window", 0, with([](MenuFacts& f) { f.modalWindow = true; }), false},
        {"split all valid but modal", MenuTag::kSplitAll,
         with([](MenuFacts& f) { f.splitAllValid = true; f.modalWindow = true; }), false},
    };
    // The facts are plain values and the rows are independent, so their order does not matter; the
    // printed text tells which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(MenuItemEnabled(c.tag, c.facts), c.enabled) << c.what;
    }
    // Event 0 is a real answer, the one for import, so a caller has to compare with -1 to learn
    // that a tag has no editor event; testing for zero would lose the import item.
    EXPECT_EQ(MenuTagEditorEvent(MenuTag::kImportMedia), 0);
    EXPECT_EQ(MenuTagEditorEvent(MenuTag::kExportAudio), 7);
    EXPECT_EQ(MenuTagEditorEvent(MenuTag::kUserGuide), -1);
}

// Both halves of a relaunch are covered: filtering the arguments and starting the helper, then the
// helper's own wait. The starter is passed in as a function, so no second program is launched
// here.
TEST(SpineRelaunch, OptionsAndWaiting) {
    // Of the eight arguments three survive. The two project files go, and so do --exit-after-show
    // and --relaunch-after, the latter together with its value 12. The option -platform keeps its
    // value xcb although that word has no dash of its own.
    EXPECT_EQ(RelaunchOptions({"--exit-after-show", "/home/me/Demo.mfw", "-platform", "xcb", "--relaunch-after", "12",
                               "Other.fwd", "-reverse"}),
              (QStringList{"-platform", "xcb", "-reverse"}));
    // Each entry is the program followed by its arguments in one list, so a single comparison
    // checks both and the size of the vector counts the starts.
    std::vector<QStringList> calls;
    const DetachedStarter record = [&calls](const QString& program, const QStringList& arguments) {
        calls.push_back(QStringList{program} + arguments);
        return true;
    };
    // The pid 4242 is merely turned into text here. It comes right after --relaunch-after, ahead
    // of the options that are carried over.
    EXPECT_TRUE(StartRelaunchHelper("/opt/fw/bin/framewick", 4242, {"-platform", "xcb"}, record));
    // The check is an ASSERT because the next line reads element 0, which must exist.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (QStringList{"/opt/fw/bin/framewick", "--relaunch-after", "4242", "-platform", "xcb"}));

    // The helper waits for the old process, then starts only its own program, without paths.
    // The old process is started with posix_spawn, not QProcess: Qt starts its children with a
    // clone that shares the parent's memory, and the thread sanitizer's handling of that clone
    // leaves the calling thread's lock tracking switched off for the rest of the process, which
    // then reports races under locks in every later test of the batch.
    calls.clear();
    // posix_spawnp takes an array of non-const char pointers, so the words live in writable arrays
    // rather than in string literals; the null pointer marks the end of the list.
    char sleepName[] = "sleep";
    char sleepTime[] = "0.3";
    char* sleepArgs[] = {sleepName, sleepTime, nullptr};
    pid_t sleeper = -1;
    ASSERT_EQ(0, posix_spawnp(&sleeper, sleepName, nullptr, nullptr, sleepArgs, environ));
    // The clock starts after the spawn, so a little of the 300 ms sleep may already be over. The
    // lower bound of 250 ms below leaves 50 ms for that and still proves that the helper waited.
    QElapsedTimer timer;
    timer.start();
    // The helper filters its arguments as well: the path in front is gone from the recorded call,
    // while -platform and xcb pass through. The result 0 means that the wait ended and the program
    // was started.
    EXPECT_EQ(RunRelaunchHelper("/opt/fw/bin/framewick", sleeper, {"/tmp/evil.sh", "-platform", "xcb"}, record), 0);
    EXPECT_GE(timer.elapsed(), 250);
    int status = 0;
    // A signal can interrupt waitpid, so EINTR repeats the call and any other error ends the loop.
    // Collecting the child here leaves no zombie behind for the rest of the test program.
    while (waitpid(sleeper, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (QStringList{"/opt/fw/bin/framewick", "-platform", "xcb"}));

    // A process that does not exist: at once.
    calls.clear();
    timer.restart();
    EXPECT_EQ(RunRelaunchHelper("/opt/fw/bin/framewick", 4194000, {}, record), 0);
    EXPECT_LT(timer.elapsed(), 200);
    EXPECT_EQ(calls.size(), 1u);
    // One that outlives the wait: nothing is started.
    calls.clear();
    // This process's own pid is certain to stay alive during the call, so the wait can end only by
    // reaching the limit of 100 passed as the last argument. The result is then 1 instead of 0.
    EXPECT_EQ(RunRelaunchHelper("/opt/fw/bin/framewick", getpid(), {}, record, 100), 1);
    EXPECT_TRUE(calls.empty());
}

// The menu tests share two steps: bring the application up as far as a visible editor, then
// validate the whole menu and read the result by object name.
class SpineMenusTest : public SpineFixture {
protected:
    // The editor comes up while the event loop runs, so the loop is spun until it is visible.
    // Before that the general rule keeps the items disabled and the tests would measure the wrong
    // thing.
    void LaunchReady() {
        ASSERT_TRUE(LaunchToWindow());
        ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController()->isVisible(); }));
    }
    // Validation comes first because isEnabled() returns what the last validation left behind. The
    // result is a snapshot and has to be taken again after each change of state. Looking up a name
    // that no item has yields false, so a name in an EXPECT_FALSE must match the menu exactly.
    std::map<QString, bool> EnabledStates() {
        delegate->validateMenuItems();
        std::map<QString, bool> states;
        for (QAction* item : delegate->allMenuActions()) {
            states[item->objectName()] = item->isEnabled();
        }
        return states;
    }
    // One snapshot is taken and every item in it is checked, so a single exception to the general
    // rule fails with both the reason and the item's name.
    void ExpectAllDisabled(const char* why) {
        for (const auto& [name, enabled] : EnabledStates()) {
            EXPECT_FALSE(enabled) << why << ": " << name.toStdString();
        }
    }
};

// The general rule is followed through a running application: no editor yet, then a dialog on the
// editor's window, then an application-wide one. After each dialog the feedback item must come
// back, which shows that the block is lifted again.
TEST_F(SpineMenusTest, EverythingWaitsForSheetsModalWindowsAndTheEditor) {
    // Launch() is used instead of LaunchReady(), because the next checks need the moment at which
    // the editor does not exist yet.
    ASSERT_TRUE(Launch());
    // A null item is answered with false, so a caller need not check its pointer first.
    EXPECT_FALSE(delegate->validateMenuItem(nullptr));
    EXPECT_FALSE(MenuGeneralRule(delegate->menuFacts())) << "before the editor exists";
    // Existence is enough here, visibility is not awaited. The wait gets a limit of its own,
    // 30000, instead of the default.
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController() != nullptr; }, 30000));
    EXPECT_TRUE(EnabledStates()[QStringLiteral("onAppFeedbackAction")]);
    EXPECT_TRUE(EnabledStates()[QStringLiteral("MyTerminate")]);

    // The parent matters: a window-modal dialog blocks the window it belongs to, and this makes it
    // a sheet on the editor.
    QDialog sheet(delegate->videoEditorController());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    ExpectAllDisabled("a window-modal dialog");
    // Hiding is enough to end the block. The dialog object itself lives on until the end of the
    // test.
    sheet.hide();
    EXPECT_TRUE(EnabledStates()[QStringLiteral("onAppFeedbackAction")]);

    // This dialog has no parent and blocks the whole application, which leads to the same result
    // by the other path of the rule.
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    // The menu is asked after Qt reports the modal widget, and again after it reports none, so the
    // checks do not depend on how quickly the window is shown or hidden.
    ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    ExpectAllDisabled("a modal window");
    modal.hide();
    ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(EnabledStates()[QStringLiteral("onAppFeedbackAction")]);
}

// Quit carries no exception to the general rule: it is available before the picker opens, refused
// while the picker is up and available again afterwards.
TEST_F(SpineMenusTest, QuitWaitsForTheResolutionPicker) {
    LaunchReady();
    EXPECT_TRUE(delegate->validateMenuItem(delegate->menuAction("MyTerminate")));
    VEResolutionPickWindowController picker(ResolutionPicker::Input{QSize(1920, 1080), Qt::black, 30},
                                            delegate->videoEditorController());
    picker.setWindowModality(Qt::ApplicationModal);
    // open() returns at once, whereas exec() would hold the test in its own event loop and the
    // check in between could not run.
    picker.open();
    ASSERT_TRUE(SpinUntil([&picker] { return QApplication::activeModalWidget() == &picker; }));
    EXPECT_FALSE(delegate->validateMenuItem(delegate->menuAction("MyTerminate")));
    // Cancelling through the picker's own method ends its modality the way a user's cancel does;
    // the wait below gives Qt time to report it.
    picker.canceSave();
    ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(delegate->validateMenuItem(delegate->menuAction("MyTerminate")));
}

// Items that depend on the timeline are looked at first, then those that must give up their keys
// while text is typed.
TEST_F(SpineMenusTest, TaggedItemsOnAnEmptyTimelineAndWhileTyping) {
    LaunchReady();
    Demo();
    std::map<QString, bool> states = EnabledStates();
    // These items need something on the timeline to act on. The second list needs no content, so
    // it must stay enabled in the same snapshot.
    for (const char* name : {"tag3008", "tag3011", "tag3012", "tag6001", "tag6002", "tag6003"}) {
        EXPECT_FALSE(states[name]) << name << " on an empty timeline";
    }
    for (const char* name : {"tag2008", "tag5005", "tag5006", "tag5007", "tag5008", "onSaveProject"}) {
        EXPECT_TRUE(states[name]) << name;
    }
    auto* field = new QLineEdit(delegate->videoEditorController());
    // A widget gets the keyboard focus only inside an active window. activateWindow() is a request
    // to the window system, so setActiveWindow() also tells Qt directly, and the wait below
    // confirms that the field has the focus.
    delegate->videoEditorController()->activateWindow();
    QApplication::setActiveWindow(delegate->videoEditorController());
    field->show();
    field->setFocus();
    ASSERT_TRUE(SpinUntil([field] { return QApplication::focusWidget() == field; }));
    states = EnabledStates();
    // tag5007 and tag5008 yield to the text field, while tag5005 stays enabled. Typing therefore
    // disables chosen items and not the menu as a whole.
    EXPECT_FALSE(states["tag5007"]);
    EXPECT_FALSE(states["tag5008"]);
    EXPECT_TRUE(states["tag5005"]);
    // Deleting the field takes the focus from it, so the next part does not pass merely because a
    // line edit is still focused.
    delete field;
    // Any view that takes typed text now (the preview while a title is typed on it) keeps them too.
    struct TypingView : QWidget {
        using QWidget::QWidget;
        // Qt asks a widget through ImEnabled whether it accepts typed text. Answering from a
        // member lets the test switch that on and off for one and the same widget; other queries
        // go to QWidget.
        QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
            return query == Qt::ImEnabled ? QVariant(typing) : QWidget::inputMethodQuery(query);
        }
        bool typing = true;
    };
    auto* typing = new TypingView(delegate->videoEditorController());
    typing->setFocusPolicy(Qt::StrongFocus);
    typing->show();
    typing->setFocus();
    ASSERT_TRUE(SpinUntil([typing] { return QApplication::focusWidget() == typing; }));
    EXPECT_FALSE(EnabledStates()["tag5007"]);
    // The focus does not move here, only the widget's answer changes. The menu therefore has to
    // query the focused widget at each validation and not remember an answer from the last focus
    // change.
    typing->typing = false;
    EXPECT_TRUE(EnabledStates()["tag5007"]) << "a view that takes no text leaves the keys to the menu";
    delete typing;
}

// The shortcut table is the reference: each menu item whose command name appears in it must show
// exactly the table's key.
TEST_F(SpineMenusTest, KeysComeFromTheShortcutTable) {
    LaunchReady();
    // The count keeps the loop honest. If no title matched a row, no comparison would run and the
    // test would pass without checking anything.
    int matched = 0;
    for (const QVariantMap& row : VideoEditorAppWrapper::shortCuts()) {
        const QString name = row.value("name").toString();
        for (QAction* item : delegate->allMenuActions()) {
            if (CommandNameOfTitle(item->text()) == name) {
                ++matched;
                // The table holds display text, so the item's key is converted to its native form
                // before the two strings are compared.
                EXPECT_EQ(item->shortcut().toString(QKeySequence::NativeText), row.value("shortcut").toString())
                    << name.toStdString();
            }
        }
    }
    EXPECT_GE(matched, 15);
    // These two keys are written out here, so they are checked independently of what the table
    // says.
    EXPECT_EQ(delegate->menuAction("MyTerminate")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(delegate->menuAction("onSaveProjectAs")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
}

// An item that opens a window is enabled only if something can open it. The first launch runs with
// the fixture's registry as it stands, the second with two openers added.
TEST_F(SpineMenusTest, WindowsOfLaterModulesStayDisabledUntilRegistered) {
    LaunchReady();
    std::map<QString, bool> states = EnabledStates();
    for (const char* name : {"onApplicationPreferences", "onApplicationShortcuts", "onCheckUpdateAction"}) {
        EXPECT_FALSE(states[name]) << name;
    }
    // The shell's own about, log and debug windows serve these unless a module registers others.
    EXPECT_TRUE(states["onApplicationAbout"]);
    EXPECT_TRUE(states["onAppLoggerAction"]);
    EXPECT_TRUE(states["onAppTestAction"]);
    // The first run is taken down, and the openers are put into the registry before the second
    // launch, so the menu is validated with them present.
    releaseWindows();
    int about = 0;
    QString upgradeURL;
    registry.showAbout = [&about](QWidget*) { ++about; };
    registry.showUpgradeWindow = [&upgradeURL](QWidget*, const QString& url) { upgradeURL = url; };
    LaunchReady();
    states = EnabledStates();
    EXPECT_TRUE(states["onApplicationAbout"]);
    EXPECT_TRUE(states["onCheckUpdateAction"]);
    // The counter shows that a registered opener is the one used, in place of the shell's own
    // about window.
    delegate->menuAction("onApplicationAbout")->trigger();
    EXPECT_EQ(about, 1);
    // Check for Updates stores its date and counts the window.
    UserDefaults().remove("UpdateDateAuto");
    // The stored date was removed just before, so the value found afterwards can come only from
    // this trigger.
    delegate->menuAction("onCheckUpdateAction")->trigger();
    // Exact equality is possible because the time stored is the fixture's wallClock and not the
    // running system time.
    EXPECT_EQ(UserDefaults().value("UpdateDateAuto").toDateTime(), wallClock);
    EXPECT_EQ(delegate->videoEditorController()->displayUpgradeWndTimes(), 1);
    // Feedback mails the support address.
    delegate->menuAction("onAppFeedbackAction")->trigger();
    // back() needs a non-empty list, so this is an ASSERT.
    ASSERT_FALSE(opener.urls.empty());
    EXPECT_EQ(opener.urls.back().toString(), "mailto:support@example.com");
}

TEST_F(SpineMenusTest, LanguageChoiceAndRelaunch) {
    // Tables of German and French beside English; the other languages have none.
    const std::string bundle = scratch / "choices";
    // An empty JSON object is enough to make a language available: the choice depends on the table
    // being there and not on how many texts it holds.
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle + "/de.json") << "{}";
    std::ofstream(bundle + "/fr.json") << "{}";
    ASSERT_TRUE(LoadLanguageBundle(bundle));
    // The loaded bundle is shared by the whole process. The destructor loads the installed one
    // again even when an ASSERT leaves the test early, so later tests do not see this folder.
    struct InstalledBundleAgain {
        ~InstalledBundleAgain() { LoadLanguageBundle(); }
    } restore;
    LaunchReady();
    QMenu* languages = delegate->languageMenu();
    ASSERT_NE(languages, nullptr);
    // "Default" and nine languages. The checks below address entries by position, so the order of
    // this list is part of what the test relies on.
    ASSERT_EQ(languages->actions().size(), 10);
    EXPECT_EQ(languages->actions()[0]->text(), "Default");
    EXPECT_EQ(languages->actions()[6]->text(), "Deutsch");
    EXPECT_EQ(languages->actions()[5]->text(), QString::fromUtf8("Français"));
    // A language without a table is listed, greyed out with a tooltip that says why, and choosing it
    // stores nothing.
    delegate->menuWillOpen();
    EXPECT_TRUE(languages->toolTipsVisible());
    // Entries 0 and 1 are available without a file of their own; 5 and 6 are available because
    // fr.json and de.json were written above.
    for (int index : {0, 1, 5, 6}) {
        EXPECT_TRUE(languages->actions()[index]->isEnabled()) << index;
        EXPECT_TRUE(languages->actions()[index]->toolTip() == languages->actions()[index]->text()) << index;
    }
    for (int index : {2, 3, 4, 7, 8, 9}) {
        QAction* entry = languages->actions()[index];
        EXPECT_FALSE(entry->isEnabled()) << index;
        // validateMenuItem is asked as well as isEnabled(), since a validation of the menu that
        // disagreed would switch the entry on again.
        EXPECT_FALSE(delegate->validateMenuItem(entry)) << index;
        EXPECT_EQ(entry->toolTip(), "This language is not available: its texts are not installed.") << index;
    }
    UserDefaults().setValue("kAppCustomizeLanguage", "en");
    // A disabled action ignores trigger(). The value "en" set just before makes this visible: it
    // would be "zh" or the like if anything had been stored.
    languages->actions()[2]->trigger();
    EXPECT_EQ(UserDefaults().value("kAppCustomizeLanguage").toString(), "en");
    // A stored language outside the list ticks "Default".
    UserDefaults().setValue("kAppCustomizeLanguage", "xx");
    delegate->menuWillOpen();
    EXPECT_TRUE(languages->actions()[0]->isChecked());

    // "Deutsch" is stored before the question; Restart Later starts nothing.
    struct Asking : AlertService {
        int RunModal(const std::string& text, const std::vector<std::string>&) override {
            texts.push_back(text);
            // The setting is read at the moment the question appears, which proves the order: the
            // choice is already stored, whatever the answer turns out to be.
            storedWhenAsked = UserDefaults().value("kAppCustomizeLanguage").toString();
            return answer;
        }
        std::vector<std::string> texts;
        QString storedWhenAsked;
        // 1001 stands for Restart Later and 1000, set further down, for Restart Now.
        int answer = 1001;
    } asking;
    releaseWindows();
    AppDelegate::Options options = Options();
    // The relaunch question goes to this object, while the save question still reaches the
    // fixture's alerts. The two answers can thus be set separately.
    options.alerts = &asking;
    options.relaunchOptions = {"-platform", "xcb"};
    // The delegate is built from changed options, so the launch steps are written out here instead
    // of calling LaunchReady().
    delegate = std::make_unique<AppDelegate>(std::move(options));
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController() != nullptr; }, 30000));
    delegate->languageMenu()->actions()[6]->trigger();
    EXPECT_EQ(asking.storedWhenAsked, "de");
    ASSERT_EQ(asking.texts.size(), 1u);
    EXPECT_EQ(asking.texts[0], "Changes to the languages take effect upon relaunch.");
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(exits.empty());
    delegate->menuWillOpen();
    EXPECT_TRUE(delegate->languageMenu()->actions()[6]->isChecked()) << "the new choice, not yet in effect";

    // Restart Now with unsaved changes and Cancel: nothing starts and the program runs on.
    app()->newProject({{"name", "Demo"}, {"path", QString::fromStdString(scratch / "work")}, {"framerate", 25}});
    IdleApp();
    // Without unsaved changes quitting would ask nothing, and there would be no question to
    // cancel.
    app()->setNeedSaveProject(true);
    asking.answer = 1000;  // Restart Now, then Save ... : the save question is asked through the wrapper
    alerts.answers = {1001};  // Cancel
    delegate->languageMenu()->actions()[5]->trigger();
    // The cancelled quit does not take the choice back: French stays stored, although the program
    // goes on in the old language.
    EXPECT_EQ(UserDefaults().value("kAppCustomizeLanguage").toString(), "fr");
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(exits.empty());
    // The request is withdrawn along with the cancelled quit.
    EXPECT_FALSE(delegate->relaunchRequested());

    // Restart Now once quitting goes through: the helper, once, with this program's pid.
    alerts.answers = {1002};  // Don't Save
    // The answer is still Restart Now and the project is still unsaved, so the save question comes
    // again. This time it lets the quit go through.
    delegate->languageMenu()->actions()[6]->trigger();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "/opt/framewick/bin/framewick");
    EXPECT_EQ(startedArguments[0], (QStringList{"--relaunch-after", QString::number(getpid()), "-platform", "xcb"}));
    // The exit code is recorded instead of ending the test program, and there is exactly one exit
    // beside the one helper.
    EXPECT_EQ(exits, (std::vector<int>{0}));
}

// Titles are replaced in a menu that is already built, so the language can be applied without a
// new launch. The tooltip switch is checked in the same run.
TEST_F(SpineMenusTest, TitlesTranslatedAndTooltipSwitch) {
    LaunchReady();
    const std::string bundle = scratch / "bundle";
    std::filesystem::create_directories(bundle);
    // The keys of the table are the English titles. Titles left out on purpose, such as "Open
    // Project...", show what happens without an entry.
    std::ofstream(bundle + "/de.json") << R"({"File": "Ablage", "Save Project": "Projekt sichern",
        "Language": "Sprache", "Split All": "Alles teilen", "Send Feedback": "Feedback senden"})";
    // The language is set before the bundle is loaded, here and when switching back below;
    // localizationMainMenu() then goes through the existing titles.
    SetLanguageBundleLanguage("de");
    ASSERT_TRUE(LoadLanguageBundle(bundle));
    delegate->localizationMainMenu();
    EXPECT_EQ(delegate->menuAction("onSaveProject")->text(), "Projekt sichern");
    EXPECT_EQ(delegate->menuAction("tag3012")->text(), "Alles teilen") << "inside a submenu";
    EXPECT_EQ(delegate->menuAction("onAppFeedbackAction")->text(), "Feedback senden");
    EXPECT_EQ(delegate->mainMenu()->findChild<QMenu*>("fileMenu")->title(), "Ablage");
    EXPECT_EQ(delegate->menuAction("languageItem")->text(), "Sprache");
    EXPECT_EQ(delegate->menuAction("onOpenProject")->text(), "Open Project...") << "no translation: unchanged";
    // The entries of the Language submenu keep their names, each in its own language.
    EXPECT_EQ(delegate->languageMenu()->actions()[6]->text(), "Deutsch");
    SetLanguageBundleLanguage("en");
    LoadLanguageBundle(bundle);  // no English table: keys stay keys

    AppConfWrapper* settings = app()->appSetting();
    ASSERT_NE(settings, nullptr);
    // The setting is phrased as a negative, so true turns the tooltips off and false turns them
    // on.
    settings->setConfigureValue(true, "DisableAdvanceToolTips");
    EXPECT_FALSE(delegate->showAdvanceToolTip());
    EXPECT_FALSE(CurrentAppLinkDelegate()->showAdvanceToolTip()) << "the kit asks the delegate";
    settings->setConfigureValue(false, "DisableAdvanceToolTips");
    EXPECT_TRUE(delegate->showAdvanceToolTip());
}

}  // namespace

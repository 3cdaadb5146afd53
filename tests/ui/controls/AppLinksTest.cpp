// Program facts, install dates, the tooltip records and every web link the interface builds.
#include <QDateTime>
#include <QDir>
#include <QTest>
#include <QFile>
#include <QTextEdit>
#include <QUrlQuery>

#include "KitFixture.h"
#include "controls/CNAlert.h"
#include "controls/ModalRunner.h"
#include "controls/RevealInFileManager.h"
#include "base/Md5.h"
#include "controls/SystemSession.h"
#include "controls/TooltipCatalogue.h"
#include "shell/AppSetting.h"
#include "shell/WebService.h"
#include "support/ScopedEnv.h"
#include "support/SpinEventLoop.h"

namespace {

// The fixture pins the hosts, the version and the stored languages that link building reads, so
// that the tests can compare finished addresses character by character. The tests set one input,
// call the real functions and check the returned string, or the list the fixture's opener
// collects. Hosts, AppSetting, UserDefaults, the link delegate, the opener and the system session
// outlive a single call, so a value set by one step is seen by later ones. The last two tests
// replace the recording opener with the desktop's own and steer it through the environment and a
// script in the scratch folder.
class AppLinks : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The first host serves the general addresses, the second the Japanese ones and the third
        // the debug endpoints; a test tells which branch was taken from the host in the result.
        SetServiceHostsForTesting({QStringLiteral("www.main.test"), QStringLiteral("www.ja.test"),
                                   QStringLiteral("dev.test:8443"), QStringLiteral("help@main.test")});
        AppSetting::shareSetting().setShortVersion(QStringLiteral("1.2"));
        // AppSetting is one shared object, so the previous version and the news source are cleared
        // here. Otherwise the "1.1" set by the redirect test could turn another test's empty
        // "pvs=" into "pvs=1.1".
        AppSetting::shareSetting().setPreviousVersion(QString());
        AppSetting::shareSetting().setNewsItemsSource({});
    }
    void TearDown() override {
        SetServiceHostsForTesting({});
        KitTest::TearDown();
    }
    // The link functions are called straight after this with no reload step, so they have to read
    // the stored list at the time of the call. An empty list stands for a user with no language
    // preference.
    static void setLanguages(const QStringList& languages) {
        UserDefaults().setValue(QStringLiteral("AppleLanguages"), languages);
    }
    // Opening with WriteOnly truncates, so writing the same name again replaces the content. The
    // file is closed when f goes out of scope, which puts the bytes on disk before the caller
    // reads them. A failed ASSERT returns from this helper alone and the calling test runs on. A
    // name with a folder in it needs that folder to exist already.
    void write(const std::string& name, const QByteArray& text) {
        QFile f(QString::fromStdString(scratch / name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

// The link is trimmed and cut at its first "#", the suffix goes in between, and its "?" turns into
// "&" when a query is already there. So "  page.html?a=1#x#y " with tag 2 becomes "page.html?a=1",
// then "&s=2", then "#x#y". Without a tag the link comes back untouched, outer spaces included.
TEST_F(AppLinks, TraceSuffixGoesBeforeTheFragmentAndJoinsAQuery) {
    const struct {
        const char* link;
        const char* tag;
        const char* want;
    } cases[] = {
        {"page.html#top", "2", "page.html?s=2#top"},
        {"page.html?a=1", "2", "page.html?a=1&s=2"},
        {"  page.html?a=1#x#y ", "2", "page.html?a=1&s=2#x#y"},
        {" page.html#top ", nullptr, " page.html#top "},
    };
    for (const auto& c : cases) {
        // The null tag has to arrive as a null QString, since that is the row where nothing may be
        // added or trimmed.
        const QString tag = c.tag != nullptr ? QString::fromLatin1(c.tag) : QString();
        EXPECT_EQ(AppendTraceSuffix(QString::fromLatin1(c.link), tag), QString::fromLatin1(c.want)) << c.link;
    }
    // Through the shell's real answers.
    ShellLinkDelegate shell;
    // Up to here the fixture's delegate supplied the short "?s=" suffix. From here the shell's
    // delegate supplies the real one, built from the version "1.2" given in SetUp.
    SetAppLinkDelegate(&shell);
    EXPECT_EQ(AppSetting::shareSetting().traceFlags(QStringLiteral("about")),
              QStringLiteral("?mvsrc=fwtmac-1.2-about-setup"));
    // An empty place drops out together with its hyphen, so the value reads "1.2-setup" and not
    // "1.2--setup".
    EXPECT_EQ(AppSetting::shareSetting().traceFlags(QString()), QStringLiteral("?mvsrc=fwtmac-1.2-setup"));
    EXPECT_EQ(AppendTraceSuffix(QStringLiteral("https://a.test/p?q=1"), QStringLiteral("help")),
              QStringLiteral("https://a.test/p?q=1&mvsrc=fwtmac-1.2-help-setup"));
}

TEST_F(AppLinks, RedirectAndFavouriteAddressesCarryTheirParametersInOrderWithTheDigest) {
    setLanguages({QStringLiteral("fr")});
    AppSetting& s = AppSetting::shareSetting();
    // The identifier differs between installations, so the expected addresses below are built
    // around the value read here. That works because it is stored and a second call returns the
    // same one.
    const QString uc = s.installationIdentifier();
    EXPECT_EQ(uc.size(), 36);
    EXPECT_EQ(UserDefaults().value(QStringLiteral("InstallationIdentifier")).toString(), uc);
    EXPECT_EQ(s.installationIdentifier(), uc);  // kept

    const QString redirect = s.makeRedirectParams(QStringLiteral("about"), QStringLiteral("https://x.test/a b?c=1"),
                                                  QStringLiteral("licl"));
    // The template holds percent escapes beside the %1 marker. QString::arg replaces the
    // lowest-numbered marker, so one arg() call fills %1 and leaves "%3A", "%2F" and "%20" alone.
    // A second arg() call, or an escape beginning with %1 in the template, would spoil the text.
    const QString params = QStringLiteral(
                               "an=fwtmac&cvs=1.2&pvs=&cb=setup&ev=licl&fui=about&uc=%1&lang=fr&jump=https%3A%2F%2Fx.test%2Fa%20b%3Fc%3D1")
                               .arg(uc);
    const QByteArray utf8 = params.toUtf8();
    // The digest covers the UTF-8 bytes of the encoded parameters, without the address before them
    // and without "&h=" itself. Changing the order, the escaping or an empty field such as "pvs="
    // therefore changes the digest too.
    EXPECT_EQ(redirect, QStringLiteral("https://www.main.test/r/go.php?") + params + QStringLiteral("&h=") +
                            QString::fromStdString(MD5HexOfNSString(std::string_view(utf8.constData(), utf8.size()))));

    s.setPreviousVersion(QStringLiteral("1.1"));
    const QString favourite =
        s.makeFavoriteParams(QStringLiteral("n7"), {QStringLiteral("x y"), QStringLiteral("z")},
                             QStringLiteral("a?b=1&c=2/d"), true);
    // The tags are joined with a comma before escaping, so "x y" and "z" become "x%20y%2Cz". The
    // text stops at "&h=", so the digest's value is not compared here.
    EXPECT_TRUE(favourite.contains(QStringLiteral(
        "pvs=1.1&cb=setup&ev=collect&fui=adui&uc=%1&lang=fr&news_id=n7&news_tag=x%20y%2Cz&news_url=a%3Fb%3D1%26c%3D2%2Fd&h=")
                                       .arg(uc)))
        << favourite.toStdString();
    // The last argument picks the event: true gives "collect" and false "uncollect". Empty tags
    // and an empty address still yield a link.
    EXPECT_TRUE(s.makeFavoriteParams(QStringLiteral("n7"), {}, QString(), false).contains(QStringLiteral("ev=uncollect")));

    // No host configured: nothing is built.
    SetServiceHostsForTesting({});
    // This comes last in the test because the hosts stay empty from here on, and each of these
    // builders then answers with an empty string instead of a link without a host.
    EXPECT_TRUE(s.makeRedirectParams(QStringLiteral("about"), QStringLiteral("https://x.test"), QStringLiteral("licl"))
                    .isEmpty());
    EXPECT_TRUE(MessageServiceURL().isEmpty());
    EXPECT_TRUE(HomePageLink().isEmpty());
}

TEST_F(AppLinks, LocalizedLinksAndDebugEndpoints) {
    // The Japanese host needs the exact code "ja"; "ja-JP" gets the general one. "zh-Hans" changes
    // the home page but keeps the general redirect address.
    const struct {
        const char* language;
        const char* home;
        const char* redirect;
    } cases[] = {
        {"zh-Hans", "https://www.main.test/zh/", "https://www.main.test/r/go.php"},
        {"fr", "https://www.main.test", "https://www.main.test/r/go.php"},
        {"ja-JP", "https://www.main.test", "https://www.main.test/r/go.php"},
        {"ja", "https://www.ja.test/", "https://www.ja.test/r/go.php"},
        {"", "https://www.main.test", "https://www.main.test/r/go.php"},
    };
    for (const auto& c : cases) {
        // The empty string in the table means an empty list, not a list that holds one empty
        // language.
        setLanguages(*c.language != 0 ? QStringList{QString::fromLatin1(c.language)} : QStringList{});
        EXPECT_EQ(HomePageLink(), QString::fromLatin1(c.home)) << c.language;
        EXPECT_EQ(RedirectServiceURL(), QString::fromLatin1(c.redirect)) << c.language;
    }
    // A table with no entry for the language still gives a link: asked for "fr", it returns its
    // single entry, the one for "ja".
    EXPECT_EQ(LocalizedLink({{QStringLiteral("ja"), QStringLiteral("only")}}, QStringLiteral("fr")),
              QStringLiteral("only"));

    // The rows run with "ja" to show what wins. A known value overrides the language, so
    // "url_pub_preview" sends the redirect to the general host, while the unknown "other" leaves
    // the language rule in force and gives the Japanese host. The message address stays on the
    // general host for "ja" in that last row.
    const struct {
        const char* value;
        const char* message;
        const char* redirect;
    } modes[] = {
        {"url_pub_preview", "https://www.main.test/r/ms_preview.php", "https://www.main.test/r/go_preview.php"},
        {"url_local_preview", "https://dev.test:8443/framewick/r/ms_preview.php",
         "https://dev.test:8443/framewick/r/go_preview.php"},
        {"url_local", "https://dev.test:8443/framewick/r/ms.php", "https://dev.test:8443/framewick/r/go.php"},
        {"other", "https://www.main.test/r/ms.php", "https://www.ja.test/r/go.php"},
    };
    for (const auto& m : modes) {
        const QString value = QString::fromLatin1(m.value);
        const QString ja = QStringLiteral("ja");
        // The second argument stands in for the kind of build, so both kinds can be checked from
        // one binary.
        EXPECT_EQ(MessageServiceURLFor(value, true, ja), QString::fromLatin1(m.message)) << m.value;
        EXPECT_EQ(RedirectServiceURLFor(value, true, ja), QString::fromLatin1(m.redirect)) << m.value;
        // A release build ignores the variable.
        EXPECT_EQ(MessageServiceURLFor(value, false, ja), QStringLiteral("https://www.main.test/r/ms.php")) << m.value;
        EXPECT_EQ(RedirectServiceURLFor(value, false, ja), QStringLiteral("https://www.ja.test/r/go.php")) << m.value;
    }
    // A debug build reads the variable itself; one built with NDEBUG (the ThreadSanitizer build)
    // ignores it, as a release does.
    ScopedEnv debug("tovlane_debug", "url_local");
#ifdef NDEBUG
    EXPECT_EQ(MessageServiceURL(), QStringLiteral("https://www.main.test/r/ms.php"));
#else
    EXPECT_EQ(MessageServiceURL(), QStringLiteral("https://dev.test:8443/framewick/r/ms.php"));
    EXPECT_EQ(RedirectServiceURL(), QStringLiteral("https://dev.test:8443/framewick/r/go.php"));
#endif
}

TEST_F(AppLinks, UpgradeParametersListStoredNewsOnlyForTheAutomaticCheck) {
    setLanguages({QStringLiteral("de")});
    AppSetting& s = AppSetting::shareSetting();
    // The source is a function that hands over pairs of strings, and the parameters are expected
    // to keep their order.
    s.setNewsItemsSource([] {
        return AppSetting::NewsItems{{QStringLiteral("a1"), QStringLiteral("3")}, {QStringLiteral("b2"), QStringLiteral("1")}};
    });
    const QVariantMap automatic = s.upgradeURLParams(true);
    EXPECT_EQ(automatic.value(QStringLiteral("ev")).toString(), QStringLiteral("msmessage"));
    EXPECT_EQ(automatic.value(QStringLiteral("lang")).toString(), QStringLiteral("de"));
    EXPECT_EQ(automatic.value(QStringLiteral("an")).toString(), QStringLiteral("fwtmac"));
    EXPECT_EQ(automatic.value(QStringLiteral("cb")).toString(), QStringLiteral("setup"));
    const QVariantList news = automatic.value(QStringLiteral("news")).toList();
    ASSERT_EQ(news.size(), 2);
    // Each pair turns into a list of two strings, so the "news" value is a list of lists and not a
    // map.
    EXPECT_EQ(news[0].toList(), (QVariantList{QStringLiteral("a1"), QStringLiteral("3")}));
    EXPECT_EQ(news[1].toList(), (QVariantList{QStringLiteral("b2"), QStringLiteral("1")}));
    const QVariantMap manual = s.upgradeURLParams(false);
    EXPECT_EQ(manual.value(QStringLiteral("ev")).toString(), QStringLiteral("msupdate"));
    // For a check the user starts, the key is absent altogether rather than present with an empty
    // list, even though the source is still set.
    EXPECT_FALSE(manual.contains(QStringLiteral("news")));
}

TEST_F(AppLinks, ClicksOpenOnlyHttpsThroughTheRedirect) {
    OpenLinkClick(QStringLiteral("https://x.test/p"), QStringLiteral("help"));
    ASSERT_EQ(opener.opened.size(), 1);
    // The address comes from the fixture's link delegate, not from the hosts given in SetUp, which
    // is why it starts with r.test.
    EXPECT_TRUE(opener.opened[0].startsWith(QStringLiteral("https://r.test/go?fui=help&ev=licl&jump=")));
    OpenInstallLink(QStringLiteral("https://x.test/w"));
    EXPECT_TRUE(opener.opened.last().contains(QStringLiteral("fui=ins&ev=ins")));
    // This call opens the page itself with the suffix put before the fragment, and does not pass
    // through the redirect address.
    OpenURLWithTraceSuffix(QStringLiteral("https://x.test/p#f"), QStringLiteral("howto"));
    EXPECT_EQ(opener.opened.last(), QStringLiteral("https://x.test/p?s=howto#f"));
    // The opener's list keeps growing, so a refused link shows as an unchanged length. Both a file
    // address and plain http are refused, though the latter differs from an accepted link by its
    // scheme alone.
    const qsizetype before = opener.opened.size();
    OpenURLWithTraceSuffix(QStringLiteral("file:///etc/passwd"), QStringLiteral("howto"));
    OpenURLWithTraceSuffix(QStringLiteral("http://x.test/"), QStringLiteral("howto"));
    EXPECT_EQ(opener.opened.size(), before);
    // Mail links pass as well as https ones, so the check is a list of schemes and not a test for
    // https.
    EXPECT_TRUE(IsOpenableLink(QUrl(QStringLiteral("mailto:help@main.test"))));
    EXPECT_FALSE(IsOpenableLink(QUrl(QStringLiteral("javascript:alert(1)"))));
}

TEST_F(AppLinks, InstallDatesOverThreeLaunchesAndTheBuildDate) {
    // The launch times are passed in, so the result does not depend on the clock. With false
    // InstallDate gives the first launch ever, with true the first launch of the current version.
    // Version 1.0 on day 0 and day 1 leaves both at day 0; version 1.1 on day 9 moves the second
    // to day 9.
    QSettings& d = UserDefaults();
    const QDateTime first(QDate(2026, 1, 2), QTime(3, 4, 5));
    const QDateTime second = first.addDays(1);
    const QDateTime third = first.addDays(9);
    RecordInstallDates(d, QStringLiteral("1.0"), first);
    EXPECT_EQ(InstallDate(d, false), first);
    EXPECT_EQ(InstallDate(d, true), first);
    RecordInstallDates(d, QStringLiteral("1.0"), second);
    EXPECT_EQ(InstallDate(d, false), first);
    EXPECT_EQ(InstallDate(d, true), first);
    RecordInstallDates(d, QStringLiteral("1.1"), third);
    EXPECT_EQ(InstallDate(d, false), first);
    EXPECT_EQ(InstallDate(d, true), third);
    RecordInstallDates(d, QString(), third.addDays(1));  // no version: untouched
    EXPECT_EQ(InstallDate(d, true), third);

    // A date that cannot be parsed is not lost: the two texts come back joined by one space.
    EXPECT_EQ(FormatBuildDate(QStringLiteral("Foo 99 20x6"), QStringLiteral("10:00:00"), {}),
              QStringLiteral("Foo 99 20x6 10:00:00"));
    // The day is padded to two places with a space, as the compiler's __DATE__ does, so the parser
    // has to accept two spaces in a row.
    const QString english = FormatBuildDate(QStringLiteral("Dec  7 2026"), QStringLiteral("14:05:09"),
                                            {QStringLiteral("en_US")});
    // This rules out the unparsed fallback. Date and time are then looked for separately, so the
    // test does not depend on what the locale puts between or after them.
    EXPECT_NE(english, QStringLiteral("Dec  7 2026 14:05:09"));
    EXPECT_TRUE(english.contains(QStringLiteral("12/7/26"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("2:05"))) << english.toStdString();
    EXPECT_FALSE(BuildDateString().isEmpty());
    EXPECT_FALSE(AppShortVersion().isEmpty());
}

TEST_F(AppLinks, TooltipCataloguesByLanguageSkipEmptyRecordsAndRetryAfterAFault) {
    // The first "##a" record has neither title nor content and is passed over, so the second one
    // answers. The record whose uuid is a number must not stop the ones after it from being read.
    write("complex_tooltips.json",
          R"([{"uuid":"##a","title":"","content":""},{"uuid":"##a","title":"A","content":"two"},{"uuid":7},
              {"uuid":"##b","title":3,"content":"typed"}])");
    // The language is lowercased to find the file: "zh-Hans" reads the one ending in "-zh-hans".
    write("complex_tooltips-zh-hans.json", R"([{"uuid":"##a","title":"zh","content":"c"}])");
    const QString folder = QString::fromStdString(scratch.path());
    {
        TooltipCatalogue catalogue(folder);
        const auto zh = catalogue.lookup(QStringLiteral("##a"), QStringLiteral("zh-Hans"));
        ASSERT_TRUE(zh);
        EXPECT_EQ(zh->value(QStringLiteral("title")).toString(), QStringLiteral("zh"));
    }
    // A new catalogue makes sure that nothing read for "zh-Hans" can answer here. There is no file
    // for "fr", so the lookup falls back to the plain one.
    TooltipCatalogue catalogue(folder);
    const auto a = catalogue.lookup(QStringLiteral("##a"), QStringLiteral("fr"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->value(QStringLiteral("content")).toString(), QStringLiteral("two"));
    const auto b = catalogue.lookup(QStringLiteral("##b"), QStringLiteral("fr"));
    ASSERT_TRUE(b);  // the title of the wrong type is left out
    EXPECT_FALSE(b->contains(QStringLiteral("title")));
    // Names are matched by case, so "##A" does not find "##a".
    EXPECT_FALSE(catalogue.lookup(QStringLiteral("##A"), QStringLiteral("fr")));

    // The catalogue is created while the file is still good and the file is cut short afterwards.
    // The lookup fails all the same, which shows that reading happens at the lookup and not in the
    // constructor.
    TooltipCatalogue broken(folder);
    write("complex_tooltips.json", "[{\"uuid\":");
    EXPECT_FALSE(broken.lookup(QStringLiteral("##a"), QString()));
    write("complex_tooltips.json", R"([{"uuid":"##a","title":"fixed","content":"c"}])");
    // It is the same object as before, so a failed read must not be remembered as an empty
    // catalogue.
    const auto fixed = broken.lookup(QStringLiteral("##a"), QString());
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->value(QStringLiteral("title")).toString(), QStringLiteral("fixed"));
    write("complex_tooltips.json", "{}");
    EXPECT_TRUE(broken.lookup(QStringLiteral("##a"), QString()));  // kept once read
}

class RecordingSession : public SystemSession {
public:
    int logOut() override { return record("logout"); }
    int restart() override { return record("restart"); }
    int shutDown() override { return record("shutdown"); }
    // The calls are noted in the order they arrive, and 0 is handed back as the answer the free
    // functions are expected to pass on. Nothing here touches the real session.
    int record(const char* what) {
        calls << QString::fromLatin1(what);
        return 0;
    }
    QStringList calls;
};

TEST_F(AppLinks, SessionRequestsGoToTheSessionService) {
    RecordingSession session;
    SetSystemSession(&session);
    EXPECT_EQ(LogOutUser(), 0);
    EXPECT_EQ(RestartComputer(), 0);
    EXPECT_EQ(ShutDownComputer(), 0);
    // An event name that is not known gives -1 and reaches no session, so the list below still
    // holds three entries.
    EXPECT_EQ(SendSystemAppleEvent(QStringLiteral("quit")), -1);
    // The session is a local object, so the global pointer has to be cleared before the test
    // returns.
    SetSystemSession(nullptr);
    EXPECT_EQ(session.calls, (QStringList{QStringLiteral("logout"), QStringLiteral("restart"), QStringLiteral("shutdown")}));
}

}  // namespace

namespace {

// The desktop's opener shows a folder or says nothing could: with no file manager service on the
// session bus, the desktop's "xdg-open" (here a script on PATH that answers as the real one does,
// with 0 when a program took the folder and 3 when none was found) decides whether the caller hears
// that the files went unshown, and with the folder it was asked to open.
TEST_F(AppLinks, RevealingFilesNoProgramShowsTellsTheCaller) {
    const std::string bin = scratch / "bin";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(bin)));
    const std::string asked = scratch / "asked.txt";
    struct Case {
        int exit;
        bool unanswered;
    };
    for (const Case c : {Case{0, false}, Case{3, true}}) {
        SCOPED_TRACE(c.exit);
        // printf without a line end leaves exactly the first argument in the file, so it can be
        // read back as an address with no trimming.
        write("bin/xdg-open", QByteArray("#!/bin/sh\nprintf '%s' \"$1\" > '") + QByteArray::fromStdString(asked) +
                                  "'\nexit " + QByteArray::number(c.exit) + "\n");
        // A file made by QFile is not executable by default, and without this the script could not
        // be started as a program.
        QFile::setPermissions(QString::fromStdString(bin + "/xdg-open"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The answer of the round before would otherwise satisfy the wait below at once, before
        // the new script has run.
        QFile::remove(QString::fromStdString(asked));
        // The script's folder comes first, so it is found ahead of an installed xdg-open; the rest
        // of PATH stays for anything else that is needed.
        const std::string searched = bin + ":" + std::string(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
        // No socket exists at this path, so connecting to the session bus fails and the opener has
        // to fall back to the script.
        const std::string noBus = "unix:path=" + scratch / "no-bus";
        ScopedEnv path("PATH", searched.c_str());
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", noBus.c_str());
        bool told = false;
        SetUrlOpener(nullptr);  // the desktop's own opener
        CurrentUrlOpener().revealFiles({QString::fromStdString(scratch / "out.mp4")}, [&told] { told = true; });
        ASSERT_TRUE(SpinUntil([&] { return QFile::exists(QString::fromStdString(asked)); }, 10000));
        // The shell creates the file before it writes to it and exits, so the file's existence
        // does not mean the answer is in. The pause lets the exit status and the callback arrive,
        // and for exit 0 it is the time in which no callback may come.
        QTest::qWait(300);
        SetUrlOpener(&opener);
        EXPECT_EQ(told, c.unanswered);
        QFile f(QString::fromStdString(asked));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The opener was given a file, out.mp4, which was never created. What reaches the script
        // is a file address for the folder around it, here the scratch folder.
        EXPECT_EQ(QUrl(QString::fromUtf8(f.readAll())).toLocalFile().toStdString(), scratch.path());
    }
}

// Where nothing shows it, "Show in Folder" and the folder buttons say where the place is: the
// program's own reveal and folder opening over the desktop's opener, answered as above.
TEST_F(AppLinks, AShowInFolderNothingAnswersSaysWhereThePlaceIs) {
    const std::string bin = scratch / "bin";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(bin)));
    const std::string asked = scratch / "asked.txt";
    const std::string folder = scratch / "Exports";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // The alerts shown, by their texts.
    struct Recorder : ModalRunner {
        // The runner puts itself in place for its lifetime and restores the one before it, so
        // alerts are caught just within the block that owns the recorder.
        Recorder() { previous = InstallModalRunner(this); }
        ~Recorder() override { InstallModalRunner(previous); }
        int runModal(QDialog& dialog) override {
            // Dialogs of another type are answered as well but leave no text.
            if (auto* alert = qobject_cast<CNAlert*>(&dialog)) {
                texts << alert->messageView()->toPlainText() + QLatin1Char('|') + alert->informationView()->toPlainText();
            }
            // The dialog is never run, so the test does not wait for somebody to press a button.
            return 1000;
        }
        ModalRunner* previous = nullptr;
        QStringList texts;
    };
    for (const int exit : {0, 3}) {
        SCOPED_TRACE(exit);
        write("bin/xdg-open", QByteArray("#!/bin/sh\nprintf '%s' \"$1\" > '") + QByteArray::fromStdString(asked) +
                                  "'\nexit " + QByteArray::number(exit) + "\n");
        QFile::setPermissions(QString::fromStdString(bin + "/xdg-open"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const std::string searched = bin + ":" + std::string(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
        const std::string noBus = "unix:path=" + scratch / "no-bus";
        ScopedEnv path("PATH", searched.c_str());
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", noBus.c_str());
        SetUrlOpener(nullptr);  // the desktop's own opener
        for (const bool reveal : {true, false}) {
            // A fresh recorder for each pass ties its texts to one call, so an alert from the
            // reveal pass cannot be counted for the folder pass.
            Recorder alerts;
            QFile::remove(QString::fromStdString(asked));
            if (reveal) {
                RevealInFileManager(nullptr, {QString::fromStdString(folder + "/clip.mp4")});
            } else {
                OpenFolderInFileManager(nullptr, QString::fromStdString(folder));
            }
            ASSERT_TRUE(SpinUntil([&] { return QFile::exists(QString::fromStdString(asked)); }, 10000));
            // The alert depends on the script's exit status, which comes after the file appears,
            // so the texts are not read before this pause.
            QTest::qWait(300);
            if (exit == 0) {
                EXPECT_TRUE(alerts.texts.isEmpty()) << alerts.texts.join(QLatin1Char(' ')).toStdString();
            } else {
                // The script is asked for a folder, but the alert names what the user wanted: the
                // path of clip.mp4 for a reveal, the Exports folder for the folder button.
                // Comparing the whole list also requires exactly one alert.
                const QString shown = QString::fromStdString(reveal ? folder + "/clip.mp4" : folder);
                EXPECT_EQ(alerts.texts, QStringList{QStringLiteral("No file manager could show it.|It is here:\n") + shown})
                    << (reveal ? "reveal" : "open folder");
            }
        }
        // The fixture's recording opener goes back in place before the next round or test uses it.
        SetUrlOpener(&opener);
    }
}

}  // namespace

/*
 * Builds https addresses out of one process-wide set of hosts and picks among them by language.
 * MainSite, JapaneseSite and TestServer choose the host, and Site joins it to the path or returns
 * an empty string. The hosts are read again at each call and no address is cached, so a replaced
 * set shows in the next address asked for. The two functions ending in "For" depend on the hosts
 * and their arguments alone; their plain counterparts supply the environment value, the build kind
 * and the preferred language.
 */
#include "shell/WebService.h"

#include <cstdio>
#include <cstdlib>

#include "controls/AppInfo.h"
#include "shell/ServiceConfig.h"

namespace {

// Returns a mutable reference, because SetServiceHostsForTesting assigns through it. The set is
// built from the build-time macros at the first call.
ServiceHosts& Hosts() {
    static ServiceHosts hosts{QStringLiteral(FW_SERVICE_MAIN_HOST), QStringLiteral(FW_SERVICE_JA_HOST),
                              QStringLiteral(FW_SERVICE_TEST_HOST), QStringLiteral(FW_SUPPORT_MAIL)};
    return hosts;
}

#ifdef NDEBUG
constexpr bool kWebServiceDebugBuild = false;
#else
constexpr bool kWebServiceDebugBuild = true;
#endif

// "https://host" + path, or "" without a host.
QString Site(const QString& host, const QString& path) {
    return host.isEmpty() ? QString() : QStringLiteral("https://") + host + path;
}
QString MainSite(const QString& path) {
    return Site(ConfiguredServiceHosts().main, path);
}
QString JapaneseSite(const QString& path) {
    const ServiceHosts& h = ConfiguredServiceHosts();
    return h.main.isEmpty() ? QString() : Site(h.japanese.isEmpty() ? h.main : h.japanese, path);
}
QString TestServer(const QString& path) {
    const ServiceHosts& h = ConfiguredServiceHosts();
    return h.main.isEmpty() ? QString() : Site(h.testServer, path);
}

QString DebugValue() {
    if (!kWebServiceDebugBuild) {
        return {};
    }
    const char* value = std::getenv("tovlane_debug");
    return value != nullptr ? QString::fromLocal8Bit(value) : QString();
}

// The arguments come in the order en, zh, ja, which differs from the name. Both Chinese keys carry
// the same link, so a bare "zh", which stops at "zh-Hant", gets the same page as "zh-Hans".
LinkTable ZhEnJa(const QString& en, const QString& zh, const QString& ja) {
    return {{QStringLiteral("en"), en}, {QStringLiteral("zh-Hant"), zh}, {QStringLiteral("zh-Hans"), zh},
            {QStringLiteral("ja"), ja}};
}

}  // namespace

const ServiceHosts& ConfiguredServiceHosts() {
    return Hosts();
}

void SetServiceHostsForTesting(const ServiceHosts& hosts) {
    Hosts() = hosts;
}

QString MessageServiceURLFor(const QString& debugValue, bool debugBuild, const QString& language) {
    Q_UNUSED(language);
    // Outside a debug build the mode is emptied, so none of the comparisons match and control
    // reaches the last return. An unknown value in a debug build ends there too.
    const QString mode = debugBuild ? debugValue : QString();
    if (mode == QLatin1String("url_pub_preview")) {
        return MainSite(QStringLiteral("/r/ms_preview.php"));
    }
    if (mode == QLatin1String("url_local_preview")) {
        return TestServer(QStringLiteral("/framewick/r/ms_preview.php"));
    }
    if (mode == QLatin1String("url_local")) {
        return TestServer(QStringLiteral("/framewick/r/ms.php"));
    }
    return MainSite(QStringLiteral("/r/ms.php"));
}

QString RedirectServiceURLFor(const QString& debugValue, bool debugBuild, const QString& language) {
    const QString mode = debugBuild ? debugValue : QString();
    if (mode == QLatin1String("url_pub_preview")) {
        return MainSite(QStringLiteral("/r/go_preview.php"));
    }
    if (mode == QLatin1String("url_local_preview")) {
        return TestServer(QStringLiteral("/framewick/r/go_preview.php"));
    }
    if (mode == QLatin1String("url_local")) {
        return TestServer(QStringLiteral("/framewick/r/go.php"));
    }
    // Only this public endpoint depends on the language; the three debug endpoints return before
    // it is looked at. "zh-Hans" matches neither key and gets the "en" entry.
    return LocalizedLink({{QStringLiteral("en"), MainSite(QStringLiteral("/r/go.php"))},
                          {QStringLiteral("ja"), JapaneseSite(QStringLiteral("/r/go.php"))}},
                         language);
}

QString MessageServiceURL() {
    const QString value = DebugValue();
    if (!value.isEmpty()) {
        std::printf("%s\n", value.toLocal8Bit().constData());
    }
    return MessageServiceURLFor(value, kWebServiceDebugBuild, PreferredLanguage());
}

QString RedirectServiceURL() {
    return RedirectServiceURLFor(DebugValue(), kWebServiceDebugBuild, PreferredLanguage());
}

QString LocalizedLink(const LinkTable& table, const QString& language) {
    if (table.size() == 1) {
        return table.first().second;
    }
    // Each key starts with the empty string, so without this test an unknown language would take
    // the first entry instead of "en".
    if (!language.isEmpty()) {
        for (const auto& [key, link] : table) {
            // The key must begin with the language, not the reverse: "zh" finds "zh-Hant", while
            // "en-US" does not match "en" and is answered by the loop below.
            if (key.startsWith(language)) {
                return link;
            }
        }
    }
    for (const auto& [key, link] : table) {
        if (key == QLatin1String("en")) {
            return link;
        }
    }
    // Reached by an empty table, or by one of several entries without a match and without an "en"
    // key.
    return {};
}

QString LocalizedLink(const LinkTable& table) {
    return LocalizedLink(table, PreferredLanguage());
}

QString HomePageAddress() {
    return MainSite(QString());
}

QString HomePageLink() {
    return LocalizedLink(ZhEnJa(MainSite(QString()), MainSite(QStringLiteral("/zh/")), JapaneseSite(QStringLiteral("/"))));
}

QString WelcomePageLink() {
    return HomePageLink();
}

QString UserGuideLink() {
    const QString guide = MainSite(QStringLiteral("/video-editing-software/guide-free-mac/"));
    return LocalizedLink(ZhEnJa(guide, guide, JapaneseSite(QStringLiteral("/video-tutorials/"))));
}

QString ShortcutsGuideLink() {
    const QString guide = MainSite(QStringLiteral("/video-editing-software/guide-free-mac/shortcuts-intro.htm"));
    return LocalizedLink(ZhEnJa(guide, guide, JapaneseSite(QStringLiteral("/attributes/shortcuts-mac-intro.htm"))));
}

QString HardwareAccelerationGuideLink() {
    return MainSite(QStringLiteral("/video-editing-software/guide-free-win/hardware-acceleration.htm"));
}

QString AppCode() {
    return QStringLiteral("fwtmac");
}

QString DistributionChannel() {
    return QStringLiteral("setup");
}

QString SupportMailAddress() {
    return ConfiguredServiceHosts().supportMail;
}

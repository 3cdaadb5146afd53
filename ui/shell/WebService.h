#pragma once
// The web service's addresses and the product's localised pages. Hosts are configured at build time
// (none by default) and always reached over https; with no main host every address is "" and
// nothing is sent or opened. In debug builds the environment variable "tovlane_debug" switches the
// service endpoints: "url_pub_preview" (main site, preview pages), "url_local_preview" and
// "url_local" (the test server).

#include <QList>
#include <QPair>
#include <QString>

struct ServiceHosts {
    QString main;        // e.g. "www.example.com"
    QString japanese;    // the Japanese site; the main site when empty
    QString testServer;  // "host:port"
    QString supportMail;
};
const ServiceHosts& ConfiguredServiceHosts();
// Test-only: replaces the configured hosts in this process.
void SetServiceHostsForTesting(const ServiceHosts& hosts);

// Endpoint under a "tovlane_debug" value; `debugBuild` false ignores the value.
QString MessageServiceURLFor(const QString& debugValue, bool debugBuild, const QString& language);
QString RedirectServiceURLFor(const QString& debugValue, bool debugBuild, const QString& language);
QString MessageServiceURL();
QString RedirectServiceURL();

// Language → link, in order. One entry answers whatever the language; otherwise the first key that
// begins with the language, else "en".
using LinkTable = QList<QPair<QString, QString>>;
QString LocalizedLink(const LinkTable& table, const QString& language);
QString LocalizedLink(const LinkTable& table);

QString HomePageAddress();
QString HomePageLink();
QString WelcomePageLink();
QString UserGuideLink();
QString ShortcutsGuideLink();
QString HardwareAccelerationGuideLink();

QString AppCode();
QString DistributionChannel();
QString SupportMailAddress();

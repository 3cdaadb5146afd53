#pragma once
// Recording stand-ins for the browser and the application's link answers: the opener keeps the links
// it would open (only those the kit lets out) and the files it would reveal; the link delegate gives
// the suffix "?s=<tag>" and redirects to https://r.test/go?fui=<tag>&ev=<event>&jump=<jump>.

#include <QString>
#include <QStringList>
#include <QUrl>

#include "controls/AppInfo.h"
#include "controls/WebLinks.h"

namespace fwtest {

class RecordingOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override {
        if (!IsOpenableLink(url)) {
            return false;
        }
        opened << url.toString(QUrl::FullyEncoded);
        return true;
    }
    void revealFiles(const QStringList& paths) override { revealed << paths; }
    void openFolder(const QString& path) override { folders << path; }
    QStringList opened;
    QStringList revealed;
    QStringList folders;  // opened themselves
};

class FakeLinkDelegate : public AppLinkDelegate {
public:
    QString traceSuffix(const QString& tag) override { return QStringLiteral("?s=") + tag; }
    QString phpRedirectLink(const QString& tag, const QString& jump, const QString& event) override {
        return QStringLiteral("https://r.test/go?fui=%1&ev=%2&jump=%3")
            .arg(tag, event, QString::fromLatin1(QUrl::toPercentEncoding(jump)));
    }
    bool showAdvanceToolTip() override { return tooltips; }
    bool tooltips = true;
};

}  // namespace fwtest

#include "controls/WebLinks.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <memory>

#include "controls/AppInfo.h"
#include "util/ViewConveniences.h"

namespace {

// The desktop: links through the default browser, files through the file manager's D-Bus service,
// else their folder.
class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override {
        if (!IsOpenableLink(url)) {
            return false;
        }
        return QDesktopServices::openUrl(url);
    }
    void revealFiles(const QStringList& paths) override { revealFiles(paths, {}); }
    void revealFiles(const QStringList& paths, std::function<void()> unanswered) override {
        if (paths.isEmpty()) {
            return;
        }
        QStringList uris;
        for (const QString& path : paths) {
            uris << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << uris << UUID();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            return;
        }
        OpenWithDesktopOpener(QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath()), std::move(unanswered));
    }
    void openFolder(const QString& path) override { openFolder(path, {}); }
    void openFolder(const QString& path, std::function<void()> unanswered) override {
        const QFileInfo folder(path);
        if (path.isEmpty() || !folder.isDir()) {
            return;
        }
        OpenWithDesktopOpener(QUrl::fromLocalFile(folder.absoluteFilePath()), std::move(unanswered));
    }

private:
    // Without `unanswered`, Qt's own opening; with it, the desktop's opener as an argument vector,
    // watched to its end: it exits with an error when no program takes the folder, which only its
    // standard error would tell otherwise.
    static void OpenWithDesktopOpener(const QUrl& folder, std::function<void()> unanswered) {
        if (!unanswered) {
            QDesktopServices::openUrl(folder);
            return;
        }
        auto* opener = new QProcess();
        opener->setProgram(QStringLiteral("xdg-open"));
        opener->setArguments({folder.toString()});
        opener->setStandardOutputFile(QProcess::nullDevice());
        opener->setStandardErrorFile(QProcess::nullDevice());
        auto done = std::make_shared<bool>(false);
        const auto finish = [opener, done, unanswered](bool failed) {
            if (*done) {
                return;
            }
            *done = true;
            if (failed) {
                unanswered();
            }
            opener->deleteLater();
        };
        QObject::connect(opener, &QProcess::finished, opener,
                         [finish](int code, QProcess::ExitStatus status) {
                             finish(status != QProcess::NormalExit || code != 0);
                         });
        QObject::connect(opener, &QProcess::errorOccurred, opener, [finish](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                finish(true);
            }
        });
        opener->start();
    }
};

DesktopUrlOpener& DesktopOpener() {
    static DesktopUrlOpener opener;
    return opener;
}

UrlOpener* gOpener = nullptr;
AppLinkDelegate* gDelegate = nullptr;

}  // namespace

bool IsOpenableLink(const QUrl& url) {
    if (!url.isValid()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    return url.scheme() == QLatin1String("mailto") && url.path().contains(QLatin1Char('@'));
}

UrlOpener& CurrentUrlOpener() {
    return gOpener != nullptr ? *gOpener : DesktopOpener();
}

void SetUrlOpener(UrlOpener* opener) {
    gOpener = opener;
}

void SetAppLinkDelegate(AppLinkDelegate* delegate) {
    gDelegate = delegate;
}

AppLinkDelegate* CurrentAppLinkDelegate() {
    return gDelegate;
}

QString AppendTraceSuffix(const QString& link, const QString& tag, const QString& suffix) {
    if (tag.isNull()) {
        return link;
    }
    QString cut = link.trimmed();
    QString fragment;
    const qsizetype hash = cut.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        fragment = cut.mid(hash);
        cut.truncate(hash);
    }
    QString query = suffix;
    if (cut.contains(QLatin1Char('?'))) {
        query.replace(QLatin1Char('?'), QLatin1Char('&'));
    }
    return cut + query + fragment;
}

QString AppendTraceSuffix(const QString& link, const QString& tag) {
    if (tag.isNull()) {
        return link;
    }
    const QString suffix = gDelegate != nullptr ? gDelegate->traceSuffix(tag) : QString();
    return AppendTraceSuffix(link, tag, suffix);
}

void OpenURLWithTraceSuffix(const QString& link, const QString& tag) {
    const QUrl url(AppendTraceSuffix(link, tag), QUrl::StrictMode);
    CurrentUrlOpener().openUrl(url);
}

void OpenRedirectLink(const QString& link, const QString& tag, const QString& event) {
    if (gDelegate == nullptr) {
        return;
    }
    const QString address = gDelegate->phpRedirectLink(tag, AppendTraceSuffix(link, tag), event);
    if (address.isEmpty()) {
        return;
    }
    const QUrl url(address, QUrl::StrictMode);
    CurrentUrlOpener().openUrl(url);
}

void OpenInstallLink(const QString& link) {
    OpenRedirectLink(link, QStringLiteral("ins"), QStringLiteral("ins"));
}

void OpenLinkClick(const QString& link, const QString& tag) {
    OpenRedirectLink(link, tag, QStringLiteral("licl"));
}

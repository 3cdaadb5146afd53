#pragma once

#include <functional>
// Opening web links from the interface: the tracking suffix of a click's source, the web service's
// redirect page, and the opener that hands links to the user's browser or files to the file manager.
// The shell installs the application's link delegate (the suffix and redirect addresses); without
// one the suffix is empty and no redirect address is built.

#include <QString>
#include <QStringList>
#include <QUrl>

// Opens what the interface hands outside. Only https links (and mailto) are opened.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the link was refused or could not be opened.
    virtual bool openUrl(const QUrl& url) = 0;
    // Shows local files in the file manager.
    virtual void revealFiles(const QStringList& paths) = 0;
    // The same; `unanswered` runs later on the GUI thread when nothing on the desktop could show them
    // (no file manager service, and the desktop's opener found no program), so that the caller can
    // say where they are. An opener that does not say otherwise reveals and never calls back.
    virtual void revealFiles(const QStringList& paths, std::function<void()> unanswered) {
        (void)unanswered;
        revealFiles(paths);
    }
    // Opens a local folder itself in the file manager (not its parent with it selected). An opener
    // that does not say otherwise opens nothing.
    virtual void openFolder(const QString& /*path*/) {}
    // The same; `unanswered` as for revealFiles.
    virtual void openFolder(const QString& path, std::function<void()> unanswered) {
        (void)unanswered;
        openFolder(path);
    }
};

// Whether openUrl may take the link: https with a host, or mailto with an address.
bool IsOpenableLink(const QUrl& url);

// The opener in use (the desktop's by default). Not owned; null restores the desktop's.
UrlOpener& CurrentUrlOpener();
void SetUrlOpener(UrlOpener* opener);

// The application's answers that links and controls depend on.
class AppLinkDelegate {
public:
    virtual ~AppLinkDelegate() = default;
    // The tracking query for a source tag ("" or a text starting with "?").
    virtual QString traceSuffix(const QString& tag) = 0;
    // The redirect address for a click, or "" when none can be built.
    virtual QString phpRedirectLink(const QString& tag, const QString& jump, const QString& event) = 0;
    // Whether controls show the advanced tooltip.
    virtual bool showAdvanceToolTip() = 0;
};
// Not owned; null removes it.
void SetAppLinkDelegate(AppLinkDelegate* delegate);
AppLinkDelegate* CurrentAppLinkDelegate();

// The link with the tracking suffix of `tag` before its fragment; an empty tag leaves the link as it is.
QString AppendTraceSuffix(const QString& link, const QString& tag);
// Suffix added to the link trimmed, cut at its first "#" (the fragment goes last).
QString AppendTraceSuffix(const QString& link, const QString& tag, const QString& suffix);
void OpenURLWithTraceSuffix(const QString& link, const QString& tag);
void OpenRedirectLink(const QString& link, const QString& tag, const QString& event);
void OpenInstallLink(const QString& link);
void OpenLinkClick(const QString& link, const QString& tag);

#pragma once
// The shell's shared settings: the launch facts the web requests report (first run of this version,
// the version that ran before) and the builders of the service's parameters. The installation
// identifier "uc" is a random v4 uuid made on first use and kept in the user defaults under
// "InstallationIdentifier". Written at launch on the GUI thread; upgradeURLParams may then be called
// from the update check's thread.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <mutex>

#include "controls/WebLinks.h"

class AppSetting {
public:
    static AppSetting& shareSetting();

    bool firstRun() const;
    void setFirstRun(bool value);
    QString previousVersion() const;
    void setPreviousVersion(const QString& value);
    // The version the requests report (the program's own unless a test sets another).
    QString shortVersion() const;
    void setShortVersion(const QString& value);
    QString installationIdentifier();

    // (id, version) of each stored news item, in the news manager's order.
    using NewsItems = QList<QPair<QString, QString>>;
    void setNewsItemsSource(std::function<NewsItems()> source);

    // "?mvsrc=<code>-<version>[-<tag>]-<channel>".
    QString traceFlags(const QString& tag) const;
    // The redirect address with digest, or "" when no service host is configured.
    QString makeRedirectParams(const QString& tag, const QString& jump, const QString& event);
    QString makeFavoriteParams(const QString& newsId, const QStringList& tags, const QString& newsUrl, bool favorite);
    QVariantMap upgradeURLParams(bool automatic);

    // "<base>?<params>&h=<upper-case md5 of params>".
    static QString AddressWithDigest(const QString& base, const QString& params);
    // Percent-encodes "!*'();:@&=+$,/?%#[]", space, control and non-ASCII characters (UTF-8 bytes).
    static QString EncodeParameterValue(const QString& value);

private:
    AppSetting() = default;
    QString commonParams(const QString& event, const QString& tag);

    mutable std::mutex lock_;
    bool firstRun_ = false;
    QString previousVersion_;
    QString shortVersion_;
    bool versionSet_ = false;
    std::function<NewsItems()> news_;
};

// The application's answers to links and controls: suffixes and redirects from AppSetting, the
// advanced-tooltip switch from the given function (on when none).
class ShellLinkDelegate : public AppLinkDelegate {
public:
    explicit ShellLinkDelegate(std::function<bool()> advancedTooltips = {});
    QString traceSuffix(const QString& tag) override;
    QString phpRedirectLink(const QString& tag, const QString& jump, const QString& event) override;
    bool showAdvanceToolTip() override;

private:
    std::function<bool()> advancedTooltips_;
};

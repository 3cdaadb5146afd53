/*
 * Holds the launch facts behind one mutex and builds the parameters of the web requests from them.
 * Redirect and favourite addresses start from commonParams, add their own encoded values and pass
 * through AddressWithDigest last, since the digest covers the finished parameter text. The upgrade
 * check gets a map instead of an address. The accessors take lock_ themselves and it is not
 * recursive, so the builders must call them without holding it. ShellLinkDelegate forwards link
 * questions to the shared instance.
 */
#include "shell/AppSetting.h"

#include <QVariantList>

#include "base/Md5.h"
#include "controls/AppInfo.h"
#include "shell/WebService.h"
#include "util/ViewConveniences.h"

namespace {

// Nothing is encoded here; callers pass free text such as a jump address through
// EncodeParameterValue first.
QString Param(const QString& key, const QString& value) {
    return key + QLatin1Char('=') + value;
}

QString Language() {
    const QString first = PreferredLanguage();
    return first.isEmpty() ? QStringLiteral("en") : first;
}

}  // namespace

AppSetting& AppSetting::shareSetting() {
    static AppSetting setting;
    return setting;
}

bool AppSetting::firstRun() const {
    std::lock_guard<std::mutex> hold(lock_);
    return firstRun_;
}

void AppSetting::setFirstRun(bool value) {
    std::lock_guard<std::mutex> hold(lock_);
    firstRun_ = value;
}

QString AppSetting::previousVersion() const {
    std::lock_guard<std::mutex> hold(lock_);
    return previousVersion_;
}

void AppSetting::setPreviousVersion(const QString& value) {
    std::lock_guard<std::mutex> hold(lock_);
    previousVersion_ = value;
}

QString AppSetting::shortVersion() const {
    std::lock_guard<std::mutex> hold(lock_);
    // The flag decides, not the text, so setting an empty version also overrides the program's
    // own.
    return versionSet_ ? shortVersion_ : AppShortVersion();
}

void AppSetting::setShortVersion(const QString& value) {
    std::lock_guard<std::mutex> hold(lock_);
    shortVersion_ = value;
    versionSet_ = true;
}

QString AppSetting::installationIdentifier() {
    // The lock spans the lookup and the store: two threads asking for the first time would
    // otherwise each make an identifier, and one would report a value that was then overwritten.
    std::lock_guard<std::mutex> hold(lock_);
    const QString key = QStringLiteral("InstallationIdentifier");
    QString id = UserDefaults().value(key).toString();
    if (id.isEmpty()) {
        id = UUID();
        UserDefaults().setValue(key, id);
    }
    return id;
}

void AppSetting::setNewsItemsSource(std::function<NewsItems()> source) {
    std::lock_guard<std::mutex> hold(lock_);
    news_ = std::move(source);
}

QString AppSetting::traceFlags(const QString& tag) const {
    QString text = QStringLiteral("?mvsrc=%1-%2").arg(AppCode(), shortVersion());
    // A null tag leaves its part out together with the dash. An empty but non-null tag still adds
    // its dash, giving two dashes in a row before the channel.
    if (!tag.isNull()) {
        text += QLatin1Char('-') + tag;
    }
    return text + QLatin1Char('-') + DistributionChannel();
}

QString AppSetting::EncodeParameterValue(const QString& value) {
    static const QByteArray kReserved("!*'();:@&=+$,/?%#[] ");
    QString out;
    for (const char c : value.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        // The test runs on UTF-8 bytes, so one character can become several escapes: a space gives
        // %20 and é gives %C3%A9. The percent sign is itself reserved, which keeps text that
        // already holds escapes distinguishable after decoding.
        if (byte < 0x20 || byte >= 0x7F || kReserved.contains(c)) {
            // In the pattern the first percent sign is literal and %1 is the placeholder, filled
            // with two hex digits: byte 0x2F becomes %2F.
            out += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += QLatin1Char(c);
        }
    }
    return out;
}

QString AppSetting::AddressWithDigest(const QString& base, const QString& params) {
    const QByteArray utf8 = params.toUtf8();
    // The digest is taken over the exact bytes that follow the question mark, without the base or
    // the h parameter. Changing the order or the encoding of a parameter afterwards would make it
    // no longer match.
    const QString digest = QString::fromStdString(MD5HexOfNSString(std::string_view(utf8.constData(), utf8.size())));
    return base + QLatin1Char('?') + params + QStringLiteral("&h=") + digest;
}

// Must be called without lock_ held, because the version and identifier getters each lock it.
QString AppSetting::commonParams(const QString& event, const QString& tag) {
    const QStringList parts{Param(QStringLiteral("an"), AppCode()),
                            Param(QStringLiteral("cvs"), shortVersion()),
                            Param(QStringLiteral("pvs"), previousVersion()),
                            Param(QStringLiteral("cb"), DistributionChannel()),
                            Param(QStringLiteral("ev"), event),
                            Param(QStringLiteral("fui"), tag),
                            Param(QStringLiteral("uc"), installationIdentifier()),
                            Param(QStringLiteral("lang"), Language())};
    return parts.join(QLatin1Char('&'));
}

QString AppSetting::makeRedirectParams(const QString& tag, const QString& jump, const QString& event) {
    const QString base = RedirectServiceURL();
    if (base.isEmpty()) {
        return {};
    }
    const QString params =
        commonParams(event, tag) + QLatin1Char('&') + Param(QStringLiteral("jump"), EncodeParameterValue(jump));
    return AddressWithDigest(base, params);
}

QString AppSetting::makeFavoriteParams(const QString& newsId, const QStringList& tags, const QString& newsUrl,
                                       bool favorite) {
    const QString base = RedirectServiceURL();
    if (base.isEmpty()) {
        return {};
    }
    const QString event = favorite ? QStringLiteral("collect") : QStringLiteral("uncollect");
    // The tags are joined before encoding, so the separating comma is escaped too: tags a and b
    // travel as a%2Cb.
    const QStringList extra{Param(QStringLiteral("news_id"), newsId),
                            Param(QStringLiteral("news_tag"), EncodeParameterValue(tags.join(QLatin1Char(',')))),
                            Param(QStringLiteral("news_url"), EncodeParameterValue(newsUrl))};
    return AddressWithDigest(base, commonParams(event, QStringLiteral("adui")) + QLatin1Char('&') +
                                       extra.join(QLatin1Char('&')));
}

QVariantMap AppSetting::upgradeURLParams(bool automatic) {
    QVariantMap params{{QStringLiteral("an"), AppCode()},
                       {QStringLiteral("cvs"), shortVersion()},
                       {QStringLiteral("cb"), DistributionChannel()},
                       {QStringLiteral("lang"), PreferredLanguage()},
                       {QStringLiteral("ev"), automatic ? QStringLiteral("msmessage") : QStringLiteral("msupdate")},
                       {QStringLiteral("uc"), installationIdentifier()}};
    std::function<NewsItems()> news;
    {
        // The source is copied under the lock and called after its release, so it may itself use
        // AppSetting without deadlock, and a slow source does not hold up other threads.
        std::lock_guard<std::mutex> hold(lock_);
        news = news_;
    }
    if (automatic && news) {
        const NewsItems items = news();
        // With no stored items the key "news" is left out rather than sent as an empty list; a
        // manual check never carries it.
        if (!items.isEmpty()) {
            QVariantList list;
            for (const auto& [id, version] : items) {
                list.append(QVariant(QVariantList{id, version}));
            }
            params.insert(QStringLiteral("news"), list);
        }
    }
    return params;
}

ShellLinkDelegate::ShellLinkDelegate(std::function<bool()> advancedTooltips)
    : advancedTooltips_(std::move(advancedTooltips)) {}

QString ShellLinkDelegate::traceSuffix(const QString& tag) {
    return AppSetting::shareSetting().traceFlags(tag);
}

QString ShellLinkDelegate::phpRedirectLink(const QString& tag, const QString& jump, const QString& event) {
    return AppSetting::shareSetting().makeRedirectParams(tag, jump, event);
}

bool ShellLinkDelegate::showAdvanceToolTip() {
    return !advancedTooltips_ || advancedTooltips_();
}

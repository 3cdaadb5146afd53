/*
 * Gives access to the application's settings, version, build date, install dates, preferred
 * language and icon. The settings live in one shared slot, created on first use unless
 * SetUserDefaultsFile filled it. Overloads that take a QSettings work on the given store, while
 * their short forms pass the shared one.
 */
#include "controls/AppInfo.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QVariantMap>
#include <memory>

#include "controls/BuildInfo.h"

namespace {

std::unique_ptr<QSettings>& DefaultsSlot() {
    static std::unique_ptr<QSettings> slot;
    return slot;
}

const QString kInstallDate = QStringLiteral("InstallDate");
const QString kCurVerInstallDate = QStringLiteral("CurVerInstallDate");

}  // namespace

QSettings& UserDefaults() {
    std::unique_ptr<QSettings>& slot = DefaultsSlot();
    if (!slot) {
        slot = std::make_unique<QSettings>(QStringLiteral("Morvanta"), QStringLiteral(FW_APP_NAME));
    }
    return *slot;
}

void SetUserDefaultsFile(const QString& iniPath) {
    // Replaces the shared object and destroys the previous one, so references obtained earlier
    // from UserDefaults() become invalid; choose the file before handing any out.
    DefaultsSlot() = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

QString AppShortVersion() {
    return QStringLiteral(FW_SHORT_VERSION);
}

QString FormatBuildDate(const QString& date, const QString& time, const QStringList& languages) {
    const QString joined = date + QLatin1Char(' ') + time;
    // Runs of spaces count as one (the day may be padded with a space).
    const QString simple = joined.simplified();
    // The pattern's month name is English, so parsing must not follow the user's locale; the
    // output below does.
    const QLocale english(QLocale::English);
    QDateTime when = english.toDateTime(simple, QStringLiteral("MMM d yyyy HH:mm:ss"));
    if (!when.isValid()) {
        // Text that can't be parsed is returned as it came, with its original spacing.
        return joined;
    }
    // Qt has no medium date style: the locale's short date and short time.
    const QLocale locale = languages.isEmpty() ? QLocale() : QLocale(languages.first());
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), QLocale::ShortFormat);
}

QString BuildDateString() {
    return FormatBuildDate(QStringLiteral(FW_BUILD_DATE), QStringLiteral(FW_BUILD_TIME),
                           UserDefaults().value(QStringLiteral("AppleLanguages")).toStringList());
}

void RecordInstallDates(QSettings& defaults, const QString& version, const QDateTime& now) {
    // Written once: later runs find a valid date and leave it alone.
    if (!defaults.value(kInstallDate).toDateTime().isValid()) {
        defaults.setValue(kInstallDate, now);
    }
    if (version.isEmpty()) {
        // Without a version the first install date is still recorded, but the per-version entry
        // stays untouched.
        return;
    }
    const QVariantMap current = defaults.value(kCurVerInstallDate).toMap();
    // One version is remembered at a time. Going from 1.0 to 1.1 replaces the entry, and going
    // back to 1.0 stamps a new date; restarting 1.1 keeps its date.
    if (current.value(QStringLiteral("version")).toString() != version) {
        defaults.setValue(kCurVerInstallDate,
                          QVariantMap{{QStringLiteral("date"), now}, {QStringLiteral("version"), version}});
    }
}

void RecordInstallDates() {
    RecordInstallDates(UserDefaults(), AppShortVersion(), QDateTime::currentDateTime());
}

// Returns an invalid QDateTime when nothing was recorded. The stored version isn't compared with
// the running one, so RecordInstallDates has to run first for the date to belong to it.
QDateTime InstallDate(QSettings& defaults, bool currentVersion) {
    if (currentVersion) {
        return defaults.value(kCurVerInstallDate).toMap().value(QStringLiteral("date")).toDateTime();
    }
    return defaults.value(kInstallDate).toDateTime();
}

QDateTime InstallDate(bool currentVersion) {
    return InstallDate(UserDefaults(), currentVersion);
}

QString PreferredLanguage(QSettings& defaults) {
    const QStringList languages = defaults.value(QStringLiteral("AppleLanguages")).toStringList();
    // An empty string means that no language list is stored.
    return languages.isEmpty() ? QString() : languages.first();
}

QString PreferredLanguage() {
    return PreferredLanguage(UserDefaults());
}

QPixmap ApplicationIconPixmap(int size) {
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        return icon.pixmap(size, size);
    }
    QPixmap image(size, size);
    // A new QPixmap has undefined content; without this fill the margin and corners would show it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2b, 0x6c, 0xd4));
    // Size 64 gives an inset of 4, a square of 56 and a corner radius of 12.
    const double inset = size / 16.0;
    painter.drawRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), 3 * inset, 3 * inset);
    return image;
}

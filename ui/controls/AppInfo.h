#pragma once
// Facts about the running program and its install: name, short version, build date, the dates of
// the first launch and of the first launch of this version, and the user's preferred language. User
// defaults live in one QSettings (UserDefaults()).

#include <QDateTime>
#include <QPixmap>
#include <QSettings>
#include <QString>
#include <QStringList>

// The user defaults of the interface. Tests point them at a file of their own.
QSettings& UserDefaults();
void SetUserDefaultsFile(const QString& iniPath);

// The program's icon at size x size: the window icon when the application has one, else a blue
// rounded square.
QPixmap ApplicationIconPixmap(int size);

// The configured short version ("" when none).
QString AppShortVersion();

// The build date ("Mmm dd yyyy") and time ("hh:mm:ss") joined by one space and read as an English
// date, formatted in the locale of the first preferred language (else the default locale), medium
// date and short time. Text that cannot be read comes back as the joined text.
QString BuildDateString();
QString FormatBuildDate(const QString& date, const QString& time, const QStringList& languages);

// "InstallDate" once; "CurVerInstallDate" = {"version", "date"} whenever the version differs. An
// empty version leaves "CurVerInstallDate" alone.
void RecordInstallDates();
void RecordInstallDates(QSettings& defaults, const QString& version, const QDateTime& now);
// The first launch of any version, or of the current version; invalid when not recorded.
QDateTime InstallDate(bool currentVersion);
QDateTime InstallDate(QSettings& defaults, bool currentVersion);

// The first entry of "AppleLanguages", or "" when there is none.
QString PreferredLanguage();
QString PreferredLanguage(QSettings& defaults);

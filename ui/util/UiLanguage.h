#pragma once
// Program entry's choice of interface language, kept in the user settings under
// "kAppCustomizeLanguage" ("Default" follows the system) and "AppleLanguages" (the chosen language
// first). The choice also selects the language table the bundle loads.

#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

// The interface languages in menu order: "Default", then the nine tables. An entry's index is the
// tag of its Language menu item.
const QStringList& InterfaceLanguageList();
// The index of `language` in the list, 0 ("Default") when it is not there.
int InterfaceLanguageIndex(const QString& language);
// Whether `language` can be chosen: "Default" (which reads English where its language has no table)
// and every language whose table is installed.
bool InterfaceLanguageAvailable(const QString& language);
// What a language that cannot be chosen says of itself (its entry's tooltip).
QString InterfaceLanguageUnavailableNote();
// The language's own name for itself ("Deutsch" for "de"); "Default" stays as it is.
QString InterfaceLanguageOwnName(const QString& language);

// The system's first preferred language as a BCP 47 tag: the first of LANGUAGE (its first entry),
// LC_ALL, LC_MESSAGES and LANG that is set and not "C"/"POSIX", with "_" made "-" and the encoding
// (".UTF-8") and modifier ("@euro") dropped. Chinese of Taiwan and of China gets its script named
// (zh-TW is zh-Hant-TW, zh-CN is zh-Hans-CN); other regions stay as they are. "en" when none is set.
// `env` reads a variable (null when unset); empty: the process environment.
QString SystemPreferredLanguage(const std::function<const char*(const char*)>& env = {});

// Settles the language from the saved choice and the system's first preferred language (such as
// "fr-CA"); returns it. Supported: en, ja, zh-Hans, zh-Hant, fr, de, es, ko, it.
QString SettleUILanguage(QSettings& settings, const QString& systemLanguage);

#pragma once
// Program entry's choice of interface language, kept in the user settings under
// "kAppCustomizeLanguage" ("Default" follows the system) and "AppleLanguages" (the chosen language
// first). The choice also selects the language table the bundle loads.

#include <QString>

class QSettings;

// Settles the language from the saved choice and the system's first preferred language (such as
// "fr-CA"); returns it. Supported: en, ja, zh-Hans, zh-Hant, fr, de, es, ko, it.
QString SettleUILanguage(QSettings& settings, const QString& systemLanguage);

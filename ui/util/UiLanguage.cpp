#include "util/UiLanguage.h"

#include <QSettings>
#include <QStringList>

#include "base/LanguageBundle.h"

QString SettleUILanguage(QSettings& settings, const QString& systemLanguage) {
    static const char* const kSupported[] = {"en", "ja", "zh-Hans", "zh-Hant", "fr", "de", "es", "ko", "it"};
    const QString saved =
        settings.value(QStringLiteral("kAppCustomizeLanguage"), QStringLiteral("Default")).toString();
    QString chosen;
    if (saved == QLatin1String("Default")) {
        chosen = QStringLiteral("en");
        for (const char* language : kSupported) {
            if (systemLanguage.startsWith(QLatin1String(language))) {
                chosen = QLatin1String(language);
                break;
            }
        }
        settings.remove(QStringLiteral("AppleLanguages"));
        settings.setValue(QStringLiteral("AppleLanguages"), QStringList{chosen});
    } else {
        chosen = saved;
        const QStringList current = settings.value(QStringLiteral("AppleLanguages")).toStringList();
        if (current.isEmpty() || current.first() != saved) {
            settings.setValue(QStringLiteral("AppleLanguages"), QStringList{saved});
        }
    }
    SetLanguageBundleLanguage(chosen.toStdString());
    return chosen;
}

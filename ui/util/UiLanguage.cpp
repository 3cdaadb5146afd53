/*
 * Chooses the interface language and records the choice in the settings. SystemPreferredLanguage
 * turns the environment's locale variables into a tag such as "fr-CA", and SettleUILanguage
 * matches such a tag against InterfaceLanguageList when the saved choice is "Default". The same
 * list gives the menu positions, so its spellings matter to both uses.
 */
#include "util/UiLanguage.h"

#include <QLocale>
#include <QSettings>
#include <QStringList>

#include <cstdlib>

#include "base/LanguageBundle.h"
#include "util/Localize.h"

const QStringList& InterfaceLanguageList() {
    // "Default" has to stay first: InterfaceLanguageIndex answers 0 for a language it cannot find,
    // and that must land on this entry.
    static const QStringList kList{QStringLiteral("Default"), QStringLiteral("en"), QStringLiteral("ja"),
                                   QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("fr"),
                                   QStringLiteral("de"),      QStringLiteral("es"),      QStringLiteral("ko"),
                                   QStringLiteral("it")};
    return kList;
}

int InterfaceLanguageIndex(const QString& language) {
    const qsizetype index = InterfaceLanguageList().indexOf(language);
    return index < 0 ? 0 : static_cast<int>(index);
}

bool InterfaceLanguageAvailable(const QString& language) {
    return language == QLatin1String("Default") || HasLanguageTable(language.toStdString());
}

QString InterfaceLanguageUnavailableNote() {
    return LocalizedString(QStringLiteral("This language is not available: its texts are not installed."));
}

QString InterfaceLanguageOwnName(const QString& language) {
    if (language == QLatin1String("Default")) {
        return language;
    }
    const QLocale locale(language);
    QString name = locale.nativeLanguageName();
    if (language.startsWith(QLatin1String("zh-"))) {
        // Both Chinese tables share a language name: the script tells them apart.
        const QLocale::Script script =
            language == QLatin1String("zh-Hant") ? QLocale::TraditionalChineseScript : QLocale::SimplifiedChineseScript;
        name = QLocale(QLocale::Chinese, script, script == QLocale::TraditionalChineseScript ? QLocale::Taiwan
                                                                                             : QLocale::China)
                   .nativeLanguageName();
        if (name.isEmpty()) {
            name = language;
        }
    }
    if (name.isEmpty()) {
        return language;
    }
    // Languages whose own name starts in lower case ("français") are capitalised as menus are.
    return name.left(1).toUpper() + name.mid(1);
}

QString SystemPreferredLanguage(const std::function<const char*(const char*)>& env) {
    const auto read = [&env](const char* name) -> QString {
        // An unset variable reads as a null QString, so the emptiness test below passes over unset
        // and empty variables alike.
        const char* value = env ? env(name) : std::getenv(name);
        return value == nullptr ? QString() : QString::fromLocal8Bit(value);
    };
    QString tag;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = read(name);
        if (std::string(name) == "LANGUAGE") {
            value = value.section(QLatin1Char(':'), 0, 0);
        }
        // Encoding and modifier go before the test, so that "C.UTF-8" is seen as "C" and skipped,
        // while "fr_CA.UTF-8" leaves "fr_CA".
        value = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).trimmed();
        if (value.isEmpty() || value == QLatin1String("C") || value == QLatin1String("POSIX")) {
            continue;
        }
        tag = value;
        break;
    }
    if (tag.isEmpty()) {
        return QStringLiteral("en");
    }
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    // The script has to be in the tag because SettleUILanguage matches by prefix: "zh-Hant-TW"
    // starts with "zh-Hant", whereas "zh-TW" would match no entry and end as English.
    if (tag.compare(QLatin1String("zh-TW"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("zh-Hant-TW");
    }
    if (tag.compare(QLatin1String("zh-CN"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("zh-Hans-CN");
    }
    return tag;
}

QString SettleUILanguage(QSettings& settings, const QString& systemLanguage) {
    const QString saved =
        settings.value(QStringLiteral("kAppCustomizeLanguage"), QStringLiteral("Default")).toString();
    QString chosen;
    if (saved == QLatin1String("Default")) {
        chosen = QStringLiteral("en");
        // The first listed language that begins the tag wins: "fr-CA" gives "fr", while "pt-BR"
        // matches none and keeps "en".
        for (const QString& language : InterfaceLanguageList()) {
            if (language != QLatin1String("Default") && systemLanguage.startsWith(language)) {
                chosen = language;
                break;
            }
        }
        settings.remove(QStringLiteral("AppleLanguages"));
        settings.setValue(QStringLiteral("AppleLanguages"), QStringList{chosen});
    } else {
        chosen = saved;
        // An explicit choice is written only when it is not already first, so a longer list such
        // as {"de", "en"} survives for a saved "de", while {"en"} becomes {"de"}.
        const QStringList current = settings.value(QStringLiteral("AppleLanguages")).toStringList();
        if (current.isEmpty() || current.first() != saved) {
            settings.setValue(QStringLiteral("AppleLanguages"), QStringList{saved});
        }
    }
    // Reached from both branches, so the bundle's language follows the choice even when the
    // settings needed no change.
    SetLanguageBundleLanguage(chosen.toStdString());
    return chosen;
}

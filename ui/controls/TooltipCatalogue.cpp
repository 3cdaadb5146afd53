/*
 * Looks up tooltip records by uuid in a JSON file that is read on the first lookup and then kept
 * in memory. lookup() calls load() only while records_ is empty of a value, and setFolder() brings
 * that condition back. The free functions at the end share one catalogue over the program's
 * resource folder.
 */
#include "controls/TooltipCatalogue.h"

#include <QFileInfo>

#include "base/JsonReader.h"
#include "controls/AppInfo.h"
#include "platform/AppFolders.h"
#include "util/DNLogger.h"

TooltipCatalogue::TooltipCatalogue(QString folder) : folder_(std::move(folder)) {}

void TooltipCatalogue::setFolder(const QString& folder) {
    folder_ = folder;
    records_.reset();
}

bool TooltipCatalogue::load(const QString& language) {
    // The language "pt-BR" gives "complex_tooltips-pt-br.json"; an empty or unmatched language
    // uses the file without a suffix.
    QString path = folder_ + QStringLiteral("/complex_tooltips-%1.json").arg(language.toLower());
    if (language.isEmpty() || !QFileInfo::exists(path)) {
        path = folder_ + QStringLiteral("/complex_tooltips.json");
    }
    if (!QFileInfo::exists(path)) {
        return false;
    }
    rapidjson::Document doc;
    const JsonReadResult read = ReadJsonFile(path.toStdString(), doc);
    if (!read.ok) {
        DNConsoleLog("%s", read.error.c_str());
        return false;
    }
    if (!doc.IsArray()) {
        DNConsoleLog("%s", "the tooltip catalogue is not an array");
        return false;
    }
    std::vector<QVariantMap> records;
    for (const auto& entry : doc.GetArray()) {
        if (!entry.IsObject()) {
            continue;
        }
        QVariantMap record;
        for (const auto& member : entry.GetObject()) {
            if (member.value.IsString()) {
                record.insert(QString::fromUtf8(member.name.GetString(), member.name.GetStringLength()),
                              QString::fromUtf8(member.value.GetString(), member.value.GetStringLength()));
            }
        }
        if (record.contains(QStringLiteral("uuid"))) {
            records.push_back(std::move(record));
        }
    }
    // Assigned only after the whole file is read, so a failed load leaves nothing half filled. An
    // array without usable entries still counts as loaded and is not read again.
    records_ = std::move(records);
    return true;
}

std::optional<QVariantMap> TooltipCatalogue::lookup(const QString& uuid, const QString& language) {
    // The language matters only when a file is read; once records are held, a different language
    // gets the same records until setFolder() is called.
    if (!records_ && !load(language)) {
        return std::nullopt;
    }
    for (const QVariantMap& record : *records_) {
        if (record.value(QStringLiteral("uuid")).toString() != uuid) {
            continue;
        }
        if (record.value(QStringLiteral("title")).toString().isEmpty() &&
            record.value(QStringLiteral("content")).toString().isEmpty()) {
            // Goes on searching, so a later entry with the same uuid and some text is found behind
            // an empty one.
            continue;
        }
        return record;
    }
    return std::nullopt;
}

TooltipCatalogue& ComplexTooltipCatalogue() {
    // Created on the first call and kept for the rest of the program, so a folder set through the
    // returned reference applies to later callers too.
    static TooltipCatalogue catalogue(QString::fromStdString(ResourceFolder(InstallPrefix())));
    return catalogue;
}

std::optional<QVariantMap> ComplexTooltipForID(const QString& uuid) {
    return ComplexTooltipCatalogue().lookup(uuid, PreferredLanguage());
}

#pragma once
// The records of the advanced tooltips: "complex_tooltips-<language>.json" (language in lower case)
// in the program's data folder, else "complex_tooltips.json". The file is an array of objects with
// the strings "uuid", "title", "content" and optionally "link_mac" and "link_title"; members of
// another type are left out, entries without a string "uuid" skipped. A file read once stays in
// memory; when none can be read nothing is kept and the next lookup reads again.

#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

class TooltipCatalogue {
public:
    explicit TooltipCatalogue(QString folder = QString());
    // Forgets what was read and looks in `folder` from now on.
    void setFolder(const QString& folder);
    // The first record of `uuid` whose title and content are not both empty.
    std::optional<QVariantMap> lookup(const QString& uuid, const QString& language);

private:
    bool load(const QString& language);

    QString folder_;
    std::optional<std::vector<QVariantMap>> records_;
};

// The program's catalogue (its data folder, until a test points it elsewhere).
TooltipCatalogue& ComplexTooltipCatalogue();
// The record of `uuid` in the preferred language's catalogue, or none.
std::optional<QVariantMap> ComplexTooltipForID(const QString& uuid);

#pragma once
// The styled media-information texts.
//
// BuildMediaInfoText: the localised title "MediaInfo" in the label font (13 pt), a line break, then
// the information in the message font (12 pt), all in white at 0.85.
//
// The report of the media information window: a media library's plain-text report (section header
// lines, "name : value" field lines, an empty line closing each section) is parsed into sections
// and shown one block per section: the section's name in the title style (bold typewriter 15 pt,
// white), then each field as its name padded or cut to 30 characters, ": " and the value in the
// body style (typewriter 13 pt, grey 0.698), then an empty line; the text does not end with one.
// Fields whose padded names begin with "Comment" or "Description" are left out, and a section the
// report does not close with an empty line is not shown.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class QTextDocument;

// Fills `document` (cleared first) with the styled text for `info`.
void BuildMediaInfoText(QTextDocument* document, const QString& info);

struct MediaInfoSection {
    QString name;
    // In report order; a name that occurs twice is listed twice.
    QStringList fieldNames;
    // The last value of each name.
    QHash<QString, QString> values;
};

// The closed sections of a report, in order. Lines may end in "\n", "\r\n" or "\r". A line without
// ": " opens a section (an open one is dropped); an empty line closes the open section, and field
// lines after it, up to the next header, still join the section it closed; fields before the first
// header are dropped. Names and values are trimmed; the value is everything after the first ": ".
std::vector<MediaInfoSection> ParseMediaInfoReport(const QString& report);

// A field name padded with spaces, or cut, to exactly 30 characters.
QString PadMediaInfoFieldName(const QString& name);

// Fills `document` (cleared first) with the report's styled text.
void BuildMediaInfoReportText(QTextDocument* document, const std::vector<MediaInfoSection>& sections);

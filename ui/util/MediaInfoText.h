#pragma once
// The styled media-information text: the localised title "MediaInfo" in the label font (13 pt), a line
// break, then the information in the message font (12 pt), all in white at 0.85.

#include <QString>

class QTextDocument;

// Fills `document` (cleared first) with the styled text for `info`.
void BuildMediaInfoText(QTextDocument* document, const QString& info);

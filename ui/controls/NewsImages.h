#pragma once
// The news room's pictures: the segment icons ("VEADAllNews", "VEADDiscount", "VEADUpgrade",
// "VEADTutorial", "VEADCollection") and the favourite button's ("VEADFavorite", "VEADUnfavorite"),
// each with the state endings "Nor", "On" (pointer over), "Down" (pressed) and "Dis" (disabled).
// A picture of that name among the program's images wins; otherwise the glyph is drawn here, in
// the state's colour, so the bar and the button never show empty.

#include <QPixmap>
#include <QString>

// The named picture, or the drawn one for a news name; null for names this does not know.
QPixmap NewsImage(const QString& name);

#pragma once
// Whether a font face is bold and italic, from fontconfig's weight and slant of the face with that
// PostScript name ("Bold Italic" and "Bold Oblique" faces are both bold and italic); for a face
// fontconfig does not know, from its style name.

#include <QString>

struct FontFaceLook {
    bool bold = false;
    bool italic = false;
};

FontFaceLook FontFaceLookOf(const QString& postscriptName, const QString& styleName);

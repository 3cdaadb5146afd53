#pragma once
// The pictures of the hardware-test tables: each column's icon by its identifier, and the support
// and non-support marks of the result cells ("AEHADSupport", "AEHADNonSupport"). The pictures are
// drawn once per process and kept.

#include <QColor>
#include <QPixmap>
#include <QString>

class HADTableIconHelper {
public:
    // The image name of a column's icon ("Codec" → "VEHADCodecIcon", ...); empty for any other.
    static QString imageNameForIdentifier(const QString& identifier);
    // The column's icon; a null pixmap for an unknown identifier.
    static QPixmap iconWithIdentifier(const QString& identifier);
    // One of the hardware-test pictures by name (the five column icons, "AEHADSupport",
    // "AEHADNonSupport"); a null pixmap for any other name.
    static QPixmap namedImage(const QString& name);
    // The fill of the support and non-support marks (what a screen grab finds in them).
    static QColor supportColor() { return QColor(0x2E, 0xB8, 0x5C); }
    static QColor nonSupportColor() { return QColor(0xE0, 0x45, 0x45); }
};

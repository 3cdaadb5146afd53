#pragma once
// An opaque sRGB colour from hexadecimal text "RRGGBB" (an optional "0x" prefix allowed); text that
// cannot be read gives black.

#include <QColor>
#include <QString>

QColor NSColorFromHex(const QString& text);

#pragma once
// An opaque sRGB colour from hexadecimal text: white space, an optional "0x"/"0X" prefix, then the
// hex digits up to the first other character (bits 16-23 red, 8-15 green, 0-7 blue; higher bits
// ignored). Text that does not start with a hex number gives black.

#include <QColor>
#include <QString>

QColor NSColorFromHex(const QString& text);

// Scans one hexadecimal number as above into `value`; false (value untouched) when no digit was read.
bool ScanHexInt(const QString& text, unsigned int* value);
// The opaque colour of the low 24 bits of `rgb`.
QColor ColorFromRgbValue(unsigned int rgb);

#pragma once
// The crossing between the engine's text and colours and the interface's QString and QColor. The
// engine keeps text as UTF-8 bytes (fonts, names, JSON), UTF-16 code units (dialogue and title text
// given to the engine) and UTF-32 code points (title text as the text engine reports it), and
// colours as packed 0xAARRGGBB integers (AA 0xFF opaque) for every colour of the subtitle and title
// model; nothing here inverts alpha or swaps channels.
//
// Stateless; any thread. A null QString stands for "no text": the decoders give it for input that
// is not valid text, and callers treat it as they would an empty value.

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

// Null gives "". Otherwise the UTF-8 form up to (not including) the first U+0000; a string that has
// no UTF-8 form (it holds an unpaired surrogate) gives "".
std::string NSStringToString(const QString& text);
// The bytes up to the first NUL as UTF-8: "" gives an empty (not null) QString, bytes that are not
// valid UTF-8 a null QString. No replacement characters are ever made.
QString StringToNSString(const std::string& utf8);
// The UTF-16 code units as they are (no normalisation; unpaired surrogates pass); null gives "".
std::u16string NSStringToU16String(const QString& text);
// Every code unit as it is; "" gives an empty (not null) QString.
QString U16StringToNSString(const std::u16string& utf16);
// "" gives an empty (not null) QString; a value that is not a Unicode scalar value (a surrogate or
// above 0x10FFFF) gives a null QString.
QString WStringToNSString(const std::u32string& utf32);
// The subtitle colour as a device RGB colour (each byte / 255).
QColor AssColorToNSColor(std::uint32_t colour);
// Each RGB component (the colour converted to RGB first) times 255, rounded half away from zero and
// kept within 0..255, packed as 0xAARRGGBB. An invalid colour gives 0.
std::uint32_t NSColorToAssColor(const QColor& colour);

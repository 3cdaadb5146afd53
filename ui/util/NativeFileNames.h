#pragma once
// File names as the system keeps them (bytes, usually UTF-8 but not always) in QStrings without loss.
// Qt's own conversion turns bytes that are not UTF-8 into U+FFFD, so that such a name, once a
// QString, no longer names its file. Here each byte of a name that is not part of well-formed UTF-8
// becomes the lone surrogate U+DC00 + byte (U+DC80 to U+DCFF, a code unit that decoded UTF-8 never holds), and back:
// any name survives the round trip, and a well-formed name reads as Qt reads it.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The name or path of the system's bytes `native`.
QString FileNameFromNative(const QByteArray& native);
// The system's bytes of a name or path from FileNameFromNative (or any QString: a well-formed one
// gives its UTF-8).
QByteArray NativeFileName(const QString& name);
// `name` as a person can read it: each byte that is not UTF-8 shown as U+FFFD and each control
// character (a newline, a tab) as its visible picture (U+2400 + code), on one line.
QString ReadableFileName(const QString& name);

// What the system says of the file a name from FileNameFromNative names (stat, following links).
enum class NativeFileKind { Missing, Folder, Other };
NativeFileKind NativeFileKindOf(const QString& path);

// The local paths of a "text/uri-list" drop (RFC 2483: one URI a line, "#" lines are comments) with
// each path's bytes kept: "%FF" stands for the byte 0xFF whatever the encoding, which Qt's own URL
// reading turns into U+FFFD. Only "file:" URIs of this machine ("file:///path",
// "file://localhost/path") are taken, in order; anything else is left out.
QStringList LocalPathsOfUriList(const QByteArray& list);

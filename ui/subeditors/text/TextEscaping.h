#pragma once
// The two forms of a dialogue's text: the text box shows plain text; the subtitle document keeps
// the escaped form, where a line break is "\N" and a literal brace is "\{" or "\}".

#include <QString>

// Plain text to the stored form: line breaks first, then "{", then "}".
QString EscapeDialogueText(const QString& plain);
// The stored form to plain text: "\N" to a line break, "\{" to "{", "\}" to "}".
QString UnescapeDialogueText(const QString& stored);

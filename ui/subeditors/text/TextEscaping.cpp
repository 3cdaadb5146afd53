#include "subeditors/text/TextEscaping.h"

QString EscapeDialogueText(const QString& plain) {
    QString text = plain;
    // A Windows line end and the text box's paragraph and line separators are one break each.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(0x2029), QChar(u'\n'));
    text.replace(QChar(0x2028), QChar(u'\n'));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    text.replace(QChar(u'\n'), QStringLiteral("\\N"));
    text.replace(QChar(u'{'), QStringLiteral("\\{"));
    text.replace(QChar(u'}'), QStringLiteral("\\}"));
    return text;
}

QString UnescapeDialogueText(const QString& stored) {
    QString text = stored;
    text.replace(QStringLiteral("\\N"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\\{"), QStringLiteral("{"));
    text.replace(QStringLiteral("\\}"), QStringLiteral("}"));
    return text;
}

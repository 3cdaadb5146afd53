#include "util/MediaInfoText.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "base/LanguageBundle.h"

namespace {

QTextCharFormat MakeFormat(const QFont& base, int pointSize) {
    QFont font = base;
    font.setPointSize(pointSize);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(QColor::fromRgbF(0.85f, 0.85f, 0.85f, 1.0f));
    return format;
}

}  // namespace

void BuildMediaInfoText(QTextDocument* document, const QString& info) {
    if (!document) {
        return;
    }
    document->clear();
    const QString title = QString::fromStdString(LocalizedStringFromBundle("MediaInfo"));
    QTextCursor cursor(document);
    // Labels and messages use the application's label and message fonts.
    cursor.insertText(title, MakeFormat(QApplication::font("QLabel"), 13));
    cursor.insertText(QStringLiteral("\n") + info, MakeFormat(QApplication::font("QMessageBox"), 12));
}

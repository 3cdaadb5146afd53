/*
 * Fills text documents with styled media information. The short form writes a translated title and
 * the given text. The report form takes two steps: ParseMediaInfoReport turns plain text into
 * sections, then BuildMediaInfoReportText lays them out in columns. The sections are the only
 * thing passed between the two steps, and both builders replace whatever the document held and do
 * nothing on a null document.
 */
#include "util/MediaInfoText.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "base/LanguageBundle.h"

namespace {

// Only the size of the base font changes; family and style stay those of the application. The
// colour is an opaque grey with each channel at 0.85.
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

// ---- the media information window's report ----

namespace {

constexpr int kFieldNameWidth = 30;

QString Trimmed(const QString& text) { return text.trimmed(); }

// The typewriter font of `family` in `pointSize`, falling back to the system's fixed-width font of
// that size when the family is not installed (the columns need equal character widths).
QFont Typewriter(const QString& family, int pointSize, bool bold) {
    QFont font(family, pointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(bold);
    return font;
}

QTextCharFormat ReportFormat(const QFont& font, const QColor& colour) {
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(colour);
    return format;
}

}  // namespace

std::vector<MediaInfoSection> ParseMediaInfoReport(const QString& report) {
    std::vector<MediaInfoSection> sections;
    QString text = report;
    // The pairs must go first: replacing the lone "\r" earlier would turn "\r\n" into two breaks,
    // and the empty line between them would close the section.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool open = false;
    MediaInfoSection current;
    // Kept as an index because push_back may move the sections, which would leave a pointer
    // dangling.
    long stored = -1;  // the section an empty line closed: later fields still join it
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The split leaves one empty piece after a final line break: it closes nothing.
        if (i + 1 == lines.size() && line.isEmpty()) {
            break;
        }
        if (line.isEmpty()) {
            if (open) {
                sections.push_back(current);
                stored = static_cast<long>(sections.size()) - 1;
                open = false;
            }
            continue;
        }
        // The first ": " splits the line, so "Title : Part 1: Intro" gives "Title" and "Part 1:
        // Intro". A line ending in a bare colon has no such pair and counts as a header.
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon < 0) {
            current = MediaInfoSection{Trimmed(line), {}, {}};
            open = true;
            // From here fields belong to the new header, no longer to the section closed before
            // it.
            stored = -1;
            continue;
        }
        const QString name = Trimmed(line.left(colon));
        const QString value = Trimmed(line.mid(colon + 2));
        // An open section takes the field first; otherwise it goes to the one last closed, if
        // there is one.
        MediaInfoSection* target = open ? &current : stored >= 0 ? &sections[static_cast<size_t>(stored)] : nullptr;
        if (target == nullptr) {
            continue;  // before the first header
        }
        target->fieldNames << name;
        // Replaces the value of an earlier field of the same name, although fieldNames keeps both
        // entries.
        target->values.insert(name, value);
    }
    return sections;
}

QString PadMediaInfoFieldName(const QString& name) {
    return name.size() >= kFieldNameWidth ? name.left(kFieldNameWidth) : name.leftJustified(kFieldNameWidth, QLatin1Char(' '));
}

void BuildMediaInfoReportText(QTextDocument* document, const std::vector<MediaInfoSection>& sections) {
    if (document == nullptr) {
        return;
    }
    document->clear();
    const QTextCharFormat title = ReportFormat(Typewriter(QStringLiteral("Courier"), 15, true), QColor::fromRgbF(1, 1, 1, 1));
    const QTextCharFormat body =
        ReportFormat(Typewriter(QStringLiteral("Courier"), 13, false), QColor::fromRgbF(0.698f, 0.698f, 0.698f, 1.0f));
    QTextCursor cursor(document);
    bool any = false;
    for (const MediaInfoSection& section : sections) {
        cursor.insertText(section.name + QLatin1Char('\n'), title);
        for (const QString& name : section.fieldNames) {
            const QString padded = PadMediaInfoFieldName(name);
            // A prefix test, so a name such as "Comment_More" is skipped too.
            if (padded.startsWith(QStringLiteral("Comment")) || padded.startsWith(QStringLiteral("Description"))) {
                continue;
            }
            // The lookup needs the unpadded name, which is the key the parser stored. A name
            // listed twice therefore shows its last value on both rows.
            cursor.insertText(padded + QStringLiteral(": ") + section.values.value(name) + QLatin1Char('\n'), body);
        }
        cursor.insertText(QStringLiteral("\n"), title);
        any = true;
    }
    // Without sections nothing was inserted, so there is no separator to take back.
    if (any) {
        // No empty line at the end.
        cursor.movePosition(QTextCursor::End);
        cursor.deletePreviousChar();
    }
}

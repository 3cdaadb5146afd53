#include "shell/AppLogger.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "app/AppLog.h"

namespace {

// The collector the engine's lines go to now (main thread only).
AppLogger* g_installed = nullptr;

QTextCharFormat NoteFormat() {
    QTextCharFormat format;
    format.setForeground(QColor(0xc0, 0xc0, 0xc0));
    return format;
}

}  // namespace

AppLogger& AppLogger::Instance() {
    static AppLogger* shared = [] {
        auto* logger = new AppLogger();  // lives until the process ends
        logger->installAsInAppLog();
        return logger;
    }();
    return *shared;
}

AppLogger::AppLogger() = default;

AppLogger::~AppLogger() {
    if (g_installed == this) {
        g_installed = nullptr;
        SetInAppLog(nullptr);
    }
}

void AppLogger::installAsInAppLog() {
    g_installed = this;
    SetInAppLog([this](const AppLogLine& line) { add(line); });
}

QColor AppLogger::colourOf(unsigned rgb) {
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

QString AppLogger::droppedNote(std::size_t dropped) {
    return QStringLiteral("... %1 earlier lines are not shown here (the log file keeps them)").arg(dropped);
}

void AppLogger::add(const AppLogLine& line) {
    add(QString::fromUtf8(line.text.data(), static_cast<qsizetype>(line.text.size())), colourOf(line.color));
}

void AppLogger::add(const QString& text, const QColor& colour) {
    QString body = text;
    if (body.endsWith(QLatin1Char('\n'))) {
        body.chop(1);
    }
    if (!body.contains(QLatin1Char('\n'))) {
        addOne(body, colour);
        return;
    }
    for (const QString& part : body.split(QLatin1Char('\n'))) {
        addOne(part, colour);
    }
}

void AppLogger::addOne(const QString& text, const QColor& colour) {
    lines_.push_back({text, colour});
    const bool overflow = lines_.size() > kMaxLines;
    if (overflow) {
        lines_.pop_front();
        ++dropped_;
    }
    if (!view_) {
        return;
    }
    if (overflow) {
        // The view holds the note first, then the lines: the oldest line goes, the note is renewed.
        QTextDocument* document = view_->document();
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        if (dropped_ == 1) {
            // The note takes the oldest line's block.
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(droppedNote(dropped_), NoteFormat());
        } else {
            cursor.movePosition(QTextCursor::NextBlock);
            cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            cursor.movePosition(QTextCursor::Start);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(droppedNote(dropped_), NoteFormat());
        }
        cursor.endEditBlock();
    }
    appendToView(text, colour, true);
}

void AppLogger::appendToView(const QString& text, const QColor& colour, bool scroll) {
    QTextDocument* document = view_->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    if (!document->isEmpty()) {
        cursor.insertBlock();
    }
    cursor.insertText(text, format);  // plain text: markup in a message stays literal
    if (scroll) {
        QScrollBar* bar = view_->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

void AppLogger::fillView() {
    view_->clear();
    if (dropped_ > 0) {
        QTextCursor cursor(view_->document());
        cursor.insertText(droppedNote(dropped_), NoteFormat());
    }
    for (const Line& line : lines_) {
        appendToView(line.text, line.colour, false);
    }
    QScrollBar* bar = view_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void AppLogger::setDisplayView(QPlainTextEdit* view) {
    if (view == view_) {
        return;
    }
    view_ = view;
    if (view_) {
        fillView();
    }
}

void AppLogger::clear() {
    lines_.clear();
    dropped_ = 0;
    if (view_) {
        view_->clear();
    }
}

/*
 * Collects log lines in a capped queue and mirrors them into a text view while one is attached.
 * Text enters through add, which cuts it at line breaks, and addOne stores each piece and extends
 * the view. The queue sheds one line at a time but the view sheds them in batches, so dropped_ and
 * viewDropped_ are separate counts that may differ. Attaching a view rebuilds it from the queue;
 * after that it grows by appending. g_installed remembers which collector the engine's sink points
 * at.
 */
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

// The sink's lambda holds a bare this, so the installed collector must remove it before it dies. A
// collector that another has since replaced leaves the newer sink in place.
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

// The value is read as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. Higher bits are
// ignored.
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
    // Only one closing break is cut, so "a", break, "b", break gives two lines, while "a" followed
    // by two breaks gives "a" and an empty line.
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
    if (lines_.size() > kMaxLines) {
        lines_.pop_front();
        ++dropped_;
    }
    // view_ is a QPointer and turns null by itself when the widget is deleted; the queue keeps
    // collecting.
    if (!view_) {
        return;
    }
    // Trimming comes before the append: the first time, a view of 100000 lines falls to 99000 and
    // then shows 99001, with 1000 in its note although the queue has let only one go.
    if (viewLines_ >= kMaxLines) {
        trimView();
    }
    appendToView(text, colour, true);
}

void AppLogger::trimView() {
    // The view holds the note (once lines went), then its lines: the oldest kTrimLines go in one
    // edit and the note is renewed, so that a full view does not pay for an edit at its top per line.
    const std::size_t removed = std::min(kTrimLines, viewLines_);
    QTextDocument* document = view_->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    const bool hadNote = viewDropped_ > 0;
    if (hadNote) {
        cursor.movePosition(QTextCursor::NextBlock);
    }
    const int first = cursor.position();
    // Blocks count from 0: when 1000 lines go, the first block to stay is 1000 without a note and
    // 1001 with the note in block 0.
    const QTextBlock next = document->findBlockByNumber(static_cast<int>(removed) + (hadNote ? 1 : 0));
    cursor.setPosition(first);
    cursor.setPosition(next.isValid() ? next.position() : document->characterCount() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    viewLines_ -= removed;
    viewDropped_ += removed;
    cursor.movePosition(QTextCursor::Start);
    if (hadNote) {
        // The selection stops before the block break, so insertText replaces the old note and
        // leaves the next line in its own block.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(droppedNote(viewDropped_), NoteFormat());
    } else {
        cursor.insertText(droppedNote(viewDropped_), NoteFormat());
        cursor.insertBlock();
    }
    cursor.endEditBlock();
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
    ++viewLines_;
    if (scroll) {
        QScrollBar* bar = view_->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

void AppLogger::fillView() {
    view_->clear();
    viewLines_ = 0;
    // The rebuilt view holds what the queue holds, so its count restarts from the queue's figure.
    viewDropped_ = dropped_;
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
        // The collector's edits are no user's: without undo the removed lines' text is freed too.
        view_->document()->setUndoRedoEnabled(false);
        fillView();
    }
}

void AppLogger::clear() {
    lines_.clear();
    dropped_ = 0;
    viewLines_ = 0;
    viewDropped_ = 0;
    if (view_) {
        view_->clear();
    }
}

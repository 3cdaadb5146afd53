#pragma once
// The in-app log: one shared collector of the engine's log lines since launch (each with its level's
// colour), mirrored into the log window's text view while one is attached. It keeps at most
// kMaxLines lines; older ones go, and one first line says how many went (the log file keeps all).
// A full view lets its oldest kTrimLines go at once, so it shows between kMaxLines - kTrimLines and
// kMaxLines lines under its own note.
// Lines are plain text. Main thread only; the engine's sink hands lines over from other threads.
// It never logs itself (the sink may be busy with the line it delivers).

#include <QColor>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <deque>

struct AppLogLine;
class QPlainTextEdit;

class AppLogger {
public:
    static constexpr std::size_t kMaxLines = 100000;
    static constexpr std::size_t kTrimLines = 1000;

    struct Line {
        QString text;  // without the line break
        QColor colour;
    };

    // The shared collector, made on first use; from then on it receives the engine's lines.
    static AppLogger& Instance();

    AppLogger();
    ~AppLogger();
    AppLogger(const AppLogger&) = delete;
    AppLogger& operator=(const AppLogger&) = delete;

    // Appends one line (a trailing line break is dropped; inner ones make more lines).
    void add(const QString& text, const QColor& colour);
    void add(const AppLogLine& line);
    // Attaches `view` (null detaches): it is emptied and shows every collected line.
    void setDisplayView(QPlainTextEdit* view);
    QPlainTextEdit* displayView() const { return view_; }
    // Empties the collected lines and the attached view.
    void clear();

    const std::deque<Line>& log() const { return lines_; }
    // How many lines went because of the cap (0 when none).
    std::size_t droppedLines() const { return dropped_; }
    // The attached view's lines (without the note) and how many it let go.
    std::size_t viewLines() const { return viewLines_; }
    std::size_t viewDroppedLines() const { return viewDropped_; }
    // The first line's text when lines went.
    static QString droppedNote(std::size_t dropped);
    static QColor colourOf(unsigned rgb);

    // Makes this collector the engine's in-app log (Instance() does it for the shared one).
    void installAsInAppLog();

private:
    void addOne(const QString& text, const QColor& colour);
    void appendToView(const QString& text, const QColor& colour, bool scroll);
    void fillView();
    void trimView();

    std::deque<Line> lines_;
    std::size_t dropped_ = 0;
    std::size_t viewLines_ = 0;
    std::size_t viewDropped_ = 0;
    QPointer<QPlainTextEdit> view_;
};

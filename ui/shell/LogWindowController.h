#pragma once
// The log window: a small floating tool window whose read-only text view shows the in-app log
// (every engine line since launch, coloured by level, followed by new ones as they come). One window
// is made on first request and kept for later showings.

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class LogWindowController : public QWidget {
    Q_OBJECT
public:
    explicit LogWindowController(QWidget* parent = nullptr);
    ~LogWindowController() override;

    QPlainTextEdit* textview() const { return textview_; }
    QPushButton* clearButton() const { return clear_; }

private:
    void windowDidLoad();

    QPlainTextEdit* textview_;
    QPushButton* clear_;
};

// Where a tool window of `size` opens beside the window at `main`, wholly inside the screen's usable
// area `available` (the screen without its panels): right of the window where there is room, else
// left of it, level with the window's top; else over the window's lower right corner, clear of its
// title and menus. Never above the area's top (a panel or a menu bar there keeps its place).
QPoint PlaceBesideWindow(const QRect& main, QSize size, const QRect& available);

// Shows the kept log window (made on first use, a tool window of `sender`'s window) and raises it.
// It opens beside the main window the first time; Escape and the Close key (Ctrl+W) close it.
LogWindowController* showLogWindow(QWidget* sender);
// The kept window, or null before the first showing (or after its owner window went).
LogWindowController* sharedLogWindow();

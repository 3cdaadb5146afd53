#pragma once
// The media information window: everything the media information library reports about one media
// file, as styled text (one block per stream section, each field as a name column and a value), in a
// modal window with the file's name above it and an empty title. The file is read on a background
// thread while a busy indicator turns; the text arrives on the GUI thread. A file the library cannot
// read stops the indicator and shows a message. While the window is open the quit command does
// nothing.

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QProgressBar;
class QTextEdit;

class MediaInfoWndController : public QDialog {
public:
    // The object name of the program's quit command.
    static constexpr const char* kQuitCommand = "MyTerminate";

    // Null for an empty path.
    static std::unique_ptr<MediaInfoWndController> initWithMediaFilePath(const QString& path,
                                                                        QWidget* parent = nullptr);
    // Starts reading the file.
    explicit MediaInfoWndController(const QString& path, QWidget* parent = nullptr);

    QString filePath() const { return filePath_; }
    QTextEdit* textView() const { return textView_; }
    QLabel* fileNameLabel() const { return fileNameLabel_; }
    QProgressBar* indicator() const { return indicator_; }
    // The busy indicator turns until the reading has ended.
    bool indicatorAnimating() const;
    // Whether the reading has ended (with a report or with the message).
    bool readingDone() const { return done_; }

    // Runs the window modally (through the modal runner); returns when it has closed.
    void showWindow();
    void dismissController();
    // False for the quit command, true for every other.
    bool validateMenuItem(const QAction* item) const;
    // The quit command while this window is open: nothing.
    void MyTerminate() {}

    // The library's plain-text report of `path`; none when the library cannot open the file. Safe on
    // any thread.
    static std::optional<QString> ReadMediaInfoReport(const QString& path);
    // The message shown when the file cannot be read (localised).
    static QString UnreadableMessage();

private:
    // On the GUI thread: the reading's result (none: the file could not be read).
    void readingEnded(const std::optional<QString>& report);

    QString filePath_;
    QLabel* fileNameLabel_;
    QProgressBar* indicator_;
    QTextEdit* textView_;
    bool done_ = false;
};

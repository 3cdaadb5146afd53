#pragma once
// The media information window: the facts the engine's probe reads from one media file (container,
// then each stream), as styled text, in a modal window.

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QTextEdit;

class MediaInfoWndController : public QDialog {
public:
    // Null for an empty path.
    static std::unique_ptr<MediaInfoWndController> initWithMediaFilePath(const QString& path,
                                                                        QWidget* parent = nullptr);
    explicit MediaInfoWndController(const QString& path, QWidget* parent = nullptr);

    QString filePath() const { return filePath_; }
    QTextEdit* textView() const { return textView_; }
    QLabel* fileNameLabel() const { return fileNameLabel_; }
    // Runs the window modally (through the modal runner); returns when it has closed.
    void showWindow();

    // The probe's report of `path`: a "General" block, then one block per stream, "name: value"
    // lines; empty when the file cannot be probed.
    static QString ReadMediaInfoText(const QString& path);

private:
    QString filePath_;
    QLabel* fileNameLabel_;
    QTextEdit* textView_;
};

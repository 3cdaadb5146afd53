#pragma once
// The progress sheet of a project load or archive run: a bar from 0 to 1, a percentage, the file
// being read, and at the end the problems met, which the user confirms. SimpleLoadSheet does this
// with standard widgets until the program's own load window replaces it.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

class ProjectLoadSheet {
public:
    virtual ~ProjectLoadSheet() = default;
    // Shows the sheet on `window`; `completion` (may be empty) gets the code the sheet ends with.
    virtual void begin(QWidget* window, std::function<void(int)> completion) = 0;
    virtual double progressValue() const = 0;
    virtual void setProgressValue(double value) = 0;
    virtual void setProgressText(const QString& text) = 0;
    virtual void setFileName(const QString& name) = 0;
    // Shows `messages` one per line; when the user confirms, the sheet ends with `code`.
    virtual void showMessageAndWait(const QStringList& messages, int code) = 0;
    // Ends the sheet at once with `code`.
    virtual void end(int code) = 0;
};

class SimpleLoadSheet : public ProjectLoadSheet {
public:
    SimpleLoadSheet();
    ~SimpleLoadSheet() override;
    void begin(QWidget* window, std::function<void(int)> completion) override;
    double progressValue() const override { return value_; }
    void setProgressValue(double value) override;
    void setProgressText(const QString& text) override;
    void setFileName(const QString& name) override;
    void showMessageAndWait(const QStringList& messages, int code) override;
    void end(int code) override;
    QDialog* dialog() const { return dialog_; }

private:
    QPointer<QDialog> dialog_;  // owned by this sheet, or by the window it hangs on once begun
    QProgressBar* bar_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* file_ = nullptr;
    QTextEdit* messages_ = nullptr;
    QPushButton* ok_ = nullptr;
    double value_ = 0;
    int pendingCode_ = 0;
    bool ended_ = false;
    std::function<void(int)> completion_;
};

#pragma once
// The file-loading window: a bar taking a fraction from 0 to 1, the percentage and the name of the
// file being handled; when the operation ends with messages, a panel of red message lines with an OK
// button that ends the sheet with the code the owner stored. Shown as a sheet (window-modal, not
// blocking) over a window by whoever runs the operation (media import, project opening and
// archiving); the owner ends the sheet, or the OK button does.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

#include "controls/ColorfulProgress.h"

class QLabel;
class QPushButton;
class QTextEdit;

class LFileLoadWindowController : public QDialog {
    Q_OBJECT
public:
    explicit LFileLoadWindowController(QWidget* parent = nullptr);

    ColorfulProgress* loadProgressIndicator() const { return indicator_; }
    QLabel* loadingProgressField() const { return progressField_; }
    QLabel* loadingFileNameField() const { return fileNameField_; }
    QWidget* normalMessageView() const { return normalMessageView_; }
    QWidget* errorMessageView() const { return errorMessageView_; }
    QTextEdit* textView() const { return textView_; }
    QPushButton* okButton() const { return okButton_; }
    QWidget* parentWindow() const { return parentWindow_; }
    void setParentWindow(QWidget* window) { parentWindow_ = window; }
    int response() const { return response_; }
    // The bar's value as a fraction.
    double indicatorValue() const;
    void setIndicatorValue(double value);

    // Shows the window over `window` without blocking; `ended` runs once when the sheet ends.
    void beginSheet(QWidget* window, std::function<void()> ended);
    // The same, `ended` taking the code the sheet ended with.
    void beginSheetWithCode(QWidget* window, std::function<void(int code)> ended);
    void endSheet();
    void endSheet(int code);
    bool isSheetShown() const { return shown_; }
    // Runs the window application-modally until it closes (through the kit's modal runner).
    int showWindow();

    // Switches to the message panel: the messages one per line in red plain text, the window resized
    // about its centre to the panel; OK then ends the sheet with `response`. Returns at once.
    void showMessageAndWait(const QStringList& messages, int response);
    void onOKClicked();
    // The window's frame for the message panel: `panel`'s size about `window`'s centre, moved into
    // `screen` (the screen's available area; empty: not moved) where it would leave it.
    static QRect MessagePanelFrame(const QRect& window, const QSize& panel, const QRect& screen = QRect());

public Q_SLOTS:
    // Escape and the close button: OK once the messages show, nothing while the operation runs.
    void reject() override;

private:
    ColorfulProgress* indicator_;
    QLabel* progressField_;
    QLabel* fileNameField_;
    QWidget* normalMessageView_;
    QWidget* errorMessageView_;
    QTextEdit* textView_;
    QPushButton* okButton_;
    QPointer<QWidget> parentWindow_;
    std::function<void(int)> ended_;
    int response_ = 0;
    bool shown_ = false;
};

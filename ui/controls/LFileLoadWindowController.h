#pragma once
// The import progress window: a bar taking a fraction from 0 to 1, the percentage and the name of
// the file being loaded. Shown as a sheet (window-modal, not blocking) over a window; whoever shows
// it ends the sheet.

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;

class LFileLoadWindowController : public QDialog {
    Q_OBJECT
public:
    // The bar's steps: a value v of 0..1 stands at v x kIndicatorSteps.
    static constexpr int kIndicatorSteps = 1000;

    explicit LFileLoadWindowController(QWidget* parent = nullptr);

    QProgressBar* loadProgressIndicator() const { return indicator_; }
    QLabel* loadingProgressField() const { return progressField_; }
    QLabel* loadingFileNameField() const { return fileNameField_; }
    // The bar's value as a fraction.
    double indicatorValue() const;
    void setIndicatorValue(double value);

    // Shows the window over `window` without blocking; `ended` runs once when the sheet ends.
    void beginSheet(QWidget* window, std::function<void()> ended);
    void endSheet();
    bool isSheetShown() const { return shown_; }

private:
    QProgressBar* indicator_;
    QLabel* progressField_;
    QLabel* fileNameField_;
    std::function<void()> ended_;
    bool shown_ = false;
};

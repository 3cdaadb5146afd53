#pragma once
// The developers' debug window: it overrides, for the whole process, the scaling filter every
// clip's base transform uses and the export encoder's rate factor and quantizer range, and turns
// the log's debug lines on or off. The
// overrides live in the engine until they are reset or the program ends; nothing is stored. One
// window per process (showDebugWindow), a floating tool window that is not modal.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class DebugPreferenceWindowController : public QDialog {
    Q_OBJECT
public:
    explicit DebugPreferenceWindowController(QWidget* parent = nullptr);

    // The scaling filters in list order; the index is the engine's value (0: no override).
    static QStringList ScaleFunctionTitles();

    // The chosen scaling filter goes to the engine.
    void onScaleFunChangeAction();
    // The chosen rate factor goes to the engine.
    void onCRFChangeAction();
    // The quantizer fields go to the engine when both hold whole numbers of 0 or more; "-1" or an
    // empty field leaves the range as it is. False (with a message in the window) when a field
    // holds something else.
    bool onQualityChangeAction();
    // Applies the scaling filter, the rate factor and the quantizer range, in this order; a
    // quantizer field that is not a whole number applies nothing.
    void onSetAction();
    // Clears the encoder overrides; the scaling filter and the window's controls stay.
    void onResetAction();
    // The log's debug lines (a line per clip in places) on or off for the rest of the run; off is
    // the level the run started with (information and above when that was debug).
    void onDebugLogAction();

    QComboBox* scaleListButton() const { return scaleListButton_; }
    QComboBox* crfListButton() const { return crfListButton_; }
    QLineEdit* qualityMinField() const { return qualityMinField_; }
    QLineEdit* qualityMaxField() const { return qualityMaxField_; }
    QPushButton* setButton() const { return setButton_; }
    QPushButton* resetButton() const { return resetButton_; }
    // The window's message line (empty unless a field was refused).
    QLabel* messageLabel() const { return messageLabel_; }
    QCheckBox* debugLogCheck() const { return debugLogCheck_; }

private:
    void windowDidLoad();

    QComboBox* scaleListButton_;
    QComboBox* crfListButton_;
    QLineEdit* qualityMinField_;
    QLineEdit* qualityMaxField_;
    QPushButton* setButton_;
    QPushButton* resetButton_;
    QLabel* messageLabel_;
    QCheckBox* debugLogCheck_;
};

// Shows the process's debug window (made on first use, over `sender`'s window) and answers it.
DebugPreferenceWindowController* showDebugWindow(QWidget* sender);
// The debug window made so far, or null.
DebugPreferenceWindowController* sharedDebugWindow();

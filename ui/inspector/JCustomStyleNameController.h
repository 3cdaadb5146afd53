#pragma once
// The small modal dialog that names a subtitle style before it is saved as a template: a name
// field, Done and Cancel. It runs inside JRunModalWindowController, which asks shouldDone when Done
// is pressed. A name is trimmed and cut to 32 UTF-16 units (never inside a surrogate pair); an
// empty name, or one that could not be a file name ("/", "\", a control character, "." or ".."),
// shakes the window, shows a one-line reason and keeps the dialog open. A name that exists already
// asks whether to replace it. Cancel closes with an empty name. GUI thread only.

#include <QWidget>

#include <functional>
#include <optional>

#include "controls/JRunModalWindowController.h"

class AlertService;
class QAbstractAnimation;
class QLabel;
class QLineEdit;
class QPushButton;

class JCustomStyleNameController : public QWidget, public JRunModalProtocol {
    Q_OBJECT
public:
    static constexpr int kMaxNameUnits = 32;

    explicit JCustomStyleNameController(QWidget* parent = nullptr);
    ~JCustomStyleNameController() override;

    // The name as the caller reads it: trimmed, cut to 32 units, trimmed again; "" after Cancel.
    QString getText() const;
    // The name as the dialog cleans `typed`.
    static QString CleanName(const QString& typed);
    // Why a cleaned, non-empty name cannot be a style's name; empty when it can.
    static QString NameProblem(const QString& name);

    void setStyleNameExistBlock(std::function<bool(const QString&)> block) { existBlock_ = std::move(block); }
    // The questions' panel (null: the application's alert panel).
    void setAlertService(AlertService* service) { alerts_ = service; }

    QWidget* view() override { return this; }
    QAbstractButton* getDoneButton() override;
    std::optional<bool> shouldDone() override;

    void controlTextDidChange();
    void onCancelButton();
    // Shakes the window sideways 8 times over 0.5 s and leaves it where it was; the animation.
    QAbstractAnimation* shakeAnimation(const QRect& frame);

    QLineEdit* inputTextField() const { return input_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* reasonLabel() const { return reason_; }
    bool userCancelAction() const { return userCancelAction_; }
    int shakeCount() const { return shakes_; }

private:
    void refuse(const QString& reason);

    QLineEdit* input_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* reason_ = nullptr;
    bool userCancelAction_ = false;
    int shakes_ = 0;
    std::function<bool(const QString&)> existBlock_;
    AlertService* alerts_ = nullptr;
};

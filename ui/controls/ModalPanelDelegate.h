#pragma once
// What the colour and the font panel dialogs share: a panel window whose content is a
// JNSPanelContentsWrapper around the panel's own contents, run as an application-modal window
// (through the current ModalRunner) that answers 1 for OK and 0 for Cancel, Escape or the close
// button, or shown without a modal session, when OK and Cancel go to the dialog helper's accept and
// reject instead.

#include <QDialog>
#include <QObject>
#include <memory>

#include "controls/JNSPanelContentsWrapper.h"

class ModalPanelDelegate : public QObject, public PanelButtonsDelegate {
    Q_OBJECT
public:
    ~ModalPanelDelegate() override;

    // Runs the panel modally; whether it ended with OK.
    bool runApplicationModalPanel();
    // Shows the panel without a modal session.
    void showModelessPanel();
    void closePanel();
    int dialogResultCode() const { return resultCode_; }
    void finishOffWithCode(int code);

    QDialog* panel() const { return panel_.get(); }
    JNSPanelContentsWrapper* wrapper() const { return wrapper_; }
    bool isExecuting() const { return executing_; }

protected:
    ModalPanelDelegate();
    // Wraps `contents` (its own buttons off, its Escape the panel's) with OK and Cancel.
    void wrap(QWidget* contents, const QMarginsF& margins);
    // The panel closed by Escape or its close button, not by OK or Cancel.
    virtual void closedWithoutButton();
    // The dialog helper's answers outside a modal session.
    virtual void helperAccept() = 0;
    virtual void helperReject() = 0;

    bool closingDueToKnownButton_ = false;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QDialog> panel_;
    // Owned by the panel.
    JNSPanelContentsWrapper* wrapper_ = nullptr;
    QWidget* contents_ = nullptr;
    int resultCode_ = 0;
    bool executing_ = false;
    bool resultSet_ = false;
};

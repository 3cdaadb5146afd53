/*
 * Runs a dialog either through the modal runner or modeless, and turns both ways of ending it into
 * one result. In a modal run the code travels back through the dialog's finish and is read after
 * runModal returns. Modeless, it goes straight to the helper callbacks, and resultSet_ lets one
 * answer through per showing. The finished handler covers closings that no button announced.
 */
#include "controls/ModalPanelDelegate.h"

#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "controls/ModalRunner.h"

ModalPanelDelegate::ModalPanelDelegate() : panel_(std::make_unique<QDialog>()) {
    panel_->setWindowModality(Qt::ApplicationModal);
    connect(panel_.get(), &QDialog::finished, this, [this](int) {
        if (!closingDueToKnownButton_) {
            closingDueToKnownButton_ = true;
            resultCode_ = 0;
            closedWithoutButton();
        }
    });
}

ModalPanelDelegate::~ModalPanelDelegate() = default;

void ModalPanelDelegate::wrap(QWidget* contents, const QMarginsF& margins) {
    contents_ = contents;
    wrapper_ = new JNSPanelContentsWrapper(this, panel_.get());
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wrapper_);
    contents->setParent(wrapper_);
    contents->setWindowFlags(Qt::Widget);
    wrapper_->setPanelContentsMargins(margins);
    wrapper_->setPanelContents(contents);
    // A dialog embedded as contents would close itself on Escape: the panel cancels instead.
    contents->installEventFilter(this);
    panel_->resize(wrapper_->sizeHint());
}

bool ModalPanelDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == contents_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
        panel_->reject();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ModalPanelDelegate::runApplicationModalPanel() {
    executing_ = true;
    resultSet_ = false;
    closingDueToKnownButton_ = false;
    resultCode_ = 0;
    QPointer<ModalPanelDelegate> guard(this);
    CurrentModalRunner().runModal(*panel_);
    // The nested event loop may delete this object before it returns, so no member may be touched
    // until the guard has been checked.
    if (guard.isNull()) {
        return false;
    }
    executing_ = false;
    return resultCode_ == 1;
}

void ModalPanelDelegate::showModelessPanel() {
    executing_ = false;
    resultSet_ = false;
    closingDueToKnownButton_ = false;
    panel_->setWindowModality(Qt::NonModal);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void ModalPanelDelegate::closePanel() { panel_->hide(); }

// In a modal run closingDueToKnownButton_ must be true before this is called: done() emits
// finished, and the handler set up in the constructor would otherwise put resultCode_ back to 0,
// so that OK would read as Cancel.
void ModalPanelDelegate::finishOffWithCode(int code) {
    resultCode_ = code;
    if (executing_) {
        panel_->done(code);
        return;
    }
    if (!resultSet_) {
        resultSet_ = true;
        if (code != 0) {
            helperAccept();
        } else {
            helperReject();
        }
    }
}

void ModalPanelDelegate::closedWithoutButton() {
    if (!executing_ && !resultSet_) {
        resultSet_ = true;
        helperReject();
    }
}

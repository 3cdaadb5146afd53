/*
 * Runs Qt's font dialog inside a modal panel, built from a delegate that owns the window side and
 * a panel object that callers use. Each font change is kept in the delegate and passed on to the
 * helper. OK finishes with code 1 and Cancel with 0.
 */
#include "controls/JCocoaFontPanel.h"

#include <QFontDialog>

JNSFontPanelDelegate::JNSFontPanelDelegate() : fontPanel_(new QFontDialog) {
    fontPanel_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fontPanel_->setObjectName(QStringLiteral("fontPanel"));
    panel()->setObjectName(QStringLiteral("fontPanelWindow"));
    wrap(fontPanel_, QMarginsF(0, 0, 0, 7));
    connect(fontPanel_, &QFontDialog::currentFontChanged, this, &JNSFontPanelDelegate::updateFont);
}

JNSFontPanelDelegate::~JNSFontPanelDelegate() { helper_ = nullptr; }

void JNSFontPanelDelegate::setDialogHelper(JCocoaFontDialogHelper* helper) {
    helper_ = helper;
    panel()->setWindowTitle(QString());
}

void JNSFontPanelDelegate::updateFont() {
    font_ = fontPanel_->currentFont();
    if (helper_ != nullptr) {
        helper_->fontChanged(*font_);
    }
}

void JNSFontPanelDelegate::onOkClicked() {
    closingDueToKnownButton_ = true;
    closePanel();
    finishOffWithCode(1);
}

void JNSFontPanelDelegate::onCancelClicked() {
    closingDueToKnownButton_ = true;
    closePanel();
    // Emptied before finishing, so the delegate no longer holds a font once the cancelled run
    // ends.
    font_.reset();
    finishOffWithCode(0);
}

void JNSFontPanelDelegate::helperAccept() {
    if (helper_ != nullptr) {
        helper_->accept();
    }
}

void JNSFontPanelDelegate::helperReject() {
    if (helper_ != nullptr) {
        helper_->reject();
    }
}

JCocoaFontPanel::JCocoaFontPanel() : delegate_(std::make_unique<JNSFontPanelDelegate>()) {
    delegate_->setDialogHelper(this);
}

// Clears the delegate's unowned pointer first, so a late font signal cannot reach a half-destroyed
// panel.
JCocoaFontPanel::~JCocoaFontPanel() {
    if (delegate_) {
        delegate_->setDialogHelper(nullptr);
    }
}

void JCocoaFontPanel::setCurrentFont(const QFont& font) {
    // Kept here as well, since the dialog signals only when its font changes.
    myFont_ = font;
    delegate_->fontPanel()->setCurrentFont(font);
}

bool JCocoaFontPanel::exec() { return delegate_->runApplicationModalPanel(); }

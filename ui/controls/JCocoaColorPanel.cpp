/*
 * Wraps Qt's colour dialog in a modal panel and routes the program's colour questions through a
 * replaceable chooser. A change in the dialog goes to the delegate, then to the helper, which is
 * the panel object that stores the colour. The default chooser builds a new panel for each
 * question and reads the stored colour only after OK.
 */
#include "controls/JCocoaColorPanel.h"

#include <QColorDialog>

JNSColorPanelDelegate::JNSColorPanelDelegate() : colorPanel_(new QColorDialog) {
    colorPanel_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    colorPanel_->setObjectName(QStringLiteral("colorPanel"));
    panel()->setObjectName(QStringLiteral("colorPanelWindow"));
    panel()->setWindowTitle(QStringLiteral("Colors"));
    wrap(colorPanel_, QMarginsF());
    // Colours are chosen in the panel, not dropped onto it.
    colorPanel_->setAcceptDrops(false);
    // Each widget has its own drop setting, so switching it off on the dialog alone would not
    // reach its children.
    for (QWidget* child : colorPanel_->findChildren<QWidget*>()) {
        child->setAcceptDrops(false);
    }
    connect(colorPanel_, &QColorDialog::currentColorChanged, this, &JNSColorPanelDelegate::updateColor);
}

JNSColorPanelDelegate::~JNSColorPanelDelegate() { helper_ = nullptr; }

void JNSColorPanelDelegate::setDialogHelper(JCocoaColorDialogHelper* helper) { helper_ = helper; }

void JNSColorPanelDelegate::updateColor() {
    if (helper_ != nullptr) {
        helper_->currentColorChanged(colorPanel_->currentColor());
    }
}

void JNSColorPanelDelegate::onOkClicked() {
    closingDueToKnownButton_ = true;
    closePanel();
    // Sends the colour once more before finishing, so the helper has it even if the dialog
    // signalled no change.
    updateColor();
    finishOffWithCode(1);
}

void JNSColorPanelDelegate::onCancelClicked() {
    closingDueToKnownButton_ = true;
    closePanel();
    finishOffWithCode(0);
}

void JNSColorPanelDelegate::closedWithoutButton() {
    if (helper_ != nullptr) {
        helper_->reject();
    }
}

void JNSColorPanelDelegate::helperAccept() {
    if (helper_ != nullptr) {
        helper_->accept();
    }
}

void JNSColorPanelDelegate::helperReject() {
    if (helper_ != nullptr) {
        helper_->reject();
    }
}

JCocoaColorPanel::JCocoaColorPanel() : delegate_(std::make_unique<JNSColorPanelDelegate>()) {
    delegate_->setDialogHelper(this);
}

// The delegate holds a plain pointer to this object, so it is cleared before members are
// destroyed.
JCocoaColorPanel::~JCocoaColorPanel() {
    if (delegate_) {
        delegate_->setDialogHelper(nullptr);
    }
}

void JCocoaColorPanel::setCurrentColor(const QColor& color) {
    if (color.alphaF() < 1.0f) {
        delegate_->colorPanel()->setOption(QColorDialog::ShowAlphaChannel, true);
    }
    // Stored directly because the dialog signals only changes; a colour it already shows would
    // bring no signal.
    myColor_ = color;
    delegate_->colorPanel()->setCurrentColor(color);
}

bool JCocoaColorPanel::exec() { return delegate_->runApplicationModalPanel(); }

namespace {

class DialogColorChooser : public ColorChooser {
public:
    std::optional<QColor> chooseColor(const QColor& start) override {
        JCocoaColorPanel panel;
        panel.setCurrentColor(start);
        if (!panel.exec()) {
            return std::nullopt;
        }
        return panel.currentColor().toRgb();
    }
};

DialogColorChooser gDialogChooser;
ColorChooser* gChooser = nullptr;

}  // namespace

ColorChooser& CurrentColorChooser() { return gChooser != nullptr ? *gChooser : gDialogChooser; }

// The chooser is not owned and must outlive its use; a caller can restore the earlier one by
// installing the returned pointer, null included.
ColorChooser* InstallColorChooser(ColorChooser* chooser) {
    ColorChooser* previous = gChooser;
    gChooser = chooser;
    return previous;
}

/*
 * Places a modal panel's contents above an OK and a Cancel button and forwards the clicks to the
 * delegate. The arithmetic sits in PanelContentsLayout::Compute, which touches no widget;
 * layoutContents feeds it the current size and the buttons' hints, then applies the three
 * rectangles. A resize, new contents or new margins each lead to layoutContents. sizeHint repeats
 * the button band's height, so the hint and the layout have to change together.
 */
#include "controls/JNSPanelContentsWrapper.h"

#include <algorithm>

namespace {
constexpr double kMinButtonWidth = 78.0;
constexpr double kMinButtonHeight = 32.0;
constexpr double kSideGap = 9.0;
constexpr double kBottomGap = 7.0;
}  // namespace

// For a 300 x 200 wrapper, fits of 60 x 24 and 70 x 24 and no margins, both buttons become 78 x
// 32, OK at (213, 161) and Cancel at (135, 161), which leaves the contents 300 x 161. At a width
// of 100 the cap gives (100 - 18) / 2 = 41, so the pair exactly fills the space between the side
// gaps.
PanelContentsLayout PanelContentsLayout::Compute(const QSizeF& wrapper, const QSizeF& okFit, const QSizeF& cancelFit,
                                                 const QMarginsF& margins) {
    const double w = wrapper.width();
    const double h = wrapper.height();
    const double buttonHeight = std::max({okFit.height(), cancelFit.height(), kMinButtonHeight});
    const double buttonWidth =
        std::min(std::max({okFit.width(), cancelFit.width(), kMinButtonWidth}), (w - 2 * kSideGap) * 0.5);
    PanelContentsLayout layout;
    const double y = h - kBottomGap - buttonHeight;
    layout.ok = QRectF(w - kSideGap - buttonWidth, y, buttonWidth, buttonHeight);
    layout.cancel = QRectF(layout.ok.x() - buttonWidth, y, buttonWidth, buttonHeight);
    const double band = buttonHeight + kBottomGap;
    layout.contents = QRectF(margins.left(), margins.top(), w - margins.left() - margins.right(),
                             h - band - margins.top() - margins.bottom());
    return layout;
}

JNSPanelContentsWrapper::JNSPanelContentsWrapper(PanelButtonsDelegate* delegate, QWidget* parent)
    : QWidget(parent), okButton_(createButtonWithTitle(QStringLiteral("OK"))),
      cancelButton_(createButtonWithTitle(QStringLiteral("Cancel"))) {
    okButton_->setObjectName(QStringLiteral("panelOkButton"));
    cancelButton_->setObjectName(QStringLiteral("panelCancelButton"));
    // Return presses OK.
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, [delegate] { delegate->onOkClicked(); });
    connect(cancelButton_, &QPushButton::clicked, this, [delegate] { delegate->onCancelClicked(); });
}

QPushButton* JNSPanelContentsWrapper::createButtonWithTitle(const QString& title) {
    auto* button = new QPushButton(title, this);
    // An auto-default button becomes the dialog's default while it has focus; with this off, OK
    // stays the default even when Cancel is focused.
    button->setAutoDefault(false);
    return button;
}

QWidget* JNSPanelContentsWrapper::panelContents() const {
    // A failed search is not remembered, so a child added later is still found; a found child
    // stays the contents until setPanelContents changes it.
    if (contents_ == nullptr) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != okButton_ && child != cancelButton_) {
                contents_ = child;
                break;
            }
        }
    }
    return contents_;
}

void JNSPanelContentsWrapper::setPanelContents(QWidget* contents) {
    // Null returns to the lookup in panelContents, which layoutContents runs right away.
    contents_ = contents;
    if (contents != nullptr && contents->parentWidget() != this) {
        contents->setParent(this);
    }
    layoutContents();
}

void JNSPanelContentsWrapper::setPanelContentsMargins(const QMarginsF& margins) {
    margins_ = margins;
    layoutContents();
}

void JNSPanelContentsWrapper::layoutContents() {
    const PanelContentsLayout layout = PanelContentsLayout::Compute(
        QSizeF(size()), QSizeF(okButton_->sizeHint()), QSizeF(cancelButton_->sizeHint()), margins_);
    okButton_->setGeometry(layout.ok.toRect());
    cancelButton_->setGeometry(layout.cancel.toRect());
    if (QWidget* contents = panelContents()) {
        contents->setGeometry(layout.contents.toRect());
    }
    update();
}

QSize JNSPanelContentsWrapper::sizeHint() const {
    const QWidget* contents = panelContents();
    // Without contents, with no margins and buttons up to 32 high, the hint is 200 x 139.
    const QSize inner = contents != nullptr ? contents->sizeHint() : QSize(200, 100);
    const double band = std::max({double(okButton_->sizeHint().height()), double(cancelButton_->sizeHint().height()),
                                  kMinButtonHeight}) +
                        kBottomGap;
    return QSize(static_cast<int>(inner.width() + margins_.left() + margins_.right()),
                 static_cast<int>(inner.height() + margins_.top() + margins_.bottom() + band));
}

void JNSPanelContentsWrapper::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContents();
}

/*
 * Builds a tip window from a label held in a layout and a background view kept outside it.
 * setText() decides the size: the label's hint plus the margins, with a minimum, fixes the window,
 * and the resize event that follows stretches the background to match. orderFrontAt() then places
 * the window before showing it, so it does not first appear elsewhere.
 */
#include "controls/LTipWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "util/Localize.h"

TipBackgroundView::TipBackgroundView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TipBackgroundView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bodyColor());
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

LTipWindowController::LTipWindowController(const QString& text, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      background_(new TipBackgroundView(this)),
      label_(new QLabel(this)) {
    setObjectName(QStringLiteral("LTipWindowController"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setObjectName(QStringLiteral("tipLabel"));
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    QFont font = label_->font();
    font.setPointSizeF(15);
    label_->setFont(font);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, QColor(0xeb, 0xeb, 0xeb));
    label_->setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(28, 14, 28, 14);
    layout->addWidget(label_);
    // The background is not a layout item and covers the whole window, so it has to stay below the
    // label or it would paint over the text.
    background_->lower();
    setText(text.isEmpty() ? LocalizedString(QStringLiteral("Save successfully")) : text);
}

QString LTipWindowController::text() const {
    return label_->text();
}

void LTipWindowController::setText(const QString& text) {
    label_->setText(text);
    adjustSize();
    // The margins add 56 to the label's width, so a label 100 wide asks for 156 and gets the
    // minimum of 200, while one 300 wide gets 356.
    setFixedSize(std::max(200, sizeHint().width()), std::max(52, sizeHint().height()));
}

void LTipWindowController::orderFrontAt(QPoint origin) {
    move(origin);
    show();
    raise();
}

void LTipWindowController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
}

/*
 * Fits a pop-up to its text and then places it beside an anchor; the size must be settled first
 * because the vertical centring depends on it.
 */
#include "controls/PopoverVC.h"

#include <QLabel>
#include <QVBoxLayout>

#include "util/Localize.h"

PopoverVC::PopoverVC(QWidget* parent) : QWidget(parent, Qt::Popup), infoLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("PopoverVC"));
    infoLabel_->setObjectName(QStringLiteral("infoLabel"));
    // Plain text keeps characters such as < and & as they are, not read as markup.
    infoLabel_->setTextFormat(Qt::PlainText);
    infoLabel_->setWordWrap(true);
    infoLabel_->setMaximumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(infoLabel_);
    LocalizeControlsInView(this, true);
}

QPoint PopoverVC::popoverOrigin(const QRect& anchorFrame, QSize size) {
    // An anchor at 100,50 of 80 x 20 and a pop-up 60 high give x 180 and y 50 + 10 - 30 = 30.
    return QPoint(anchorFrame.x() + anchorFrame.width(),
                  anchorFrame.y() + anchorFrame.height() / 2 - size.height() / 2);
}

void PopoverVC::showRelativeTo(QWidget* anchor, const QString& text) {
    infoLabel_->setText(QStringLiteral("\n%1\n").arg(text));
    infoLabel_->adjustSize();
    adjustSize();
    if (anchor != nullptr) {
        move(popoverOrigin(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), size()));
    }
    show();
}

PopoverVC* ShowInfoPopover(QWidget* anchor, const QString& text) {
    auto* popover = new PopoverVC(anchor != nullptr ? anchor->window() : nullptr);
    // The returned pointer is valid only until the pop-up closes, so a caller must not keep it
    // unguarded.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->showRelativeTo(anchor, text);
    return popover;
}

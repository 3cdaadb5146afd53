/*
 * Combo box that works out how much of its current text fits and paints the shortened form through
 * the style. Painting and tooltip both rely on shownText(), which measures the text against
 * textRoom(). The tooltip is refreshed on text, size, font and style changes, at each paint and
 * just before it is shown, with toolTipIsName_ telling whether the full name currently replaces
 * the owner's text.
 */
#include "controls/ElidingComboBox.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

#include "controls/PopupListWidth.h"

ElidingComboBox::ElidingComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentTextChanged, this, [this] { refreshToolTip(); });
}

// For a field 100 wide and an icon 16 wide this gives 100 - 2 - (16 + 4) = 78. A very narrow box
// gives 0, never a negative width.
int ElidingComboBox::textRoom() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int room = field.width() - 2;
    if (!option.currentIcon.isNull()) {
        room -= option.iconSize.width() + 4;
    }
    return std::max(0, room);
}

QString ElidingComboBox::shownText() const {
    const QString text = currentText();
    // An editable box shows its text in a line edit, which scrolls, so nothing is shortened.
    if (isEditable()) {
        return text;
    }
    const QFontMetrics metrics(font());
    const int room = textRoom();
    if (metrics.horizontalAdvance(text) <= room) {
        return text;
    }
    return metrics.elidedText(text, Qt::ElideRight, room);
}

void ElidingComboBox::showPopup() {
    // Must come before the base call, which lays out and opens the list.
    FitPopupListToItems(this);
    QComboBox::showPopup();
}

void ElidingComboBox::paintEvent(QPaintEvent*) {
    // An owner may change the current item with the signals blocked: the face's paint that follows
    // brings the tooltip up to date.
    refreshToolTip();
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() >= 0 && !isEditable()) {
        // Only the style option's copy of the text changes; the item itself keeps its full name.
        option.currentText = shownText();
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ElidingComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    refreshToolTip();
}

void ElidingComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        refreshToolTip();
    }
}

bool ElidingComboBox::event(QEvent* event) {
    // The owner's own tooltip, kept for when the name fits again.
    if (event->type() == QEvent::ToolTipChange && !toolTipIsName_) {
        ownToolTip_ = toolTip();
    } else if (event->type() == QEvent::ToolTip) {
        refreshToolTip();
    }
    return QComboBox::event(event);
}

void ElidingComboBox::refreshToolTip() {
    const bool shortened = shownText() != currentText();
    if (shortened) {
        // The flag is set before setToolTip, because that call sends ToolTipChange straight to
        // event(), which would otherwise save the name as the owner's tooltip.
        toolTipIsName_ = true;
        setToolTip(currentText());
    } else if (toolTipIsName_) {
        toolTipIsName_ = false;
        setToolTip(ownToolTip_);
    }
}

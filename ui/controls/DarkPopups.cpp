/*
 * Paints three dark controls and keeps their pictures in step with their state. LPPUButton holds
 * one current arrow pixmap, which enable, hover, press and popup events swap through show().
 * ColorWellPopup renders a hidden ColorView into a face image whenever the colour is set, and its
 * paint only copies that image. LCBBoxCell paints the frame and arrow and leaves the text to its
 * transparent line edit, which it repositions on each resize.
 */
#include "controls/DarkPopups.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>

#include "controls/ColorView.h"
#include "controls/LSegmentControl.h"
#include "controls/PopupListWidth.h"
#include "controls/UiHelpers.h"

// The named picture may have any size: LCBBoxCell scales it into 20 x 20, while ColorWellPopup
// draws it at its own size.
QPixmap PullDownArrowImage() {
    QPixmap image = NamedImage(QStringLiteral("VEProjectResPullDownNor"));
    if (!image.isNull()) {
        return image;
    }
    // A light chevron in a 20 x 20 square.
    QPixmap drawn(20, 20);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xb3, 0xb3, 0xb3), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(6.5, 8.5), QPointF(10, 12), QPointF(13.5, 8.5)}));
    return drawn;
}

// ---- LPPUButton ----

LPPUButton::LPPUButton(QWidget* parent) : QComboBox(parent) {
    setAttribute(Qt::WA_Hover, true);
}

void LPPUButton::show(const QPixmap& image) {
    drawingImage_ = image;
    update();
}

// Call this after the image setters: they only store their pixmaps, and the arrow drawn is the one
// last passed to show().
void LPPUButton::awakeFromNib() {
    show(isEnabled() ? norImage_ : disImage_);
}

void LPPUButton::setTitleColor(const QColor& colour) {
    titleColor_ = colour;
    update();
}

void LPPUButton::setBorderColor(const QColor& colour) {
    borderColor_ = colour;
    update();
}

void LPPUButton::setBackgroundColor(const QColor& colour) {
    backgroundColor_ = colour;
    update();
}

bool LPPUButton::itemIsOn(int index) const {
    // An index out of range, or an item with no check state yet, reads as 0 and so as off.
    return itemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

bool LPPUButton::event(QEvent* event) {
    if (isEnabled()) {
        if (event->type() == QEvent::Enter) {
            show(onImage_);
        } else if (event->type() == QEvent::Leave) {
            show(norImage_);
        }
    }
    return QComboBox::event(event);
}

void LPPUButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // The event arrives after the change, so isEnabled() already gives the new state.
        show(isEnabled() ? norImage_ : disImage_);
    }
    QComboBox::changeEvent(event);
}

void LPPUButton::mousePressEvent(QMouseEvent* event) {
    if (isEnabled()) {
        show(downImage_);
    }
    QComboBox::mousePressEvent(event);
}

void LPPUButton::showPopup() {
    if (isEnabled()) {
        // Repeats the press handler's choice for popups opened without a mouse press, such as from
        // the keyboard or by code.
        show(downImage_);
    }
    // The list's check column comes beside the names: the list widens to keep them whole.
    FitPopupListToItems(this);
    QComboBox::showPopup();
}

void LPPUButton::hidePopup() {
    QComboBox::hidePopup();
    if (isEnabled()) {
        show(norImage_);
    }
}

QRectF LPPUButton::ArrowRect(const QRectF& r, QSizeF imageSize) {
    // The arrow ends 4 points before the right edge: a 20 x 20 image in a 100 x 24 rectangle lands
    // at (76, 2).
    return QRectF(r.x() + r.width() - imageSize.width() - 4, r.y() + (r.height() - imageSize.height()) * 0.5,
                  imageSize.width(), imageSize.height());
}

QRectF LPPUButton::TitleRect(const QRectF& r, double titleHeight) {
    return QRectF(10, r.y() + (r.height() - titleHeight) * 0.5, r.width(), titleHeight);
}

void LPPUButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath body;
    // The border's 1 point line is centred 0.5 inside the edge and so covers 0 to 1; the body
    // starts at 1, where the line ends.
    body.addRoundedRect(bounds.adjusted(1, 1, -1, -1), cornerRadius_, cornerRadius_);
    painter.fillPath(body, backgroundColor_.isValid() ? backgroundColor_ : QColor(Qt::transparent));
    QPainterPath border;
    border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_, cornerRadius_);
    painter.strokePath(border, QPen(borderColor_.isValid() ? borderColor_ : QColor(Qt::darkGray), 1.0));
    if (!drawingImage_.isNull()) {
        painter.drawPixmap(ArrowRect(bounds, drawingImage_.deviceIndependentSize()).topLeft(), drawingImage_);
    }
    // The check mark follows the selection.
    for (int i = 0; i < count(); ++i) {
        const int state = i == currentIndex() ? Qt::Checked : Qt::Unchecked;
        // Only items whose state differs are written. A write makes the model signal a change,
        // which can schedule another paint, so writing every time could keep the repaints going.
        // Items without text, such as separators, stay unmarked.
        if (itemData(i, Qt::CheckStateRole).toInt() != state && !itemText(i).isEmpty()) {
            setItemData(i, state, Qt::CheckStateRole);
        }
    }
    const QString title = currentIndex() >= 0 ? currentText() : QString();
    const double h = fontMetrics().height();
    painter.setFont(font());
    painter.setPen(titleColor_.isValid() ? titleColor_ : palette().color(QPalette::ButtonText));
    painter.drawText(TitleRect(bounds, h), Qt::AlignLeft | Qt::AlignVCenter, title);
}

// ---- ColorWellPopup ----

ColorWellPopup::ColorWellPopup(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
}

void ColorWellPopup::awakeFromNib() {
    setCurrentWellColor(Qt::black);
}

void ColorWellPopup::setCurrentWellColor(const QColor& colour) {
    // The view is replaced on each call, so a pointer from itemColorView() must not be kept across
    // calls. The new swatch takes the button's present size; a later resize leaves it as it is
    // until the colour is set again.
    delete itemColorView_;
    itemColorView_ = new ColorView(this);
    itemColorView_->hide();
    // The 28 is 4 on the left, where the face is drawn, plus 24 for the arrow: at width 100 the
    // swatch is 72 wide and ends at x = 76, where the arrow starts.
    itemColorView_->setGeometry(0, 0, std::max(0, width() - 28), std::max(0, height() - 4));
    itemColorView_->setBackgroundColor(colour);
    faceImage_ = itemColorView_->colorImage();
    update();
}

QColor ColorWellPopup::currentColor() const {
    return itemColorView_ != nullptr ? itemColorView_->backgroundColor() : QColor();
}

void ColorWellPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!faceImage_.isNull()) {
        painter.drawPixmap(QPointF(4, 0), faceImage_);
    }
    const QRectF bounds(rect());
    QPainterPath outer;
    outer.addRoundedRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    painter.strokePath(outer, QPen(Qt::white, 1.0));
    QPainterPath inner;
    inner.addRoundedRect(bounds.adjusted(2.5, 2.5, -2.5, -2.5), 2, 2);
    painter.strokePath(inner, QPen(Qt::black, 1.0));
    painter.drawPixmap(QPointF(width() - 24, 2), PullDownArrowImage());
}

// ---- LCBBoxCell ----

LCBBoxCell::LCBBoxCell(QWidget* parent) : QComboBox(parent) {
    // This creates the line edit, so it must come before lineEdit() is used.
    setEditable(true);
    QLineEdit* editor = lineEdit();
    editor->setFrame(false);
    editor->setAttribute(Qt::WA_TranslucentBackground, true);
    QPalette transparent = editor->palette();
    // Lets the dark body painted by the box show through behind the text.
    transparent.setColor(QPalette::Base, Qt::transparent);
    editor->setPalette(transparent);
    placeEditor();
}

QRectF LCBBoxCell::ArrowRect(const QRectF& f) {
    return QRectF(f.width() - 22, (f.height() - 20) * 0.5 - 0.5, 20, 20);
}

void LCBBoxCell::placeEditor() {
    // The text area less the arrow, 2 points to the left of where the box draws its text.
    const QRect area(6 - 2, 1, std::max(0, width() - 28 - 4), std::max(0, height() - 2));
    // At 100 x 24 the editor covers x = 4 to 72, short of the arrow at x = 78. The lower bound of
    // 0 keeps a tiny box from giving a negative size.
    lineEdit()->setGeometry(area);
}

void LCBBoxCell::resizeEvent(QResizeEvent* event) {
    // The base class lays out the line edit itself, so placeEditor() has to come after it to have
    // the last word.
    QComboBox::resizeEvent(event);
    placeEditor();
}

// The box hands its focus to the editor: while it has the focus the editor is active.
void LCBBoxCell::focusInEvent(QFocusEvent* event) {
    editing_ = true;
    QComboBox::focusInEvent(event);
    update();
}

void LCBBoxCell::focusOutEvent(QFocusEvent* event) {
    editing_ = false;
    QComboBox::focusOutEvent(event);
    update();
}

void LCBBoxCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF f(rect());
    QPainterPath body;
    body.addRoundedRect(f.adjusted(1, 1, -1, -1), 5, 5);
    painter.fillPath(body, QColor(0x25, 0x25, 0x25));
    QPainterPath border;
    border.addRoundedRect(f.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.strokePath(border, QPen(QColor(0x2e, 0x2e, 0x2e), 1.0));
    const QPixmap arrow = PullDownArrowImage();
    // The source is the whole pixmap, so a picture of another size is scaled to fit the arrow's
    // square.
    painter.drawPixmap(ArrowRect(f), arrow, QRectF(arrow.rect()));
}

/*
 * Keeps a button's colours, images and on/off state in members, and pushes the title colour in
 * force through the inherited setupAttributedTitle whenever the title, the colour or the mouse
 * state changes. Mouse handlers pick a current title colour, border colour or background, then
 * restyle the title or call update(), and the draw hooks paint from what was picked. The setters
 * for hover, press and per-state images only store their value, so it shows after a later event,
 * state change or repaint. awakeFromNib() is meant to run once the properties are set, since it
 * copies the starting values from them.
 */
#include "controls/TitleColorButtons.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "util/Localize.h"

namespace {

// Turns the invalid QColor that means "not set" into an empty optional, so the title styling
// receives no colour instead of an invalid one.
std::optional<QColor> Set(const QColor& colour) {
    return colour.isValid() ? std::optional<QColor>(colour) : std::nullopt;
}

}  // namespace

// ---- TitleColoredButton ----

TitleColoredButton::TitleColoredButton(QWidget* parent) : TrackingButton(parent) {}

void TitleColoredButton::setTitleColor(const QColor& colour) {
    // Stored before styling so that later calls to setTitle() and awakeFromNib() use the same
    // colour.
    privColor_ = colour;
    setupAttributedTitle(text(), font(), Set(colour));
}

void TitleColoredButton::awakeFromNib() {
    setupAttributedTitle(text(), font(), Set(privColor_));
}

void TitleColoredButton::setTitle(const QString& title) {
    setText(title);
    // Without a colour only the plain text is set, and no styling is applied from here.
    if (privColor_.isValid()) {
        setupAttributedTitle(title, font(), privColor_);
    }
}

// ---- LinkButton ----

LinkButton::LinkButton(QWidget* parent) : TitleColoredButton(parent) {}

// The base call sets the text and any colour, then an underlined copy of the font styles the title
// a second time. The widget's own font stays without the underline, so switching the flag off and
// setting the title again gives a plain title. Set() lets the underline work without a colour too.
void LinkButton::setTitle(const QString& title) {
    TitleColoredButton::setTitle(title);
    if (underline_) {
        QFont underlined = font();
        underlined.setUnderline(true);
        setupAttributedTitle(title, underlined, Set(titleColor()));
    }
}

// ---- MultiStateImageBGMouseOverButton ----

MultiStateImageBGMouseOverButton::MultiStateImageBGMouseOverButton(QWidget* parent) : TitleColoredButton(parent) {}

void MultiStateImageBGMouseOverButton::awakeFromNib() {
    TitleColoredButton::awakeFromNib();
    // setOffStateBG() does not touch currentBG_, so the off image has to be in place before this
    // call to become the first background.
    currentBG_ = offStateBG_;
    setAttribute(Qt::WA_Hover, true);
    update();
}

// Only 1 counts as on. Any other number is stored in state_ as given but shows the off image, so
// -1 reads back as -1 and looks like 0.
void MultiStateImageBGMouseOverButton::setState(int state) {
    privateState_ = state == 1;
    currentBG_ = privateState_ ? onStateBG_ : offStateBG_;
    state_ = state;
    update();
}

void MultiStateImageBGMouseOverButton::mouseReleaseEvent(QMouseEvent* event) {
    // The position is local to the widget, so a press that is dragged out and released outside
    // leaves the state alone.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Toggles before the base handler runs, so whatever that handler sets off already sees the
        // new state. State 0 becomes 1, and any other value becomes 0.
        setState(state_ == 0 ? 1 : 0);
    }
    TitleColoredButton::mouseReleaseEvent(event);
}

void MultiStateImageBGMouseOverButton::handleBeforeDrawRect(QPainter& painter, const QRect&) {
    if (!currentBG_.isNull()) {
        // Stretches the image to the whole widget, without keeping its proportions, even when only
        // part is being repainted.
        painter.drawPixmap(rect(), currentBG_);
    }
}

void MultiStateImageBGMouseOverButton::handleMouseEnter(QEvent* event) {
    // Hover changes the picture in the off state only; a button that is on keeps its on image.
    currentBG_ = privateState_ ? onStateBG_ : hoverBG_;
    update();
    TitleColoredButton::handleMouseEnter(event);
}

void MultiStateImageBGMouseOverButton::handleMouseExit(QEvent* event) {
    currentBG_ = privateState_ ? onStateBG_ : offStateBG_;
    update();
    TitleColoredButton::handleMouseExit(event);
}

// ---- ColoredMouseOverButton ----

ColoredMouseOverButton::ColoredMouseOverButton(QWidget* parent) : MouseOverButton(parent) {}

void ColoredMouseOverButton::awakeFromNib() {
    // Starts from the normal colour; hover and press later replace this copy while privColor_
    // keeps the value to return to.
    currentTitleColor_ = privColor_;
    setupAttributedTitle(text(), std::nullopt, Set(currentTitleColor_));
}

// Styles with the colour in use, not the normal one, so a title changed during hover keeps the
// hover colour. reapplyTitle() relies on this: it passes the present text back through this
// virtual method after a colour change.
void ColoredMouseOverButton::setTitle(const QString& title) {
    setText(title);
    setupAttributedTitle(title, std::nullopt, Set(currentTitleColor_));
}

void ColoredMouseOverButton::setTitleColor(const QColor& colour) {
    privColor_ = colour;
    // Replaces the colour in use as well, so the new one shows at once, even during hover.
    currentTitleColor_ = colour;
    reapplyTitle();
}

void ColoredMouseOverButton::handleMouseEnter(QEvent* event) {
    MouseOverButton::handleMouseEnter(event);
    // An unset hover colour leaves the present title colour as it is.
    if (onTitleColor_.isValid()) {
        currentTitleColor_ = onTitleColor_;
        reapplyTitle();
    }
}

void ColoredMouseOverButton::handleMouseExit(QEvent* event) {
    MouseOverButton::handleMouseExit(event);
    currentTitleColor_ = privColor_;
    reapplyTitle();
}

void ColoredMouseOverButton::handleMouseDown() {
    if (downTitleColor_.isValid()) {
        currentTitleColor_ = downTitleColor_;
        reapplyTitle();
    }
    MouseOverButton::handleMouseDown();
}

// Goes back to the normal colour, not the hover one, even if the pointer is still over the button.
// With grey normal, blue hover and red press, the title runs blue on enter, red on press, grey on
// release, and blue again at the next enter.
void ColoredMouseOverButton::handleMouseUp() {
    MouseOverButton::handleMouseUp();
    currentTitleColor_ = privColor_;
    reapplyTitle();
}

// ---- ColoredMouseOverButton2 ----

ColoredMouseOverButton2::ColoredMouseOverButton2(QWidget* parent) : MouseOverButton(parent) {}

void ColoredMouseOverButton2::awakeFromNib() {
    currTitleColor_ = norTitleColor_;
    setupAttributedTitle(text(), std::nullopt, Set(currTitleColor_));
}

void ColoredMouseOverButton2::setTitle(const QString& title) {
    setText(title);
    setupAttributedTitle(title, std::nullopt, Set(currTitleColor_));
}

// Builds a fresh font from the family and the new point size alone, so other attributes such as
// bold or italic take their defaults. It relies on a font sized in points, as Qt reports -1 for
// one sized in pixels.
void ColoredMouseOverButton2::changeFontSize(double delta) {
    const QFont current = font();
    QFont next(current.family());
    next.setPointSizeF(current.pointSizeF() + delta);
    setFont(next);
}

void ColoredMouseOverButton2::handleMouseEnter(QEvent* event) {
    MouseOverButton::handleMouseEnter(event);
    currTitleColor_ = onTitleColor_;
    if (fontSizeChange_) {
        // Undone by the -1.0 on exit: 12 pt grows to 13 and returns to 12. The two balance only if
        // enter and exit alternate and the flag stays the same in between.
        changeFontSize(1.0);
    }
    // Without a hover colour the title falls back to the default title colour while hovered.
    setText(text());
    setupAttributedTitle(text(), std::nullopt, Set(currTitleColor_));
    if (!currTitleColor_.isValid()) {
        setupAttributedTitle(text(), std::nullopt, palette().color(QPalette::ButtonText));
    }
}

void ColoredMouseOverButton2::handleMouseExit(QEvent* event) {
    MouseOverButton::handleMouseExit(event);
    currTitleColor_ = norTitleColor_;
    if (fontSizeChange_) {
        changeFontSize(-1.0);
    }
    setupAttributedTitle(text(), std::nullopt, Set(currTitleColor_));
}

// ---- MouseOverSwitchButton ----

MouseOverSwitchButton::MouseOverSwitchButton(QWidget* parent) : ColoredMouseOverButton(parent) {}

void MouseOverSwitchButton::awakeFromNib() {
    ColoredMouseOverButton::awakeFromNib();
    getImages();
}

// Reads the images and text the button has now, so it must run while these are still the on
// state's. After setState(0) they are the off state's, and a further call would record those as
// the on set.
void MouseOverSwitchButton::getImages() {
    onStateOverImage_ = mouseoverImage();
    onStateNormalImage_ = normalImage();
    onStateDownImage_ = alternateImage();
    onTitle_ = LocalizedString(text());
    offTitle_ = LocalizedString(alternateTitle_);
}

void MouseOverSwitchButton::setState(int state) {
    ColoredMouseOverButton::setState(state);
    const bool on = state == 1;
    setMouseoverImage(on ? onStateOverImage_ : offStateOverImage_);
    setImage(on ? onStateNormalImage_ : offStateNormalImage_);
    setAlternateImage(on ? onStateDownImage_ : offStateDownImage_);
    // Comes through setTitle(), so the new title keeps the colour in use, including a hover
    // colour.
    setTitle(on ? onTitle_ : offTitle_);
}

// ---- ColoredBorderButton ----

ColoredBorderButton::ColoredBorderButton(QWidget* parent) : ColoredMouseOverButton(parent) {}

QPainterPath ColoredBorderButton::BorderPath(const QRectF& bounds) {
    QPainterPath path;
    // The half-unit insets centre a 1-unit pen within whole units, which keeps straight edges
    // sharp at scale 1. Bounds of 100 x 30 give a path from (1.5, 2.5) to (98.5, 27.5), and its
    // left edge covers x from 1 to 2.
    path.addRoundedRect(bounds.adjusted(1.5, 2.5, -1.5, -2.5), 3, 3);
    return path;
}

void ColoredBorderButton::setState(int state) {
    ColoredMouseOverButton::setState(state);
    update();
}

bool ColoredBorderButton::event(QEvent* event) {
    if (event->type() == QEvent::Enter) {
        // Set before the base class handles the event, so anything it triggers sees the new hover
        // state; strokeColor() depends on this flag, hence the update() afterwards.
        mouseEntered_ = true;
    } else if (event->type() == QEvent::Leave) {
        mouseEntered_ = false;
    }
    const bool handled = ColoredMouseOverButton::event(event);
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        update();
    }
    return handled;
}

// In the on state borderColor_ decides whether there is a border at all: without it, even a set
// hover colour draws nothing. Hover has no effect in the off state.
QColor ColoredBorderButton::strokeColor() const {
    if (state() == 1) {
        if (!borderColor_.isValid()) {
            return {};
        }
        return onStateBorderColor_.isValid() && mouseEntered_ ? onStateBorderColor_ : borderColor_;
    }
    return offStateBorderColor_;
}

void ColoredBorderButton::handleAfterDrawRect(QPainter& painter, const QRect&) {
    const QColor stroke = strokeColor();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (stroke.isValid()) {
        painter.strokePath(BorderPath(QRectF(rect())), QPen(stroke, 1.0));
    }
    if (state() != 1 && !offStateImage_.isNull()) {
        // The device-independent size keeps high-density images centred: a 32 x 32 pixmap with
        // ratio 2 counts as 16 x 16 and lands at (42, 7) in a 100 x 30 button.
        const QSizeF size = offStateImage_.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), offStateImage_);
    }
    painter.restore();
}

// ---- ColoredBorderMouseOverButton ----

ColoredBorderMouseOverButton::ColoredBorderMouseOverButton(QWidget* parent) : ColoredMouseOverButton(parent) {}

void ColoredBorderMouseOverButton::setBorderColor(const QColor& colour) {
    borderColor_ = colour;
    drawingBorderColor_ = colour;
    update();
}

void ColoredBorderMouseOverButton::handleMouseEnter(QEvent* event) {
    ColoredMouseOverButton::handleMouseEnter(event);
    // Copied even when unset, unlike the hover title colour, so an unset hover colour means no
    // border during hover.
    drawingBorderColor_ = onBorderColor_;
    update();
}

void ColoredBorderMouseOverButton::handleMouseExit(QEvent* event) {
    ColoredMouseOverButton::handleMouseExit(event);
    drawingBorderColor_ = borderColor_;
    update();
}

void ColoredBorderMouseOverButton::handleMouseDown() {
    drawingBorderColor_ = downBorderColor_;
    update();
    ColoredMouseOverButton::handleMouseDown();
}

void ColoredBorderMouseOverButton::handleMouseUp() {
    ColoredMouseOverButton::handleMouseUp();
    // As with the title, release returns to the normal colour whether or not the pointer is still
    // inside.
    drawingBorderColor_ = borderColor_;
    update();
}

void ColoredBorderMouseOverButton::handleAfterDrawRect(QPainter& painter, const QRect&) {
    if (!drawingBorderColor_.isValid()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(ColoredBorderButton::BorderPath(QRectF(rect())), QPen(drawingBorderColor_, 1.0));
    painter.restore();
}

// ---- ImageBGMouseOverButton ----

ImageBGMouseOverButton::ImageBGMouseOverButton(QWidget* parent) : ColoredMouseOverButton(parent) {}

void ImageBGMouseOverButton::handleBeforeDrawRect(QPainter& painter, const QRect& r) {
    if (!background_.isNull()) {
        painter.drawPixmap(rect(), background_);
    }
    // The base hook runs after the image, so anything it paints lies on top.
    ColoredMouseOverButton::handleBeforeDrawRect(painter, r);
}

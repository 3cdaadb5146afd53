/*
 * Turns mouse and key input into a checked value and slides a painted knob towards the matching
 * end. The handlers update state_, whose knobOn() picks the target end; reloadLayer() then runs
 * animation_ from knobX_ to that target, and each step stores knobX_ and repaints. setChecked() is
 * where the value is written and pushed to the binding. The user-driven paths call it first and
 * emit actionTriggered() afterwards, so a listener that reads isChecked() gets the new value.
 */
#include "controls/LiOSLikeSwitch.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QtDebug>

#include "controls/JTooltipController.h"

namespace {

// Shared by all switches, so changing it affects every animation started afterwards. At 0 the knob
// jumps.
int g_animationMs = 400;
const char* const kWhere = "LiOSLikeSwitch::propagateValue";

// The springy curve: control points (0.25, 1.5) and (0.5, 1.0), overshooting before it settles.
QEasingCurve SpringCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve peaks at 1.08 of the way: a knob going from 1 to 25 swings out to about 26.9
    // before it comes back.
    curve.addCubicBezierSegment(QPointF(0.25, 1.5), QPointF(0.5, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// The platform's default timing while the knob follows a drag.
QEasingCurve DefaultCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

}  // namespace

QRectF SwitchPressState::rectForKnob(QSizeF size, bool on) {
    const double side = knobHeightForSize(size);
    // A gap of 1 is kept at either end. A 50 by 26 track has a knob of side 24, at x 1 when off
    // and at 50 - 24 - 1 = 25 when on.
    const double x = on ? size.width() - side - 1 : 1;
    return QRectF(x, 1, side, side);
}

LiOSLikeSwitch::LiOSLikeSwitch(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this)) {
    setFocusPolicy(Qt::StrongFocus);  // full keyboard access counts as on
    setAttribute(Qt::WA_Hover, true);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knobX_ = value.toDouble();
        update();
    });
    InstallAdvancedTooltip(this);
    reloadLayerSize();
}

LiOSLikeSwitch::~LiOSLikeSwitch() = default;

void LiOSLikeSwitch::setAnimationDuration(int ms) { g_animationMs = std::max(0, ms); }
int LiOSLikeSwitch::animationDuration() { return g_animationMs; }

QColor LiOSLikeSwitch::tintColor() const {
    // An invalid colour means "not set", so passing QColor() to the setter brings this default
    // back.
    return tint_.isValid() ? tint_ : QColor::fromRgbF(0.27f, 0.86f, 0.36f, 1.0f);
}

void LiOSLikeSwitch::setTintColor(const QColor& colour) {
    tint_ = colour;
    reloadLayer();
}

QColor LiOSLikeSwitch::disabledBorderColor() const {
    return offColour_.isValid() ? offColour_ : QColor::fromRgbF(0, 0, 0, 0.2f);
}

void LiOSLikeSwitch::setDisabledBorderColor(const QColor& colour) {
    offColour_ = colour;
    reloadLayer();
}

QRectF LiOSLikeSwitch::knobRect() const {
    QRectF rect = targetKnobRect();
    rect.moveLeft(knobX_);
    return rect;
}

void LiOSLikeSwitch::setChecked(bool checked) {
    if (state_.checked != checked) {
        // Stored before the push, so a bound object that answers by calling setChecked() with the
        // same value finds nothing changed and the calls do not loop.
        state_.checked = checked;
        propagateValue(QVariant(checked));
    }
    // Runs even for an unchanged value, because the end of a drag also ends its override of the
    // knob's place.
    reloadLayer();
}

void LiOSLikeSwitch::bindChecked(QObject* target, const QByteArray& property,
                                 std::optional<SwitchValueTransformer> transformer) {
    // Binding pushes nothing by itself: the target first hears of the value at the next change.
    bound_ = true;
    bindTarget_ = target;
    bindProperty_ = property;
    transformer_ = std::move(transformer);
}

void LiOSLikeSwitch::unbindChecked() {
    // With bound_ false propagateValue() returns silently; clearing only the target would log an
    // error at every change.
    bound_ = false;
    bindTarget_.clear();
    bindProperty_.clear();
    transformer_.reset();
}

void LiOSLikeSwitch::propagateValue(const QVariant& value) {
    if (!bound_) {
        return;
    }
    QVariant pushed = value;
    if (transformer_) {
        if (transformer_->reverseTransformedValue) {
            pushed = transformer_->reverseTransformedValue(value);
        } else {
            qWarning().noquote() << QStringLiteral(
                                        "WARNING: binding \"checked\" has value transformer, but it doesn't allow "
                                        "reverse transformations in %1")
                                        .arg(QLatin1String(kWhere));
        }
    }
    // The QPointer is also null once the target has been destroyed, so a binding may outlive its
    // object: the push is dropped with a message.
    if (bindTarget_.isNull()) {
        qWarning().noquote() << QStringLiteral("ERROR: the observed object was nil for binding \"checked\" in %1")
                                    .arg(QLatin1String(kWhere));
        return;
    }
    if (bindProperty_.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ERROR: the observed key path was nil for binding \"checked\" in %1")
                                    .arg(QLatin1String(kWhere));
        return;
    }
    bindTarget_->setProperty(bindProperty_.constData(), pushed);
}

void LiOSLikeSwitch::invokeTargetAction() { Q_EMIT actionTriggered(); }

void LiOSLikeSwitch::reloadLayer() {
    const double target = targetKnobRect().x();
    animation_->stop();
    // A hidden switch takes its final place at once, so it does not appear halfway through a
    // slide.
    if (g_animationMs == 0 || !isVisible()) {
        knobX_ = target;
        update();
        return;
    }
    animation_->setDuration(g_animationMs);
    animation_->setEasingCurve(state_.dragged ? DefaultCurve() : SpringCurve());
    // Starts from where the knob is drawn now, not from an end, so a change of direction in
    // mid-slide does not make it jump.
    animation_->setStartValue(knobX_);
    animation_->setEndValue(target);
    animation_->start();
    update();
}

void LiOSLikeSwitch::reloadLayerSize() {
    animation_->stop();
    // The old knobX_ was computed for another size, so the knob is placed directly instead of
    // sliding there from a stale position.
    knobX_ = targetKnobRect().x();
    update();
}

void LiOSLikeSwitch::moveLeft() {
    if (state_.checked) {
        setChecked(false);
        invokeTargetAction();
    }
}

void LiOSLikeSwitch::moveRight() {
    if (!state_.checked) {
        setChecked(true);
        invokeTargetAction();
    }
}

bool LiOSLikeSwitch::performKeyEquivalent(int key) {
    if (key != Qt::Key_Space) {
        return false;
    }
    setChecked(!state_.checked);
    invokeTargetAction();
    return true;
}

void LiOSLikeSwitch::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    state_.press();
    reloadLayer();
}

void LiOSLikeSwitch::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled() || !state_.active) {
        event->ignore();
        return;
    }
    // Any move during a press makes it a drag. On a switch 50 wide, x 30 is in the on half since
    // 30 >= 25, and the knob heads for that end without changing the checked value yet.
    state_.drag(event->position().x(), width());
    reloadLayer();
}

void LiOSLikeSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEnabled() || !state_.active || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Taken before setChecked() overwrites it. A plain click yields the opposite value and so
    // sends the action; a drag let go in the half it started from yields the same value and sends
    // nothing. The release position is not tested, so letting go outside the switch counts too.
    const bool before = state_.checked;
    const bool value = state_.release();
    setChecked(value);
    if (value != before) {
        invokeTargetAction();
    }
}

void LiOSLikeSwitch::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        moveLeft();
        return;
    case Qt::Key_Right:
        moveRight();
        return;
    default:
        if (!performKeyEquivalent(event->key())) {
            // The base handler ignores the event, which lets unhandled keys travel on to the
            // parent.
            QWidget::keyPressEvent(event);
        }
    }
}

void LiOSLikeSwitch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reloadLayerSize();
}

void LiOSLikeSwitch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // The value is the same, but drawnOpacity() now differs, so a repaint is needed.
        reloadLayer();
    }
}

void LiOSLikeSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity());
    const QRectF track = QRectF(rect());
    const double radius = track.height() / 2;
    painter.setPen(QPen(trackColor(), 1));
    painter.setBrush(trackColor());
    // The inset of 0.5 keeps the whole one-wide outline inside the widget, where it would
    // otherwise be cut in half.
    painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const QRectF knob = knobRect();
    const double knobRadius = knob.height() / 2;
    painter.setPen(Qt::NoPen);
    // The soft shadow: black at 0.3 one point below, inside the radius of 1.
    painter.setBrush(QColor(0, 0, 0, 77));
    painter.drawRoundedRect(knob.translated(0, 2).adjusted(-0.5, -0.5, 0.5, 0.5), knobRadius, knobRadius);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(knob.adjusted(-0.5, -0.5, 0.5, 0.5), knobRadius, knobRadius);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(knob, knobRadius, knobRadius);
    if (hasFocus()) {
        // The focus ring is drawn at full strength, whatever opacity the track and knob were
        // given.
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

#pragma once
// A sliding on/off switch: a rounded track filled with the tint colour when on and a faint grey when
// off, and a round white knob that slides between the ends with a short springy animation. A click
// toggles it, a drag follows the pointer's half, Left/Right and Space act on it with keyboard focus.
// A change made by the user sends actionTriggered() once; setChecked() from code sends nothing.
// The value is pushed into a bound object's property ("checked" binding), optionally through a
// reverse transformer. An objectName beginning with "##" gives the switch the advanced tooltip.

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

// The press cycle and the knob's place, without painting: idle -> pressed -> optionally dragging
// (the pointer's half in towardsOn) -> released (value decided).
class SwitchPressState {
public:
    bool checked = false;
    bool active = false;
    bool dragged = false;
    bool towardsOn = false;

    // Whether the knob sits at the on end (and the track shows the tint).
    bool knobOn() const { return dragged ? towardsOn : checked; }
    void press() { active = true; }
    void drag(double x, double width) {
        dragged = true;
        towardsOn = x >= width / 2;
    }
    // Ends the press; answers the new value (the pointer's half after a drag, else the opposite).
    bool release() {
        const bool value = dragged ? towardsOn : !checked;
        active = false;
        dragged = false;
        towardsOn = false;
        return value;
    }

    // The knob's side for a track of `size`: its height less 2.
    static double knobHeightForSize(QSizeF size) { return size.height() - 2; }
    // The knob's rectangle in a track of `size` at the on or the off end.
    static QRectF rectForKnob(QSizeF size, bool on);
};

// What a reverse transformer offers: absent reverse means the value is passed on unchanged (with
// a warning).
struct SwitchValueTransformer {
    std::function<QVariant(const QVariant&)> reverseTransformedValue;  // empty: no reverse
};

class LiOSLikeSwitch : public QWidget {
    Q_OBJECT
public:
    explicit LiOSLikeSwitch(QWidget* parent = nullptr);
    ~LiOSLikeSwitch() override;

    bool isChecked() const { return state_.checked; }
    // Stores a changed value and pushes it to the binding; never sends the action.
    void setChecked(bool checked);
    bool isActive() const { return state_.active; }
    bool hasDragged() const { return state_.dragged; }
    bool isDraggingTowardsOn() const { return state_.towardsOn; }
    const SwitchPressState& pressState() const { return state_; }

    QColor tintColor() const;
    void setTintColor(const QColor& colour);
    QColor disabledBorderColor() const;
    void setDisabledBorderColor(const QColor& colour);
    // The track's colour now (tint at the on end, else the off colour).
    QColor trackColor() const { return state_.knobOn() ? tintColor() : disabledBorderColor(); }
    double drawnOpacity() const { return isEnabled() ? 1.0 : 0.5; }

    // The knob's rectangle where the animation has it now, and where it ends.
    QRectF knobRect() const;
    QRectF targetKnobRect() const { return SwitchPressState::rectForKnob(QSizeF(size()), state_.knobOn()); }

    // The "checked" binding: the value goes to `target`'s `property`, through `transformer` when given.
    void bindChecked(QObject* target, const QByteArray& property,
                     std::optional<SwitchValueTransformer> transformer = std::nullopt);
    void unbindChecked();

    // Keyboard moves; they act on a disabled switch too and send the action when they change it.
    void moveLeft();
    void moveRight();
    // Space with keyboard focus: toggles, sends the action, true; other keys false.
    bool performKeyEquivalent(int key);

    // The knob animation's length in ms (400; tests set 0 to jump).
    static void setAnimationDuration(int ms);
    static int animationDuration();

Q_SIGNALS:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reloadLayer();
    void reloadLayerSize();
    void propagateValue(const QVariant& value);
    void invokeTargetAction();

    SwitchPressState state_;
    QColor tint_;
    QColor offColour_;
    double knobX_ = 1;  // the knob's left edge as drawn
    QVariantAnimation* animation_;
    QPointer<QObject> bindTarget_;
    QByteArray bindProperty_;
    std::optional<SwitchValueTransformer> transformer_;
    bool bound_ = false;
};

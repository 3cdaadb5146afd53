#pragma once
// A slider that keeps its value as a double and draws through a cell (BasicSliderCell or one of the
// kit's flat cells): the widget turns presses, drags and releases into values along the cell's
// geometry and sends its action, the cell paints. A press anywhere on the slider moves the knob
// there. The action is sent on every change while dragging (continuous, the default) or once at
// the release.

#include <QWidget>

#include <functional>
#include <memory>

#include "controls/BasicSliderCell.h"

class CellSlider : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(CellSlider* sender)>;

    // Starts with a BasicSliderCell (range 0 to 1, value 0).
    explicit CellSlider(QWidget* parent = nullptr);
    ~CellSlider() override;

    BasicSliderCell* cell() const { return cell_.get(); }
    // Installs `cell` (the slider owns it) and repaints.
    void setCell(std::unique_ptr<BasicSliderCell> cell);

    double minValue() const { return cell_->minValue(); }
    void setMinValue(double v);
    double maxValue() const { return cell_->maxValue(); }
    void setMaxValue(double v);
    double doubleValue() const { return cell_->doubleValue(); }
    void setDoubleValue(double v);
    bool isVertical() const { return cell_->isVertical(); }
    void setVertical(bool on);
    int numberOfTickMarks() const { return cell_->numberOfTickMarks(); }
    void setNumberOfTickMarks(int count);
    void setTickMarkPosition(int position);
    void setAllowsTickMarkValuesOnly(bool on) { cell_->setAllowsTickMarkValuesOnly(on); }
    QRectF rectOfTickMarkAtIndex(int index) const { return cell_->rectOfTickMarkAtIndex(QRectF(rect()), index); }
    void setSmallControlSize(bool on);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // The action (the target's method); sent with this slider.
    void setAction(Action action) { action_ = std::move(action); }
    const Action& action() const { return action_; }
    void sendAction();

    QSize sizeHint() const override;

Q_SIGNALS:
    void valueChanged(double value);

protected:
    // The platform's handling, which subclasses extend: a press takes the value under the pointer
    // and highlights the knob, a drag follows the pointer, a release ends the highlight (and sends
    // the action of a slider that is not continuous).
    virtual void mouseDown(QMouseEvent* event);
    virtual void mouseDragged(QMouseEvent* event);
    virtual void mouseUp(QMouseEvent* event);
    // Ends a drag (release, hiding or disabling): un-highlights and sends a non-continuous
    // slider's action.
    virtual void endTracking();

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void trackTo(const QPointF& point);

    std::unique_ptr<BasicSliderCell> cell_;
    Action action_;
    bool continuous_ = true;
    bool tracking_ = false;
    int tag_ = 0;
};

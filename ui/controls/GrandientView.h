#pragma once
// A view filled with a linear gradient at one of eight angles, or a radial one from the centre
// outwards or inwards (see GradientAngle for the directions). Without a start or an end colour
// it draws nothing; a middle colour, when set, sits halfway.

#include <QColor>
#include <QGradient>
#include <optional>

#include "controls/MorvantaView.h"

class GrandientView : public MorvantaView {
    Q_OBJECT
public:
    explicit GrandientView(QWidget* parent = nullptr);

    int direction() const { return direction_; }
    void setDirection(int direction);  // repaints
    QColor startColor() const { return startColor_; }
    void setStartColor(const QColor& colour) { startColor_ = colour; }
    QColor middleColor() const { return middleColor_; }
    void setMiddleColor(const QColor& colour) { middleColor_ = colour; }
    QColor endColor() const { return endColor_; }
    void setEndColor(const QColor& colour) { endColor_ = colour; }

    // The gradient the view draws at its current size, or nothing without start and end colours.
    std::optional<QGradient> gradient() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int direction_ = 0;
    QColor startColor_;
    QColor middleColor_;
    QColor endColor_;
};

#pragma once
// The recorder's level meter: a row of short vertical bars (4 wide, every 10) that light up from the
// middle outwards, to the left and to the right at once, as the level rises. The whole row shows
// unlit in a dark grey under the lit bars. The owner feeds levels (its own scale: the view divides
// by 100 and multiplies by the other side's width) and sets the bar colour (white at 0.3 idle,
// white while recording). A level update repaints only the bars that changed.

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <vector>

// The meter's geometry for a view of width W and height H, without painting.
class AudioLevelGeometry {
public:
    AudioLevelGeometry(double width, double height);

    // The frames of the two sides: (0, 0, W/2 - 6, H) and (W/2 + 12, 0, W/2 - 12, H).
    QRectF leftFrame() const;
    QRectF rightFrame() const;
    // The stroke ends (0 none, 1 or more the whole line of W/2) for a level.
    double leftStrokeEnd(double level) const;
    double rightStrokeEnd(double level) const;
    // The x span the lit line covers on each side: left from the middle down to first, right from
    // the middle up to second (empty when first == second).
    std::pair<double, double> leftLitSpan(double strokeEnd) const;
    std::pair<double, double> rightLitSpan(double strokeEnd) const;
    // The bars (4 wide every 10, inside the frame) a line covering `span` draws; `leftwards`: the
    // dashes start at the span's right end.
    std::vector<QRectF> bars(std::pair<double, double> span, bool leftwards) const;
    std::vector<QRectF> leftBars(double strokeEnd) const { return bars(leftLitSpan(strokeEnd), true); }
    std::vector<QRectF> rightBars(double strokeEnd) const { return bars(rightLitSpan(strokeEnd), false); }

private:
    double w_;
    double h_;
};

class ARAudioLevelView : public QWidget {
    Q_OBJECT
public:
    explicit ARAudioLevelView(QWidget* parent = nullptr);

    void setForgroundColor(const QColor& colour);
    QColor forgroundColor() const { return lit_; }
    static QColor trackColor() { return QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f); }

    // Shows `level` when `needDisplay`; levels within 0.00001 of the last are skipped.
    void updateAudioLevel(double level, bool needDisplay);
    double lastLevel() const { return lastLevel_; }
    double leftStrokeEnd() const { return leftEnd_; }
    double rightStrokeEnd() const { return rightEnd_; }
    AudioLevelGeometry geometry() const { return AudioLevelGeometry(width(), height()); }
    // How many rectangles were handed to update() since the view was made.
    int repaintRequests() const { return repaintRequests_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void requestRepaint(const QRectF& rect);

    double lastLevel_ = 0;
    double leftEnd_ = 0;
    double rightEnd_ = 0;
    QColor lit_ = QColor::fromRgbF(1, 1, 1, 0.3f);
    int repaintRequests_ = 0;
};

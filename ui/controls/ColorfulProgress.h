#pragma once
// The kit's progress bar: a rounded dark track filled from the left with a blue-to-violet gradient
// up to the value. A QProgressBar underneath (range, value, signals), drawn in the kit's own way.

#include <QColor>
#include <QProgressBar>

class ColorfulProgress : public QProgressBar {
    Q_OBJECT
public:
    static constexpr int kSteps = 1000;

    explicit ColorfulProgress(QWidget* parent = nullptr);

    // The value as a fraction of the range (0 to 1).
    double doubleValue() const;
    void setDoubleValue(double value);
    // The filled width for a fraction of the bar's width `width` (pure: 0 to width, rounded).
    static int FilledWidth(double fraction, int width);

    QColor trackColor() const { return QColor(0x3a, 0x3a, 0x3a); }
    QColor startColor() const { return QColor(0x2a, 0x82, 0xda); }
    QColor endColor() const { return QColor(0x8e, 0x5b, 0xe8); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

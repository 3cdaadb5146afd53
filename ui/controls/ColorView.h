#pragma once
// Plain views that paint a background and nothing else: a filled view and its kin with rounded
// corners, a dashed or solid border, a dark line along the right edge, and a progress bar.
// An invalid QColor stands for "no colour": nothing is drawn with it.

#include <QColor>
#include <QPixmap>

#include "controls/MorvantaView.h"

class ColorView : public MorvantaView {
    Q_OBJECT
public:
    explicit ColorView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return bgColor_; }
    void setBackgroundColor(const QColor& colour);  // repaints
    // A swatch of the background colour: the view's size, corners rounded by 2 pt.
    QPixmap colorImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Fills the whole bounds with the background colour, when there is one.
    void fillBackground(QPainter& painter) const;

private:
    QColor bgColor_;
};

class RoundCornerView : public ColorView {
    Q_OBJECT
public:
    explicit RoundCornerView(QWidget* parent = nullptr);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_ = 0;
};

class DashBorderColorView : public ColorView {
    Q_OBJECT
public:
    explicit DashBorderColorView(QWidget* parent = nullptr);
    // A negative radius turns into 0 the next time the view is drawn.
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    double dashLength() const { return dashLength_; }
    void setDashLength(double length) { dashLength_ = length; }
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& colour) { borderColor_ = colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_ = 0;
    double dashLength_ = 0;
    QColor borderColor_;
};

// The background, and a 1 pt dark line along the right edge.
class LeftLineColorView : public ColorView {
    Q_OBJECT
public:
    explicit LeftLineColorView(QWidget* parent = nullptr);
    static QColor lineColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};

class BorderedColorView : public ColorView {
    Q_OBJECT
public:
    explicit BorderedColorView(QWidget* parent = nullptr);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& colour);  // repaints
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor borderColor_;
    double cornerRadius_ = 0;
};

// A bar filled from the left to `progress` percent; at exactly 0 or 100 only the background shows.
class ProgressColorView : public ColorView {
    Q_OBJECT
public:
    explicit ProgressColorView(QWidget* parent = nullptr);
    void updateProgress(double progress);  // stores and repaints
    double progress() const { return progress_; }
    void setProgress(double progress) { progress_ = progress; }  // stores only
    QColor foregroundColor() const { return foregroundColor_; }
    void setForegroundColor(const QColor& colour) { foregroundColor_ = colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_ = 0;
    QColor foregroundColor_;
};

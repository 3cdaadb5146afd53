#pragma once
// The export windows' own controls: an option box that can swallow every mouse event while an
// export runs, a check box whose title takes its state's colour, and the flat two-colour progress
// bar that redraws only the strip a change touches.

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

// A plain container; with ignoreEvent set a transparent cover over the box takes every mouse event,
// so no control inside receives one (the box still draws as usual).
class ExportBox : public QFrame {
    Q_OBJECT
public:
    explicit ExportBox(QWidget* parent = nullptr);
    bool ignoreEvent() const { return ignoreEvent_; }
    void setIgnoreEvent(bool ignore);
    // The fill colour (none: transparent).
    void setFillColor(const QColor& color);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QWidget* cover_ = nullptr;  // owned by the box
    bool ignoreEvent_ = false;
    QColor fill_;
};

// A check box drawing its title in onColorStr when checked, offColorStr otherwise ("0xFFFFFF" and
// "0xDDDDDD" by default), and in dark grey while disabled.
class ExpCheckButton : public QCheckBox {
    Q_OBJECT
public:
    explicit ExpCheckButton(const QString& title = QString(), QWidget* parent = nullptr);
    QString onColorStr() const { return onColorStr_; }
    void setOnColorStr(const QString& text);
    QString offColorStr() const { return offColorStr_; }
    void setOffColorStr(const QString& text);
    // The colour the title is drawn in now.
    QColor titleColor() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTitleColor();

    QString onColorStr_ = QStringLiteral("0xFFFFFF");
    QString offColorStr_ = QStringLiteral("0xDDDDDD");
};

// A flat bar: the background in backgroundColor (0x1F1F1F by default), the filled part from the
// left in color (0x1668E5). The three values' setters only store; setCurrentValue is the one for a
// visible change.
class ExpProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ExpProgressBar(QWidget* parent = nullptr);
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color) { background_ = color; }
    QColor color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }
    double minValue() const { return min_; }
    void setMinValue(double v) { min_ = v; }
    double maxValue() const { return max_; }
    void setMaxValue(double v) { max_ = v; }
    double currValue() const { return curr_; }
    void setCurrValue(double v) { curr_ = v; }
    // Stores the value (within the range) and marks only the changed strip for repainting.
    void setCurrentValue(double value);
    // The strips marked by setCurrentValue since the last take (what a test checks).
    std::vector<QRect> takeInvalidatedStrips();
    // The filled width in pixels.
    int filledWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_;
    QColor color_;
    double min_ = 0.0;
    double max_ = 100.0;
    double curr_ = 0.0;
    std::vector<QRect> strips_;
};

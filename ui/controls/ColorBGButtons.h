#pragma once
// Buttons that paint their own background in a colour chosen by state, under the title and image:
// flat buttons with rounded, half-rounded or square corners and optional borders, an arrow-shaped
// one, a gradient one, and a button whose background and title colours both follow normal, hover,
// pressed and disabled. An invalid QColor stands for "not set".
//
// Properties are set after construction, as a window's layout code does; awakeFromNib() then takes
// the values that the classes copy at load time.

#include <QColor>
#include <QPainterPath>
#include <QPixmap>

#include "controls/MouseOverButton.h"
#include "controls/TrackingButton.h"

// A rounded rectangle of colour for normal, hover and pressed.
class MouseOverColorBGButton : public TrackingButton {
    Q_OBJECT
public:
    explicit MouseOverColorBGButton(QWidget* parent = nullptr);
    // privColor takes the normal colour.
    virtual void awakeFromNib();

    QColor norBGColor() const { return norBGColor_; }
    void setNorBGColor(const QColor& colour) { norBGColor_ = colour; }
    QColor onBGColor() const { return onBGColor_; }
    void setOnBGColor(const QColor& colour) { onBGColor_ = colour; }
    QColor downBGColor() const { return downBGColor_; }
    void setDownBGColor(const QColor& colour) { downBGColor_ = colour; }
    QColor disBGColor() const { return disBGColor_; }
    void setDisBGColor(const QColor& colour) { disBGColor_ = colour; }
    // The fill colour in use.
    QColor privColor() const { return privColor_; }
    void setPrivColor(const QColor& colour) { privColor_ = colour; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    double inset() const { return inset_; }
    void setInset(double inset) { inset_ = inset; }
    // When set the rounded rectangle is not painted (a subclass paints another shape).
    bool inherits() const { return inherits_; }
    void setInherits(bool inherits) { inherits_ = inherits; }

protected:
    unsigned trackingOptions() const override { return kTrackAlways; }
    void handleMouseEnter(QEvent* event) override;
    void handleMouseExit(QEvent* event) override;
    void handleMouseDown() override;
    void handleMouseUp() override;
    void handleBeforeDrawRect(QPainter& painter, const QRect& rect) override;
    // The rounded rectangle unless `inherits`.
    virtual void drawBackground(QPainter& painter);

private:
    QColor norBGColor_;
    QColor onBGColor_;
    QColor downBGColor_;
    QColor disBGColor_;
    QColor privColor_;
    double cornerRadius_ = 0;
    double inset_ = 0;
    bool inherits_ = false;
};

// An arrow-shaped pentagon pointing left (1), up in the drawing (2: the max-y side), right (3) or
// to the min-y side (4); any other direction paints the parent's rounded rectangle from then on.
class ArrowMouseOverButton : public MouseOverColorBGButton {
    Q_OBJECT
public:
    explicit ArrowMouseOverButton(QWidget* parent = nullptr);
    void awakeFromNib() override;  // inherits = true
    int direction() const { return direction_; }
    void setDirection(int direction) { direction_ = direction; }

    // The arrow in `bounds` inset by `inset` (y grows downwards here, so "max-y" is the bottom);
    // empty for a direction outside 1 to 4.
    static QPainterPath ArrowPath(const QRectF& bounds, double inset, double radius, int direction);

protected:
    void drawBackground(QPainter& painter) override;

private:
    int direction_ = 0;
};

// A linear gradient between two colours under the image button's drawing.
class GradienBGMouseOverButton : public MouseOverButton {
    Q_OBJECT
public:
    explicit GradienBGMouseOverButton(QWidget* parent = nullptr);
    bool enableGradient() const { return enableGradient_; }
    void setEnableGradient(bool on) { enableGradient_ = on; }
    qint64 gradientAngle() const { return gradientAngle_; }
    void setGradientAngle(qint64 degrees) { gradientAngle_ = degrees; }
    QColor startColor() const { return startColor_; }
    void setStartColor(const QColor& colour) { startColor_ = colour; }
    QColor endColor() const { return endColor_; }
    void setEndColor(const QColor& colour) { endColor_ = colour; }
    // Whether the gradient is drawn (switched on and both colours set).
    bool drawsGradient() const;
    // The gradient's start and end points over `rect` at `degrees` (from the +x axis towards +y, in
    // the view's coordinates), so that the gradient just covers the rectangle.
    static std::pair<QPointF, QPointF> GradientLine(const QRectF& rect, double degrees);

protected:
    void handleBeforeDrawRect(QPainter& painter, const QRect& rect) override;

private:
    bool enableGradient_ = false;
    qint64 gradientAngle_ = 0;
    QColor startColor_;
    QColor endColor_;
};

// One background colour, at half alpha while disabled; per-side corner radii and a border.
class ColorBGButton : public TrackingButton {
    Q_OBJECT
public:
    explicit ColorBGButton(QWidget* parent = nullptr);

    QColor bgColor() const { return bgColor_; }
    void setBgColor(const QColor& colour);  // repaints
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& colour);  // repaints
    double leftCornerRadius() const { return leftCornerRadius_; }
    void setLeftCornerRadius(double radius) { leftCornerRadius_ = radius; }
    double rightCornerRadius() const { return rightCornerRadius_; }
    void setRightCornerRadius(double radius) { rightCornerRadius_ = radius; }

    // The fill shape over `bounds` for radii L (min-x side) and Q (max-x side); a half-rounded
    // shape clamps its radius to half the height and writes it back; only the square and fully
    // rounded forms have a border, the half-rounded ones clip the title instead.
    struct Shape {
        QPainterPath fill;
        QPainterPath border;  // empty: none
        bool clips = false;   // the title and image are clipped to the fill
    };
    static Shape BackgroundShape(const QRectF& bounds, double& left, double& right);
    // The fill colour for the state.
    QColor fillColor() const;

protected:
    void handleBeforeDrawRect(QPainter& painter, const QRect& rect) override;
    void handleMouseDown() override;
    void handleMouseUp() override;

private:
    QColor bgColor_;
    QColor borderColor_;
    double leftCornerRadius_ = 0;
    double rightCornerRadius_ = 0;
};

// A ColorBGButton with a title colour.
class TitledColorBGButton : public ColorBGButton {
    Q_OBJECT
public:
    explicit TitledColorBGButton(QWidget* parent = nullptr);
    virtual void awakeFromNib();
    void setTitle(const QString& title);
    QColor titleColor() const { return titleColour_; }
    void setTitleColor(const QColor& colour) { titleColour_ = colour; }

private:
    QColor titleColour_;
};

// Swaps its background and border colours for hover and press.
class MouseOverTitledColorBGButton : public TitledColorBGButton {
    Q_OBJECT
public:
    explicit MouseOverTitledColorBGButton(QWidget* parent = nullptr);
    // Takes the private copies of the colours.
    void awakeFromNib() override;
    QColor hoverColor() const { return hoverColor_; }
    void setHoverColor(const QColor& colour) { hoverColor_ = colour; }
    QColor downColor() const { return downColor_; }
    void setDownColor(const QColor& colour) { downColor_ = colour; }
    QColor hoverBorderColor() const { return hoverBorderColor_; }
    void setHoverBorderColor(const QColor& colour) { hoverBorderColor_ = colour; }
    QColor downBorderColor() const { return downBorderColor_; }
    void setDownBorderColor(const QColor& colour) { downBorderColor_ = colour; }

protected:
    unsigned trackingOptions() const override { return kTrackActiveApp; }
    void handleMouseEnter(QEvent* event) override;
    void handleMouseExit(QEvent* event) override;
    void handleMouseDown() override;
    void handleMouseUp() override;

private:
    QColor hoverColor_;
    QColor downColor_;
    QColor hoverBorderColor_;
    QColor downBorderColor_;
    QColor normalColor_;
    QColor onColor_;
    QColor normalBorder_;
    QColor onBorder_;
    QColor downBorder_;
};

// The title a TitledColorBGMouseOverbutton draws: the given one while enabled, its own styled
// title (with its disabled colour) while disabled, so the platform never greys it on its own.
class TitledColorBGMouseOverbuttonCell {
public:
    struct Title {
        QString text;
        QColor colour;
    };
    static Title drawTitle(bool enabled, const Title& given, const Title& own);
};

// Background and title colour for normal, hover, pressed and disabled.
class TitledColorBGMouseOverbutton : public TrackingButton {
    Q_OBJECT
public:
    explicit TitledColorBGMouseOverbutton(QWidget* parent = nullptr);
    // Recolours the title on the next turn and repaints.
    void awakeFromNib();
    void updateAttributedTitleColor(const QColor& colour);

    QColor norBGColor() const { return norBGColor_; }
    void setNorBGColor(const QColor& colour) { norBGColor_ = colour; }
    QColor onBGColor() const { return onBGColor_; }
    void setOnBGColor(const QColor& colour) { onBGColor_ = colour; }
    QColor downBGColor() const { return downBGColor_; }
    void setDownBGColor(const QColor& colour) { downBGColor_ = colour; }
    QColor disBGColor() const { return disBGColor_; }
    void setDisBGColor(const QColor& colour) { disBGColor_ = colour; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    QColor norTitleColor() const { return norTitleColor_; }
    void setNorTitleColor(const QColor& colour) { norTitleColor_ = colour; }
    QColor onTitleColor() const { return onTitleColor_; }
    void setOnTitleColor(const QColor& colour) { onTitleColor_ = colour; }
    QColor downTitleColor() const { return downTitleColor_; }
    void setDownTitleColor(const QColor& colour) { downTitleColor_ = colour; }
    QColor disTitleColor() const { return disTitleColor_; }
    void setDisTitleColor(const QColor& colour) { disTitleColor_ = colour; }
    bool isMouseEntered() const { return mouseEntered_; }
    bool isMouseDown() const { return mouseDown_; }

    // The background colour for the state, and its shape over `bounds` (radius clamped to half the
    // inset height and written back).
    QColor backgroundColor() const;
    static QPainterPath BackgroundShape(const QRectF& bounds, double& cornerRadius);

protected:
    unsigned trackingOptions() const override { return kTrackActiveApp; }
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void handleBeforeDrawRect(QPainter& painter, const QRect& rect) override;
    bool callSupperDrawRect() const override { return false; }
    void handleMouseEnter(QEvent* event) override;
    void handleMouseExit(QEvent* event) override;
    void handleMouseDown() override;
    void handleMouseUp() override;

private:
    void recolourLater();
    QColor restingTitleColour() const;

    QColor norBGColor_;
    QColor onBGColor_;
    QColor downBGColor_;
    QColor disBGColor_;
    double cornerRadius_ = 0;
    QColor norTitleColor_;
    QColor onTitleColor_;
    QColor downTitleColor_;
    QColor disTitleColor_;
    bool mouseEntered_ = false;
    bool mouseDown_ = false;
};

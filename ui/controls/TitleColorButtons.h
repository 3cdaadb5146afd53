#pragma once
// Buttons whose look is mainly the colour of their title, per state: a plain coloured title, a link
// with an optional underline, image backgrounds per state, hover and press colours, an on/off switch
// with images and titles per state, and state-dependent borders. All colour the title through
// TrackingButton's title styling. An invalid QColor stands for "not set".
//
// Properties are set after construction, as a window's layout code does; awakeFromNib() then applies
// them as loading a window would.

#include <QColor>
#include <QPainterPath>
#include <QPixmap>

#include "controls/MouseOverButton.h"
#include "controls/TrackingButton.h"

// A title colour kept across title changes; no hover.
class TitleColoredButton : public TrackingButton {
    Q_OBJECT
public:
    explicit TitleColoredButton(QWidget* parent = nullptr);
    virtual void awakeFromNib();
    virtual void setTitle(const QString& title);
    QColor titleColor() const { return privColor_; }
    void setTitleColor(const QColor& colour);

private:
    QColor privColor_;
};

// A title with an optional single underline.
class LinkButton : public TitleColoredButton {
    Q_OBJECT
public:
    explicit LinkButton(QWidget* parent = nullptr);
    void setTitle(const QString& title) override;
    bool underline() const { return underline_; }
    void setUnderline(bool underline) { underline_ = underline; }

private:
    bool underline_ = false;
};

// A background image per state (off, on, hover); a release inside toggles the state.
class MultiStateImageBGMouseOverButton : public TitleColoredButton {
    Q_OBJECT
public:
    explicit MultiStateImageBGMouseOverButton(QWidget* parent = nullptr);
    void awakeFromNib() override;
    int state() const { return state_; }
    void setState(int state);
    QPixmap offStateBG() const { return offStateBG_; }
    void setOffStateBG(const QPixmap& image) { offStateBG_ = image; }
    QPixmap onStateBG() const { return onStateBG_; }
    void setOnStateBG(const QPixmap& image) { onStateBG_ = image; }
    QPixmap hoverBG() const { return hoverBG_; }
    void setHoverBG(const QPixmap& image) { hoverBG_ = image; }
    bool onStateChange() const { return onStateChange_; }
    void setOnStateChange(bool on) { onStateChange_ = on; }
    // The background drawn now.
    QPixmap currentBG() const { return currentBG_; }

protected:
    unsigned trackingOptions() const override { return kTrackActiveApp; }
    void mouseReleaseEvent(QMouseEvent* event) override;
    void handleBeforeDrawRect(QPainter& painter, const QRect& rect) override;
    void handleMouseEnter(QEvent* event) override;
    void handleMouseExit(QEvent* event) override;

private:
    QPixmap offStateBG_;
    QPixmap onStateBG_;
    QPixmap hoverBG_;
    QPixmap currentBG_;
    bool onStateChange_ = false;
    bool privateState_ = false;
    int state_ = 0;
};

// A title colour for normal, hover and pressed.
class ColoredMouseOverButton : public MouseOverButton {
    Q_OBJECT
public:
    explicit ColoredMouseOverButton(QWidget* parent = nullptr);
    virtual void awakeFromNib();
    virtual void setTitle(const QString& title);
    QColor titleColor() const { return privColor_; }
    void setTitleColor(const QColor& colour);
    QColor onTitleColor() const { return onTitleColor_; }
    void setOnTitleColor(const QColor& colour) { onTitleColor_ = colour; }
    QColor downTitleColor() const { return downTitleColor_; }
    void setDownTitleColor(const QColor& colour) { downTitleColor_ = colour; }
    // The colour in use.
    QColor currentTitleColor() const { return currentTitleColor_; }
    // On (1) or off (0).
    int state() const { return state_; }
    virtual void setState(int state) { state_ = state; }

protected:
    void handleMouseEnter(QEvent* event) override;
    void handleMouseExit(QEvent* event) override;
    void handleMouseDown() override;
    void handleMouseUp() override;
    void reapplyTitle() { setTitle(text()); }

private:
    QColor privColor_;
    QColor onTitleColor_;
    QColor downTitleColor_;
    QColor currentTitleColor_;
    int state_ = 0;
};

// A title colour for normal and hover, optionally growing the font by 1 pt while hovered.
class ColoredMouseOverButton2 : public MouseOverButton {
    Q_OBJECT
public:
    explicit ColoredMouseOverButton2(QWidget* parent = nullptr);
    void awakeFromNib();
    void setTitle(const QString& title);
    QColor norTitleColor() const { return norTitleColor_; }
    void setNorTitleColor(const QColor& colour) { norTitleColor_ = colour; }
    QColor onTitleColor() const { return onTitleColor_; }
    void setOnTitleColor(const QColor& colour) { onTitleColor_ = colour; }
    QColor currTitleColor() const { return currTitleColor_; }
    bool fontSizeChange() const { return fontSizeChange_; }
    void setFontSizeChange(bool on) { fontSizeChange_ = on; }

protected:
    void handleMouseEnter(QEvent* event) override;
    void handleMouseExit(QEvent* event) override;

private:
    void changeFontSize(double delta);

    QColor norTitleColor_;
    QColor onTitleColor_;
    QColor currTitleColor_;
    bool fontSizeChange_ = false;
};

// Images and a title per on/off state. The images and title set before awakeFromNib (or
// getImages) are the on state's; the alternate title is the off state's.
class MouseOverSwitchButton : public ColoredMouseOverButton {
    Q_OBJECT
public:
    explicit MouseOverSwitchButton(QWidget* parent = nullptr);
    void awakeFromNib() override;
    // Captures the on-state images and the two titles.
    void getImages();
    void setState(int state) override;
    QString alternateTitle() const { return alternateTitle_; }
    void setAlternateTitle(const QString& title) { alternateTitle_ = title; }
    QPixmap offStateOverImage() const { return offStateOverImage_; }
    void setOffStateOverImage(const QPixmap& image) { offStateOverImage_ = image; }
    QPixmap offStateNormalImage() const { return offStateNormalImage_; }
    void setOffStateNormalImage(const QPixmap& image) { offStateNormalImage_ = image; }
    QPixmap offStateDownImage() const { return offStateDownImage_; }
    void setOffStateDownImage(const QPixmap& image) { offStateDownImage_ = image; }

private:
    QString alternateTitle_;
    QPixmap offStateOverImage_;
    QPixmap offStateNormalImage_;
    QPixmap offStateDownImage_;
    QPixmap onStateOverImage_;
    QPixmap onStateNormalImage_;
    QPixmap onStateDownImage_;
    QString onTitle_;
    QString offTitle_;
};

// A border stroked by on/off state (and hover in the on state), and a centred off-state image.
class ColoredBorderButton : public ColoredMouseOverButton {
    Q_OBJECT
public:
    explicit ColoredBorderButton(QWidget* parent = nullptr);
    void setState(int state) override;
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& colour) { borderColor_ = colour; }
    QColor onStateBorderColor() const { return onStateBorderColor_; }
    void setOnStateBorderColor(const QColor& colour) { onStateBorderColor_ = colour; }
    QColor offStateBorderColor() const { return offStateBorderColor_; }
    void setOffStateBorderColor(const QColor& colour) { offStateBorderColor_ = colour; }
    QPixmap offStateImage() const { return offStateImage_; }
    void setOffStateImage(const QPixmap& image) { offStateImage_ = image; }
    // The colour the border is stroked in now; invalid: no border.
    QColor strokeColor() const;

    // The border of the coloured-border buttons: bounds inset 1.5 pt across and 2.5 pt down, radius 3.
    static QPainterPath BorderPath(const QRectF& bounds);

protected:
    bool event(QEvent* event) override;
    void handleAfterDrawRect(QPainter& painter, const QRect& rect) override;

private:
    QColor borderColor_;
    QColor onStateBorderColor_;
    QColor offStateBorderColor_;
    QPixmap offStateImage_;
    bool mouseEntered_ = false;
};

// A border colour for normal, hover and pressed.
class ColoredBorderMouseOverButton : public ColoredMouseOverButton {
    Q_OBJECT
public:
    explicit ColoredBorderMouseOverButton(QWidget* parent = nullptr);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& colour);
    QColor onBorderColor() const { return onBorderColor_; }
    void setOnBorderColor(const QColor& colour) { onBorderColor_ = colour; }
    QColor downBorderColor() const { return downBorderColor_; }
    void setDownBorderColor(const QColor& colour) { downBorderColor_ = colour; }
    QColor drawingBorderColor() const { return drawingBorderColor_; }

protected:
    void handleMouseEnter(QEvent* event) override;
    void handleMouseExit(QEvent* event) override;
    void handleMouseDown() override;
    void handleMouseUp() override;
    void handleAfterDrawRect(QPainter& painter, const QRect& rect) override;

private:
    QColor borderColor_;
    QColor onBorderColor_;
    QColor downBorderColor_;
    QColor drawingBorderColor_;
};

// A background image scaled to the bounds, under the title and image.
class ImageBGMouseOverButton : public ColoredMouseOverButton {
    Q_OBJECT
public:
    explicit ImageBGMouseOverButton(QWidget* parent = nullptr);
    QPixmap background() const { return background_; }
    void setBackground(const QPixmap& image) { background_ = image; }

protected:
    void handleBeforeDrawRect(QPainter& painter, const QRect& rect) override;

private:
    QPixmap background_;
};

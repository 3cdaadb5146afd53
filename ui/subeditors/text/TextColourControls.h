#pragma once
// The colour groups of the text editor for the line in hand.
//
// TextFillControls: plain or gradient fill (two mode buttons), the first and second colour wells,
// the swatch, the opacity value control (the plain fill's opacity, or the gradient's in gradient
// mode) and the four gradient direction buttons, each showing its gradient: the chosen direction
// full size and framed, the others 8 pt smaller without frame.
//
// TextBorderControls: border on/off, its colour well and swatch, opacity, size and blur. Off, its
// controls are disabled and its captions and fields turn dark grey (white 0.333), on light grey
// (white 0.698).
//
// TextShadowControls: shadow on/off, its colour well and swatch, nine direction buttons (0 top left
// ... 8 bottom right, each button's tag its number), opacity and distance, disabled and greyed like
// the border. A click on a direction button is always one step, also on the active one. A stored
// direction outside 0 ... 8 shows no button on.
//
// Each group lays its controls out at fixed frames; fitTitles() is its part of the layout pass
// after localisation (titles sized to their texts and as wide as the widest of the group, sliders
// between title and field box with 8 pt each side, rows of wells and buttons after their title).

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QWidget>
#include <array>
#include <memory>

#include "subeditors/text/TextValueControl.h"

class JCocoaColorWell;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class TextEditHost;

// A button that shows an image centred in its frame (the gradient direction buttons).
class TextSwatchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TextSwatchButton(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    QImage image() const { return image_; }
    // Where the image is drawn, in the button's coordinates.
    QRect imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

// The text colour of captions of an enabled (white 0.698) and a disabled (white 0.333) group.
QColor TextCaptionColor(bool enabled);

class TextFillControls : public QWidget {
    Q_OBJECT
public:
    explicit TextFillControls(TextEditHost& host, QWidget* parent = nullptr);
    ~TextFillControls() override;

    // Loads the group from the line in hand; nothing without a line.
    void reload();
    void fitTitles();

    // Shows the controls of mode `mode` (0 plain, else gradient) with the line's colours.
    void updateTextColorProperty(int mode);
    // Draws the four direction buttons with the two colours, the line's angle chosen.
    void updateGradientAngleButton(const QColor& c1, const QColor& c2);

    // Actions.
    void onTextColorTypeAction(QAbstractButton* sender);
    void onTextColor1Action();
    void onTextColor2Action();
    void onTextAngleAction(QAbstractButton* sender);

    QLabel* textColorTitleLabel() const { return colorTitle_; }
    QLabel* textColorOpacityTitleLabel() const { return opacity_->titleLabel(); }
    QLabel* textAngleTitleLabel() const { return angleTitle_; }
    QPushButton* flatColorType() const { return flat_; }
    QPushButton* gradientColorType() const { return gradient_; }
    JCocoaColorWell* textColor1() const { return color1_; }
    JCocoaColorWell* textColor2() const { return color2_; }
    // The swatch (a label showing the image).
    QLabel* textGradientColor() const { return swatch_; }
    TextValueControl& textOpacity() const { return *opacity_; }
    QLabel* angleLabel() const { return angleTitle_; }
    // The direction button of angle 0, 90, 180 or 270; null for any other.
    TextSwatchButton* angleButton(int angle) const;

    QSize sizeHint() const override;

private:
    TextEditHost& host_;
    QLabel* colorTitle_ = nullptr;
    QPushButton* flat_ = nullptr;
    QPushButton* gradient_ = nullptr;
    JCocoaColorWell* color1_ = nullptr;
    QLabel* swatch_ = nullptr;
    JCocoaColorWell* color2_ = nullptr;
    std::unique_ptr<TextValueControl> opacity_;
    QLabel* angleTitle_ = nullptr;
    std::array<TextSwatchButton*, 4> angles_{};
};

class TextBorderControls : public QWidget {
    Q_OBJECT
public:
    explicit TextBorderControls(TextEditHost& host, QWidget* parent = nullptr);
    ~TextBorderControls() override;

    void reload();
    void fitTitles();
    // Enables or disables the group's controls and colours its captions and fields.
    void updateBorderUI(bool on);

    void onBorderEnableClickAction();
    void onBorderColorAction();

    QCheckBox* borderState() const { return state_; }
    JCocoaColorWell* borderColor() const { return well_; }
    QLabel* borderColorImage() const { return swatch_; }
    QLabel* bdColorTitleLabel() const { return colorTitle_; }
    TextValueControl& opacity() const { return *opacity_; }
    TextValueControl& size() const { return *size_; }
    TextValueControl& blur() const { return *blur_; }
    // The captions greyed with the group: colour, opacity, size, blur.
    QLabel* bdColorLabel() const { return colorTitle_; }

    QSize sizeHint() const override;

private:
    TextEditHost& host_;
    QCheckBox* state_ = nullptr;
    QLabel* colorTitle_ = nullptr;
    JCocoaColorWell* well_ = nullptr;
    QLabel* swatch_ = nullptr;
    std::unique_ptr<TextValueControl> opacity_;
    std::unique_ptr<TextValueControl> size_;
    std::unique_ptr<TextValueControl> blur_;
};

class TextShadowControls : public QWidget {
    Q_OBJECT
public:
    explicit TextShadowControls(TextEditHost& host, QWidget* parent = nullptr);
    ~TextShadowControls() override;

    void reload();
    void fitTitles();
    void updateShadowUI(bool on);

    void onShadowEnableClickAction();
    void onShadowColorAction();
    void onShadowTypeAction(QAbstractButton* sender);

    QCheckBox* shadowState() const { return state_; }
    JCocoaColorWell* shadowColor() const { return well_; }
    QLabel* shadowColorImage() const { return swatch_; }
    QLabel* sdColorLabel() const { return colorTitle_; }
    QLabel* sdTypeLabel() const { return typeTitle_; }
    TextValueControl& opacity() const { return *opacity_; }
    TextValueControl& distance() const { return *distance_; }
    // The direction button of number `type` (0 ... 8); null outside.
    QPushButton* typeButton(int type) const;

    QSize sizeHint() const override;

private:
    TextEditHost& host_;
    QCheckBox* state_ = nullptr;
    QLabel* colorTitle_ = nullptr;
    JCocoaColorWell* well_ = nullptr;
    QLabel* swatch_ = nullptr;
    QLabel* typeTitle_ = nullptr;
    std::array<QPushButton*, 9> types_{};
    std::unique_ptr<TextValueControl> opacity_;
    std::unique_ptr<TextValueControl> distance_;
};

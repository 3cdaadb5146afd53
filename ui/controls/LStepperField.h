#pragma once
// A compact numeric entry: a frameless text field on the left and two small image buttons, up and
// down, stacked at the right edge, inside an optional rounded outline and fill. The value is a
// double held in [minValue, maxValue] (both 0 until set, so a field whose range was never set holds
// 0), stepped by stepValue with the buttons (repeating while held when `continues`) or the Up and
// Down keys, typed directly (confirmed by Return, Enter, Tab or Backtab) and shown through a printf
// format of one floating conversion. The delegate hears every change the user makes; values set by
// the owner are silent.
//
// Geometry is in Qt's coordinates (y down): the up button stands in the upper half, the down button
// in the lower half, both 2 points in from the right edge.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLineEdit;
class LStepperField;

// Told of the changes a user makes to a stepper field (steps and confirmed edits).
class LStepperFieldDelegate {
public:
    virtual ~LStepperFieldDelegate() = default;
    virtual void stepperFieldValueDidChanged(LStepperField* field) { (void)field; }
};

// The number a text starts with, read in the C locale after leading white space ("12abc" is 12,
// " -3.5e1x" is -35); none when the text does not start with a number (NaN counts as none).
std::optional<double> LeadingNumber(const QString& text);

// A printf format for one double: literal text, "%%" escapes and exactly one floating conversion
// %[flags][width][.precision](f|e|g|F|E|G) (an "l" length is allowed). Anything else (no or several
// conversions, "*" widths, other conversions) is not usable and the value is shown with "%g".
class StepperFieldFormat {
public:
    static bool IsSingleFloatConversion(const QString& format);
    // The value in `format`, or in "%g" when the format is not usable (logged once per call).
    static QString Apply(const QString& format, double value);
};

// Where the field's parts go, in Qt coordinates, for a field of `bounds` and button images of the
// given sizes (an empty size counts as 12 x 12).
struct StepperFieldGeometry {
    static QSizeF ImageSizeOrDefault(const QSizeF& image);
    static QRectF UpButtonFrame(const QSizeF& bounds, const QSizeF& image);
    static QRectF DownButtonFrame(const QSizeF& bounds, const QSizeF& image);
    // The text field's frame when the field is set up: x 2, y 2, width W - widest button - 6, height H - 4.
    static QRectF ValueFieldFrame(const QSizeF& bounds, double upWidth, double downWidth);
    // The text field's frame once laid out for a text `textHeight` high (measured height + 4):
    // vertically centred, width W - 6 - widest button.
    static QRectF LaidOutValueFieldFrame(const QSizeF& bounds, double upWidth, double downWidth,
                                         double textHeight);
};

// A button that shows only its image, centred (no bevel, no hover panel).
class LStepperImageButton : public QToolButton {
    Q_OBJECT
public:
    explicit LStepperImageButton(QWidget* parent = nullptr);
    QPixmap image() const { return image_; }
    void setImage(const QPixmap& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap image_;
};

// The kit's default step images ("VEStepperIncrementNor", "VEStepperDecrementNor", 12 x 12).
QPixmap StepperIncrementImage();
QPixmap StepperDecrementImage();

class LStepperField : public QWidget {
    Q_OBJECT
public:
    explicit LStepperField(QWidget* parent = nullptr);
    // Set up at `frame` (its position in the parent and its size).
    LStepperField(const QRect& frame, QWidget* parent);
    ~LStepperField() override;

    double doubleValue() const { return value_; }
    // Stores the value held in range (and to whole numbers for "%.0f") and shows it; silent.
    void setDoubleValue(double value);
    // The value truncated toward zero (held to the 64-bit range).
    qint64 integerValue() const;
    float floatValue() const { return static_cast<float>(value_); }
    // min(value, max), then max(min, that); to the nearest whole number (halves up) for "%.0f".
    double validateDoubleValue(double value) const;
    // Takes the typed text as the value; false (value kept, its text shown again) when the text
    // does not start with a number.
    bool validateTextFieldValues();

    double minValue() const { return min_; }
    void setMinValue(double v) { min_ = v; }
    double maxValue() const { return max_; }
    void setMaxValue(double v) { max_ = v; }
    double stepValue() const { return step_; }
    void setStepValue(double v) { step_ = v; }
    QString stepperFieldFormat() const { return format_; }
    // Stored only: the text changes at the next setDoubleValue.
    void setStepperFieldFormat(const QString& format) { format_ = format; }

    bool continues() const { return continues_; }
    void setContinues(bool on);

    LStepperFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(LStepperFieldDelegate* delegate) { delegate_ = delegate; }

    QFont stepperFieldFont() const { return font_; }
    void setStepperFieldFont(const QFont& font);
    QColor fieldTextColor() const { return textColor_; }
    void setFieldTextColor(const QColor& colour);
    // Invalid colours: no outline / no fill.
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& colour);
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& colour);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    QPixmap stepperIncreaseImage() const { return increaseImage_; }
    void setStepperIncreaseImage(const QPixmap& image);
    QPixmap stepperDecreaseImage() const { return decreaseImage_; }
    void setStepperDecreaseImage(const QPixmap& image);

    QLineEdit* stepperValueField() const { return valueField_; }
    LStepperImageButton* stepperUpButton() const { return upButton_; }
    LStepperImageButton* stepperDownButton() const { return downButton_; }

    // One step from the stored value (not from text still being typed): up for the up button,
    // down for any other sender; then the delegate is told.
    void stepperAction(QAbstractButton* sender);

    // A field's usual size in the panels: 80 x 22.
    QSize sizeHint() const override { return {80, 22}; }

    QRectF stepperUpButtonFrame() const;
    QRectF stepperDownButtonFrame() const;
    QRectF stepperValueFieldFrame() const;
    // Keeps the value text vertically centred in the current bounds.
    void layoutSubviews();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void configureSelf();
    void placeButtons();
    void confirmTypedText();
    void tellDelegate();

    double value_ = 0.0;
    double min_ = 0.0;
    double max_ = 0.0;
    double step_ = 0.0;
    QString format_;
    bool continues_ = true;
    LStepperFieldDelegate* delegate_ = nullptr;
    QFont font_;
    QColor textColor_;
    QColor borderColor_;
    QColor backgroundColor_;
    double cornerRadius_ = 0.0;
    QPixmap increaseImage_;
    QPixmap decreaseImage_;
    QLineEdit* valueField_ = nullptr;
    LStepperImageButton* upButton_ = nullptr;
    LStepperImageButton* downButton_ = nullptr;
};

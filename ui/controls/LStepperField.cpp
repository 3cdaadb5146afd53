/*
 * Provides a number field: a line edit with up and down buttons at its right edge, plus the number
 * parsing, format checking and layout arithmetic behind it. Typed text, step clicks and the Up and
 * Down keys all end in setDoubleValue, which limits the value, stores it and rewrites the shown
 * text. The delegate is told only after a user action, so setting the value from code is silent.
 * Button places follow from the field size and image sizes, and the text's place follows from the
 * button widths, so the buttons must be placed before the text is laid out.
 */
#include "controls/LStepperField.h"

#include <locale.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "util/DNLogger.h"

// The step images live in the kit's resources; a static library's resources are registered once,
// by name, from outside any namespace.
static void InitStepperImages() {
    Q_INIT_RESOURCE(LStepperFieldImages);
}

namespace {

QPixmap StepperImage(const char* name) {
    // A function-local static runs its initialiser once, so the resources are registered before
    // the first image is loaded and not again.
    static const bool registered = [] {
        InitStepperImages();
        return true;
    }();
    (void)registered;
    return QPixmap(QStringLiteral(":/images/") + QLatin1String(name) + QStringLiteral(".png"));
}

QFont DefaultFieldFont() {
    QFont font = QApplication::font();
    font.setPixelSize(12);
    return font;
}

// Takes ASCII digits only, whatever the locale, and is well defined for the negative char values
// that UTF-8 bytes can have, unlike std::isdigit.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

QPixmap StepperIncrementImage() {
    return StepperImage("VEStepperIncrementNor");
}

QPixmap StepperDecrementImage() {
    return StepperImage("VEStepperDecrementNor");
}

// Reads the number at the start of the text and ignores what follows: " -3.5kg" gives -3.5,
// "12abc" gives 12, "abc" gives nothing. The decimal point is a full stop in every locale, so
// "1,5" reads as 1.
std::optional<double> LeadingNumber(const QString& text) {
    const std::string bytes = text.toUtf8().toStdString();
    std::size_t i = 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r')) {
        ++i;
    }
    // The sign is taken off by hand because std::from_chars does not accept a leading plus.
    bool negative = false;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) {
        negative = bytes[i] == '-';
        ++i;
    }
    // A leading sign of its own ("-+1") is no number.
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* first = bytes.data() + i;
    const char* last = bytes.data() + bytes.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end == first) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        // Too large a magnitude reads as infinity, too small as zero, as the C library reads it.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
        // std::from_chars leaves the value untouched on a range error, so the matched characters
        // are read a second time. The copy ends exactly where the match ended and gives strtod_l
        // its terminating zero.
        const std::string number(first, end);
        value = strtod_l(number.c_str(), nullptr, cLocale);
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    // std::from_chars accepts the word "nan", which could not be compared with the limits later
    // on.
    if (std::isnan(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Guards the printf call in Apply, which passes one double and nothing else. "%.2f" and "%.1f%%"
// pass; "%d", "%s", a "*" width, a lone "%" at the end and two conversions fail, since each would
// make printf read an argument of the wrong type or one that is not there.
bool StepperFieldFormat::IsSingleFloatConversion(const QString& format) {
    const std::string f = format.toStdString();
    int conversions = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            continue;
        }
        ++i;
        if (i < f.size() && f[i] == '%') {
            continue;
        }
        while (i < f.size() && (f[i] == '-' || f[i] == '+' || f[i] == ' ' || f[i] == '#' || f[i] == '0')) {
            ++i;
        }
        std::size_t digits = 0;
        while (i < f.size() && IsDigit(f[i])) {
            ++i;
            ++digits;
        }
        // Width and precision are held to three digits each, so a format cannot ask for more than
        // 999 characters of padding or decimals.
        if (digits > 3) {
            return false;
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            digits = 0;
            while (i < f.size() && IsDigit(f[i])) {
                ++i;
                ++digits;
            }
            if (digits > 3) {
                return false;
            }
        }
        // One "l" is harmless before a floating conversion. A capital "L" falls to the default
        // case below, as it would make printf expect a long double.
        if (i < f.size() && f[i] == 'l') {
            ++i;
        }
        if (i >= f.size()) {
            return false;
        }
        switch (f[i]) {
            case 'f':
            case 'e':
            case 'g':
            case 'F':
            case 'E':
            case 'G':
                ++conversions;
                break;
            default:
                return false;
        }
    }
    return conversions == 1;
}

QString StepperFieldFormat::Apply(const QString& format, double value) {
    if (IsSingleFloatConversion(format)) {
        const QByteArray bytes = format.toUtf8();
        // The format was checked above to hold exactly one floating conversion for this double.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        return QString::asprintf(bytes.constData(), value);
#pragma GCC diagnostic pop
    }
    // Logged once per format in a row, not at every value shown.
    static QString lastLogged;
    if (format != lastLogged) {
        lastLogged = format;
        const QByteArray shown = format.toUtf8();
        DNRoughLog(
            "stepper field: the format \"%s\" is not one floating conversion; showing the value with %%g",
            shown.constData());
    }
    return QString::asprintf("%g", value);
}

// A null image has an empty size, so its button still gets a 12 x 12 area that can be clicked.
QSizeF StepperFieldGeometry::ImageSizeOrDefault(const QSizeF& image) {
    return image.isEmpty() ? QSizeF(12, 12) : image;
}

// In a 100 x 24 field a 12 x 8 image gives x = 100 - 12 - 2 = 86 and y = 12 - 8 = 4, so the button
// ends on the middle line at 12, where the down button begins.
QRectF StepperFieldGeometry::UpButtonFrame(const QSizeF& bounds, const QSizeF& image) {
    const QSizeF s = ImageSizeOrDefault(image);
    const double half = bounds.height() / 2;
    const double x = bounds.width() - s.width() - 2;
    if (s.height() <= half) {
        // The image stands on the middle line.
        return QRectF(x, half - s.height(), s.width(), s.height());
    }
    // A tall image: the button is half the field high and starts h - H/2 below the top.
    return QRectF(x, s.height() - half, s.width(), half);
}

// In a 100 x 24 field a 12 x 8 image gives the rectangle (86, 12, 12, 8), hanging from the middle
// line. A 12 x 16 image gives (86, 12, 12, 12), the whole lower half.
QRectF StepperFieldGeometry::DownButtonFrame(const QSizeF& bounds, const QSizeF& image) {
    const QSizeF s = ImageSizeOrDefault(image);
    const double half = bounds.height() / 2;
    const double x = bounds.width() - s.width() - 2;
    if (s.height() <= half) {
        return QRectF(x, half, s.width(), s.height());
    }
    // Measured from the bottom edge the button starts at max(0, H/2 - h) and is H/2 high.
    const double fromBottom = std::max(0.0, half - s.height());
    return QRectF(x, bounds.height() - fromBottom - half, s.width(), half);
}

// The 6 is made of 2 at the left, 2 between text and buttons and 2 right of the buttons: with 12
// wide buttons in a field 100 wide, the text runs from 2 to 84 and the buttons start at 86.
QRectF StepperFieldGeometry::ValueFieldFrame(const QSizeF& bounds, double upWidth, double downWidth) {
    return QRectF(2, 2, bounds.width() - std::max(upWidth, downWidth) - 6, bounds.height() - 4);
}

// Same columns as ValueFieldFrame, but only as high as the text and centred: a text height of 18
// in a field 24 high starts at 3.
QRectF StepperFieldGeometry::LaidOutValueFieldFrame(const QSizeF& bounds, double upWidth, double downWidth,
                                                    double textHeight) {
    return QRectF(2, (bounds.height() - textHeight) / 2, bounds.width() - 6 - std::max(upWidth, downWidth),
                  textHeight);
}

LStepperImageButton::LStepperImageButton(QWidget* parent) : QToolButton(parent) {
    // A click leaves the keyboard focus where it was, so the user can go on typing in the value
    // field.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setCursor(Qt::ArrowCursor);
}

void LStepperImageButton::setImage(const QPixmap& image) {
    image_ = image;
    setIcon(QIcon(image));
    setIconSize(image.size());
    update();
}

// Replaces the tool button's own painting, so no frame, hover or pressed look appears. The image
// is drawn centred at its own size, never scaled, and half transparent while the button is
// disabled.
void LStepperImageButton::paintEvent(QPaintEvent* event) {
    (void)event;
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    const QSizeF size = image_.deviceIndependentSize();
    const QPointF at((width() - size.width()) / 2, (height() - size.height()) / 2);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    painter.drawPixmap(at, image_);
}

LStepperField::LStepperField(QWidget* parent) : QWidget(parent) {
    configureSelf();
}

LStepperField::LStepperField(const QRect& frame, QWidget* parent) : QWidget(parent) {
    // The size is set first so that configureSelf lays out with it. The widget is still hidden
    // here, and Qt holds back the resize event until it is shown, by which time the children that
    // resizeEvent uses exist.
    setGeometry(frame);
    configureSelf();
}

LStepperField::~LStepperField() = default;

// The order matters: the buttons are made and placed before the value field, whose frame is
// computed from their widths, and layoutSubviews and setContinues need all three children.
void LStepperField::configureSelf() {
    if (textColor_.isValid() == false) {
        textColor_ = palette().color(QPalette::Text);
    }
    font_ = DefaultFieldFont();

    upButton_ = new LStepperImageButton(this);  // owned by this field
    if (increaseImage_.isNull()) {
        increaseImage_ = StepperIncrementImage();
    }
    upButton_->setImage(increaseImage_);
    upButton_->setObjectName(QStringLiteral("stepperUpButton"));
    connect(upButton_, &QAbstractButton::clicked, this, [this] { stepperAction(upButton_); });

    downButton_ = new LStepperImageButton(this);  // owned by this field
    if (decreaseImage_.isNull()) {
        decreaseImage_ = StepperDecrementImage();
    }
    downButton_->setImage(decreaseImage_);
    downButton_->setObjectName(QStringLiteral("stepperDownButton"));
    connect(downButton_, &QAbstractButton::clicked, this, [this] { stepperAction(downButton_); });
    placeButtons();

    valueField_ = new QLineEdit(this);  // owned by this field
    valueField_->setObjectName(QStringLiteral("stepperValueField"));
    valueField_->setFrame(false);
    valueField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    valueField_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    valueField_->setFont(font_);
    valueField_->setGeometry(stepperValueFieldFrame().toRect());
    // The filter lets this field see key presses before the line edit handles them.
    valueField_->installEventFilter(this);

    layoutSubviews();
    setContinues(true);
}

// Rounds outwards to whole pixels so that no part of an image is cut off: in a field 25 high, an 8
// high up image spans 4.5 to 12.5 and its button gets rows 4 to 12.
void LStepperField::placeButtons() {
    upButton_->setGeometry(stepperUpButtonFrame().toAlignedRect());
    downButton_->setGeometry(stepperDownButtonFrame().toAlignedRect());
}

QRectF LStepperField::stepperUpButtonFrame() const {
    return StepperFieldGeometry::UpButtonFrame(QSizeF(size()), upButton_->image().deviceIndependentSize());
}

QRectF LStepperField::stepperDownButtonFrame() const {
    return StepperFieldGeometry::DownButtonFrame(QSizeF(size()),
                                                 downButton_->image().deviceIndependentSize());
}

QRectF LStepperField::stepperValueFieldFrame() const {
    return StepperFieldGeometry::ValueFieldFrame(QSizeF(size()), upButton_->width(), downButton_->width());
}

// Sizes the line edit to one line of text plus 4, or to just 4 while it is empty; setDoubleValue
// relies on that small height to notice the first text. The text colour is applied here too, so a
// colour change only needs this call.
void LStepperField::layoutSubviews() {
    const QString text = valueField_->text();
    double textHeight = 4;
    if (!text.isEmpty()) {
        textHeight = QFontMetricsF(font_).height() + 4;
    }
    const QRectF frame = StepperFieldGeometry::LaidOutValueFieldFrame(QSizeF(size()), upButton_->width(),
                                                                      downButton_->width(), textHeight);
    QPalette p = valueField_->palette();
    p.setColor(QPalette::Text, textColor_);
    valueField_->setPalette(p);
    valueField_->setGeometry(frame.toRect());
}

void LStepperField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The buttons go first, because layoutSubviews reads their new widths.
    placeButtons();
    layoutSubviews();
}

// The lower limit is applied last and so wins if the limits cross. With the format "%.0f" the
// value itself becomes whole, halves going up (2.5 to 3, -2.5 to -2), so that the stored value
// equals the shown one; printf alone would usually show 2.5 as "2".
double LStepperField::validateDoubleValue(double value) const {
    double result = std::min(value, max_);
    result = std::max(min_, result);
    if (format_ == QStringLiteral("%.0f")) {
        result = std::floor(result + 0.5);
    }
    return result;
}

void LStepperField::setDoubleValue(double value) {
    value_ = validateDoubleValue(value);
    valueField_->setText(StepperFieldFormat::Apply(format_, value_));
    // A height of 4 or less means the last layout ran on empty text, so the line edit must grow
    // before the new text can be seen.
    if (valueField_->height() <= 4) {
        layoutSubviews();
    }
}

// Cuts towards zero: 2.9 gives 2 and -2.9 gives -2. The clamp comes before the cast because
// converting a double outside the range of qint64 is undefined; infinities end at the limits.
qint64 LStepperField::integerValue() const {
    constexpr double kLimit = 9.2233720368547748e18;  // the largest double below 2^63
    if (std::isnan(value_)) {
        return 0;
    }
    return static_cast<qint64>(std::clamp(std::trunc(value_), -kLimit, kLimit));
}

// Returns whether a number was found, not whether it was kept as typed: with a maximum of 100,
// "250" becomes 100 and still returns true.
bool LStepperField::validateTextFieldValues() {
    const std::optional<double> typed = LeadingNumber(valueField_->text());
    if (!typed) {
        // No number: the value stays and its text comes back.
        setDoubleValue(value_);
        return false;
    }
    setDoubleValue(*typed);
    return true;
}

void LStepperField::tellDelegate() {
    if (delegate_ != nullptr) {
        delegate_->stepperFieldValueDidChanged(this);
    }
}

void LStepperField::confirmTypedText() {
    if (validateTextFieldValues()) {
        tellDelegate();
    }
}

// Steps from the stored value, so text typed but not yet confirmed is replaced. A sender other
// than the up button counts as down. The delegate is told even when a limit kept the value where
// it was.
void LStepperField::stepperAction(QAbstractButton* sender) {
    setDoubleValue(sender == upButton_ ? value_ + step_ : value_ - step_);
    tellDelegate();
}

bool LStepperField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == valueField_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // macOS marks arrow keys with the keypad modifier, so it is masked out; otherwise the
        // plain Up and Down tests below would fail there. Arrows with Shift or another modifier go
        // on to the line edit.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                confirmTypedText();
                // The key is consumed, so neither the line edit nor a parent such as a dialog with
                // a default button acts on it.
                return true;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                // Confirmed before the focus moves on; the move itself is the line edit's.
                confirmTypedText();
                return false;
            case Qt::Key_Up:
                if (mods == Qt::NoModifier) {
                    stepperAction(upButton_);
                    return true;
                }
                break;
            case Qt::Key_Down:
                if (mods == Qt::NoModifier) {
                    stepperAction(downButton_);
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// With auto-repeat on, a held button emits clicked again and again, and each click is a full step
// with its own call to the delegate.
void LStepperField::setContinues(bool on) {
    continues_ = on;
    upButton_->setAutoRepeat(on);
    downButton_->setAutoRepeat(on);
}

void LStepperField::setStepperFieldFont(const QFont& font) {
    font_ = font;
    valueField_->setFont(font);
    // The line edit's height comes from the font's metrics, so it must be laid out again.
    layoutSubviews();
}

void LStepperField::setFieldTextColor(const QColor& colour) {
    textColor_ = colour;
    layoutSubviews();
}

void LStepperField::setBorderColor(const QColor& colour) {
    borderColor_ = colour;
    update();
}

void LStepperField::setBackgroundColor(const QColor& colour) {
    backgroundColor_ = colour;
    update();
}

void LStepperField::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    update();
}

void LStepperField::setStepperIncreaseImage(const QPixmap& image) {
    increaseImage_ = image;
    upButton_->setImage(image);
    layoutSubviews();
}

void LStepperField::setStepperDecreaseImage(const QPixmap& image) {
    decreaseImage_ = image;
    downButton_->setImage(image);
    layoutSubviews();
}

void LStepperField::paintEvent(QPaintEvent* event) {
    (void)event;
    if (!borderColor_.isValid() && !backgroundColor_.isValid()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (borderColor_.isValid()) {
        QPainterPath outline;
        // The half-pixel inset puts the 1 wide line on pixel centres, so it fills exactly the
        // outermost pixels and stays sharp: in a 100 x 24 field it runs from 0.5 to 99.5 across.
        outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_, cornerRadius_);
        painter.strokePath(outline, QPen(borderColor_, 1));
    }
    if (backgroundColor_.isValid()) {
        QPainterPath fill;
        // An inset of 1 starts the fill just inside the border, which it would otherwise paint
        // over, being drawn later.
        fill.addRoundedRect(bounds.adjusted(1, 1, -1, -1), cornerRadius_, cornerRadius_);
        painter.fillPath(fill, backgroundColor_);
    }
}

/*
 * Keeps a slider, a number field and a stepper in step with one stored number, and turns their
 * edits into undoable writes. The callbacks of the three controls all end in setValue, which reads
 * the control that changed, updates the others, compares with the stored number and writes through
 * member_.set. load goes the other way, from the stored number to the controls. bracketOpen_ lives
 * from a slider press to its release, so that each beginChange of a drag gets its endChange. The
 * two free functions line up titles and controls and need the control sizes to be settled first.
 */
#include "subeditors/text/TextValueControl.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>

#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "controls/ArrowStepper.h"
#include "controls/StepSlider.h"
#include "subeditors/text/TextEditHost.h"
#include "util/Localize.h"

namespace {

// The box holds the field (54), a gap of 2 and the stepper (15), 71 in all.
constexpr int kFieldBoxWidth = 72;
constexpr int kFieldWidth = 54;
constexpr int kTextValueControlRowHeight = 22;

// A number as a text field reads it: the leading number of the text; none when it starts with none.
std::optional<double> ReadNumber(const QString& text) {
    // Takes the longest prefix of digits, dots and one leading sign: "-12.5pt" gives -12.5 and
    // "3-4" gives 3. "1.2.3" is taken whole, fails to convert and gives none, as does empty text.
    // The C locale keeps the dot as decimal point whatever the user's language.
    const QString trimmed = text.trimmed();
    int end = 0;
    while (end < trimmed.size()) {
        const QChar c = trimmed.at(end);
        const bool sign = (c == u'-' || c == u'+') && end == 0;
        if (!c.isDigit() && c != u'.' && !sign) {
            break;
        }
        ++end;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed.left(end), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A control's integer value: the double cut towards zero.
double Whole(double value) {
    // 29.6 becomes 29 and -29.6 becomes -29, unlike format(), which rounds.
    return std::trunc(value);
}

}  // namespace

int FitTitleGroup(std::initializer_list<QLabel*> labels) {
    int widest = 0;
    for (QLabel* label : labels) {
        const int width = QFontMetrics(label->font()).horizontalAdvance(label->text()) + 4;
        label->resize(width, label->height());
        widest = std::max(widest, width);
    }
    // A second pass is needed because the widest label is known only after all are measured: texts
    // of 40 and 61 give 44 and 65, so both labels become 65 wide. An empty list answers 0.
    for (QLabel* label : labels) {
        label->resize(widest, label->height());
    }
    return widest;
}

void PlaceAfterTitle(const QLabel* title, std::initializer_list<QWidget*> controls) {
    // Reads the current widths, so FitTitleGroup has to run before this. A title at 0 that is 65
    // wide puts the first control at 73; if that one is 50 wide, the next goes to 131.
    int x = title->x() + title->width() + 8;
    for (QWidget* control : controls) {
        control->move(x, control->y());
        x += control->width() + 8;
    }
}

TextValueControl::TextValueControl(TextEditHost& host, TextValueMember member, QWidget* parent)
    : QObject(parent), host_(host), member_(std::move(member)) {
    // From here on use member_: the parameter has been moved from and its strings and functions
    // may be empty.
    title_ = new QLabel(LocalizedString(member_.title), parent);
    title_->setObjectName(member_.entryName + QStringLiteral("TitleLabel"));

    slider_ = new ExtStepSlider(parent);
    slider_->setObjectName(member_.entryName + QStringLiteral("Slider"));
    slider_->setMinValue(member_.min);
    slider_->setMaxValue(member_.max);
    slider_->setDoubleValue(member_.initial);
    slider_->setShowCenterDistance(member_.centreDistance);
    slider_->setNumberOfTickMarks(10);
    slider_->setTickMarkPosition(0);
    slider_->setAction([this](CellSlider*) { onSliderAction(); });
    // The event number is passed on unchanged and has to match the Event values, 1 for the press
    // and 2 for the release.
    slider_->setPressHandler([this](QWidget*, uint32_t event) { onSliderAction(static_cast<int>(event)); });

    fieldBox_ = new QWidget(parent);
    fieldBox_->setObjectName(member_.entryName + QStringLiteral("FieldBox"));
    field_ = new QLineEdit(fieldBox_);
    field_->setObjectName(member_.entryName + QStringLiteral("Field"));
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field_->setGeometry(0, 0, kFieldWidth, kTextValueControlRowHeight);
    // editingFinished comes with Return and also when the field loses focus. The entry is passed
    // on as a move, so setValue stores nothing when the number is unchanged.
    connect(field_, &QLineEdit::editingFinished, this, [this] { onFieldAction(); });

    stepper_ = new ArrowStepper(fieldBox_);
    stepper_->setObjectName(member_.entryName + QStringLiteral("Stepper"));
    stepper_->setMinValue(member_.min);
    stepper_->setMaxValue(member_.max);
    stepper_->setIncrement(member_.stepperIncrement);
    stepper_->setDoubleValue(member_.initial);
    stepper_->setGeometry(kFieldWidth + 2, 0, 15, kTextValueControlRowHeight);
    stepper_->setAction([this](ArrowStepper*) { onStepperAction(); });

    field_->setText(format(member_.initial));
}

QString TextValueControl::format(double value) const {
    // "%.0f" or "%.2f": a stored 29.6 shows as 30; the values the rule stores are whole already.
    return QString::number(value, 'f', member_.whole ? 0 : member_.decimals);
}

double TextValueControl::sliderValue() const {
    return member_.whole ? Whole(slider_->doubleValue()) : slider_->doubleValue();
}

std::optional<double> TextValueControl::fieldValue() const {
    const std::optional<double> v = ReadNumber(field_->text());
    if (!v.has_value()) {
        return std::nullopt;
    }
    return member_.whole ? Whole(*v) : *v;
}

double TextValueControl::stepperValue() const {
    return member_.whole ? Whole(stepper_->doubleValue()) : stepper_->doubleValue();
}

// With a tolerance of 0.01, 0.505 against a stored 0.5 is no change. Without a tolerance a
// whole-number member compares with the cut stored value, so 29 equals a stored 29.6.
bool TextValueControl::unchanged(double value, double stored) const {
    if (member_.tolerance > 0) {
        return std::fabs(value - stored) < member_.tolerance;
    }
    return value == (member_.whole ? Whole(stored) : stored);
}

void TextValueControl::setValue(int source, bool isSlider, int evt) {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        // A release still closes a bracket its press opened.
        if (isSlider && evt == kRelease && bracketOpen_) {
            bracketOpen_ = false;
            host_.endChange();
        }
        return;
    }
    double v = 0;
    switch (source) {
        case kStepper:
            v = stepperValue();
            slider_->setDoubleValue(v);
            break;
        case kField: {
            // Text that is no number, or a number out of range, is refused: the stored value stays.
            const std::optional<double> typed = fieldValue();
            // The slider still holds the value from before the entry, which makes it the fallback.
            // With a range of 0 to 100, typing 150 puts the slider's value back into the field.
            v = typed.value_or(sliderValue());
            if (v < slider_->minValue() || v > slider_->maxValue()) {
                v = sliderValue();
            }
            field_->setText(format(v));
            slider_->setDoubleValue(v);
            break;
        }
        default:
            v = sliderValue();
            break;
    }
    if (source != kField) {
        field_->setText(format(v));
    }
    if (source != kStepper) {
        stepper_->setDoubleValue(v);
    }
    // The comparison comes after the controls are updated, so a move that stores nothing still
    // tidies the display: a whole-number slider at 30.4 over a stored 30 shows 30 and stops here.
    // A press or release passes even when unchanged, since it has a bracket to open or close.
    const double stored = member_.get(*line);
    if (evt == kMove && unchanged(v, stored)) {
        return;
    }
    if (isSlider) {
        if (evt == kPress && !bracketOpen_) {
            host_.beginChange();
            bracketOpen_ = true;
        }
        member_.set(*line, v);
        if (evt == kRelease && bracketOpen_) {
            // The flag is cleared before the call, so a nested setValue could not close the same
            // bracket twice.
            bracketOpen_ = false;
            host_.endChange();
        }
    } else {
        host_.beginChange();
        member_.set(*line, v);
        host_.endChange();
    }
    host_.refresh();
}

void TextValueControl::show(double value) {
    slider_->setDoubleValue(value);
    stepper_->setDoubleValue(value);
    field_->setText(format(value));
}

void TextValueControl::load() {
    if (SubtitleDailogPropertyMgrWrapper* line = host_.dialogue()) {
        show(member_.get(*line));
    }
}

void TextValueControl::setControlsEnabled(bool on) {
    slider_->setEnabled(on);
    field_->setEnabled(on);
    stepper_->setEnabled(on);
}

void TextValueControl::placeRow(int y, int titleWidth, int rowWidth) {
    title_->setGeometry(0, y, titleWidth, kTextValueControlRowHeight);
    fieldBox_->setGeometry(rowWidth - kFieldBoxWidth, y, kFieldBoxWidth, kTextValueControlRowHeight);
    // The 10 is a passing width; fitSlider replaces it and needs the title and the field box
    // already placed.
    slider_->setGeometry(0, y, 10, kTextValueControlRowHeight);
    fitSlider();
}

void TextValueControl::fitSlider() {
    const QRect title = title_->geometry();
    const int left = title.x() + title.width();
    // With a title 65 wide at 0 and a row of 300, the box starts at 228 and the slider runs from
    // 73 for 147, ending at 220.
    slider_->setGeometry(left + 8, slider_->y(), fieldBox_->x() - left - 16, slider_->height());
}

/*
 * Builds a row of parameter controls for an audio effect and carries slider moves back to it.
 * Construction takes a property list from the effect, computes one centre point per parameter and
 * places the controls around it. A moved slider is mapped to a parameter index by its tag; the
 * value goes into the property list, the list goes to the effect, and the label with the matching
 * tag is refreshed. Tags, centre points and properties share one index. Replacing the list does
 * not rebuild the controls; configureViewControllerParamControls does.
 */
#include "AEBaseUIViewController.h"

#include <QPalette>
#include <cmath>

#include "AudioEffect.h"
#include "AudioEffectProperties.h"
#include "BundleResources.h"

namespace {

constexpr double kInsetX = 20;
constexpr double kInsetY = 11;
// The stack of labels, gaps and slider adds up to 16 + 8 + 114 + 8 + 16 = 162, exactly the panel
// height of 184 less two insets of 11, so a change to one value must be balanced in another.
constexpr double kHalfSlider = 57;
constexpr double kGap = 8;
constexpr double kLabelHeight = 16;
const char* const kTagProperty = "fwTag";

QRect pixelRect(const QRectF& frame) {
    return QRect(static_cast<int>(std::lround(frame.x())), static_cast<int>(std::lround(frame.y())),
                 static_cast<int>(std::lround(frame.width())), static_cast<int>(std::lround(frame.height())));
}

}  // namespace

AEBaseUIViewController::AEBaseUIViewController(AudioEffect* effect, AEPanelStyle style, QWidget* parent)
    : QWidget(parent), audioEffect_(effect), style_(style) {
    resize(kWidth, kHeight);
    viewDidLoad();
}

AEBaseUIViewController::~AEBaseUIViewController() = default;

void AEBaseUIViewController::viewDidLoad() {
    if (audioEffect_ != nullptr) {
        // The panel owns the returned list and frees it. Without an effect there is no list, and
        // the panel is built empty.
        aeProperties_.reset(audioEffect_->getAudioEffectProperties());
    }
    configureViewControllerParamControls();
}

void AEBaseUIViewController::calculateParamCenterPoint() {
    const unsigned n = aeProperties_ ? aeProperties_->getPropertySize() : 0;
    paramCenterPoints_.clear();
    paramCenterPoints_.reserve(n);
    const double contentWidth = kWidth - 2 * kInsetX;
    const double contentHeight = kHeight - 2 * kInsetY;
    // Three parameters give columns of 689 / 3 = 229.67, with centres at x = 134.83, 364.5 and
    // 594.17, all at y = 92.
    const double column = n > 0 ? contentWidth / n : 0.0;
    for (unsigned i = 0; i < n; ++i) {
        paramCenterPoints_.emplace_back(kInsetX + column * i + column / 2, kInsetY + contentHeight / 2);
    }
}

// Qt's y axis points down: the value label stands above the slider, the name label under it.
QRectF AEBaseUIViewController::paramNameLabelRectAtCenterPoint(QPointF centre) const {
    const double w = paramLabelWidth();
    return {centre.x() - w / 2, centre.y() + kHalfSlider + kGap, w, kLabelHeight};
}

QRectF AEBaseUIViewController::paramSliderRectAtCenterPoint(QPointF centre) const {
    return {centre.x() - 7.5, centre.y() - kHalfSlider, 15, 2 * kHalfSlider};
}

QRectF AEBaseUIViewController::paramValueLabelRectAtCenterPoint(QPointF centre) const {
    const double w = paramLabelWidth();
    return {centre.x() - w / 2, centre.y() - kHalfSlider - kGap - kLabelHeight, w, kLabelHeight};
}

double AEBaseUIViewController::paramLabelWidth() const {
    const unsigned n = aeProperties_ ? aeProperties_->getPropertySize() : 0;
    // With the default widths, neighbouring labels stay apart for up to five parameters, where a
    // column is 689 / 5 = 137.8 wide against a label of 130.
    return n < 3 ? style_.labelWidthFewParams : style_.labelWidthManyParams;
}

void AEBaseUIViewController::setAudioEffectProperties(AudioEffectProperties* properties) {
    // Passing the list already held must do nothing, since reset would delete it and keep the
    // dangling pointer.
    if (properties != aeProperties_.get()) {
        aeProperties_.reset(properties);
    }
}

void AEBaseUIViewController::configureViewControllerParamControls() {
    resize(kWidth, kHeight);
    // Old controls are deleted at once, so their tags cannot be found beside the new ones. This
    // must not run from inside a slider's action, because that slider would be destroyed while
    // still handling its signal.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    calculateParamCenterPoint();
    for (int i = 0; i < static_cast<int>(paramCenterPoints_.size()); ++i) {
        const QPointF centre = paramCenterPoints_[static_cast<size_t>(i)];
        QLabel* name = labelWithFrame(paramNameLabelRectAtCenterPoint(centre));
        name->setText(translate(paramNameAtIndex(i)));

        AEParamSlider* slider = sliderWithFrame(paramSliderRectAtCenterPoint(centre));
        slider->setTag(kSliderTag + i);
        // Neither setter emits valueChanged, so filling in the controls does not write back to the
        // effect.
        slider->setDoubleRange(paramMinOrMaxValue(true, i), paramMinOrMaxValue(false, i));
        slider->setDoubleValue(paramValueAtIndex(i));

        QLabel* value = labelWithFrame(paramValueLabelRectAtCenterPoint(centre));
        value->setText(paramDisplayStringAtIndex(i));
        value->setProperty(kTagProperty, kValueLabelTag + i);
    }
}

QString AEBaseUIViewController::paramNameAtIndex(int index) const {
    if (!aeProperties_ || index < 0) {
        return {};
    }
    return QString::fromStdString(aeProperties_->getPropertyName(static_cast<unsigned>(index)));
}

// The property's type decides which of the two member pointers is called, so the value, step,
// minimum and maximum lookups share one set of checks. Only a missing list and a negative index
// are caught before the list is asked.
double AEBaseUIViewController::numberAt(int index, IntGetter intGetter, FloatGetter floatGetter) const {
    if (!aeProperties_ || index < 0) {
        return 0.0;
    }
    const auto i = static_cast<unsigned>(index);
    switch (aeProperties_->getPropertyType(i)) {
        case AudioEffectProperty::Int:
            return (aeProperties_.get()->*intGetter)(i);
        case AudioEffectProperty::Float:
            return static_cast<double>((aeProperties_.get()->*floatGetter)(i));
        default:
            return 0.0;
    }
}

double AEBaseUIViewController::paramValueAtIndex(int index) const {
    return numberAt(index, &AudioEffectProperties::getPropertyIntValue,
                    &AudioEffectProperties::getPropertyFloatValue);
}

double AEBaseUIViewController::paramStepValueAtIndex(int index) const {
    return numberAt(index, &AudioEffectProperties::getPropertyIntStep,
                    &AudioEffectProperties::getPropertyFloatStep);
}

double AEBaseUIViewController::paramMinOrMaxValue(bool minimum, int index) const {
    return minimum ? numberAt(index, &AudioEffectProperties::getPropertyIntMin,
                              &AudioEffectProperties::getPropertyFloatMin)
                   : numberAt(index, &AudioEffectProperties::getPropertyIntMax,
                              &AudioEffectProperties::getPropertyFloatMax);
}

QString AEBaseUIViewController::paramStringValueAtIndex(int index) const {
    if (!aeProperties_ || index < 0) {
        return QString("");
    }
    const auto i = static_cast<unsigned>(index);
    switch (aeProperties_->getPropertyType(i)) {
        case AudioEffectProperty::Int:
            return QString::asprintf("%d", aeProperties_->getPropertyIntValue(i));
        case AudioEffectProperty::Float:
            // Rounding affects the text alone: 0.126 is shown as 0.13 while the property keeps its
            // value.
            return QString::asprintf("%.2f", static_cast<double>(aeProperties_->getPropertyFloatValue(i)));
        default:
            return QString("");
    }
}

QString AEBaseUIViewController::paramUnitAtIndex(int /*index*/) const {
    return {};
}

QString AEBaseUIViewController::paramDisplayStringAtIndex(int index) const {
    const QString value = paramStringValueAtIndex(index);
    const QString unit = paramUnitAtIndex(index);
    // The test is for null, not empty, so an empty but non-null unit would still add the space.
    return unit.isNull() ? value : value + " " + unit;
}

bool AEBaseUIViewController::updateParamValue(double value, int index) {
    if (!aeProperties_) {
        return false;
    }
    bool stored = false;
    if (index >= 0) {
        const auto i = static_cast<unsigned>(index);
        switch (aeProperties_->getPropertyType(i)) {
            case AudioEffectProperty::Int:
                // Truncation toward zero; values beyond int cannot come from a slider of an int range.
                stored = aeProperties_->setPropertyIntValue(i, static_cast<int>(std::trunc(value)));
                break;
            case AudioEffectProperty::Float:
                stored = aeProperties_->setPropertyFloatValue(i, static_cast<float>(value));
                break;
            default:
                break;
        }
    }
    if (audioEffect_ != nullptr) {
        // The effect receives the whole list even when the index was negative or the setter
        // refused the value; the return value reports the setter alone.
        audioEffect_->updateAudioEffectProperties(aeProperties_.get());
    }
    return stored;
}

QLabel* AEBaseUIViewController::labelWithFrame(QRectF frame) {
    auto* label = new QLabel(this);
    label->setGeometry(pixelRect(frame));
    // Plain text keeps a translated name that looks like markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAutoFillBackground(false);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPointSizeF(style_.fontSize);
    label->setFont(font);
    // A child added to a parent that is already visible stays hidden until shown, which matters
    // when the controls are rebuilt.
    label->show();
    return label;
}

AEParamSlider* AEBaseUIViewController::sliderWithFrame(QRectF frame) {
    auto* slider = new AEParamSlider(this);
    slider->setGeometry(pixelRect(frame));
    // The captured panel pointer relies on the slider being the panel's child and so not outliving
    // it.
    slider->setAction([this](AEParamSlider* moved) { updateAudioEffectParamsWithSlider(moved); });
    slider->show();
    return slider;
}

QLabel* AEBaseUIViewController::subviewFieldWithIndex(int index) const {
    for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant tag = label->property(kTagProperty);
        // Name labels never receive the property, so the search passes over them.
        if (tag.isValid() && tag.toInt() == kValueLabelTag + index) {
            return label;
        }
    }
    return nullptr;
}

void AEBaseUIViewController::updateAudioEffectParamsWithSlider(AEParamSlider* slider) {
    // Tag 10002 gives index 2, whose value label carries tag 20002.
    const int index = slider->tag() - kSliderTag;
    updateParamValue(slider->doubleValue(), index);
    if (QLabel* label = subviewFieldWithIndex(index)) {
        // The text is read back from the property list, not from the slider, so an int parameter
        // moved to 3.7 shows 3 once the setter has stored it.
        label->setText(paramDisplayStringAtIndex(index));
    }
}

QString AEBaseUIViewController::translate(const QString& key) const {
    return QString::fromStdString(BundleResources::localizedString(key.toStdString()));
}

/*
 * Builds the rows that place a clip on the canvas and keeps them in step with the clip's video
 * property wrapper. The constructor lays out and wires the widgets; afterwards
 * loadTransformValues() carries values from the wrapper to the widgets, and the action methods
 * write to the wrapper inside an edit. Each action looks the wrapper up afresh through
 * videoProperty() and does nothing without one. The drag in the preview is a second source of
 * changes, reported by notices: previewDragOpen_ remembers that its start opened an edit, which
 * the drag's end, a change of wrapper or the destructor then closes.
 */
#include "inspector/TransformOpt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "bridge/VideoPropertyMgrWrapper.h"
#include "controls/StepSlider.h"
#include "controls/TitleColorButtons.h"
#include "inspector/InspectorModuleTable.h"
#include "timeline/TimelineMediaClips.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"
#include "util/NotificationCenter.h"

namespace {

QColor Hex(const char* hex) { return NSColorFromHex(QString::fromLatin1(hex)); }

// Slider and field show the same value whichever of the two the user moves.
void Bind(StepSlider* slider, OptionNumberField* field) {
    // The connection runs from slider to field, with the field as context object, so it ends when
    // the field is destroyed. A typed value takes another path: userChanged leads to
    // stepperFieldValueDidChanged(), which writes the wrapper.
    QObject::connect(slider, &CellSlider::valueChanged, field, [field](double value) { field->loadValue(value); });
}

QPushButton* SmallButton(const QString& key, QWidget* parent) {
    auto* button = new QPushButton(LocalizedString(key), parent);
    // The object name is the untranslated key, so a lookup by name works in any language.
    button->setObjectName(key);
    return button;
}

}  // namespace

TransformOpt::TransformOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_TRANSFORM, QStringLiteral("Transform"), parent) {
    QWidget* body = disclosedView();
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    rotate_ = AddOptionRow(body, grid, 0, QStringLiteral("Rotate"));
    scale_ = AddOptionRow(body, grid, 1, QStringLiteral("Scale"));
    rotate_.slider->setMinValue(0.0);
    rotate_.slider->setMaxValue(360.0);
    rotate_.field->setRange(0.0, 360.0);
    rotate_.field->setSingleStep(1.0);
    // These limits must be set before the bindings below, where the scale field copies its range
    // from the slider.
    scale_.slider->setMinValue(0.05);
    scale_.slider->setMaxValue(5.0);

    positionLabel_ = new QLabel(LocalizedString(QStringLiteral("Position")), body);
    grid->addWidget(positionLabel_, 2, 0);
    auto* centre = new QWidget(body);
    auto* centreRow = new QHBoxLayout(centre);
    centreRow->setContentsMargins(0, 0, 0, 0);
    centerX_ = new OptionNumberField(centre);
    centerX_->setObjectName(QStringLiteral("centerX"));
    centerY_ = new OptionNumberField(centre);
    centerY_->setObjectName(QStringLiteral("centerY"));
    // The centre fields get no range here, because it depends on the clip; loadTransformValues()
    // sets it. Three decimals with a step of 0.01 mean that a step moves 0.5 to 0.51, while a
    // finer value such as 0.505 can still be typed.
    for (OptionNumberField* field : {centerX_, centerY_}) {
        field->setDecimals(3);
        field->setSingleStep(0.01);
        centreRow->addWidget(field);
    }
    grid->addWidget(centre, 2, 1, 1, 2);
    centerReset_ = new QPushButton(QStringLiteral("\u21BA"), body);
    centerReset_->setFlat(true);
    centerReset_->setFixedSize(22, 22);
    grid->addWidget(centerReset_, 2, 3);

    flipLabel_ = new QLabel(LocalizedString(QStringLiteral("Flip")), body);
    grid->addWidget(flipLabel_, 3, 0);
    auto* flips = new QWidget(body);
    auto* flipRow = new QHBoxLayout(flips);
    flipRow->setContentsMargins(0, 0, 0, 0);
    hFlip_ = new ColoredBorderMouseOverButton(flips);
    hFlip_->setObjectName(QStringLiteral("horizontalFlipButton"));
    hFlip_->setTitle(LocalizedString(QStringLiteral("Horizontal")));
    vFlip_ = new ColoredBorderMouseOverButton(flips);
    vFlip_->setObjectName(QStringLiteral("verticalFlipButton"));
    vFlip_->setTitle(LocalizedString(QStringLiteral("Vertical")));
    for (ColoredBorderMouseOverButton* button : {hFlip_, vFlip_}) {
        button->setMinimumSize(80, 24);
        flipRow->addWidget(button);
    }
    grid->addWidget(flips, 3, 1, 1, 2);
    flipReset_ = new QPushButton(QStringLiteral("\u21BA"), body);
    flipReset_->setFlat(true);
    flipReset_->setFixedSize(22, 22);
    grid->addWidget(flipReset_, 3, 3);

    adaptLabel_ = new QLabel(LocalizedString(QStringLiteral("Fit")), body);
    grid->addWidget(adaptLabel_, 4, 0);
    auto* fits = new QWidget(body);
    auto* fitRow = new QHBoxLayout(fits);
    fitRow->setContentsMargins(0, 0, 0, 0);
    adaptWidth_ = SmallButton(QStringLiteral("Fit Width"), fits);
    adaptHeight_ = SmallButton(QStringLiteral("Fit Height"), fits);
    fitRow->addWidget(adaptWidth_);
    fitRow->addWidget(adaptHeight_);
    grid->addWidget(fits, 4, 1, 1, 2);

    // Bindings, without the centre-distance bar.
    Bind(rotate_.slider, rotate_.field);
    Bind(scale_.slider, scale_.field);
    rotate_.slider->setShowCenterDistance(false);
    scale_.slider->setShowCenterDistance(false);
    // Taken from the slider rather than repeated, so that both accept 0.05 to 5.0 and a change of
    // the slider's limits carries over.
    scale_.field->setRange(scale_.slider->minValue(), scale_.slider->maxValue());
    scale_.field->setSingleStep(0.01);
    trackContinuedSlider(rotate_.slider);
    trackContinuedSlider(scale_.slider);
    rotate_.slider->setAction([this](CellSlider*) { updateRotateAngleWithSlider(); });
    scale_.slider->setAction([this](CellSlider*) { updateScaleWithSlider(); });
    // All four fields share one handler, which tells them apart by pointer. A further field needs
    // its own branch there, or its input is dropped.
    for (OptionNumberField* field : {rotate_.field, scale_.field, centerX_, centerY_}) {
        field->userChanged = [this](OptionNumberField* changed) { stepperFieldValueDidChanged(changed); };
    }
    connect(rotate_.reset, &QPushButton::clicked, this, [this] { resetRotateAngle(); });
    connect(scale_.reset, &QPushButton::clicked, this, [this] { resetScale(); });
    connect(centerReset_, &QPushButton::clicked, this, [this] { resetCenter(); });
    connect(flipReset_, &QPushButton::clicked, this, [this] { resetFlip(); });
    connect(vFlip_, &QPushButton::clicked, this, [this] { verticalFlip(); });
    connect(hFlip_, &QPushButton::clicked, this, [this] { horizontalFlip(); });
    connect(adaptWidth_, &QPushButton::clicked, this, [this] { adaptWidthAction(); });
    connect(adaptHeight_, &QPushButton::clicked, this, [this] { adaptHeightAction(); });

    // The preview's transform drag; a post from another thread arrives queued on this thread.
    NotificationCenter& notices = NotificationCenter::defaultCenter();
    // These notices are not bound to one clip, so each handler compares the sender with the clip
    // of the current wrapper before it acts.
    notices.observe(QString::fromLatin1(TimelineVideoClip::kTransformStartChange), this,
                   [this](QObject* sender, const QVariantMap&) { transformChange_Start(sender); });
    notices.observe(QString::fromLatin1(TimelineVideoClip::kTransformChanging), this,
                   [this](QObject* sender, const QVariantMap&) { transformChanging(sender); });
    notices.observe(QString::fromLatin1(TimelineVideoClip::kTransformEndChange), this,
                   [this](QObject* sender, const QVariantMap& info) { transformChange_End(sender, info); });
    // Both buttons start in the plain colours; reloadParams() applies the real flip state once a
    // wrapper is there.
    styleFlipButton(hFlip_, false);
    styleFlipButton(vFlip_, false);
    finishBody();
    disclosureNameButtonSizeToFit();
}

TransformOpt::~TransformOpt() {
    // A preview drag still open is recorded as it stands.
    if (previewDragOpen_ && propertyWrapper() != nullptr) {
        // Closes the edit with the same arguments as a confirmed end in transformChange_End().
        // Without this the edit opened by the drag's start would stay open after the module is
        // gone.
        previewDragOpen_ = false;
        propertyWrapper()->applyAttributeChanged(true, true);
    }
}

// The old edit has to be closed before the base class takes the new wrapper, because
// propertyWrapper() names the old one only until then. Passing the same wrapper again leaves a
// running drag open, while passing null closes it. An end notice that still arrives from the old
// clip is then ignored, since the flag is already down.
void TransformOpt::setPropertyWrapper(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    if (previewDragOpen_ && wrapper != propertyWrapper() && propertyWrapper() != nullptr) {
        // Cleared before the call, so that if closing the edit leads back into this method, the
        // edit is not closed a second time.
        previewDragOpen_ = false;
        propertyWrapper()->applyAttributeChanged(true, true);
    }
    StackDiscloseViewController::setPropertyWrapper(std::move(wrapper));
}

// Gives null both when there is no wrapper and when the wrapper is of another kind, so callers
// have to test the result.
VideoPropertyMgrWrapper* TransformOpt::videoProperty() const {
    return dynamic_cast<VideoPropertyMgrWrapper*>(propertyWrapper().get());
}

// Reads only, and opens no edit, so it may run in the middle of a preview drag. Without a video
// wrapper the widgets keep what they showed last.
void TransformOpt::loadTransformValues() {
    VideoPropertyMgrWrapper* video = videoProperty();
    if (video == nullptr) {
        return;
    }
    const double angle = video->angle(nullptr);
    rotate_.slider->setDoubleValue(angle);
    rotate_.field->loadValue(angle);
    const double scale = video->scale(nullptr);
    scale_.slider->setDoubleValue(scale);
    scale_.field->loadValue(scale);
    TLWRange xRange;
    TLWRange yRange;
    const QPointF centre = video->pos(nullptr, &xRange, &yRange);
    // A range comes as start and length, so the upper limit is their sum: location -1 and length 3
    // give -1 to 2. The limits are set before the values are loaded, so that the fields already
    // hold this clip's limits when its centre arrives.
    centerX_->setRange(xRange.location, xRange.location + xRange.length);
    centerY_->setRange(yRange.location, yRange.location + yRange.length);
    centerX_->loadValue(centre.x());
    centerY_->loadValue(centre.y());
    displayResetButtons();
}

void TransformOpt::reloadParams() {
    loadTransformValues();
    VideoPropertyMgrWrapper* video = videoProperty();
    // The flips are loaded here and not in loadTransformValues(). Without a video wrapper both
    // buttons fall back to the plain look.
    styleFlipButton(vFlip_, video != nullptr && video->isVFlip());
    styleFlipButton(hFlip_, video != nullptr && video->isHFlip());
    StackDiscloseViewController::reloadParams();
}

void TransformOpt::videoTransformOperationChangedCallback() { loadTransformValues(); }

// Colours the border and title for the normal, on and down states. The button holds no flip state
// of its own that the actions rely on: they ask the wrapper, and this only shows the answer.
void TransformOpt::styleFlipButton(ColoredBorderMouseOverButton* button, bool flipped) {
    button->setBorderColor(Hex(flipped ? kFlippedBorderHex : kPlainBorderHex));
    button->setOnBorderColor(Hex(flipped ? "0x3677E8" : "0xCACACA"));
    button->setDownBorderColor(Hex(flipped ? "0x31518A" : "0x6B6B6B"));
    button->setTitleColor(Hex(flipped ? "0x7FAAFF" : "0xCCCCCC"));
    button->setOnTitleColor(Hex(flipped ? "0xB2D2FF" : "0xFFFFFF"));
    button->setDownTitleColor(Hex(flipped ? "0x3364B9" : "0x808080"));
    button->update();
}

void TransformOpt::displayResetButtons() {
    VideoPropertyMgrWrapper* video = videoProperty();
    if (video == nullptr) {
        return;
    }
    // The getters report through these flags whether the value is the default. They start as true,
    // so a reset button appears only when a getter says otherwise.
    bool angleDefault = true;
    bool scaleDefault = true;
    bool centreDefault = true;
    video->angle(&angleDefault);
    video->scale(&scaleDefault);
    video->pos(&centreDefault, nullptr, nullptr);
    rotate_.reset->setVisible(!angleDefault);
    scale_.reset->setVisible(!scaleDefault);
    centerReset_->setVisible(!centreDefault);
    // There is no default flag for the flips; one flipped axis is enough to show the shared reset
    // button.
    flipReset_->setVisible(video->isHFlip() || video->isVFlip());
    modifiedLabel()->setVisible(video->testChanges(PROPERTY_TEST_TRANSFORM));
}

bool TransformOpt::optionDoesChanged() {
    VideoPropertyMgrWrapper* video = videoProperty();
    return video != nullptr && video->testChanges(PROPERTY_TEST_TRANSFORM);
}

void TransformOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    // Before the rows exist there are no captions to align, and only the base class's sizing
    // applies. All five captions go into one call so that they are aligned with each other.
    if (rotate_.label != nullptr) {
        AlignCaptions({rotate_.label, scale_.label, positionLabel_, flipLabel_, adaptLabel_});
    }
}

// ---- actions ----

void TransformOpt::updateRotateAngleWithSlider() {
    VideoPropertyMgrWrapper* video = videoProperty();
    if (video == nullptr) {
        return;
    }
    const double value = rotate_.slider->doubleValue();
    // The slider's value is read first and captured by value, so the edit writes exactly the
    // number the slider had when this action ran.
    applySliderEdit([video, value] { video->setAngle(value); });
    displayResetButtons();
}

void TransformOpt::updateScaleWithSlider() {
    VideoPropertyMgrWrapper* video = videoProperty();
    if (video == nullptr) {
        return;
    }
    const double value = scale_.slider->doubleValue();
    applySliderEdit([video, value] { video->setScale(value); });
    displayResetButtons();
    // The scale is read back after the write, so slider and field show what the wrapper holds even
    // where that differs from the requested value. The rotation has no such step.
    const double stored = video->scale(nullptr);
    scale_.slider->setDoubleValue(stored);
    scale_.field->loadValue(stored);
}

void TransformOpt::resetRotateAngle() {
    if (VideoPropertyMgrWrapper* video = videoProperty()) {
        video->changeAttribute([video] { video->resetAngle(); });
    }
}

void TransformOpt::resetScale() {
    if (VideoPropertyMgrWrapper* video = videoProperty()) {
        video->changeAttribute([video] { video->resetScale(); });
    }
}

void TransformOpt::resetCenter() {
    if (VideoPropertyMgrWrapper* video = videoProperty()) {
        video->changeAttribute([video] { video->resetPos(); });
        // The reload puts the stored centre back into both fields and updates the reset buttons.
        reloadParams();
    }
}

void TransformOpt::verticalFlip() {
    if (VideoPropertyMgrWrapper* video = videoProperty()) {
        // The new state is worked out before the edit and captured as a fixed value. The edit thus
        // sets a state and does not toggle one: with the flip off, it writes true however often it
        // runs.
        const bool flip = !video->isVFlip();
        video->changeAttribute([video, flip] { video->setVflip(flip); });
    }
}

void TransformOpt::horizontalFlip() {
    if (VideoPropertyMgrWrapper* video = videoProperty()) {
        const bool flip = !video->isHFlip();
        video->changeAttribute([video, flip] { video->setHflip(flip); });
    }
}

void TransformOpt::resetFlip() {
    if (VideoPropertyMgrWrapper* video = videoProperty()) {
        // Both axes are cleared inside one edit, so a single undo brings back both flips.
        video->changeAttribute([video] {
            video->setHflip(false);
            video->setVflip(false);
        });
    }
}

// The edit is opened and closed by hand instead of through changeAttribute(), because only
// adaptWidth() can tell whether anything changed, and that answer decides how the edit is closed.
// Nothing may return between the two applyAttributeChanged() calls, or the edit stays open.
// adaptHeightAction() works the same way.
void TransformOpt::adaptWidthAction() {
    if (VideoPropertyMgrWrapper* video = videoProperty()) {
        video->applyAttributeChanged(false);
        const bool changed = video->adaptWidth();
        video->applyAttributeChanged(true, changed);
    }
}

void TransformOpt::adaptHeightAction() {
    if (VideoPropertyMgrWrapper* video = videoProperty()) {
        video->applyAttributeChanged(false);
        const bool changed = video->adaptHeight();
        video->applyAttributeChanged(true, changed);
    }
}

// Finds the edited value by comparing pointers and writes it as one edit. A field that belongs to
// none of the rows changes nothing.
void TransformOpt::stepperFieldValueDidChanged(OptionNumberField* field) {
    VideoPropertyMgrWrapper* video = videoProperty();
    if (video == nullptr || field == nullptr) {
        return;
    }
    if (field == rotate_.field) {
        const double value = field->value();
        video->changeAttribute([video, value] { video->setAngle(value); });
    } else if (field == scale_.field) {
        const double value = field->value();
        video->changeAttribute([video, value] { video->setScale(value); });
    } else if (field == centerX_ || field == centerY_) {
        // The centre is stored as a point, so editing one coordinate also writes the other as its
        // field shows it: typing 0.25 for X while Y shows 0.5 writes (0.25, 0.5).
        const QPointF centre(centerX_->value(), centerY_->value());
        video->changeAttribute([video, centre] { video->setPos(centre); });
    }
}

// ---- the preview's drag ----

void TransformOpt::transformChange_Start(QObject* sender) {
    const std::shared_ptr<PropertyMgrBaseWrapper>& wrapper = propertyWrapper();
    // A second start while a drag is open is ignored, so that one opened edit is matched by one
    // close.
    if (wrapper == nullptr || sender == nullptr || sender != wrapper->clipData() || previewDragOpen_) {
        return;
    }
    previewDragOpen_ = true;
    wrapper->applyAttributeChanged(false);
    videoTransformOperationChangedCallback();
}

// Does not test previewDragOpen_, unlike the start and the end, since it only refreshes the
// widgets and neither opens nor closes an edit.
void TransformOpt::transformChanging(QObject* sender) {
    const std::shared_ptr<PropertyMgrBaseWrapper>& wrapper = propertyWrapper();
    if (wrapper == nullptr || sender == nullptr || sender != wrapper->clipData()) {
        return;
    }
    videoTransformOperationChangedCallback();
}

void TransformOpt::transformChange_End(QObject* sender, const QVariantMap& userInfo) {
    const std::shared_ptr<PropertyMgrBaseWrapper>& wrapper = propertyWrapper();
    // An end without an accepted start must not reach applyAttributeChanged(), as there would be
    // no edit of this module to close.
    if (wrapper == nullptr || sender == nullptr || sender != wrapper->clipData() || !previewDragOpen_) {
        return;
    }
    previewDragOpen_ = false;
    // If the notice carries no such key, the empty variant converts to false and the drag counts
    // as not confirmed.
    const bool confirm = userInfo.value(QString::fromLatin1(TimelineVideoClip::kTransformIsConfirmChangeKey)).toBool();
    if (confirm) {
        videoTransformOperationChangedCallback();
    }
    wrapper->applyAttributeChanged(true, confirm);
}

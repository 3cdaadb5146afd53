/*
 * Binds the lens filter settings held by a VideoPropertyMgrWrapper to a panel of controls and
 * writes user edits back to it. The wrapper owns the values: configureValues() copies them into
 * the controls, passing through reloadSegmentControl() and reloadFieldValues(). Check box, pop-up,
 * field and reset edits go through oneStep(), which compares LensState snapshots, while slider
 * moves go through applySliderEdit(). After an edit, the handlers read the stored values back or
 * use the default flag the wrapper reports to decide which reset buttons show. Handlers that write
 * do nothing when there is no video wrapper.
 */
#include "inspector/FishEyeOpt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <array>
#include <tuple>

#include "bridge/VideoPropertyMgrWrapper.h"
#include "controls/StepSlider.h"
#include "controls/UiHelpers.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/LookOptionSupport.h"
#include "inspector/OptionRows.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

// Everything of the lens filter the module can change, to tell a stored edit from an empty one.
struct LensState {
    bool enabled = false;
    int camera = -1;
    int view = -1;
    // Holds horizontal, vertical and diagonal angle in slots 0 to 2 and the adjustment value in
    // slot 3. The defaulted comparison is exact, so the smallest difference in a double counts as
    // a change.
    std::array<double, 4> values{};
    bool operator==(const LensState&) const = default;
};

// Both getters also report whether their value is the default. That flag is dropped here because
// it follows from the values and is no part of the state to compare. A new editable setting has to
// be read here too, or an edit of it alone would look like no change.
LensState ReadLens(const VideoPropertyMgrWrapper& video) {
    LensState state;
    state.enabled = video.fishEyeEnabled();
    state.camera = video.selectedIndexOfFishEyeCamera();
    state.view = video.selectedIndexOfFishEyeFOV();
    bool isDefault = false;
    video.fishEyeDegree(state.values[0], state.values[1], state.values[2], isDefault);
    state.values[3] = video.fishEyeGetAdjustValue(isDefault);
    return state;
}

// Replaces the rows without emitting the pop-up's signals. Qt selects the first row when items are
// added to an empty combo box, so the index is always set afterwards. With 3 titles, 0 to 2 select
// a row, while -1 or 3 leaves the pop-up without a selection.
void FillPopup(QComboBox* popup, const QStringList& titles, int selected) {
    const QSignalBlocker blocker(popup);
    popup->clear();
    popup->addItems(titles);
    popup->setCurrentIndex(selected >= 0 && selected < titles.size() ? selected : -1);
}

}  // namespace

FishEyeOpt::FishEyeOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_FISH_EYE, QStringLiteral("Lens Correction"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    enable_ = new QCheckBox(LocalizedString(QStringLiteral("Lens Correction")), disclosedView());
    enable_->setObjectName(QStringLiteral("correctionEnableButton"));
    grid->addWidget(enable_, 0, 0, 1, 4);

    cameraLabel_ = new QLabel(LocalizedString(QStringLiteral("Camera")), disclosedView());
    cameraLabel_->setObjectName(QStringLiteral("cameraLabel"));
    cameraPopup_ = new QComboBox(disclosedView());
    cameraPopup_->setObjectName(QStringLiteral("cameraPopup"));
    grid->addWidget(cameraLabel_, 1, 0);
    grid->addWidget(cameraPopup_, 1, 1, 1, 3);
    cameraViewLabel_ = new QLabel(LocalizedString(QStringLiteral("Camera View")), disclosedView());
    cameraViewLabel_->setObjectName(QStringLiteral("cameraViewLabel"));
    cameraViewPopup_ = new QComboBox(disclosedView());
    cameraViewPopup_->setObjectName(QStringLiteral("cameraViewPopup"));
    grid->addWidget(cameraViewLabel_, 2, 0);
    grid->addWidget(cameraViewPopup_, 2, 1, 1, 3);

    // The order H, V, D fixes the meaning of the indices in fovLabels_ and fovFields_. Reading,
    // writing and the public accessors rely on it. The three rows take grid rows 3 to 5, which is
    // why the adjustment row is added at 6.
    const char* captions[3] = {"H", "V", "D"};
    const char* names[3] = {"fovsH", "fovsV", "fovsD"};
    for (int i = 0; i < 3; ++i) {
        fovLabels_[i] = new QLabel(LocalizedString(QString::fromLatin1(captions[i])), disclosedView());
        fovLabels_[i]->setObjectName(QString::fromLatin1(names[i]) + QStringLiteral("Label"));
        fovFields_[i] = new LStepperField(disclosedView());
        fovFields_[i]->setObjectName(QString::fromLatin1(names[i]) + QStringLiteral("StepperField"));
        fovFields_[i]->setFixedSize(72, 22);
        // Keeps an angle between 1.0 and 179.0, so neither 0 nor 180 degrees can be entered
        // through the field.
        fovFields_[i]->setMinValue(1.0);
        fovFields_[i]->setMaxValue(179.0);
        fovFields_[i]->setStepValue(0.1);
        fovFields_[i]->setStepperFieldFormat(QStringLiteral("%.1f"));
        // Edits of the angle fields arrive in stepperFieldValueDidChanged(), which tells the
        // fields apart by pointer.
        fovFields_[i]->setDelegate(this);
        grid->addWidget(fovLabels_[i], 3 + i, 0);
        grid->addWidget(fovFields_[i], 3 + i, 2);
    }
    resetHVD_ = new QPushButton(QStringLiteral("\u21BA"), disclosedView());
    resetHVD_->setObjectName(QStringLiteral("resetHVDButton"));
    resetHVD_->setFlat(true);
    resetHVD_->setFixedSize(22, 22);
    resetHVD_->setAccessibleName(LocalizedString(QStringLiteral("Reset")));
    grid->addWidget(resetHVD_, 3, 3);

    transform_ = AddStepperOptionRow(disclosedView(), grid, 6, QStringLiteral("Adjustment"), QStringLiteral("transform"),
                                     this, 0.001, QStringLiteral("%.3f"));
    transform_.reset->setObjectName(QStringLiteral("resetTransformButton"));
    transform_.setRange(0.0, 0.1);
    trackContinuedSlider(transform_.slider);
    transform_.slider->setAction([this](CellSlider* slider) { adjustValueChanged(slider); });

    // Qt emits clicked and activated for user actions, not for setChecked() or setCurrentIndex().
    // Loading the controls from the clip therefore does not run these handlers.
    connect(enable_, &QCheckBox::clicked, this, [this] { enableCorrection(); });
    connect(cameraPopup_, &QComboBox::activated, this, [this] { cameraChanged(); });
    connect(cameraViewPopup_, &QComboBox::activated, this, [this] { cameraViewChanged(); });
    connect(resetHVD_, &QPushButton::clicked, this, [this] { resetHVD(); });
    connect(transform_.reset, &QPushButton::clicked, this, [this] { resetTransform(); });
    // All controls exist from here on, which the sizing and loading calls below depend on, as they
    // use the pointers unchecked.
    finishBody();
    disclosureNameButtonSizeToFit();
    configureValues();
}

// Gives null when there is no wrapper or when it is of another kind than video, so callers have to
// test the result. The returned shared pointer keeps the wrapper alive for the length of a
// handler.
std::shared_ptr<VideoPropertyMgrWrapper> FishEyeOpt::videoProperty() const {
    return std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(propertyWrapper());
}

// The callers' lambdas capture local variables by reference, and some read those locals right
// afterwards. The change must therefore run before this returns and must not be kept for later.
void FishEyeOpt::oneStep(const std::function<void()>& change) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    StoreIfChanged(*video, [&video] { return ReadLens(*video); }, change);
}

// Loads the whole panel from the clip. Without a video wrapper the pop-ups are emptied, the check
// box is cleared and both reset buttons stay hidden, while the number fields keep what they
// showed.
void FishEyeOpt::configureValues() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    // Makes the two pop-up handlers return at once while the controls are being filled, so loading
    // cannot be taken for a choice by the user.
    loading_ = true;
    transform_.slider->setShowCenterDistance(false);
    const QStringList cameras = video != nullptr ? video->fishEyeCameraList() : QStringList();
    FillPopup(cameraPopup_, cameras, video != nullptr ? video->selectedIndexOfFishEyeCamera() : -1);
    // Has to come before updateCorrectionState() and reloadSegmentControl(), since both take the
    // on or off state from the check box and not from the clip.
    enable_->setChecked(video != nullptr && video->fishEyeEnabled());
    updateCorrectionState();
    // Hidden first as the state for a missing wrapper. With one, reloadFieldValues() shows each
    // button again if its value is not the default.
    transform_.reset->hide();
    resetHVD_->hide();
    reloadSegmentControl();
    loading_ = false;
}

// Refills the views, which depend on the chosen camera, and then the angles, which depend on the
// chosen view. The enabled state is set again here because updateCorrectionState() may have judged
// the view pop-up by its former rows.
void FishEyeOpt::reloadSegmentControl() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    const QStringList views = video != nullptr ? video->fishEyeFOVList() : QStringList();
    FillPopup(cameraViewPopup_, views, video != nullptr ? video->selectedIndexOfFishEyeFOV() : -1);
    // An empty list (no camera table) leaves nothing to choose.
    const bool on = enable_->isChecked();
    cameraPopup_->setEnabled(on && cameraPopup_->count() > 0);
    cameraViewPopup_->setEnabled(on && cameraViewPopup_->count() > 0);
    reloadFieldValues();
}

void FishEyeOpt::reloadFieldValues() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    double h = 0.0;
    double v = 0.0;
    double d = 0.0;
    bool isDefault = false;
    video->fishEyeDegree(h, v, d, isDefault);
    fovFields_[0]->setDoubleValue(h);
    fovFields_[1]->setDoubleValue(v);
    fovFields_[2]->setDoubleValue(d);
    // The wrapper decides what counts as default, and a reset button shows just when there is
    // something to reset. The three angles share one flag and one button, and the adjustment value
    // has its own.
    resetHVD_->setVisible(!isDefault);
    bool adjustDefault = false;
    const double k2 = video->fishEyeGetAdjustValue(adjustDefault);
    transform_.show(k2);
    transform_.reset->setVisible(!adjustDefault);
}

// The controls are brought up to date before the base class does its part of the reload. The
// modified mark uses the same test as optionDoesChanged(), so the two agree.
void FishEyeOpt::reloadParams() {
    configureValues();
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    modifiedLabel()->setVisible(video != nullptr && video->testChanges(PROPERTY_TEST_FISH_EYE));
    StackDiscloseViewController::reloadParams();
}

bool FishEyeOpt::optionDoesChanged() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    return video != nullptr && video->testChanges(PROPERTY_TEST_FISH_EYE);
}

void FishEyeOpt::updateCorrectionState() {
    const bool on = enable_->isChecked();
    // The check box keeps the same text colour in both states, because it stays usable while the
    // correction is off. The captions of the other rows follow the state.
    QPalette palette = enable_->palette();
    palette.setColor(QPalette::WindowText, NSColorFromHex(QStringLiteral("0xcccccc")));
    palette.setColor(QPalette::ButtonText, NSColorFromHex(QStringLiteral("0xcccccc")));
    enable_->setPalette(palette);
    for (QLabel* label : {cameraLabel_, cameraViewLabel_, fovLabels_[0], fovLabels_[1], fovLabels_[2], transform_.label}) {
        SetCaptionColour(label, on);
    }
    // A pop-up needs both the correction switched on and at least one row. The same rule stands in
    // reloadSegmentControl() and has to be changed in both places.
    cameraPopup_->setEnabled(on && cameraPopup_->count() > 0);
    cameraViewPopup_->setEnabled(on && cameraViewPopup_->count() > 0);
    for (LStepperField* field : fovFields_) {
        field->setEnabled(on);
    }
    transform_.slider->setEnabled(on);
    transform_.field->setEnabled(on);
    transform_.reset->setEnabled(on);
}

void FishEyeOpt::enableCorrection() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    const bool on = enable_->isChecked();
    oneStep([&video, on] { video->setFishEyeEnabled(on); });
    updateCorrectionState();
    // The modified mark is refreshed here because the switch is what it reports. The other edit
    // handlers in this class leave it alone.
    modifiedLabel()->setVisible(video->testChanges(PROPERTY_TEST_FISH_EYE));
}

void FishEyeOpt::cameraChanged() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr || loading_) {
        return;
    }
    const int index = cameraPopup_->currentIndex();
    oneStep([&video, index] { video->setSelectedIndexOfFishEyeCamera(index); });
    // A camera without views for the clip's aspect was refused: the pop-up shows the clip's again.
    FillPopup(cameraPopup_, video->fishEyeCameraList(), video->selectedIndexOfFishEyeCamera());
    // The new camera has its own views and angles, so both are loaded again. The hide after it
    // must stay last, since reloadFieldValues() sets the visibility of the same button.
    reloadSegmentControl();
    resetHVD_->hide();
}

void FishEyeOpt::cameraViewChanged() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr || loading_) {
        return;
    }
    const int index = cameraViewPopup_->currentIndex();
    oneStep([&video, index] { video->setSelectedIndexOfFishEyeFOV(index); });
    reloadFieldValues();
    // Comes after the reload for the same reason as in cameraChanged(): freshly loaded angles of a
    // chosen view offer no reset.
    resetHVD_->hide();
}

void FishEyeOpt::resetHVD() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    oneStep([&video] { video->fishEyeResetDegree(); });
    // Reads the angles back instead of assuming them, which also hides the button once the wrapper
    // reports them as default.
    reloadFieldValues();
}

void FishEyeOpt::resetTransform() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    oneStep([&video] { video->fishEyeResetAdjustValue(); });
    bool isDefault = false;
    transform_.show(video->fishEyeGetAdjustValue(isDefault));
    transform_.reset->setVisible(!isDefault);
}

// Handles the adjustment field and the three angle fields. A field that is none of these is
// ignored, so nothing is written and no button changes.
void FishEyeOpt::stepperFieldValueDidChanged(LStepperField* field) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    bool isDefault = false;
    QPushButton* button = nullptr;
    if (field == transform_.field) {
        const double value = field->doubleValue();
        oneStep([&video, value, &isDefault] { video->fishEyeSetAdjustValue(value, isDefault); });
        button = transform_.reset;
    } else if (field == fovFields_[0] || field == fovFields_[1] || field == fovFields_[2]) {
        // The wrapper takes the three angles together. Changing H to 90.0 therefore also sends V
        // and D as their fields show them at that moment.
        const double h = fovFields_[0]->doubleValue();
        const double v = fovFields_[1]->doubleValue();
        const double d = fovFields_[2]->doubleValue();
        oneStep([&video, h, v, d, &isDefault] { video->fishEyeChangeDegree(h, v, d, isDefault); });
        button = resetHVD_;
    } else {
        return;
    }
    // A value that lands on the default reloads the panel, which hides the reset button. Otherwise
    // the fields are left as typed and the button of the edited group appears.
    if (isDefault) {
        configureValues();
    } else {
        button->show();
    }
}

void FishEyeOpt::adjustValueChanged(QObject* sender) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr || sender != transform_.slider) {
        return;
    }
    const double value = transform_.slider->doubleValue();
    // Keeps the number beside the slider in step during a drag, before the value is stored.
    transform_.field->setDoubleValue(value);
    bool isDefault = false;
    applySliderEdit([&video, value, &isDefault] { video->fishEyeSetAdjustValue(value, isDefault); });
    // A drag can pass over the default value on its way. While the bracket is open the panel is
    // not reloaded and just the reset button is hidden. Once it is closed, a default value reloads
    // everything.
    if (isDefault && !bracketOpen()) {
        configureValues();
    } else {
        transform_.reset->setVisible(!isDefault);
    }
}

void FishEyeOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    // A call that comes before the check box is created ends after the base class has done its
    // part.
    if (enable_ == nullptr) {
        return;
    }
    SizeToFitAndPinWidth(enable_);
    SizeToFitAndPinWidth(transform_.label);
    // The camera captions and the angle captions are aligned as two separate groups, so a long
    // translation of one does not widen the other.
    AlignCaptions({cameraLabel_, cameraViewLabel_});
    AlignCaptions({fovLabels_[0], fovLabels_[1], fovLabels_[2]});
}

void RegisterFishEyeOption() {
    // The factory creates the module without a parent widget, so its caller has to take charge of
    // it.
    RegisterInspectorModule(MODULE_FISH_EYE, [](int) -> StackDiscloseViewController* { return new FishEyeOpt(); });
}

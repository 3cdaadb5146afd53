/*
 * Builds the chroma key controls and keeps them in step with the clip's video wrapper. Values
 * travel from the wrapper to the controls in reloadParams; a user's edit goes the other way,
 * through a handler that stores it and then refreshes the controls it affects. Tolerance and
 * smoothness share their code through an index, 0 and 1, used alike for the rows, the defaults and
 * the wrapper's parameters. The wrapper is fetched anew for each action, and without one an edit
 * stores nothing.
 */
#include "inspector/GreenScreenOpt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "bridge/VideoPropertyMgrWrapper.h"
#include "controls/JCocoaColorWell.h"
#include "controls/StepSlider.h"
#include "controls/UiHelpers.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/LookOptionSupport.h"
#include "inspector/OptionRows.h"
#include "util/Localize.h"

// Sides round up, so 22.5 by 22 gives 23 by 22 pixels, yet a side of 0.9 gives a null image, not
// one pixel. The negated comparisons also reject NaN, which a plain less-than test would let
// through to the integer cast.
QImage CreateColorImage(const QSizeF& size, const QColor& colour) {
    if (!(size.width() >= 1.0) || !(size.height() >= 1.0)) {
        return {};
    }
    QImage image(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())),
                 QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

namespace {

// Indexed like rows_: 0 is tolerance (26), 1 is smoothness (23). displayResetButtons compares
// stored values with these and resetParameter shows them, so they must match what the wrapper's
// reset stores.
constexpr double kDefaults[2] = {GreenScreenOpt::kDefaultTolerance, GreenScreenOpt::kDefaultSmoothness};

}  // namespace

GreenScreenOpt::GreenScreenOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_GREEN_SCREEN, QStringLiteral("Chroma Key"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    enable_ = new QCheckBox(LocalizedString(QStringLiteral("Chroma Key")), disclosedView());
    enable_->setObjectName(QStringLiteral("chromaEnableButton"));
    grid->addWidget(enable_, 0, 0, 1, 4);

    colorLabel_ = new QLabel(LocalizedString(QStringLiteral("Color")), disclosedView());
    colorLabel_->setObjectName(QStringLiteral("chromaColorLabel"));
    grid->addWidget(colorLabel_, 1, 0);
    auto* colourRow = new QHBoxLayout();
    colourRow->setContentsMargins(0, 0, 0, 0);
    well_ = new JCocoaColorWell(disclosedView());
    well_->setObjectName(QStringLiteral("chromaColorButton"));
    well_->setFixedSize(44, 22);
    swatch_ = new QLabel(disclosedView());
    swatch_->setObjectName(QStringLiteral("chromaColorIconView"));
    swatch_->setFixedSize(22, 22);
    colourRow->addWidget(well_);
    colourRow->addWidget(swatch_);
    colourRow->addStretch(1);
    grid->addLayout(colourRow, 1, 1, 1, 3);

    rows_[0] = AddStepperOptionRow(disclosedView(), grid, 2, QStringLiteral("Tolerance"), QStringLiteral("chromaTolerance"),
                                   this, 1.0, QStringLiteral("%.0f"));
    rows_[1] = AddStepperOptionRow(disclosedView(), grid, 3, QStringLiteral("Smoothness"),
                                   QStringLiteral("chromaSmoothness"), this, 1.0, QStringLiteral("%.0f"));
    rows_[0].reset->setObjectName(QStringLiteral("chToleranceResetButton"));
    rows_[1].reset->setObjectName(QStringLiteral("chSmoothnessResetButton"));
    rows_[1].label->setObjectName(QStringLiteral("chromaSmoothlessLabel"));
    for (int p = 0; p < 2; ++p) {
        rows_[p].setRange(0.0, 100.0);
        trackContinuedSlider(rows_[p].slider);
        rows_[p].slider->setAction([this, p](CellSlider* slider) { sliderMoved(p, slider); });
        connect(rows_[p].reset, &QPushButton::clicked, this, [this, p] { resetParameter(p); });
    }
    // The clicked signal comes from a user's click and not from setChecked, so loading the state
    // in reloadParams does not come back as an edit.
    connect(enable_, &QCheckBox::clicked, this, [this] { enableChromaKey(); });
    // The well asks the colour chooser itself and reports only a confirmed, different colour.
    connect(well_, &QAbstractButton::clicked, this, [this] { updateChromaKeyColor(); });
    finishBody();
    disclosureNameButtonSizeToFit();
}

// Null when no wrapper is set and also when it is of another type. Callers hold the result in a
// local, which keeps the wrapper alive while their lambdas use it.
std::shared_ptr<VideoPropertyMgrWrapper> GreenScreenOpt::videoProperty() const {
    return std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(propertyWrapper());
}

QImage GreenScreenOpt::createColorImage(const QSizeF& size, const QColor& colour) {
    return CreateColorImage(size, colour);
}

void GreenScreenOpt::drawSwatch(const QColor& colour) {
    swatchImage_ = createColorImage(QSizeF(swatch_->size()), colour);
    swatch_->setPixmap(swatchImage_.isNull() ? QPixmap() : QPixmap::fromImage(swatchImage_));
}

// Without a video wrapper the key counts as off: the rows are disabled and the reset buttons and
// the modified label hidden, while the well, the swatch and the numbers keep what they last
// showed.
void GreenScreenOpt::reloadParams() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    const bool on = video != nullptr && video->chromaKeyEnable();
    enable_->setChecked(on);
    SetCaptionColour(colorLabel_, on);
    swatch_->setEnabled(on);
    for (const StepperOptionRow& row : rows_) {
        SetCaptionColour(row.label, on);
        row.slider->setEnabled(on);
        row.field->setEnabled(on);
        row.slider->setShowCenterDistance(false);
    }
    if (video != nullptr) {
        well_->setColor(video->chromaKeyColor());
        QColor shown = well_->getColor();
        if (!on) {
            // This fades a copy to a tenth of full opacity; the well keeps the full colour, which
            // a later edit reads from it.
            shown.setAlphaF(0.1f);
        }
        drawSwatch(shown);
        for (int p = 0; p < 2; ++p) {
            rows_[p].show(video->chromaKeyParam(p));
        }
    }
    displayResetButtons();
    modifiedLabel()->setVisible(video != nullptr && video->testChanges(PROPERTY_TEST_GREEN_SCREEN));
    StackDiscloseViewController::reloadParams();
}

bool GreenScreenOpt::optionDoesChanged() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    return video != nullptr && video->testChanges(PROPERTY_TEST_GREEN_SCREEN);
}

void GreenScreenOpt::displayResetButtons() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    for (int p = 0; p < 2; ++p) {
        // Depends on the stored value alone, so a reset button can show while the key is off. With
        // 26 and 40 stored, only the smoothness button is visible.
        rows_[p].reset->setVisible(video != nullptr && video->chromaKeyParam(p) != kDefaults[p]);
    }
}

// The state is stored first because reloadParams reads it back from the wrapper to enable the rows
// and choose the swatch's opacity. The player update and the reload run even when the stored state
// was already the same.
void GreenScreenOpt::enableChromaKey() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    const bool on = enable_->checkState() != Qt::Unchecked;
    StoreIfChanged(
        *video, [&video] { return video->chromaKeyEnable(); }, [&video, on] { video->setChromaKeyEnable(on); });
    displayResetButtons();
    video->updatePlayer(false);
    reloadParams();
}

void GreenScreenOpt::updateChromaKeyColor() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    const QColor colour = well_->getColor();
    well_->setColor(colour);
    StoreIfChanged(
        *video, [&video] { return video->chromaKeyColor(); }, [&video, colour] { video->setChromaKeyColor(colour); });
    drawSwatch(colour);
}

// The public slider methods pass on whatever object they are given, so a sender other than this
// row's slider is ignored.
void GreenScreenOpt::sliderMoved(int parameter, QObject* sender) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr || sender != rows_[parameter].slider) {
        return;
    }
    const double value = rows_[parameter].slider->doubleValue();
    // The lambda holds video by reference and the lines below read the stored value back, so the
    // edit has to be applied before this call returns.
    applySliderEdit([&video, value, parameter] { video->setChromaKeyParam(value, parameter); });
    displayResetButtons();
    // The stored whole number goes back into both controls.
    rows_[parameter].show(video->chromaKeyParam(parameter));
}

void GreenScreenOpt::updateChromaToleranceWithSlider(QObject* sender) { sliderMoved(0, sender); }
void GreenScreenOpt::updateChromaSmoothnessWithSlider(QObject* sender) { sliderMoved(1, sender); }

void GreenScreenOpt::resetParameter(int parameter) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    StoreIfChanged(
        *video, [&video, parameter] { return video->chromaKeyParam(parameter); },
        [&video, parameter] { video->resetChromaKeyParam(parameter); });
    rows_[parameter].show(kDefaults[parameter]);
    displayResetButtons();
}

void GreenScreenOpt::resetChromaTolerance() { resetParameter(0); }
void GreenScreenOpt::resetChromaSmoothness() { resetParameter(1); }

// Both number fields report to this one delegate, so the row is found by comparing pointers: the
// second row's field gives 1, and a field of neither row gives -1 and stores nothing. The row is
// then shown from the wrapper, so it displays the value held there, not the one typed.
void GreenScreenOpt::stepperFieldValueDidChanged(LStepperField* field) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    const int parameter = field == rows_[0].field ? 0 : field == rows_[1].field ? 1 : -1;
    if (parameter >= 0) {
        const double value = field->doubleValue();
        StoreIfChanged(
            *video, [&video, parameter] { return video->chromaKeyParam(parameter); },
            [&video, value, parameter] { video->setChromaKeyParam(value, parameter); });
        rows_[parameter].show(video->chromaKeyParam(parameter));
    }
    displayResetButtons();
}

void GreenScreenOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    // The check box is created before the captions used below, so a null here means that none of
    // them exists yet.
    if (enable_ == nullptr) {
        return;
    }
    SizeToFitAndPinWidth(enable_);
    AlignCaptions({colorLabel_, rows_[0].label, rows_[1].label});
}

// The maker ignores the panel index, and the module it creates has no parent: it belongs to
// whoever asked for it.
void RegisterGreenScreenOption() {
    RegisterInspectorModule(MODULE_GREEN_SCREEN, [](int) -> StackDiscloseViewController* { return new GreenScreenOpt(); });
}

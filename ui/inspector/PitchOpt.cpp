/*
 * Keeps a clip's pitch controls (a grid of voice presets, a slider and a number field) in step
 * with the audio wrapper of the selected clip. The wrapper is the only store of the pitch: an edit
 * goes to it through changeAttribute or applySliderEdit, and reloadParams then reads everything
 * back and sets the controls, the reset button and the modified mark. The grid takes its items
 * from the module, which is its delegate. Grid positions count from 0 and stored pitch types from
 * 1, so crossing between them adds or subtracts one. Edits of a preset or a factor are dropped
 * while the clip has no enabled audio.
 */
#include "inspector/PitchOpt.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "bridge/AudioPropertyMgrWrapper.h"
#include "controls/StepSlider.h"
#include "controls/UiHelpers.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/OptionRows.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

// Must equal the number of keys in presetNames: a larger count would give items with empty names,
// a smaller one would hide the last presets.
constexpr int kPresetCount = 6;
constexpr QSizeF kPitchOptItemSize{88, 26};

}  // namespace

// ---- one preset ----

PitchPresetItem::PitchPresetItem(const QString& name, QObject* parent)
    : MouseTrackingCollectionViewItem(parent), name_(name), nameColor_(NSColorFromHex(QStringLiteral("0xB2B2B2"))) {}

// The text colour is stored here, while the background is worked out at each paint because it also
// depends on hover.
void PitchPresetItem::setSelected(bool selected) {
    MouseTrackingCollectionViewItem::setSelected(selected);
    nameColor_ = NSColorFromHex(selected ? QStringLiteral("0xFFFFFF") : QStringLiteral("0xB2B2B2"));
}

// Selection wins over hover, so a selected item does not change colour under the mouse.
QColor PitchPresetItem::backgroundColor() const {
    if (isSelected()) {
        return NSColorFromHex(QStringLiteral("0x0196FF"));
    }
    return NSColorFromHex(isEntered() ? QStringLiteral("0x3C3C3C") : QStringLiteral("0x2B2B2B"));
}

// The painter is handed in by the caller, so its pen, brush and hints are put back at the end. The
// background is inset by 1 on each side, which turns a cell of 88 x 26 into a plate of 86 x 24;
// the name is centred in the whole cell.
void PitchPresetItem::paint(QPainter& painter, const QRectF& frame) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 3, 3);
    painter.setPen(nameColor_);
    painter.drawText(frame, Qt::AlignCenter, name_);
    painter.restore();
}

// ---- the module ----

QStringList PitchOpt::presetNames() {
    // The sixth is shown as "Cartoon"; the stored type stays 6.
    QStringList names;
    // The order carries meaning: the key at index i stands for pitch type i + 1, so "Robot" at
    // index 4 is type 5. Moving a key would relabel the types that clips already hold.
    for (const char* key : {"OriginalA", "Man", "Woman", "Child", "Robot", "Cartoon"}) {
        names << LocalizedString(QString::fromLatin1(key));
    }
    return names;
}

// An index outside the list gives a null string instead of reading past its end.
QString PitchOpt::presetNameAtIndex(int index) {
    const QStringList names = presetNames();
    return index >= 0 && index < names.size() ? names[index] : QString();
}

PitchOpt::PitchOpt(QWidget* parent) : StackDiscloseViewController(MODULE_PITCH, QStringLiteral("Pitch"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    presetLabel_ = new QLabel(LocalizedString(QStringLiteral("Preset")), disclosedView());
    presetLabel_->setObjectName(QStringLiteral("pitchPresetLabel"));
    SetCaptionColour(presetLabel_, true);
    grid->addWidget(presetLabel_, 0, 0, Qt::AlignTop);
    grid_ = new MouseTrackingCollectionView(disclosedView());
    grid_->setObjectName(QStringLiteral("presetCollectionView"));
    // The delegate has to be in place before reloadData below, since the counts, items and sizes
    // come from it.
    grid_->setCollectionDelegate(this);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setFrameShape(QFrame::NoFrame);
    // Room for three columns and two rows: 3 x 88 + 20 = 284 wide and 2 x 26 + 12 = 64 high. The
    // cells and their gaps of 4 need 272 x 56, so the six presets fit without scrolling.
    grid_->setFixedSize(static_cast<int>(kPitchOptItemSize.width() * 3 + 20), static_cast<int>(kPitchOptItemSize.height() * 2 + 12));
    if (CollectionViewLayout* layout = grid_->collectionViewLayout()) {
        layout->setItemSize(kPitchOptItemSize);
        layout->setMinimumInteritemSpacing(4);
        layout->setMinimumLineSpacing(4);
    }
    grid_->setSelectable(true);
    // The grid never scrolls: a wheel over it scrolls the panel around it.
    grid_->viewport()->installEventFilter(this);
    grid_->reloadData();
    grid->addWidget(grid_, 0, 1, 1, 3);
    valueLabel_ = new QLabel(disclosedView());
    valueLabel_->setObjectName(QStringLiteral("pitchPresetValueLabel"));
    SetCaptionColour(valueLabel_, true);
    grid->addWidget(valueLabel_, 1, 1, 1, 3);

    titleLabel_ = new QLabel(LocalizedString(QStringLiteral("Pitch")), disclosedView());
    titleLabel_->setObjectName(QStringLiteral("pitchTitleLabel"));
    SetCaptionColour(titleLabel_, true);
    grid->addWidget(titleLabel_, 2, 0);
    slider_ = new StepSlider(disclosedView());
    slider_->setObjectName(QStringLiteral("pitchValueSlider"));
    slider_->setMinimumWidth(80);
    slider_->setMinValue(kMinimumFactor);
    slider_->setMaxValue(kMaximumFactor);
    grid->addWidget(slider_, 2, 1);
    field_ = new LStepperField(disclosedView());
    field_->setObjectName(QStringLiteral("pitchValueStepperField"));
    field_->setFixedSize(72, 22);
    field_->setMinValue(kMinimumFactor);
    field_->setMaxValue(kMaximumFactor);
    field_->setStepValue(0.1);
    field_->setStepperFieldFormat(QStringLiteral("%.2f"));
    field_->setDelegate(this);
    grid->addWidget(field_, 2, 2);
    reset_ = new QPushButton(QStringLiteral("\u21BA"), disclosedView());
    reset_->setObjectName(QStringLiteral("pitchValueResetButton"));
    reset_->setFlat(true);
    reset_->setFixedSize(22, 22);
    // The button shows just an arrow glyph, so assistive tools get words built from "Reset" and
    // the title.
    reset_->setAccessibleName(LocalizedString(QStringLiteral("Reset")) + QLatin1Char(' ') + titleLabel_->text());
    // Stays hidden until reloadParams finds a factor other than 1.
    reset_->hide();
    grid->addWidget(reset_, 2, 3);
    grid->setColumnStretch(1, 1);

    trackContinuedSlider(slider_);
    slider_->setAction([this](CellSlider*) { updatePitchValue(); });
    connect(reset_, &QPushButton::clicked, this, [this] { resetPitch(); });
    finishBody();
    // Called here because a base constructor cannot reach this override.
    disclosureNameButtonSizeToFit();
}

bool PitchOpt::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched == grid_->viewport()) {
        // The search starts at the grid's parent: starting at the grid would find its own viewport
        // and send the event straight back into this filter. The nearest scroll area outside gets
        // the wheel. The event counts as handled even when there is none, so the grid itself does
        // not react.
        for (QWidget* up = grid_->parentWidget(); up != nullptr; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                QCoreApplication::sendEvent(area->viewport(), event);
                return true;
            }
        }
        return true;
    }
    return StackDiscloseViewController::eventFilter(watched, event);
}

// Null when there is no wrapper or it is not an audio one; the callers test for that.
std::shared_ptr<AudioPropertyMgrWrapper> PitchOpt::audioPropertyWrapper() const {
    return std::dynamic_pointer_cast<AudioPropertyMgrWrapper>(propertyWrapper());
}

int PitchOpt::numberOfItemsInSection(MouseTrackingCollectionView* /*view*/, int section) {
    return section == 0 ? kPresetCount : 0;
}

std::unique_ptr<MouseTrackingCollectionViewItem> PitchOpt::itemForIndexPath(MouseTrackingCollectionView* /*view*/,
                                                                            CVIndexPath path) {
    auto item = std::make_unique<PitchPresetItem>(presetNameAtIndex(path.item));
    const std::shared_ptr<AudioPropertyMgrWrapper> audio = audioPropertyWrapper();
    // The check mark is taken from the clip, so items made anew already show the right state. Item
    // 2 is checked for pitch type 3.
    item->setSelected(audio != nullptr && audio->enableAudio() && audio->pitchType() == path.item + 1);
    return item;
}

std::optional<QSizeF> PitchOpt::itemSizeForSection(MouseTrackingCollectionView* /*view*/, int /*section*/) {
    return kPitchOptItemSize;
}

int PitchOpt::selectedPreset() const {
    const std::set<CVIndexPath> paths = grid_->selectionIndexPaths();
    return paths.empty() ? -1 : paths.rbegin()->item;
}

void PitchOpt::deselectAllForCollectionView() { grid_->deselectAll(); }

void PitchOpt::reloadParams() {
    const std::shared_ptr<AudioPropertyMgrWrapper> audio = audioPropertyWrapper();
    if (audio != nullptr && audio->enableAudio()) {
        const int type = audio->pitchType();
        deselectAllForCollectionView();
        // A type outside 1 to 6 is a custom pitch: the selection was cleared just before and no
        // preset gets checked.
        if (type >= 1 && type <= kPresetCount) {
            grid_->setSelectionIndexPaths({CVIndexPath{0, type - 1}});
        }
        const double value = audio->pitch();
        valueLabel_->setText(
            StepperFieldFormat::Apply(LocalizedString(QStringLiteral("(Current value %.1lf)")), value));
        slider_->setShowCenterDistance(false);
        slider_->setMinValue(kMinimumFactor);
        field_->setMinValue(kMinimumFactor);
        slider_->setDoubleValue(value);
        field_->setDoubleValue(value);
        // An exact comparison: a factor of 1.04 is shown as 1.0 in the label's one decimal, yet it
        // still offers the reset.
        reset_->setVisible(value != 1.0);
        grid_->setSelectable(true);
        slider_->setEnabled(true);
        field_->setEnabled(true);
    } else {
        deselectAllForCollectionView();
        grid_->setSelectable(false);
        valueLabel_->clear();
        slider_->setShowCenterDistance(false);
        // Locked at 0: the lower bound makes room for it only while nothing can be changed.
        slider_->setMinValue(0.0);
        field_->setMinValue(0.0);
        slider_->setDoubleValue(0.0);
        field_->setDoubleValue(0.0);
        slider_->setEnabled(false);
        field_->setEnabled(false);
        reset_->hide();
    }
    modifiedLabel()->setVisible(audio != nullptr && audio->testChanges(PROPERTY_TEST_PITCH));
    StackDiscloseViewController::reloadParams();
}

bool PitchOpt::optionDoesChanged() {
    const std::shared_ptr<AudioPropertyMgrWrapper> audio = audioPropertyWrapper();
    return audio != nullptr && audio->testChanges(PROPERTY_TEST_PITCH);
}

void PitchOpt::didSelectItems(MouseTrackingCollectionView* /*view*/, const std::set<CVIndexPath>& paths) {
    const std::shared_ptr<AudioPropertyMgrWrapper> audio = audioPropertyWrapper();
    // An empty set means nothing was picked, so the clip keeps its type.
    if (audio == nullptr || paths.empty() || !audio->enableAudio()) {
        return;
    }
    // The last path of the set decides, as in selectedPreset; its item 0 becomes type 1.
    const int type = paths.rbegin()->item + 1;
    audio->changeAttribute([&audio, type] { audio->setPitchType(type); });
    reloadParams();
}

void PitchOpt::updatePitchValue() {
    const std::shared_ptr<AudioPropertyMgrWrapper> audio = audioPropertyWrapper();
    const double value = slider_->doubleValue();
    // Written as a negated test so that NaN is refused along with 0, the value the slider is given
    // while locked.
    if (audio == nullptr || !audio->enableAudio() || !(value > 0.0)) {
        return;
    }
    field_->setDoubleValue(value);
    // The edit holds its own share of the wrapper, so the wrapper lives as long as the edit does.
    applySliderEdit([audio, value] { audio->setPitch(value); });
    // While a drag's bracket is open the controls are not reloaded here; the number field has
    // already been brought up to date above.
    if (!bracketOpen()) {
        reloadParams();
    }
}

void PitchOpt::stepperFieldValueDidChanged(LStepperField* field) {
    const std::shared_ptr<AudioPropertyMgrWrapper> audio = audioPropertyWrapper();
    // Values from another field, or for a clip whose audio is off, are ignored.
    if (audio == nullptr || field != field_ || !audio->enableAudio()) {
        return;
    }
    const double value = field->doubleValue();
    if (!(value > 0.0)) {
        return;
    }
    audio->changeAttribute([&audio, value] { audio->setPitch(value); });
    reloadParams();
}

void PitchOpt::resetPitch() {
    const std::shared_ptr<AudioPropertyMgrWrapper> audio = audioPropertyWrapper();
    if (audio == nullptr) {
        return;
    }
    // The wrapper decides what the reset value is; the reload then fetches it for the controls.
    audio->changeAttribute([&audio] { audio->resetPitch(); });
    reloadParams();
}

void PitchOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    // The title is made after the preset label, so once it exists both can be measured.
    if (titleLabel_ == nullptr) {
        return;
    }
    SizeToFitAndPinWidth(presetLabel_);
    SizeToFitAndPinWidth(titleLabel_);
}

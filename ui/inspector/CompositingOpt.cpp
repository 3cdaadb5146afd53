/*
 * Runs two inspector modules over a clip's video wrapper: a blend-mode grid with an opacity row,
 * and the opacity row alone. Both send opacity through the same file-local helpers, so slider,
 * field and reset act alike in the two. An edit goes from the control into the wrapper, while
 * reloadParams() goes the other way and sets the controls from the wrapper. In the grid module
 * loading_ separates the two directions, so a selection made by a reload is not stored again. The
 * wrapper is fetched anew for each action and may be null; edits are then dropped and the opacity
 * shows as 1.
 */
#include "inspector/CompositingOpt.h"

#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cmath>

#include "bridge/VideoPropertyMgrWrapper.h"
#include "controls/StepSlider.h"
#include "controls/UiHelpers.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/LookOptionSupport.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

// Matches the two decimals of kOpacityFormat: one step of 0.01 changes the last digit shown.
// Change both together, or steps may not be visible in the field.
constexpr double kOpacityStep = 0.01;
const QString kOpacityFormat = QStringLiteral("%.2f");
constexpr int kIconSide = 36;
// Has to hold the icon frame of 42 (kIconSide plus 3 on each side), the gap of 2 above it and the
// name below. paint() lays these out from the cell frame.
constexpr QSizeF kItemSize{60.0, 62.0};

struct PresetName {
    const char* title;
    const char* icon;
};

// The order is data: an entry's position becomes the stored blend-mode value and also selects the
// case in IconComposition(). Inserting or moving an entry would change what already stored values
// mean.
constexpr PresetName kPresetNames[] = {
    {"Normal", "VEPBlendModeNormal"},           {"Darken", "VEPBlendModeDarken"},
    {"Multiply", "VEPBlendModeMultiply"},       {"Color Burn", "VEPBlendModeColorBurn"},
    {"Linear Burn", "VEPBlendModeLinearBurn"},  {"Lighten", "VEPBlendModeLighten"},
    {"Screen", "VEPBlendModeScreen"},           {"Color Dodge", "VEPBlendModeColorDodge"},
    {"Linear Dodge", "VEPBlendModeLinearDodge"}, {"Overlay", "VEPBlendModeOverlay"},
    {"Soft Light", "VEPBlendModeSoftLight"},    {"Hard Light", "VEPBlendModeHardlight"},
    {"Vivid Light", "VEPBlendModeVividLight"},  {"Linear Light", "VEPBlendModeLinearLight"},
    {"Pin Light", "VEPBlendModePinLight"},      {"Hard Mix", "VEPBlendModeHardMix"},
    {"Difference", "VEPBlendModeDifference"},   {"Exclusion", "VEPBlendModeExclusion"},
    {"Subtract", "VEPBlendModeSubtract"},       {"Divide", "VEPBlendModeDivide"},
    {"HUE", "VEPBlendModeHUE"},                 {"Color", "VEPBlendModeColor"},
    {"Luminosity", "VEPBlendModeLuminosity"},
};

// The painter's nearest mode for a preset's placeholder icon (the rest draw as Normal with a mark).
QPainter::CompositionMode IconComposition(int index) {
    // The cases are positions in kPresetNames. Linear Dodge (8) uses Plus, which adds the colours;
    // Linear Burn (4) has no case and falls to the default.
    switch (index) {
        case 1: return QPainter::CompositionMode_Darken;
        case 2: return QPainter::CompositionMode_Multiply;
        case 3: return QPainter::CompositionMode_ColorBurn;
        case 5: return QPainter::CompositionMode_Lighten;
        case 6: return QPainter::CompositionMode_Screen;
        case 7: return QPainter::CompositionMode_ColorDodge;
        case 8: return QPainter::CompositionMode_Plus;
        case 9: return QPainter::CompositionMode_Overlay;
        case 10: return QPainter::CompositionMode_SoftLight;
        case 11: return QPainter::CompositionMode_HardLight;
        case 16: return QPainter::CompositionMode_Difference;
        case 17: return QPainter::CompositionMode_Exclusion;
        default: return QPainter::CompositionMode_SourceOver;
    }
}

// The first disc is painted normally and the second with the preset's mode, so the blend shows
// where the two overlap. The index must be a valid position in kPresetNames.
QImage PaintIcon(int index) {
    QImage image(kIconSide, kIconSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 120, 40));
    painter.drawEllipse(QRectF(3, 5, 20, 20));
    painter.setCompositionMode(IconComposition(index));
    painter.setBrush(QColor(60, 140, 230));
    painter.drawEllipse(QRectF(13, 11, 20, 20));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A row of dots tells the modes apart that the painter has no mode for.
    painter.setBrush(QColor(220, 220, 220));
    // The dots spell the index in binary, lowest bit at the left; five bits reach 31, enough for
    // the last index, 22. Linear Burn, index 4, has only bit 2 set and gets one dot at x = 16.
    // Index 0 gets none.
    for (int bit = 0; bit < 5; ++bit) {
        if ((index >> bit) & 1) {
            painter.drawRect(QRectF(4 + bit * 6, kIconSide - 4, 4, 3));
        }
    }
    return image;
}

// Slider and stepper ← the clip's opacity (0 to 1).
void ShowOpacity(const StepperOptionRow& row, const std::shared_ptr<VideoPropertyMgrWrapper>& video) {
    // Without a clip the row shows full opacity, the value at which displayResetButtons() also
    // hides the reset button.
    row.show(video != nullptr ? video->blendOpacity() : 1.0);
}

void SetUpOpacityRow(StepperOptionRow& row) {
    row.setRange(0.0, 1.0);
    row.slider->setShowCenterDistance(false);
}

// The shared behaviour of the opacity row of both modules.
void OpacityFromSlider(StackDiscloseViewController& module, const StepperOptionRow& row,
                       const std::shared_ptr<VideoPropertyMgrWrapper>& video, QObject* sender) {
    // A call without a clip, or from an object other than this row's slider, changes nothing.
    if (video == nullptr || sender != row.slider) {
        return;
    }
    const double value = row.slider->doubleValue();
    // Goes through the module's slider edit, not StoreIfChanged() as the field does, because a
    // drag sends many values that together form one undo step. The lambda holds the wrapper by
    // reference, so it must run before this call returns.
    module.applySliderEdit([&video, value] { video->setBlendOpacity(value); });
    // Read back from the wrapper instead of reusing the slider's value, so the field shows what
    // was really stored.
    row.field->setDoubleValue(video->blendOpacity());
}

void OpacityFromField(const StepperOptionRow& row, const std::shared_ptr<VideoPropertyMgrWrapper>& video,
                      LStepperField* field) {
    // The delegate callback passes on whichever field changed; one that is not this row's is
    // ignored.
    if (video == nullptr || field != row.field) {
        return;
    }
    const double value = field->doubleValue();
    // The getter lets the helper tell whether the setter changed the stored opacity. Confirming
    // 0.50 on a clip that already has 0.50 therefore leaves no undo step.
    StoreIfChanged(
        *video, [&video] { return video->blendOpacity(); }, [&video, value] { video->setBlendOpacity(value); });
}

void ResetOpacity(const StepperOptionRow& row, const std::shared_ptr<VideoPropertyMgrWrapper>& video) {
    if (video == nullptr) {
        return;
    }
    // Uses the wrapper's own reset instead of setting 1.0, but inside the same change check, so
    // resetting an untouched opacity adds no undo step.
    StoreIfChanged(
        *video, [&video] { return video->blendOpacity(); }, [&video] { video->resetBlend_Opacity(); });
    video->updatePlayer(false);
    // Slider and field are set to 1.0 directly, not read back, which relies on the wrapper's reset
    // value being 1.0 too.
    row.show(1.0);
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Titles are localised at that moment; a later change of language does not reach them.
const std::vector<BlendModePreset>& BlendModePresets() {
    static const std::vector<BlendModePreset> presets = [] {
        std::vector<BlendModePreset> out;
        int value = 0;
        // The value counts up with the position: Normal gets 0, Darken 1, Multiply 2.
        for (const PresetName& name : kPresetNames) {
            out.push_back({LocalizedString(QString::fromLatin1(name.title)), QString::fromLatin1(name.icon), value++});
        }
        return out;
    }();
    return presets;
}

// Each icon is painted once and then served from the cache. A name that is not in the table yields
// a null image, which is cached as well, so the search is not repeated for it.
QImage BlendModeIcon(const QString& name) {
    static QHash<QString, QImage> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd()) {
        return *it;
    }
    int index = -1;
    for (int i = 0; i < static_cast<int>(std::size(kPresetNames)); ++i) {
        if (name == QLatin1String(kPresetNames[i].icon)) {
            index = i;
        }
    }
    const QImage image = index >= 0 ? PaintIcon(index) : QImage();
    cache.insert(name, image);
    return image;
}

// ---- preset item ----

void CompositingPresetItem::setEntered(bool entered) {
    // The base class keeps its own hover state, but paint() reads only the copy in icon_, so both
    // must be set.
    MouseTrackingCollectionViewItem::setEntered(entered);
    icon_.entered = entered;
}

// Mirrors the selection into icon_ for the same reason; without it the cell would be selected but
// not drawn so.
void CompositingPresetItem::setSelected(bool selected) {
    MouseTrackingCollectionViewItem::setSelected(selected);
    icon_.selected = selected;
}

void CompositingPresetItem::paint(QPainter& painter, const QRectF& frame) {
    // Centred in the cell and 3 larger than the image on each side, to leave room for the ring. In
    // a cell 60 wide starting at 0 the frame runs from 9 to 51 and the image from 12 to 48.
    const QRectF iconFrame(frame.center().x() - kIconSide / 2.0 - 3, frame.top() + 2, kIconSide + 6, kIconSide + 6);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (icon_.selected || icon_.entered) {
        // Selection wins over hover: a selected cell keeps its blue ring while the pointer is on
        // it.
        painter.setPen(QPen(icon_.selected ? NSColorFromHex(QStringLiteral("0x2a8cf0"))
                                           : NSColorFromHex(QStringLiteral("0x808080")),
                            2.0));
        painter.setBrush(Qt::NoBrush);
        // Drawn 1 inside the frame because a pen 2 wide spreads 1 to each side of its path; the
        // ring then ends exactly at the frame.
        painter.drawRoundedRect(iconFrame.adjusted(1, 1, -1, -1), 4, 4);
    }
    painter.drawImage(iconFrame.adjusted(3, 3, -3, -3).topLeft(), icon_.image);
    QFont font = painter.font();
    font.setPointSizeF(8.5);
    painter.setFont(font);
    painter.setPen(icon_.selected ? NSColorFromHex(QStringLiteral("0xffffff")) : NSColorFromHex(QStringLiteral("0xb2b2b2")));
    // The name gets what is left below the icon. In a cell 62 high the icon frame ends at 44, so
    // the text starts at 45 and has 17 of height.
    const QRectF textFrame(frame.left(), iconFrame.bottom() + 1, frame.width(), frame.bottom() - iconFrame.bottom() - 1);
    painter.drawText(textFrame, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(name_, Qt::ElideRight, static_cast<int>(frame.width())));
    painter.restore();
}

// ---- compositing ----

CompositingOpt::CompositingOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_COMPOSITING, QStringLiteral("Compositing"), parent),
      presetDatas_(BlendModePresets()) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    collection_ = new MouseTrackingCollectionView(disclosedView());
    collection_->setObjectName(QStringLiteral("compositingPresetCollectionView"));
    collection_->setAllowsMultipleSelection(false);
    collection_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for five rows of cells and 12 to spare: 5 * 62 + 12 = 322.
    collection_->setFixedHeight(5 * static_cast<int>(kItemSize.height()) + 12);
    // The filter sits on the viewport, not on the view, because a Qt scroll area receives its
    // mouse presses there.
    collection_->viewport()->installEventFilter(this);
    grid->addWidget(collection_, 0, 0, 1, 4);
    opacity_ = AddStepperOptionRow(disclosedView(), grid, 1, QStringLiteral("Opacity"), QStringLiteral("coOpacity"),
                                   this, kOpacityStep, kOpacityFormat);
    opacity_.slider->setObjectName(QStringLiteral("compositingOpacitySlider"));
    SetUpOpacityRow(opacity_);
    trackContinuedSlider(opacity_.slider);
    opacity_.slider->setAction([this](CellSlider* slider) { updateCompositingOpacityWithSlider(slider); });
    connect(opacity_.reset, &QPushButton::clicked, this, [this] { resetCompositingOpacity(); });
    // Attached after the opacity row is built, since a selection callback can lead to
    // reloadParams(), which uses that row.
    collection_->setCollectionDelegate(this);
    finishBody();
    disclosureNameButtonSizeToFit();
}

// Null when no wrapper is set or when it is of another type, so callers have to check the result.
std::shared_ptr<VideoPropertyMgrWrapper> CompositingOpt::videoProperty() const {
    return std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(propertyWrapper());
}

int CompositingOpt::numberOfItemsInSection(MouseTrackingCollectionView*, int) {
    return static_cast<int>(presetDatas_.size());
}

std::unique_ptr<MouseTrackingCollectionViewItem> CompositingOpt::itemForIndexPath(MouseTrackingCollectionView*,
                                                                                  CVIndexPath path) {
    auto item = std::make_unique<CompositingPresetItem>();
    item->setObjectName(QString::fromLatin1(kItemIdentifier));
    // An index out of range still gives an item, without name or image, so the view never receives
    // null.
    if (path.item >= 0 && path.item < static_cast<int>(presetDatas_.size())) {
        const BlendModePreset& preset = presetDatas_[static_cast<size_t>(path.item)];
        item->setPresetName(preset.title);
        item->presetIconView().image = BlendModeIcon(preset.icon);
    }
    return item;
}

std::optional<QSizeF> CompositingOpt::itemSizeForSection(MouseTrackingCollectionView*, int) { return kItemSize; }

std::optional<QMarginsF> CompositingOpt::insetForSection(MouseTrackingCollectionView*, int) {
    return QMarginsF(2, 4, 2, 4);
}

// The cell only records the hover flag; this repaint makes the ring appear or vanish.
void CompositingOpt::itemMouseHoverChanged(MouseTrackingCollectionView* view, CVIndexPath, bool) {
    view->viewport()->update();
}

int CompositingOpt::selectedPresetIndex() const {
    const std::set<CVIndexPath> paths = collection_->selectionIndexPaths();
    // The view allows one selected item at most, so the first path is the whole selection.
    return paths.empty() ? -1 : paths.begin()->item;
}

void CompositingOpt::didSelectItems(MouseTrackingCollectionView*, const std::set<CVIndexPath>& paths) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    // loading_ is true while reloadParams() sets the selection. Without this test the reload would
    // store the mode again and call itself through this method.
    if (loading_ || video == nullptr || paths.empty()) {
        return;
    }
    const int index = paths.begin()->item;
    if (index < 0 || index >= static_cast<int>(presetDatas_.size())) {
        return;
    }
    const int value = presetDatas_[static_cast<size_t>(index)].value;
    StoreIfChanged(
        *video, [&video] { return video->blendMode(); }, [&video, value] { video->setBlendMode(value); });
    // Brings the grid, the modified label and the reset button in line with what the wrapper now
    // holds, even if it did not take the picked mode.
    reloadParams();
}

bool CompositingOpt::eventFilter(QObject* watched, QEvent* event) {
    if (collection_ != nullptr && watched == collection_->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The grid never goes empty: a press beside the items or one that would deselect (a
        // modifier click) keeps the current item.
        if (!collection_->indexPathForItemAt(mouse->position().toPoint()).has_value() ||
            (mouse->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier))) {
            // Consumes the press, so the view never sees it and cannot clear its selection.
            return true;
        }
    }
    return StackDiscloseViewController::eventFilter(watched, event);
}

void CompositingOpt::reloadParams() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    ShowOpacity(opacity_, video);
    if (video != nullptr) {
        const int mode = video->blendMode();
        // Looks the mode up by stored value, not by position. A mode that matches no preset leaves
        // the previous selection in place, as does a missing clip.
        for (size_t i = 0; i < presetDatas_.size(); ++i) {
            if (presetDatas_[i].value == mode) {
                loading_ = true;
                collection_->setSelectionIndexPaths({CVIndexPath{0, static_cast<int>(i)}});
                loading_ = false;
                collection_->viewport()->update();
                break;
            }
        }
    }
    modifiedLabel()->setVisible(video != nullptr && video->testChanges(PROPERTY_TEST_COMPOSITING));
    displayResetButtons();
    StackDiscloseViewController::reloadParams();
}

bool CompositingOpt::optionDoesChanged() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    // The same test that drives the modified label in reloadParams(), so label and answer agree.
    return video != nullptr && video->testChanges(PROPERTY_TEST_COMPOSITING);
}

void CompositingOpt::displayResetButtons() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    // Compared exactly: 1.0 is the untouched value, and even 0.99 brings the button up.
    opacity_.reset->setVisible(video != nullptr && video->blendOpacity() != 1.0);
}

void CompositingOpt::updateCompositingOpacityWithSlider(QObject* sender) {
    OpacityFromSlider(*this, opacity_, videoProperty(), sender);
    displayResetButtons();
}

void CompositingOpt::stepperFieldValueDidChanged(LStepperField* field) {
    OpacityFromField(opacity_, videoProperty(), field);
    displayResetButtons();
}

void CompositingOpt::resetCompositingOpacity() {
    ResetOpacity(opacity_, videoProperty());
    displayResetButtons();
}

void CompositingOpt::disclosureNameButtonSizeToFit() { StackDiscloseViewController::disclosureNameButtonSizeToFit(); }

// ---- transparency ----

TransparencyOpt::TransparencyOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_TRANSPARENCY, QStringLiteral("Transparency"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    opacity_ = AddStepperOptionRow(disclosedView(), grid, 0, QStringLiteral("Opacity"), QStringLiteral("coOpacity"),
                                   this, kOpacityStep, kOpacityFormat);
    opacity_.label->setObjectName(QStringLiteral("opacityLabel"));
    // The same object name as in the compositing module, so a search by name has to start from the
    // module meant.
    opacity_.slider->setObjectName(QStringLiteral("compositingOpacitySlider"));
    SetUpOpacityRow(opacity_);
    // Hidden until displayResetButtons() has looked at a clip's opacity.
    opacity_.reset->hide();
    trackContinuedSlider(opacity_.slider);
    opacity_.slider->setAction([this](CellSlider* slider) { updateCompositingOpacityWithSlider(slider); });
    connect(opacity_.reset, &QPushButton::clicked, this, [this] { resetCompositingOpacity(); });
    finishBody();
    disclosureNameButtonSizeToFit();
}

std::shared_ptr<VideoPropertyMgrWrapper> TransparencyOpt::videoProperty() const {
    return std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(propertyWrapper());
}

void TransparencyOpt::reloadParams() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    ShowOpacity(opacity_, video);
    // Tests the transparency flag, not the compositing one, since this module offers no blend mode
    // that could count as changed.
    modifiedLabel()->setVisible(video != nullptr && video->testChanges(PROPERTY_TEST_TRANSPARENCY));
    displayResetButtons();
    StackDiscloseViewController::reloadParams();
}

bool TransparencyOpt::optionDoesChanged() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    return video != nullptr && video->testChanges(PROPERTY_TEST_TRANSPARENCY);
}

void TransparencyOpt::displayResetButtons() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    opacity_.reset->setVisible(video != nullptr && video->blendOpacity() != 1.0);
}

void TransparencyOpt::updateCompositingOpacityWithSlider(QObject* sender) {
    OpacityFromSlider(*this, opacity_, videoProperty(), sender);
    displayResetButtons();
}

void TransparencyOpt::stepperFieldValueDidChanged(LStepperField* field) {
    OpacityFromField(opacity_, videoProperty(), field);
    displayResetButtons();
}

void TransparencyOpt::resetCompositingOpacity() {
    ResetOpacity(opacity_, videoProperty());
    displayResetButtons();
}

// Also fits the opacity label, which is why the constructor calls it only after the row has been
// added.
void TransparencyOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    if (opacity_.label != nullptr) {
        SizeToFitAndPinWidth(opacity_.label);
    }
}

// Each factory ignores its argument and returns a new module without a parent, so the caller
// becomes its owner.
void RegisterCompositingOptions() {
    RegisterInspectorModule(MODULE_COMPOSITING, [](int) -> StackDiscloseViewController* { return new CompositingOpt(); });
    RegisterInspectorModule(MODULE_TRANSPARENCY,
                            [](int) -> StackDiscloseViewController* { return new TransparencyOpt(); });
}

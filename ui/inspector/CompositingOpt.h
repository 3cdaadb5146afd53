#pragma once
// How an overlay clip is composited over the tracks below it: a grid of the 23 blend modes (icon and
// name each, single selection that never goes empty) and an opacity row; and the opacity row alone
// for clips of the main track. Picking a mode, typing an opacity, dragging the opacity slider and
// resetting it are one undo step each; an edit that stores nothing leaves no step.

#include <QImage>
#include <QString>

#include <vector>

#include "controls/LStepperField.h"
#include "controls/MouseTrackingCollectionView.h"
#include "inspector/ClipOptionRows.h"
#include "inspector/StackDiscloseViewController.h"

class VideoPropertyMgrWrapper;

struct BlendModePreset {
    QString title;  // localised display name
    QString icon;   // image name
    int value = 0;  // the blend-mode index of the compositing filter
};

// The 23 presets in grid order (index = position = stored value).
const std::vector<BlendModePreset>& BlendModePresets();
// The placeholder icon of a preset's image name: two overlapping discs blended in that mode.
QImage BlendModeIcon(const QString& name);

// The icon of a preset cell: shows hover and selection.
struct PresetIconView {
    QImage image;
    bool entered = false;
    bool selected = false;
};

class CompositingPresetItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    explicit CompositingPresetItem(QObject* parent = nullptr) : MouseTrackingCollectionViewItem(parent) {}

    void setEntered(bool entered) override;
    void setSelected(bool selected) override;
    void paint(QPainter& painter, const QRectF& frame) override;

    PresetIconView& presetIconView() { return icon_; }
    const PresetIconView& presetIconView() const { return icon_; }
    QString presetNameLabel() const { return name_; }
    void setPresetName(const QString& name) { name_ = name; }

private:
    PresetIconView icon_;
    QString name_;
};

class CompositingOpt : public StackDiscloseViewController,
                       public LStepperFieldDelegate,
                       private MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr const char* kItemIdentifier = "CompositionItem";

    explicit CompositingOpt(QWidget* parent = nullptr);

    std::shared_ptr<VideoPropertyMgrWrapper> videoProperty() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    void stepperFieldValueDidChanged(LStepperField* field) override;
    void displayResetButtons();

    void updateCompositingOpacityWithSlider(QObject* sender);
    void resetCompositingOpacity();

    const std::vector<BlendModePreset>& presetDatas() const { return presetDatas_; }
    MouseTrackingCollectionView* compositingPresetCollectionView() const { return collection_; }
    const StepperOptionRow& opacityRow() const { return opacity_; }
    // The selected preset index, -1 when none.
    int selectedPresetIndex() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView* view, int section) override;
    std::optional<QMarginsF> insetForSection(MouseTrackingCollectionView* view, int section) override;
    void didSelectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>& paths) override;
    void itemMouseHoverChanged(MouseTrackingCollectionView* view, CVIndexPath path, bool entered) override;

    std::vector<BlendModePreset> presetDatas_;
    MouseTrackingCollectionView* collection_ = nullptr;
    StepperOptionRow opacity_;
    bool loading_ = false;
};

class TransparencyOpt : public StackDiscloseViewController, public LStepperFieldDelegate {
    Q_OBJECT
public:
    explicit TransparencyOpt(QWidget* parent = nullptr);

    std::shared_ptr<VideoPropertyMgrWrapper> videoProperty() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    void stepperFieldValueDidChanged(LStepperField* field) override;
    void displayResetButtons();

    void updateCompositingOpacityWithSlider(QObject* sender);
    void resetCompositingOpacity();

    const StepperOptionRow& opacityRow() const { return opacity_; }
    QLabel* opacityLabel() const { return opacity_.label; }

private:
    StepperOptionRow opacity_;
};

// Registers both modules with the inspector's module table.
void RegisterCompositingOptions();

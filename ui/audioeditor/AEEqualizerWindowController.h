#pragma once
// The audio editor's equaliser window: a ten-band graphic equaliser for the clip the editor has
// open. The user picks one of fifteen built-in presets from a horizontal strip of icons, or drags
// the band editor's sliders; every change goes at once to the editor's manager, which hands the
// gains to the engine for playback and export. A switch turns the equaliser on and off, a button
// resets the bands to flat, two arrows scroll the strip and a preview button plays or pauses.
//
// The editor makes one window per editor window and shows it again on later requests; it keeps its
// preset, slider values and switch between showings. Closing (close control or Escape) neither
// stops playback nor resets the equaliser. GUI thread only.

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <memory>
#include <vector>

#include "controls/MouseTrackingCollectionView.h"

class ColorView;
class EQModifierViewController;
class LWaveManager;
class MouseOverBGImageView;
class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;

// One built-in preset: the translated name, the icon's name and the ten gains in dB, band 1 first.
struct EQPresetRecord {
    QString name;
    QString icon;
    std::vector<double> values;
};

// The strip's item: an icon with its name centred under it. Its look follows the strip's state:
// selected names white, others light grey; a strip that is off draws its icons at alpha 0.4 and the
// names dark grey.
class EQPresetItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    static constexpr double kIconSize = 44.0;
    explicit EQPresetItem(QObject* parent = nullptr);
    ~EQPresetItem() override;

    // The record shown; null before one is given.
    const EQPresetRecord* representedObject() const { return record_; }
    // Shows `record` (kept by the window, which outlives its items): its icon and its name, sized
    // in 10 points and drawn in 9 points when wider than the icon, centred under the icon.
    void setRepresentedObject(const EQPresetRecord* record);

    void setSelected(bool selected) override;
    void setEntered(bool entered) override;
    void setEnabled(bool enabled) override;

    MouseOverBGImageView* presetIcon() const { return icon_.get(); }
    QColor nameColor() const { return nameColor_; }
    double iconAlpha() const { return iconAlpha_; }
    double namePointSize() const { return namePointSize_; }
    // The icon's and the name's frames inside an item of 64 x 64 at the origin.
    QRectF iconFrame() const;
    QRectF nameFrame() const { return nameFrame_; }

    void paint(QPainter& painter, const QRectF& frame) override;

private:
    void updateNameColor();

    const EQPresetRecord* record_ = nullptr;
    // Holds the icon's looks (normal, hover, selected); painted by the item, never shown itself.
    std::unique_ptr<MouseOverBGImageView> icon_;
    QColor nameColor_;
    double iconAlpha_ = 1.0;
    double namePointSize_ = 10.0;
    QRectF nameFrame_;
};

class AEEqualizerWindowController : public QDialog, public MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPresetCount = 15;

    // Builds the preset table; the window's controls are made by windowDidLoad (showWindow calls it).
    explicit AEEqualizerWindowController(QWidget* parent = nullptr);
    ~AEEqualizerWindowController() override;

    // The fifteen presets in strip order (translated names). Item 0, "Custom", is flat.
    const std::vector<EQPresetRecord>& presetDatas() const { return presetDatas_; }
    // The table with its English name keys.
    static std::vector<EQPresetRecord> PresetTable();
    // The painted icon of a preset icon name (a small picture of the preset's curve).
    static QPixmap PresetIcon(const QString& iconName);

    const std::shared_ptr<LWaveManager>& waveManager() const { return waveManager_; }
    void setWaveManager(std::shared_ptr<LWaveManager> manager) { waveManager_ = std::move(manager); }

    // Builds the window once: band editor, switch on (editor editable, strip selectable, engine's
    // equaliser on), preview state, item 0 selected.
    void windowDidLoad();
    bool isWindowLoaded() const { return loaded_; }
    // Runs the window modally; returns once it has closed.
    void showWindow(QWidget* sender);

    // ---- actions ----
    void eqEnabledButtonClicked(QAbstractButton* sender);
    void eqResetAllButtonClicked();
    void playControl();
    // The right arrow scrolls the strip to its end, any other sender to its start (animated).
    void scrollCollectionView(QAbstractButton* sender);
    void createEqualizerValuesView();
    void updateEqPreviewButtonState();

    // ---- the strip ----
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView* view, int section) override;
    std::optional<QMarginsF> insetForSection(MouseTrackingCollectionView* view, int section) override;
    void didSelectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>& paths) override;
    void doubleClickedItem(MouseTrackingCollectionView* view, MouseTrackingCollectionViewItem* item) override;

    // ---- controls (after windowDidLoad) ----
    EQModifierViewController* eqVC() const { return eqVC_; }
    QPushButton* eqPreviewButton() const { return eqPreviewButton_; }
    QPushButton* eqEnabledButton() const { return eqEnabledButton_; }
    MouseTrackingCollectionView* eqPresetiCollectionView() const { return strip_; }
    QScrollArea* presetScrollView() const { return stripScroll_; }
    QLabel* eqPresetNameLabel() const { return eqPresetNameLabel_; }
    ColorView* eqContainerView() const { return eqContainerView_; }
    QPushButton* leftMoveButton() const { return leftMoveButton_; }
    QPushButton* rightMoveButton() const { return rightMoveButton_; }
    QPushButton* resetAllButton() const { return resetAllButton_; }
    // The strip's selected item index (-1 for none), kept while the strip is off.
    int selectedPresetIndex() const;

public Q_SLOTS:
    // Escape takes the close control's path.
    void reject() override;

private:
    void buildLayout();
    void selectFirstItem();
    void showPresetName(const QString& name);

    std::vector<EQPresetRecord> presetDatas_;
    std::shared_ptr<LWaveManager> waveManager_;
    bool loaded_ = false;
    // The strip's selection while the strip is off (an unselectable strip reports none).
    int offSelection_ = -1;
    // Owned by this window (as its widgets' children).
    EQModifierViewController* eqVC_ = nullptr;
    QPushButton* eqPreviewButton_ = nullptr;
    QPushButton* eqEnabledButton_ = nullptr;
    MouseTrackingCollectionView* strip_ = nullptr;
    QScrollArea* stripScroll_ = nullptr;
    QLabel* eqPresetNameLabel_ = nullptr;
    ColorView* eqContainerView_ = nullptr;
    QPushButton* leftMoveButton_ = nullptr;
    QPushButton* rightMoveButton_ = nullptr;
    QPushButton* resetAllButton_ = nullptr;
};

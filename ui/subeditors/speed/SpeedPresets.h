#pragma once
// Ready-made speed curves of the speed-curve editor.
//
// Two read-only tables: the seven constant speeds of the picker and the sixteen tiles of the strip
// above the curve. The strip's first tile, "Constant", is no curve: it opens the picker of constant
// speeds (its number 999 is never applied). A tile draws the shape of its curve (or its short speed
// text) over a background that follows hover and selection; its name turns white when the tile is
// selected or under the pointer.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "controls/MouseTrackingCollectionView.h"

struct SpeedPresetEntry {
    QString title;     // shown under the tile and as its tool tip (already localised where it is)
    QString icon;      // the name of the tile's picture
    int preset = 0;    // the speed-curve library's preset number, or kOpensConstantPicker
    double speed = 0;  // constant entries only
    std::optional<QString> drawTitle;  // constant entries only: the text drawn on the tile
};

namespace SpeedPresets {

constexpr int kOpensConstantPicker = 999;
// The strip's tiles are this wide; the picker's this wide and high.
constexpr double kTileWidth = 84;
constexpr double kTileHeight = 96;
constexpr double kPickerItemWidth = 92;
constexpr double kPickerHeight = 111;
// Heights of the quick-speed panel: collapsed and shown.
constexpr double kPanelCollapsed = 10;
constexpr double kPanelShown = 112;

const std::vector<SpeedPresetEntry>& constantPresetData();
const std::vector<SpeedPresetEntry>& curvePresetData();

// The index of the only entry of `table` with preset `preset`; empty when none or several match.
std::optional<int> indexOfPreset(const std::vector<SpeedPresetEntry>& table, int preset);
// The gap between tiles of a strip `width` wide holding `count` tiles: the free width shared by
// count + 1 gaps, but at least 6.
double lineSpacing(double width, int count);
// Tiles shown for a panel of `height`: every curve tile when it is shown (within 0.1 of 112), none
// when collapsed.
int tileCount(double panelHeight);
// A strip or picker without frame or scroll bars, on the editor's dark ground.
void StyleDarkStrip(MouseTrackingCollectionView* view);

}  // namespace SpeedPresets

// One tile of the strip or the picker.
class SpeedPresetViewItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    explicit SpeedPresetViewItem(const SpeedPresetEntry& entry, bool sameInEveryState = false,
                                 QObject* parent = nullptr);

    const SpeedPresetEntry& entry() const { return entry_; }
    void setSelected(bool selected) override;
    void setEntered(bool entered) override;
    // 0xFFFFFF when selected or hovered, else 0x808080.
    QColor nameColor() const { return nameColor_; }
    QColor backgroundColor() const;
    // The drawn speed text and where it goes in the tile (the "8X" text sits lower); empty text for
    // curve tiles.
    QString drawnTitle() const { return entry_.drawTitle.value_or(QString()); }
    void setDrawnTitleY(double y) { drawnTitleY_ = y; }
    double drawnTitleY() const { return drawnTitleY_; }
    void paint(QPainter& painter, const QRectF& frame) override;

private:
    SpeedPresetEntry entry_;
    bool sameInEveryState_ = false;
    QColor nameColor_;
    double drawnTitleY_ = -1;
};

// The picker of constant speeds shown in the strip's pop-up: one tile per entry, the given one
// selected; choosing a tile calls the handler with its index.
class ConstantSpeedItemView : public QWidget, public MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    using SelectionHandler = std::function<void(int index)>;

    ConstantSpeedItemView(std::vector<SpeedPresetEntry> presets, int selectedIndex, SelectionHandler handler,
                          QWidget* parent = nullptr);

    MouseTrackingCollectionView* speedCollectionView() const { return view_; }
    int selectedIndex() const { return selectedIndex_; }
    const std::vector<SpeedPresetEntry>& speedPresets() const { return presets_; }

    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView* view, int section) override;
    void didSelectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>& paths) override;

private:
    std::vector<SpeedPresetEntry> presets_;
    int selectedIndex_ = -1;
    SelectionHandler handler_;
    MouseTrackingCollectionView* view_ = nullptr;
};

#pragma once
// An item of the audio effect window's grid: the effect's picture (normal, hover and selected
// looks) above its name. The name is set in the system font of 12 points, or 11 points when that is
// wider than the item, centred under the picture and shortened with an ellipsis (the whole name in
// the tooltip) when still too wide; it is white while the item is selected or hovered and grey
// otherwise. The item paints itself into the grid.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <memory>

#include "controls/MouseOverBGImageView.h"
#include "controls/MouseTrackingCollectionView.h"

class AppAudioEffectNode;

class AudioEffectPresetItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    static constexpr const char* kIdentifier = "AudioEffectPresetItem";
    // The item's size in the grid and the picture's frame inside it.
    static constexpr double kWidth = 84.0;
    static constexpr double kHeight = 92.0;
    static QRectF IconFrame() { return {10.0, 4.0, 64.0, 64.0}; }
    // The name's margin from the item's sides.
    static constexpr double kNameMargin = 2.0;

    explicit AudioEffectPresetItem(QObject* parent = nullptr);
    ~AudioEffectPresetItem() override;

    // Clears the name and the pictures.
    void prepareForReuse();
    void setRepresentedObject(std::shared_ptr<AppAudioEffectNode> node);
    std::shared_ptr<AppAudioEffectNode> representedObject() const { return effectNode_; }
    std::shared_ptr<AppAudioEffectNode> effectNode() const { return effectNode_; }

    void setSelected(bool selected) override;
    void setEntered(bool entered) override;

    // The picture's state holder (its looks follow the item's selection and hover).
    MouseOverBGImageView* presetIcon() const { return presetIcon_.get(); }
    QString presetName() const { return name_; }
    // The name as drawn (shortened with an ellipsis when it does not fit the item's width).
    QString shownText() const override { return shownName_; }
    QRectF shownTextRoom() const override { return {kNameMargin, nameFrame_.top(), kWidth - 2.0 * kNameMargin, nameFrame_.height()}; }
    QFont shownTextFont() const override { return nameFont_; }
    QString toolTip() const override { return shownName_ != name_ ? name_ : QString(); }
    QFont presetNameFont() const { return nameFont_; }
    QColor presetNameColor() const { return nameColor_; }
    // The name's frame in item coordinates.
    QRectF presetNameFrame() const { return nameFrame_; }

    void paint(QPainter& painter, const QRectF& frame) override;

private:
    void updateNameColor();

    std::shared_ptr<AppAudioEffectNode> effectNode_;
    std::unique_ptr<MouseOverBGImageView> presetIcon_;
    QString name_;
    QString shownName_;
    QFont nameFont_;
    QColor nameColor_;
    QRectF nameFrame_;
};

/*
 * Turns an effect node into a grid cell that is measured once and painted from stored results.
 * setRepresentedObject works out the font, the shortened name and its frame in item coordinates,
 * and paint only shifts these to the cell's place in the grid. Selection and hover changes pass
 * through the base class, then the picture's state holder, then the name colour, so the next paint
 * picks up all three.
 */
#include "audioeditor/AudioEffectPresetItem.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "library/AppNodes.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

QFont SystemFont(double points) {
    QFont font;
    font.setPointSizeF(points);
    return font;
}

}  // namespace

AudioEffectPresetItem::AudioEffectPresetItem(QObject* parent)
    : MouseTrackingCollectionViewItem(parent), presetIcon_(std::make_unique<MouseOverBGImageView>()) {
    presetIcon_->setObjectName(QStringLiteral("presetIcon"));
    presetIcon_->setGeometry(IconFrame().toRect());
    nameFont_ = SystemFont(12);
    nameColor_ = NSColorFromHex(QStringLiteral("0x808080"));
}

AudioEffectPresetItem::~AudioEffectPresetItem() = default;

// Drops only what is shown: effectNode_, the font and the colour stay as they are. On the null
// path of setRepresentedObject the node has already been replaced by null.
void AudioEffectPresetItem::prepareForReuse() {
    name_.clear();
    shownName_.clear();
    nameFrame_ = QRectF();
    presetIcon_->setNorImage(QPixmap());
    presetIcon_->setOnImage(QPixmap());
    presetIcon_->setSelectedImage(QPixmap());
}

void AudioEffectPresetItem::setRepresentedObject(std::shared_ptr<AppAudioEffectNode> node) {
    effectNode_ = std::move(node);
    if (effectNode_ == nullptr) {
        prepareForReuse();
        return;
    }
    name_ = LocalizedString(effectNode_->name());
    // Centred under the picture within the item's width: 12 points, 11 when that is too wide, and
    // shortened with an ellipsis (the whole name in the tooltip) when even that is too wide.
    const QRectF icon = IconFrame();
    // The room is 84 - 2 * 2 = 80 points, and 4 of them are padding, so a name wider than 76
    // points goes down to the smaller font.
    const double room = kWidth - 2.0 * kNameMargin;
    nameFont_ = SystemFont(12);
    if (QFontMetricsF(nameFont_).horizontalAdvance(name_) + 4.0 > room) {
        nameFont_ = SystemFont(11);
    }
    const QFontMetricsF metrics(nameFont_);
    shownName_ = metrics.horizontalAdvance(name_) + 4.0 > room
                     ? metrics.elidedText(name_, Qt::ElideRight, room - 4.0)
                     : name_;
    // A text 50.3 points wide gives 51 + 4 = 55, so the frame starts at x 42 - 27.5 = 14.5; its
    // top is 68 + 4 = 72.
    const double fitted = std::min(room, std::ceil(metrics.horizontalAdvance(shownName_)) + 4.0);
    nameFrame_ = QRectF(kWidth / 2.0 - fitted / 2.0, icon.bottom() + 4.0, fitted, std::ceil(metrics.height()));
    // Mind the numbering: state 2 feeds the on look and state 1 the selected look.
    presetIcon_->setNorImage(QPixmap(effectNode_->iconOfState(0)));
    presetIcon_->setOnImage(QPixmap(effectNode_->iconOfState(2)));
    presetIcon_->setSelectedImage(QPixmap(effectNode_->iconOfState(1)));
    // The look of the current state, with the new pictures.
    presetIcon_->setEntered(presetIcon_->isEntered());
    updateNameColor();
}

void AudioEffectPresetItem::setSelected(bool selected) {
    // The base class goes first, since updateNameColor reads the state back through isSelected and
    // isEntered.
    MouseTrackingCollectionViewItem::setSelected(selected);
    presetIcon_->setSelected(selected);
    updateNameColor();
}

void AudioEffectPresetItem::setEntered(bool entered) {
    MouseTrackingCollectionViewItem::setEntered(entered);
    presetIcon_->setEntered(entered);
    updateNameColor();
}

void AudioEffectPresetItem::updateNameColor() {
    nameColor_ = NSColorFromHex(isSelected() || isEntered() ? QStringLiteral("0xFFFFFF") : QStringLiteral("0x808080"));
}

void AudioEffectPresetItem::paint(QPainter& painter, const QRectF& frame) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF icon = IconFrame().translated(frame.topLeft());
    const QPixmap picture = presetIcon_->currentBGImage();
    if (!picture.isNull()) {
        painter.drawPixmap(icon, picture, QRectF(picture.rect()));
    } else {
        // A picture the plug-in did not supply: a plain tile in the item's state colour.
        painter.setPen(Qt::NoPen);
        // Hover does not change this tile; only selection does.
        painter.setBrush(isSelected() ? QColor(0x4a, 0x4a, 0x4a) : QColor(0x33, 0x33, 0x33));
        painter.drawRoundedRect(icon, 6, 6);
    }
    painter.setFont(nameFont_);
    painter.setPen(nameColor_);
    painter.drawText(nameFrame_.translated(frame.topLeft()), Qt::AlignCenter, shownName_);
    painter.restore();
}

/*
 * Paints a preset tile and keeps the state that the painting reads. setRepresentedObject fills
 * preset, name and icon together, so a later paint reads no file. setSelected and setEntered call
 * the base class first, because updateLabelColor and paint then ask isSelected and isEntered.
 * insertAction hands the stored preset to the insert block and does nothing while either of them
 * is unset.
 */
#include "subeditors/motion/VAdvanceCropPresetItem.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {
constexpr double kIconHeight = 56.0;
}  // namespace

VAdvanceCropPresetItem::VAdvanceCropPresetItem(QObject* parent) : MouseTrackingCollectionViewItem(parent) {
    insertTitle_ = LocalizedString(QStringLiteral("Insert"));
    labelColor_ = NSColorFromHex(QStringLiteral("0x808080"));
}

QImage VAdvanceCropPresetItem::LoadIcon(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return {};
    }
    QImageReader reader(path);
    // The picture's type is taken from its bytes, so a picture with a misleading or absent
    // extension still loads.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    return image;  // null when the file is no picture
}

void VAdvanceCropPresetItem::setRepresentedObject(const MotionPreset& preset) {
    preset_ = preset;
    name_ = preset.name();
    image_ = LoadIcon(preset.icon());
}

QRectF VAdvanceCropPresetItem::InsertButtonRect(const QRectF& frame) {
    // For a 96 wide tile at (0, 0) this is x 70 to 92 and y 4 to 22. paint and the panel's press
    // test share the rectangle, so the drawn button and the one that reacts stay the same.
    return {frame.right() - 26.0, frame.top() + 4.0, 22.0, 18.0};
}

void VAdvanceCropPresetItem::updateLabelColor() {
    labelColor_ = NSColorFromHex(isEntered() || isSelected() ? QStringLiteral("0xFFFFFF") : QStringLiteral("0x808080"));
}

void VAdvanceCropPresetItem::setSelected(bool selected) {
    MouseTrackingCollectionViewItem::setSelected(selected);
    updateLabelColor();
}

void VAdvanceCropPresetItem::setEntered(bool entered) {
    MouseTrackingCollectionViewItem::setEntered(entered);
    // The validation is asked when the pointer enters, not at each paint; on leaving it is skipped
    // and the button hides.
    insertHidden_ = !(entered && (!insertValidation_ || insertValidation_()));
    updateLabelColor();
}

void VAdvanceCropPresetItem::insertAction() {
    if (insertBlock_ && preset_.has_value()) {
        insertBlock_(*preset_);
    }
}

void VAdvanceCropPresetItem::paint(QPainter& painter, const QRectF& frame) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF iconFrame(frame.left() + 4.0, frame.top() + 4.0, frame.width() - 8.0, kIconHeight);
    painter.fillRect(iconFrame, NSColorFromHex(QStringLiteral("0x2c2c2c")));
    if (!image_.isNull()) {
        // A 160 x 90 picture in the 88 x 56 icon area of a 96 wide tile becomes 88 x 49.5, centred
        // with 3.25 free above and below.
        const QSizeF fitted = QSizeF(image_.size()).scaled(iconFrame.size(), Qt::KeepAspectRatio);
        const QRectF target(iconFrame.center().x() - fitted.width() / 2.0, iconFrame.center().y() - fitted.height() / 2.0,
                            fitted.width(), fitted.height());
        painter.drawImage(target, image_);
    }
    if (isEntered() || isSelected()) {
        painter.setPen(QPen(NSColorFromHex(isSelected() ? QStringLiteral("0x2a8cf0") : QStringLiteral("0x808080")), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(iconFrame.adjusted(1, 1, -1, -1), 3, 3);
    }
    if (!insertHidden_) {
        const QRectF button = InsertButtonRect(frame);
        painter.setPen(Qt::NoPen);
        painter.setBrush(NSColorFromHex(QStringLiteral("0x2a8cf0")));
        painter.drawRoundedRect(button, 3, 3);
        painter.setPen(NSColorFromHex(QStringLiteral("0xFFFFFF")));
        painter.drawText(button, Qt::AlignCenter, QStringLiteral("+"));
    }
    QFont font = painter.font();
    font.setPointSizeF(9.0);
    painter.setFont(font);
    painter.setPen(labelColor_);
    const QRectF text(frame.left(), iconFrame.bottom() + 4.0, frame.width(), frame.bottom() - iconFrame.bottom() - 4.0);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(name_, Qt::ElideRight, static_cast<int>(frame.width())));
    painter.restore();
}

#pragma once
// One tile of the motion editor's preset panel: the preset's icon and name, and an insert button
// that shows while the pointer rests on the tile and an insert is possible. The tile is painted by
// the panel's collection view; the panel passes on presses inside the insert button.

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

#include "bridge/MotionPreset.h"
#include "controls/MouseTrackingCollectionView.h"

class VAdvanceCropPresetItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    static constexpr const char* kIdentifier = "CropPreset";
    static constexpr double kWidth = 96.0;
    static constexpr double kHeight = 86.0;

    explicit VAdvanceCropPresetItem(QObject* parent = nullptr);

    // Reads the picture of an icon file; a missing or unreadable file, or one that is no picture,
    // gives a null image.
    static QImage LoadIcon(const QString& path);

    // Whether an insert is possible now (none: always).
    void setInsertValidation(std::function<bool()> validation) { insertValidation_ = std::move(validation); }
    // Inserts the preset.
    void setInsertBlock(std::function<void(const MotionPreset&)> block) { insertBlock_ = std::move(block); }
    const std::optional<MotionPreset>& representedObject() const { return preset_; }
    // The preset shown: its icon, its name (also the tooltip).
    void setRepresentedObject(const MotionPreset& preset);

    QImage presetImage() const { return image_; }
    QString presetName() const { return name_; }
    QString insertTitle() const { return insertTitle_; }
    QColor labelColor() const { return labelColor_; }
    bool insertButtonHidden() const { return insertHidden_; }
    // The insert button inside a tile drawn in `frame`.
    static QRectF InsertButtonRect(const QRectF& frame);

    void setSelected(bool selected) override;
    void setEntered(bool entered) override;
    void paint(QPainter& painter, const QRectF& frame) override;
    // The insert button's action: inserts the preset when a block is set.
    void insertAction();

private:
    void updateLabelColor();

    std::function<bool()> insertValidation_;
    std::function<void(const MotionPreset&)> insertBlock_;
    std::optional<MotionPreset> preset_;
    QImage image_;
    QString name_;
    QString insertTitle_;
    QColor labelColor_;
    bool insertHidden_ = true;
};

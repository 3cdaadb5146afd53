/*
 * Builds the preset tables on first use, paints one tile per entry and runs the pop-up that
 * reports a chosen constant speed. A tile takes its picture from the entry: a level line, a text
 * or a curve sampled from the speed-curve library, with the samples kept in a cache shared by all
 * tiles. The picker is the delegate of its own collection view, which asks it for counts, sizes
 * and items and tells it about selections. Positions in a table and preset numbers are different
 * things: the picker works with positions, drawing with preset numbers.
 */
#include "subeditors/speed/SpeedPresets.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include "attr/CubicBezierUtil.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

SpeedPresetEntry Constant(const QString& title, const char* icon, int preset, double speed,
                          std::optional<QString> drawTitle) {
    return {title, QString::fromLatin1(icon), preset, speed, std::move(drawTitle)};
}

// Speed 0 and no draw title mark the entry as a curve, which is what sends it to the shape branch
// when the tile is painted.
SpeedPresetEntry Curve(const char* title, const char* icon, int preset) {
    return {LocalizedString(QString::fromLatin1(title)), QString::fromLatin1(icon), preset, 0, std::nullopt};
}

// The shape of a library preset over a 4 s span, as values at 33 evenly spaced times (empty for a
// number that is no curve). Computed once per preset.
const std::vector<double>& PresetShape(int preset) {
    // References into a std::map stay valid when other entries are added, so a caller may hold the
    // result while further presets are computed.
    static std::map<int, std::vector<double>> shapes;
    auto found = shapes.find(preset);
    if (found != shapes.end()) {
        return found->second;
    }
    std::vector<double> values;
    // The range check keeps numbers such as 999 away from the library. They still get an empty
    // entry below, so they are looked up, not tried again, on the next paint. A preset the library
    // refuses is remembered as empty in the same way.
    if (preset >= 0 && preset < kSpeedCurvePresetCount) {
        CubicCurve* curve = CreateSpeedCurve(4000, 25.0F);
        if (curve != nullptr && SetCurvePreset(curve, preset) == 0) {
            constexpr int kSamples = 33;
            for (int i = 0; i < kSamples; ++i) {
                // Dividing by 32, not 33, puts the first sample at ratio 0 and the last at exactly
                // 1, so both ends of the curve are drawn.
                values.push_back(GetCurveValueAtRatio(curve, i / double(kSamples - 1)).y);
            }
        }
        // The curve is freed here whether or not the preset could be set; only the copied values
        // outlive this call.
        if (curve != nullptr) {
            FreeSpeedCurve(curve);
        }
    }
    return shapes.emplace(preset, std::move(values)).first->second;
}

}  // namespace

namespace SpeedPresets {

// Ordered from slowest to fastest, so position and preset number differ: "Normal" is at index 3
// with preset 0, "8X" at index 6 with preset 3. Entries without a draw title show their sampled
// shape instead of text. The localised title is fetched once, when the table is first built.
const std::vector<SpeedPresetEntry>& constantPresetData() {
    static const std::vector<SpeedPresetEntry> table = {
        Constant(QStringLiteral("1/8"), "VESpeedEditorSpeedPreset1_16x", 6, 1.0 / 8, QStringLiteral("1/8")),
        Constant(QStringLiteral("1/4"), "VESpeedEditorSpeedPreset1_8x", 5, 1.0 / 4, QStringLiteral("1/4")),
        Constant(QStringLiteral("1/2"), "VESpeedEditorSpeedPreset1_2x", 4, 1.0 / 2, std::nullopt),
        Constant(LocalizedString(QStringLiteral("Normal")), "VESpeedEditorSpeedPreset1x", 0, 1,
                 QStringLiteral("1X")),
        Constant(QStringLiteral("2X"), "VESpeedEditorSpeedPreset2x", 1, 2, std::nullopt),
        Constant(QStringLiteral("4X"), "VESpeedEditorSpeedPreset8x", 2, 4, QStringLiteral("4X")),
        Constant(QStringLiteral("8X"), "VESpeedEditorSpeedPreset16x", 3, 8, QStringLiteral("8X")),
    };
    return table;
}

const std::vector<SpeedPresetEntry>& curvePresetData() {
    static const std::vector<SpeedPresetEntry> table = {
        Curve("Constant", "VESpeedEditorSpeedPresetConstant", kOpensConstantPicker),
        Curve("Custom", "VESpeedEditorSpeedPresetCustom", 7),
        Curve("Montage", "VESpeedEditorSpeedPresetMontage", 8),
        Curve("Bullet", "VESpeedEditorSpeedPresetBulletTime", 11),
        Curve("Jump", "VESpeedEditorSpeedPresetJumper", 12),
        Curve("Fast InOut", "VESpeedEditorSpeedPresetFastInOut", 19),
        Curve("Ease InOut", "VESpeedEditorSpeedPresetEaseInOut", 21),
        Curve("Continues", "VESpeedEditorSpeedPresetContinues", 17),
        Curve("Double Slow", "VESpeedEditorSpeedPresetDoubleSlow", 18),
        Curve("Ups Downs", "VESpeedEditorSpeedPresetTripleSlow", 20),
        Curve("Speed Up", "VESpeedEditorSpeedPresetSpeedUp", 15),
        Curve("Speed Down", "VESpeedEditorSpeedPresetSpeedDown", 16),
        Curve("Fast In", "VESpeedEditorSpeedPresetFlashIn", 13),
        Curve("Fast Out", "VESpeedEditorSpeedPresetFlashOut", 14),
        Curve("Advance", "VESpeedEditorSpeedPresetAdvance", 22),
        Curve("Show Time", "VESpeedEditorSpeedPresetShowTime", 23),
    };
    return table;
}

// A second match ends the search with an empty result, so a caller never gets an arbitrary one of
// several tiles. In the curve table preset 19 gives index 5.
std::optional<int> indexOfPreset(const std::vector<SpeedPresetEntry>& table, int preset) {
    std::optional<int> found;
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].preset == preset) {
            if (found.has_value()) {
                return std::nullopt;
            }
            found = static_cast<int>(i);
        }
    }
    return found;
}

// With 16 tiles, a width of 1500 leaves 156 for 17 gaps, about 9.2 each. A width of 1400 would
// give 3.3, so 6 is used and the row becomes wider than the strip. The extra gap also keeps the
// divisor above zero when count is 0.
double lineSpacing(double width, int count) {
    return std::max(6.0, (width - kTileWidth * count) / (count + 1));
}

// Heights between collapsed and shown also give no tiles: 60 yields 0, 111.95 yields all 16.
int tileCount(double panelHeight) {
    return std::abs(panelHeight - kPanelShown) <= 0.1 ? static_cast<int>(curvePresetData().size()) : 0;
}

void StyleDarkStrip(MouseTrackingCollectionView* view) {
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view's own palette is copied and just its Base colour replaced, so the other colour
    // roles stay as they were.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, NSColorFromHex(QStringLiteral("0x1E1E1E")));
    view->setPalette(palette);
}

}  // namespace SpeedPresets

// ---- the tile ----

SpeedPresetViewItem::SpeedPresetViewItem(const SpeedPresetEntry& entry, bool sameInEveryState,
                                         QObject* parent)
    : MouseTrackingCollectionViewItem(parent),
      entry_(entry),
      sameInEveryState_(sameInEveryState),
      nameColor_(NSColorFromHex(QStringLiteral("0x808080"))) {}

void SpeedPresetViewItem::setSelected(bool selected) {
    MouseTrackingCollectionViewItem::setSelected(selected);
    nameColor_ = NSColorFromHex(selected ? QStringLiteral("0xFFFFFF") : QStringLiteral("0x808080"));
}

// A selected tile keeps its white name when the pointer leaves, because the selection is asked for
// as well as the new hover state.
void SpeedPresetViewItem::setEntered(bool entered) {
    MouseTrackingCollectionViewItem::setEntered(entered);
    nameColor_ =
        NSColorFromHex(isSelected() || entered ? QStringLiteral("0xFFFFFF") : QStringLiteral("0x808080"));
}

// The fixed colour comes first, then selection, then hover, so a selected tile stays blue under
// the pointer. The name colour does not follow sameInEveryState_.
QColor SpeedPresetViewItem::backgroundColor() const {
    if (sameInEveryState_) {
        return NSColorFromHex(QStringLiteral("0x2B2B2B"));
    }
    if (isSelected()) {
        return NSColorFromHex(QStringLiteral("0x0196FF"));
    }
    return NSColorFromHex(isEntered() ? QStringLiteral("0x3C3C3C") : QStringLiteral("0x2B2B2B"));
}

void SpeedPresetViewItem::paint(QPainter& painter, const QRectF& frame) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom 22 points hold the name. In a picker tile of 92 by 103 the picture is 84 by 77,
    // with 2 points free above it and 2 between it and the name.
    const double nameHeight = 22;
    const QRectF picture(frame.left() + 4, frame.top() + 2, frame.width() - 8,
                         frame.height() - nameHeight - 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(picture, 4, 4);

    const QColor ink = NSColorFromHex(QStringLiteral("0xE6E6E6"));
    const std::vector<double>& shape = PresetShape(entry_.preset);
    if (entry_.preset == SpeedPresets::kOpensConstantPicker) {
        // A level line: the picker's constant speeds.
        painter.setPen(QPen(ink, 2));
        painter.drawLine(QPointF(picture.left() + 10, picture.center().y()),
                         QPointF(picture.right() - 10, picture.center().y()));
    } else if (!shape.empty() && !entry_.drawTitle.has_value()) {
        // Starting at 2 keeps a gentle curve looking gentle: a peak of 1 rises a quarter of the
        // box height above the centre, while a peak of 4 widens the range and just touches the
        // edge. It also rules out a division by zero for a flat curve at 0.
        double range = 2;
        for (double v : shape) {
            range = std::max(range, std::abs(v));
        }
        const QRectF box = picture.adjusted(8, 8, -8, -8);
        QPainterPath path;
        for (size_t i = 0; i < shape.size(); ++i) {
            // Value 0 lies on the centre line. The scaled value is subtracted because y grows
            // downwards, so positive values go up.
            const QPointF p(box.left() + box.width() * double(i) / double(shape.size() - 1),
                            box.center().y() - shape[i] / range * box.height() / 2);
            if (i == 0) {
                path.moveTo(p);
            } else {
                path.lineTo(p);
            }
        }
        painter.setPen(QPen(ink, 2));
        // Without this the path would be filled with the background brush that is still set from
        // the rounded rectangle.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    if (entry_.drawTitle.has_value()) {
        QFont font = painter.font();
        font.setPixelSize(18);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(ink);
        QRectF textBox = picture;
        // A negative value means centred in the picture. Otherwise the box is shifted so that its
        // middle lies that far below the tile's top: 50 in a picker tile puts the text 9.5 points
        // below its usual centre at 40.5.
        if (drawnTitleY_ >= 0) {
            textBox.moveTop(frame.top() + drawnTitleY_ - picture.height() / 2);
        }
        painter.drawText(textBox, Qt::AlignCenter, *entry_.drawTitle);
    }
    QFont nameFont = painter.font();
    // The painter may still carry the large bold font of the speed text, so both size and weight
    // are set again.
    nameFont.setPixelSize(11);
    nameFont.setBold(false);
    painter.setFont(nameFont);
    painter.setPen(nameColor_);
    painter.drawText(QRectF(frame.left(), frame.bottom() - nameHeight, frame.width(), nameHeight),
                     Qt::AlignCenter, entry_.title);
    painter.restore();
}

// ---- the picker ----

ConstantSpeedItemView::ConstantSpeedItemView(std::vector<SpeedPresetEntry> presets, int selectedIndex,
                                             SelectionHandler handler, QWidget* parent)
    : QWidget(parent),
      presets_(std::move(presets)),
      selectedIndex_(selectedIndex),
      handler_(std::move(handler)) {
    setObjectName(QStringLiteral("ConstantSpeedItemView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new MouseTrackingCollectionView(this);
    view_->setObjectName(QStringLiteral("speedCollectionView"));
    view_->setAllowsMultipleSelection(false);
    SpeedPresets::StyleDarkStrip(view_);
    auto flow = std::make_unique<FlowCollectionViewLayout>();
    flow->setMinimumInteritemSpacing(0);
    flow->setMinimumLineSpacing(0);
    view_->setCollectionViewLayout(std::move(flow));
    view_->setCollectionDelegate(this);
    layout->addWidget(view_);
    // Wide enough for every tile side by side: seven entries give 644 by 111.
    setFixedSize(static_cast<int>(presets_.size() * SpeedPresets::kPickerItemWidth),
                 static_cast<int>(SpeedPresets::kPickerHeight));
    view_->reloadData();
    // An index outside the list, such as -1, opens the picker with nothing selected.
    if (selectedIndex_ >= 0 && selectedIndex_ < static_cast<int>(presets_.size())) {
        view_->setSelectionIndexPaths({CVIndexPath{0, selectedIndex_}});
    }
}

int ConstantSpeedItemView::numberOfItemsInSection(MouseTrackingCollectionView*, int) {
    return static_cast<int>(presets_.size());
}

std::unique_ptr<MouseTrackingCollectionViewItem> ConstantSpeedItemView::itemForIndexPath(
    MouseTrackingCollectionView*, CVIndexPath path) {
    if (path.item < 0 || path.item >= static_cast<int>(presets_.size())) {
        return nullptr;
    }
    auto item = std::make_unique<SpeedPresetViewItem>(presets_[static_cast<size_t>(path.item)]);
    // Compares the preset number, not the position, so it still finds the tile if the list is
    // reordered.
    if (presets_[static_cast<size_t>(path.item)].preset == 3) {
        item->setDrawnTitleY(50);  // "8X" sits lower on its picture
    }
    return item;
}

std::optional<QSizeF> ConstantSpeedItemView::itemSizeForSection(MouseTrackingCollectionView*, int) {
    return QSizeF(SpeedPresets::kPickerItemWidth, SpeedPresets::kPickerHeight - 8);
}

// An empty set leaves the last index and does not call the handler. With single selection the
// first path is the chosen one. The index is stored before the call, so a handler that reads
// selectedIndex() sees the new value. It is a position in presets_: "4X" reports 5, though its
// preset is 2.
void ConstantSpeedItemView::didSelectItems(MouseTrackingCollectionView*, const std::set<CVIndexPath>& paths) {
    if (paths.empty()) {
        return;
    }
    selectedIndex_ = paths.begin()->item;
    if (handler_) {
        handler_(selectedIndex_);
    }
}

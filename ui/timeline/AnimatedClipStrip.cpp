/*
 * Shows clips as a row of numbered tiles in order of start time, with a window that follows the
 * dragged clip when there are many. clips_ holds the order and tiles_ the pictures; the two are
 * matched by clip pointer when tiles are placed. Methods that change the clips end in
 * updateLayers, which sorts, sizes the widget, picks the window and puts the tiles in place at
 * once. updateLayersAnimated(true) instead lets them glide from where they are drawn to their new
 * frames. ClipStripLayout does the arithmetic, and paintEvent draws the tiles at their presented
 * frames.
 */
#include "timeline/AnimatedClipStrip.h"

#include <QEasingCurve>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <unordered_map>
#include <limits>

#include "timeline/TimelineClipData.h"

namespace {

// Marks a clip that is not in the strip; callers have to test for it before using it as an index.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

QImage Filled(const QColor& colour) {
    QImage image(static_cast<int>(ClipStripLayout::kTileWidth), static_cast<int>(ClipStripLayout::kTileHeight),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

}  // namespace

// ---- layout ----

QSizeF ClipStripLayout::stripSize(std::size_t count) {
    // The width stops growing at kWindowTiles clips. An empty strip is still one margin wide.
    const std::size_t shown = std::min(count, kWindowTiles);
    return {static_cast<double>(shown) * kStep + kMargin, kStripHeight};
}

// The window stays at the start for the first three clips and sticks to the end near the last
// ones; in between, the dragged clip is third in it. With 10 clips and index 5, 9 < 7 fails and
// the window starts at 3; with index 8, 9 < 10 holds and it starts at 10 - kWindowTiles. The early
// return for short strips keeps the unsigned subtractions from wrapping.
ClipStripWindow ClipStripLayout::displayWindow(std::size_t count, std::size_t draggedIndex) {
    if (count <= kWindowTiles - 1) {
        return {0, count};
    }
    if (draggedIndex <= 2) {
        return {0, kWindowTiles};
    }
    if (count - 1 < draggedIndex + 2) {
        return {count - kWindowTiles, kWindowTiles};
    }
    return {draggedIndex - 2, kWindowTiles};
}

QRectF ClipStripLayout::tileFrame(std::size_t index, std::size_t count, const ClipStripWindow& window) {
    // The window shifts the row only when there are more clips than it can show, so a location
    // left from a longer strip does not move a short one. At location 2, index 4 lands two steps
    // after the margin.
    const double offset = count >= kWindowTiles + 1 ? static_cast<double>(window.location) * kStep : 0.0;
    return {static_cast<double>(index) * kStep + kMargin - offset, kMargin, kTileWidth, kTileHeight};
}

// ---- tile ----

TimelineResLayer::TimelineResLayer(TimelineClipData* clip, std::size_t index)
    : clip_(clip), curIndex_(static_cast<qint64>(index) + 1) {
    // The picture and plainOf_ are set together, because setDragged judges by plainOf_ alone
    // whether the picture is out of date.
    contents_ = generateImage();
    plainOf_ = plainColour().rgba();
}

void TimelineResLayer::setDragged(bool dragged) {
    dragged_ = dragged;
    // The strip sets every tile's flag at each of its updates (after each layout of a row of many
    // clips); the image is made again only when it would look different.
    const QRgb colour = plainColour().rgba();
    if (plainOf_ != colour) {
        contents_ = generateImage();
        plainOf_ = colour;
    }
}

void TimelineResLayer::setFrame(const QRectF& frame) {
    frame_ = frame;
    // Also ends any shift from setPresentedCenter: the tile is drawn at its frame again.
    presented_ = frame;
}

// Moves just the drawn rectangle; frame_ stays the place the tile is heading for.
void TimelineResLayer::setPresentedCenter(const QPointF& centre) {
    presented_ = QRectF(QPointF(), frame_.size());
    presented_.moveCenter(centre);
}

QImage TimelineResLayer::generateImage() const {
    return Filled(plainColour());
}

QColor TimelineResLayer::plainColour() const {
    if (dragged_) {
        return QColor::fromRgbF(45.0F / 255.0F, 45.0F / 255.0F, 45.0F / 255.0F, 0.9F);
    }
    return clip_ != nullptr ? clip_->color() : QColor(Qt::transparent);
}

void TimelineResLayer::paint(QPainter& painter) const {
    const QRectF r = presented_;
    painter.save();
    painter.drawImage(r, contents_);
    // The number: white, centred, in the system font at 36, in the box above the tile's bottom.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(static_cast<int>(ClipStripLayout::kNumberFontSize));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The box hangs on the presented frame, so the number travels with a gliding tile.
    const QRectF numberBox(r.x(), r.bottom() - ClipStripLayout::kNumberHeight, r.width(), ClipStripLayout::kNumberHeight);
    painter.drawText(numberBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::number(curIndex_));
    if (dragged_) {
        QPen pen(Qt::white, kFrameWidth);
        pen.setCapStyle(Qt::FlatCap);  // dashes exactly 3 long with 3 between (square caps would join them)
        // Dash patterns count in pen widths, hence the division by kFrameWidth.
        pen.setDashPattern({kDashLength / kFrameWidth, kDashLength / kFrameWidth});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    }
    painter.restore();
}

// ---- strip ----

AnimationDisplayViewController::AnimationDisplayViewController(QWidget* parent) : QWidget(parent) {
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kMoveMs);
    animation_->setEasingCurve(QEasingCurve::Linear);
    // The animation runs a plain progress from 0 to 1; updateLayersAnimated turns it into
    // positions. It has to exist before updateLayers, which stops it.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    updateLayers();
}

AnimationDisplayViewController::~AnimationDisplayViewController() = default;

bool AnimationDisplayViewController::clipSortAction(const TimelineClipData* a, const TimelineClipData* b) {
    return a->start() < b->start();
}

void AnimationDisplayViewController::sortClips() {
    // A clip that went away sorts last; it keeps its tile until the owner removes the pair.
    std::stable_sort(clips_.begin(), clips_.end(), [](const QPointer<TimelineClipData>& a, const QPointer<TimelineClipData>& b) {
        if (a == nullptr || b == nullptr) {
            return a != nullptr && b == nullptr;
        }
        return clipSortAction(a.data(), b.data());
    });
}

std::size_t AnimationDisplayViewController::indexOf(const TimelineClipData* clip) const {
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i].data() == clip) {
            return i;
        }
    }
    return kNone;
}

// The number comes from the clip's place in clips_, so the clip has to be added there first. A
// clip that is not found is numbered 1.
std::unique_ptr<TimelineResLayer> AnimationDisplayViewController::timelineLayerWithClip(TimelineClipData* clip) const {
    const std::size_t index = indexOf(clip);
    return std::make_unique<TimelineResLayer>(clip, index == kNone ? 0 : index);
}

TimelineResLayer* AnimationDisplayViewController::clipLayerWithObject(TimelineClipData* clip) const {
    for (const auto& tile : tiles_) {
        if (tile->dataClip() == clip) {
            return tile.get();
        }
    }
    return nullptr;
}

void AnimationDisplayViewController::appendTimelineClip(TimelineClipData* clip) {
    clips_.emplace_back(clip);
    tiles_.push_back(timelineLayerWithClip(clip));
    updateLayers();
}

void AnimationDisplayViewController::appendTimelineClips(const std::vector<TimelineClipData*>& clips) {
    std::vector<TimelineClipData*> sorted = clips;
    std::stable_sort(sorted.begin(), sorted.end(), clipSortAction);
    for (TimelineClipData* clip : sorted) {
        clips_.emplace_back(clip);
    }
    // Runs after the loop above has added every clip, so that each lookup finds its place in the
    // sorted run.
    for (TimelineClipData* clip : clips) {
        tiles_.push_back(timelineLayerWithClip(clip));
    }
    updateLayers();
}

void AnimationDisplayViewController::insertTimelineClip(TimelineClipData* clip, std::size_t index) {
    // An index past the end appends. The updateLayers call below sorts clips_ by start time, so
    // the given place lasts only as far as the start times agree with it.
    index = std::min(index, clips_.size());
    clips_.insert(clips_.begin() + static_cast<std::ptrdiff_t>(index), QPointer<TimelineClipData>(clip));
    tiles_.insert(tiles_.begin() + static_cast<std::ptrdiff_t>(std::min(index, tiles_.size())), timelineLayerWithClip(clip));
    updateLayers();
}

void AnimationDisplayViewController::insertTimelineClips(const std::vector<TimelineClipData*>& clips,
                                                         const std::vector<std::size_t>& indexes) {
    const std::size_t n = std::min(clips.size(), indexes.size());
    // The indexes apply one after another to the growing list: clips X and Y at 0 and 0 leave Y
    // before X until the sort.
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t at = std::min(indexes[k], clips_.size());
        clips_.insert(clips_.begin() + static_cast<std::ptrdiff_t>(at), QPointer<TimelineClipData>(clips[k]));
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t at = std::min(indexes[k], tiles_.size());
        tiles_.insert(tiles_.begin() + static_cast<std::ptrdiff_t>(at), timelineLayerWithClip(clips[k]));
    }
    updateLayers();
}

void AnimationDisplayViewController::removeTimelineClipAtIndex(std::size_t index) {
    removeTimelineClipsAtIndexes({index});
}

void AnimationDisplayViewController::removeTimelineClipsAtIndexes(std::vector<std::size_t> indexes) {
    // Duplicates are dropped, then erasing goes from the highest index down so that the lower ones
    // stay valid: {3, 1, 3} erases 3, then 1. An index out of range is skipped.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        if (*it < tiles_.size()) {
            tiles_.erase(tiles_.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        if (*it < clips_.size()) {
            clips_.erase(clips_.begin() + static_cast<std::ptrdiff_t>(*it));
        }
    }
    updateLayers();
}

void AnimationDisplayViewController::setDraggedClip(TimelineClipData* clip) {
    dragged_ = clip;
    calculateDisplayRange();
    updateLayers();
}

void AnimationDisplayViewController::exchangeTimelineClip(TimelineClipData* /*a*/, TimelineClipData* /*b*/) {
    updateLayersAnimated(false);
    // The first pass places the tiles at once; the second, kMoveMs later, glides them if start
    // times have changed by then. Neither argument is read, as the order comes from the start
    // times. Passing this as context drops the timer call if the strip is destroyed first.
    QTimer::singleShot(kMoveMs, this, [this] { updateLayersAnimated(true); });
}

void AnimationDisplayViewController::calculateDisplayRange() {
    if (dragged_ == nullptr) {
        // With no dragged clip window_ keeps its last value, so the row does not jump back when a
        // drag ends.
        return;
    }
    const std::size_t i = indexOf(dragged_.data());
    if (i == kNone) {
        // A dragged clip the strip does not hold places no window.
        return;
    }
    window_ = ClipStripLayout::displayWindow(clips_.size(), i);
}

QRectF AnimationDisplayViewController::calculateRealFrame(TimelineClipData* clip) const {
    const std::size_t i = indexOf(clip);
    return ClipStripLayout::tileFrame(i == kNone ? 0 : i, clips_.size(), window_);
}

QImage AnimationDisplayViewController::generateHighlightedImage() {
    return Filled(QColor::fromRgbF(1.0F, 1.0F, 1.0F, 0.9F));
}

void AnimationDisplayViewController::updateLayers() {
    // Stopping and disconnecting come first: a running move would go on shifting tiles away from
    // the frames set below, and its list holds raw pointers to tiles that a removal may just have
    // destroyed.
    animation_->stop();
    animation_->disconnect(this);
    sortClips();
    setFixedSize(ClipStripLayout::stripSize(clips_.size()).toSize());
    calculateDisplayRange();
    // Each clip's first tile and first place, as clipLayerWithObject and calculateRealFrame find
    // them, looked up once for the whole strip.
    std::unordered_map<const TimelineClipData*, TimelineResLayer*> tileOf;
    for (const auto& tile : tiles_) {
        // emplace ignores a key it already has, which is what keeps the first entry.
        tileOf.emplace(tile->dataClip(), tile.get());
    }
    std::unordered_map<const TimelineClipData*, std::size_t> placeOf;
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        placeOf.emplace(clips_[i].data(), i);
    }
    for (const auto& clip : clips_) {
        const auto found = tileOf.find(clip.data());
        TimelineResLayer* tile = found != tileOf.end() ? found->second : nullptr;
        if (tile == nullptr) {
            continue;
        }
        tile->setFrame(ClipStripLayout::tileFrame(placeOf.at(clip.data()), clips_.size(), window_));
        tile->setDragged(false);
        // Without the null test, a clip that went away would match an empty dragged_.
        if (clip != nullptr && clip == dragged_) {
            tile->setDragged(true);
            // Has to follow setDragged(true), which may make the dark picture anew and would
            // overwrite the white one.
            tile->setContents(generateHighlightedImage());
        }
    }
    update();
}

void AnimationDisplayViewController::updateLayersAnimated(bool animated) {
    sortClips();
    if (!animated) {
        updateLayers();
        return;
    }
    animation_->stop();
    animation_->disconnect(this);
    struct Move {
        TimelineResLayer* tile;
        QPointF from;
        QPointF to;
    };
    auto moves = std::make_shared<std::vector<Move>>();
    for (const auto& tile : tiles_) {
        // The drawn centre is read before setFrame resets it, then put back below. A move that
        // interrupts another thus starts from where the tile is seen.
        const QPointF from = tile->presentedFrame().center();
        tile->setFrame(calculateRealFrame(tile->dataClip()));
        moves->push_back({tile.get(), from, tile->frame().center()});
        tile->setPresentedCenter(from);
    }
    // The list is shared with the handler and lives as long as the connection; the disconnect
    // above drops the previous one, so two moves never pull at the same tiles.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this, moves](const QVariant& value) {
        const double t = value.toDouble();
        for (const Move& m : *moves) {
            // From x = 10 to x = 110, a progress of 0.25 gives 35.
            m.tile->setPresentedCenter(m.from + (m.to - m.from) * t);
        }
        update();
    });
    animation_->start();
}

bool AnimationDisplayViewController::animating() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void AnimationDisplayViewController::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    for (const auto& tile : tiles_) {
        // Tests the presented frame, so a tile gliding in from outside the window is drawn as soon
        // as it reaches the widget.
        if (tile->presentedFrame().intersects(QRectF(rect()))) {
            tile->paint(painter);
        }
    }
}

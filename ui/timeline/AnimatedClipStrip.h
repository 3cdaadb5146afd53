#pragma once
// A short row of numbered coloured tiles, one per clip of a track in start order, that slides the
// tiles into their new places when two clips are exchanged. While a clip is dragged the row shows
// a window of at most five tiles around it and marks that clip's tile.
//
// ClipStripLayout holds the arithmetic (strip size, display window, tile frames); TimelineResLayer
// is one tile (its clip, its fixed number, its dragged look) and paints itself; the widget
// AnimationDisplayViewController keeps the clips and tiles in pairs, lays them out and animates
// their moves. GUI thread only.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QVariantAnimation;
class TimelineClipData;

// A window of tiles: the first shown index and how many.
struct ClipStripWindow {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const ClipStripWindow&) const = default;
};

struct ClipStripLayout {
    static constexpr double kTileWidth = 96.0;
    static constexpr double kTileHeight = 54.0;
    static constexpr double kStep = 98.0;
    static constexpr double kMargin = 2.0;
    static constexpr double kStripHeight = 58.0;
    static constexpr std::size_t kWindowTiles = 5;
    // The number's box: the tile's width, 46.5 high, along the tile's bottom edge.
    static constexpr double kNumberHeight = 46.5;
    static constexpr double kNumberFontSize = 36.0;

    // (n × 98 + 2) wide up to five clips, five tiles wide beyond; 58 high.
    static QSizeF stripSize(std::size_t count);
    // The window around the dragged clip's index among `count` clips.
    static ClipStripWindow displayWindow(std::size_t count, std::size_t draggedIndex);
    // The frame of the tile at `index`; the window shifts the row only from six clips on.
    static QRectF tileFrame(std::size_t index, std::size_t count, const ClipStripWindow& window);
};

// One tile of the strip.
class TimelineResLayer {
public:
    static constexpr double kDashLength = 3.0;
    static constexpr double kFrameWidth = 2.0;

    // `index`: the clip's position; the tile shows index + 1 for the rest of its life.
    TimelineResLayer(TimelineClipData* clip, std::size_t index);

    TimelineClipData* dataClip() const { return clip_.data(); }
    qint64 curIndex() const { return curIndex_; }
    bool beingDragged() const { return dragged_; }
    // Stores the flag; the tile's plain image is made anew when its colour is not the one shown.
    void setDragged(bool dragged);
    // The picture the tile shows (its own plain image unless the strip gave it another).
    const QImage& contents() const { return contents_; }
    void setContents(const QImage& image) {
        contents_ = image;
        plainOf_.reset();
    }

    // The tile's laid-out frame, and where it is drawn now (differs while it moves).
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame);
    QRectF presentedFrame() const { return presented_; }
    void setPresentedCenter(const QPointF& centre);

    // 96 × 54 of one colour: 45/255 grey at 0.9 while dragged, else the clip's colour.
    QImage generateImage() const;
    QColor plainColour() const;
    // Paints the tile at its presented frame: its contents, its number, and the dashed white
    // frame while dragged.
    void paint(QPainter& painter) const;

private:
    QPointer<TimelineClipData> clip_;
    qint64 curIndex_ = 0;
    bool dragged_ = false;
    QImage contents_;
    // The colour of the plain image the contents are (none when the strip gave another picture).
    std::optional<QRgb> plainOf_;
    QRectF frame_;
    QRectF presented_;
};

class AnimationDisplayViewController : public QWidget {
    Q_OBJECT
public:
    // How long the tiles take to slide, and how long after an exchange they start (ms).
    static constexpr int kMoveMs = 200;

    explicit AnimationDisplayViewController(QWidget* parent = nullptr);
    ~AnimationDisplayViewController() override;

    void appendTimelineClip(TimelineClipData* clip);
    // The clips join in start order; their tiles are numbered from those places.
    void appendTimelineClips(const std::vector<TimelineClipData*>& clips);
    void insertTimelineClip(TimelineClipData* clip, std::size_t index);
    // `indexes` ascending, one per clip: each clip is inserted at its index in turn.
    void insertTimelineClips(const std::vector<TimelineClipData*>& clips, const std::vector<std::size_t>& indexes);
    void removeTimelineClipAtIndex(std::size_t index);
    void removeTimelineClipsAtIndexes(std::vector<std::size_t> indexes);

    TimelineClipData* draggedClip() const { return dragged_.data(); }
    // null: no dragged clip (the window keeps its last value).
    void setDraggedClip(TimelineClipData* clip);
    // The tiles jump to their places at once and slide there again kMoveMs later.
    void exchangeTimelineClip(TimelineClipData* a, TimelineClipData* b);

    const std::vector<QPointer<TimelineClipData>>& thumbnailClips() const { return clips_; }
    const std::vector<std::unique_ptr<TimelineResLayer>>& thumbnailLayers() const { return tiles_; }
    ClipStripWindow displayRange() const { return window_; }

    void updateLayers();
    void updateLayersAnimated(bool animated);
    void calculateDisplayRange();
    QRectF calculateRealFrame(TimelineClipData* clip) const;
    TimelineResLayer* clipLayerWithObject(TimelineClipData* clip) const;
    // The dragged tile's picture: white at 0.9.
    static QImage generateHighlightedImage();
    // Whether a sorts before b: strictly earlier start.
    static bool clipSortAction(const TimelineClipData* a, const TimelineClipData* b);
    // Whether tiles are sliding now.
    bool animating() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TimelineResLayer> timelineLayerWithClip(TimelineClipData* clip) const;
    std::size_t indexOf(const TimelineClipData* clip) const;
    void sortClips();

    QPointer<TimelineClipData> dragged_;
    std::vector<std::unique_ptr<TimelineResLayer>> tiles_;
    std::vector<QPointer<TimelineClipData>> clips_;
    ClipStripWindow window_;
    QVariantAnimation* animation_ = nullptr;  // owned by this widget
};

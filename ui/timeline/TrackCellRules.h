#pragma once
// The rules the track row cells share, without widgets: which clip view a cell makes for a clip,
// where a view goes in a start-ordered list, where a transition view sits, how a seek drag inside
// a clip is clamped and labelled, what colour a ruler range takes, and the drop types of each cell.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class TimelineClipData;

// The row cells by track: main video (1), audio (2), text (3), overlay (4), video effect (5).
enum class TrackCellKind { Media, Audio, Text, Overlay, Effect };

enum class ClipViewKind {
    None,
    Video,          // main track
    Opener,
    Image,
    Freeze,
    Transition,     // main track, in the transition list
    AudioClip,
    VideoOverlay,   // overlay tracks
    ImageOverlay,
    FreezeOverlay,
    OpenerOverlay,
    VideoEffect,
    Text,
    Preview,        // the shared preview of a library item being dropped
};

// The view a cell makes for a clip: `added` is true for a clip the model just added (only then a
// temporary clip gets the preview), false while the cell builds its row from the track's contents.
ClipViewKind ClipViewKindFor(TrackCellKind cell, const TimelineClipData* clip, bool added);

// The position a view starting at `start` takes among views in start order: before the first view
// that starts at the same time or later, so a later view with an equal start goes first.
size_t StartOrderedInsertIndex(const std::vector<double>& startTimes, double start);

// A transition view's frame on the main track: from the ruler position of its start to that of
// its end, 44 points down, the cell's height less 69 points high.
QRectF TransitionViewFrame(double startPos, double endPos, double cellHeight);
// Where an animated transition view grows from when it had no frame yet: a 1-point sliver in its
// middle.
QRectF TransitionGrowStartFrame(const QRectF& target);

// The x of a seek drag inside a clip view: the start plus the drag, kept within the view's frame
// (the left edge wins when the frame is narrower than nothing).
double SeekClampedX(double startX, double totalDelta, const QRectF& clipFrame);
// A seek drag offers its menu only when it ends strictly inside the clip.
bool SeekEndsInside(double x, const QRectF& clipFrame);
// The snap line's time text of a seek position (whole milliseconds, "-HH:MM:SS.mmm").
QString SeekTimeText(double msec);
// The seek menu's one item and the other tags the seek action answers.
inline constexpr int kSeekAddMarkerInClipTag = 5000;
inline constexpr int kSeekAddMarkerInTimelineTag = 6000;
inline constexpr int kSeekInsertFreezeFrameTag = 7000;

// A main-track ruler range's colour: the clip's colour, yellow when it has none.
QColor RulerRangeColor(const QColor& clipColor);

// The cell of a track type (1 main video, 2 audio, 3 text, 4 overlay, 5 video effect); none for
// other types.
std::optional<TrackCellKind> TrackCellKindForType(int trackType);
// The table's row identifier of a cell ("MediaCell", "AudioCell", "TextCell", "VideoOverlayCell",
// "VideoEffectCell").
QString TrackCellIdentifier(TrackCellKind cell);

// The drop types each cell accepts from the media library.
QStringList TrackCellDragTypes(TrackCellKind cell);

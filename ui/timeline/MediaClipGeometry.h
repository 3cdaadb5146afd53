#pragma once
// The arithmetic the media clip views (video, overlay, audio) and the motion editor's strip share:
// how a delivered waveform path is placed and scaled by the clip's volume, which markers a clip
// draws and which one a point hits, its snap points, the fitting of a thumbnail into the compact
// tile, and the clip menus with their enabling. Plain functions and tables; nothing here paints.
//
// The views' numbers follow the bottom-up convention of their drawing rules (y = 0 at the bottom
// edge); ToWidget turns such a rectangle or point into the widget's top-down coordinates.

#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// A place things snap to: x in the row cell (points) and the timeline time (ms).
struct ClipSnapPoint {
    double position = 0.0;
    double time = 0.0;
    bool operator==(const ClipSnapPoint&) const = default;
};

namespace mediaclip {

// Heights of the main-track video clip's bands (points).
constexpr double kAudioBand = 34.0;
constexpr double kNameBar = 15.0;
constexpr double kBandMiddle = 17.0;
// The band a tabbed clip keeps along its top edge.
constexpr double kTabBand = 10.0;
// A marker's rectangle on a clip: 6 points left of its time, 12 wide.
constexpr double kMarkerLead = 6.0;
constexpr double kMarkerWidth = 12.0;
// Markers this close to a clip's ends are neither drawn nor hit.
constexpr double kMarkerEdgeMs = 0.001;
// At or below this volume a waveform is a flat line; this close to 1 it is drawn unscaled.
constexpr double kSilentVolume = 0.05;
constexpr double kUnityTolerance = 0.001;

// Converts a length in milliseconds to points (the row cell's ruler).
using PixelsFromMsec = std::function<double(double)>;

// A bottom-up rectangle or point in a widget of height h, top-down.
QRectF ToWidget(const QRectF& bottomUp, double height);
QPointF ToWidget(const QPointF& bottomUp, double height);
// The transform that turns bottom-up coordinates of a widget of height h into top-down ones.
QTransform BottomUpToWidget(double height);

// ---- waveforms ----

struct WaveformInput {
    // The delivered path's bounds; empty when there is no path.
    QRectF pathBounds;
    // pixelsFromMsec of the wave's start and of its span (ms → points).
    double startPx = 0.0;
    double spanPx = 0.0;
    double durationMs = 0.0;
    double volume = 1.0;
    // The line the volume scales about (bottom-up y).
    double middle = kBandMiddle;
    // The dirty rectangle's x and width: the flat line of a silent clip spans them.
    double dirtyX = 0.0;
    double dirtyWidth = 0.0;
};

struct WaveformPlan {
    // Maps path coordinates to the view's bottom-up ones.
    QTransform transform;
    // Set for a silent clip: the line (path coordinates) stroked in place of the path.
    std::optional<QLineF> flatLine;
};

// The path is moved to its start; a path wider than 1 point is stretched to the wave's span; a
// volume above kSilentVolume scales it about `middle` unless it is 1 within kUnityTolerance; at
// or below kSilentVolume the path is replaced by a line at `middle` across the dirty rectangle.
// A span of 0 or less: moved only.
WaveformPlan PlanWaveform(const WaveformInput& in);

// ---- markers ----

// A marker at this time (ms from the clip's start) is drawn and hit: not at the clip's very ends.
bool MarkerDrawn(double timeMs, double clipDurationMs);
// The bottom-up rectangle of a marker at `timeMs` with the given height.
QRectF MarkerRect(double timeMs, double height, const PixelsFromMsec& pixels);
// The index of the first drawn marker whose rectangle of `height` holds the bottom-up point.
std::optional<std::size_t> MarkerAt(const std::vector<double>& timesMs, double clipDurationMs, const QPointF& point,
                                    double height, const PixelsFromMsec& pixels);
// The clip's snap points: its two ends, then every marker (none skipped).
std::vector<ClipSnapPoint> ClipSnapPoints(double frameX, double frameWidth, double startMs, double endMs,
                                          const std::vector<double>& markerTimesMs, const PixelsFromMsec& pixels);

// ---- compact tile ----

// `picture` fitted into `box` keeping its aspect ratio, centred; the box when the picture is empty.
QRectF AspectFit(const QRectF& box, const QSizeF& picture);

// ---- menus ----

// Tags of the clip menus.
enum MenuTag : int {
    kTagSeparator = 0,
    kTagPlayTimeline = 1000,
    kTagPlayClip = 1001,
    kTagCopy = 1002,
    kTagCut = 1003,
    kTagPaste = 1004,
    kTagRippleDelete = 1005,
    kTagDelete = 1006,
    kTagSplit = 1007,
    kTagSplitFromMarker = 1008,
    kTagMoveMarkerToTimeline = 1010,
    kTagAddMarkerInClip = 1011,
    kTagDeleteMarker = 1012,
    kTagDeleteClipMarkers = 1013,
    kTagAddMarkerInTimeline = 1014,
    kTagBringToFront = 1015,
    kTagSendToBack = 1016,
    kTagBringForward = 1017,
    kTagSendBackward = 1018,
    // The video clip's audio commands.
    kTagDetachAudio = 2000,
    kTagReloadAudio = 2001,
    kTagMute = 2002,
    kTagMoveForward = 2003,
    kTagMoveBack = 2004,
    // The audio clip's own two.
    kTagAudioMute = 2000,
    kTagAudioEditor = 2001,
};

struct MenuEntry {
    int tag = kTagSeparator;  // separator
    const char* key = nullptr;  // the English title, translated when the menu is built
    bool operator==(const MenuEntry& other) const;
};

enum class ClipMenuKind { Video, Overlay, Audio };

// The menu of a right click on a marker (the same on every media clip).
const std::vector<MenuEntry>& MarkerMenu();
// The menu of a right click elsewhere on the clip.
const std::vector<MenuEntry>& ClipMenuEntries(ClipMenuKind kind);

// What the clip answers when its menu opens (t: the row cell's play-head time).
struct ClipMenuState {
    bool canDetachAudio = false;
    bool canResetAudio = false;
    bool canMute = false;
    bool mute = false;
    bool canSwapPrevious = false;
    bool canSwapNext = false;
    bool canSplitAtPlayhead = false;
    bool canAddClipMarker = false;
    bool canAddTimelineMarker = false;
    // Of the marker the menu was opened on.
    bool canSplitFromMarker = false;
};

enum class ItemEnabling { Enabled, Disabled, Base };
struct ItemValidation {
    // Base: the clip view's own copy, cut, paste and layer-order validation decides.
    ItemEnabling enabling = ItemEnabling::Enabled;
    std::optional<bool> checked;
};
// How an item of the kind's menus opens.
ItemValidation ValidateItem(ClipMenuKind kind, int tag, const ClipMenuState& state);

}  // namespace mediaclip

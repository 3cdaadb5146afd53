#pragma once
// What the media clip views and the motion editor's strip paint, as plain functions over plain
// scenes: a view fills a scene from its clip data and ruler (cheap: delivered pictures and paths,
// never rebuilt) and hands it to these functions inside its paint hooks. Tests and the benchmark
// paint the same scenes into images.
//
// Scenes are in the widget's top-down coordinates; the drawing rules' bottom-up numbers are turned
// over here. Strips and waveforms draw without antialiasing; a waveform path is drawn through a
// transform (start, stretch to its span, volume about its middle), never rebuilt.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

#include "timeline/MediaClipGeometry.h"

class QPainter;

// A delivered waveform: the path (x in display columns, y running down from 0 at the top of its
// band) and the clip time it starts at and covers (ms).
struct ClipWave {
    QPainterPath path;
    double timeMs = 0.0;
    double durationMs = 0.0;
    // pixelsFromMsec of timeMs and durationMs.
    double startPx = 0.0;
    double spanPx = 0.0;
};

// A delivered picture and the x it is drawn at (the view's points).
struct ClipPicture {
    double x = 0.0;
    QImage image;
};

// Draws one marker flag into a rectangle given bottom-up in a view of height flipHeight (the clip
// view base's flag painter).
using MarkerFlagPainter = void (*)(QPainter& painter, const QRectF& rectUp, double flipHeight);

namespace mediaclip {

// Stroke colours and the other fixed colours of the media clips.
QColor VideoWaveColor();      // 0x73b9ff
QColor AudioWaveColor();      // 0x5D9DDD
QColor StripWaveColor();      // 0x4781BC
QColor MutedWaveColor();      // 0x595959
QColor ClipNameColor();       // 0x4b5873
QColor AudioBandFill();       // 0x1a1a1a
QColor DashedLineGrey();      // the system grey
// The 34 point high pictures of the waveform band ("VEMainTrackAudioBG", "VEMainTrackAudioMuteBG"):
// the program's named images when it has them, else painted ones.
QImage AudioBandImage(bool trackMuted);
// The tab icons of the overlay and audio clips ("clip_video_icon", "clip_audio_icon"), likewise.
QImage ClipTabIcon(bool audio);

// Names and titles are drawn from layouts kept per name (the default); off lays them out afresh
// at each drawing. Both draw the same pixels.
void SetKeptNameLayouts(bool on);

// The look of a clip's audio band from its status (0 audio, 1 no audio stream, 2 muted, 3 no
// audio attribute): 0 becomes 2 on a muted track.
int BandStatus(int audioStatus, bool trackMuted);

// ---- the main-track video clip ----

struct VideoClipScene {
    QSizeF size;            // the view's bounds
    double dirtyX = 0.0;    // the dirty rectangle's x and width
    double dirtyWidth = 0.0;
    double visibleX = 0.0;  // the view's visible rectangle's x
    bool thumbnails = true; // the "VideoTrackSnapShot" setting
    bool selected = false;
    bool trackMuted = false;
    int audioStatus = 0;
    double volume = 1.0;
    QString name;           // last path component
    QImage thumb;           // the compact tile's picture
    std::vector<ClipPicture> pictures;
    std::optional<ClipWave> wave;
    std::vector<double> markerPx;  // the drawn markers' x (pixelsFromMsec of their times)
    MarkerFlagPainter markerFlag = nullptr;
};
QColor VideoBackgroundColor(bool thumbnails);  // 30, 37, 54 / 64, 64, 64
void PaintVideoBackground(QPainter& painter, const VideoClipScene& scene);
void PaintVideoContent(QPainter& painter, const VideoClipScene& scene);

// ---- the overlay track's video clip (a tabbed clip: the top 10 points are its tab band) ----

struct OverlayClipScene {
    QSizeF size;
    double dirtyX = 0.0;
    double dirtyWidth = 0.0;
    bool thumbnails = true;
    QRectF contentFrame;    // the tabbed clip's content frame (top-down)
    QString name;
    QImage thumb;
    std::vector<ClipPicture> pictures;
    std::vector<double> markerPx;
    MarkerFlagPainter markerFlag = nullptr;
};
constexpr double kOverlayPictureOpacity = 0.85;
void PaintOverlayContent(QPainter& painter, const OverlayClipScene& scene);

// ---- the audio clip (a tabbed clip) ----

struct AudioClipScene {
    QSizeF size;
    double dirtyX = 0.0;
    double dirtyWidth = 0.0;
    bool thumbnails = true;
    bool selected = false;
    bool trackMuted = false;
    int audioStatus = 0;
    double volume = 1.0;
    QString name;
    QImage thumb;
    std::optional<ClipWave> wave;
    // The clip's outline (the tabbed clip's border path), dimmed on an unselected clip.
    QPainterPath outline;
    std::vector<double> markerPx;
    MarkerFlagPainter markerFlag = nullptr;
};
QColor AudioBackgroundColor(bool thumbnails);  // 0x1F2433 / 64, 64, 64
QColor AudioBorderColor();                     // 0x191D2A
constexpr double kAudioDimAlpha = 0.22;
void PaintAudioContent(QPainter& painter, const AudioClipScene& scene);

// ---- the motion editor's strip and its pointer overlay ----

struct ThumbStripScene {
    QSizeF size;
    double dirtyX = 0.0;
    double dirtyWidth = 0.0;
    double visibleX = 0.0;
    double visibleWidth = 0.0;
    std::optional<double> clipWidth;  // set when the view is longer than the clip
    bool pictureClip = false;
    QImage thumb;                     // a picture clip's picture
    std::vector<ClipPicture> frames;  // other clips' frames
    bool trackMuted = false;
    int audioStatus = 0;
    std::optional<ClipWave> wave;
    QString title;
    std::vector<double> markerPx;     // pixelsFromMsec(fileTime − location)
    MarkerFlagPainter markerFlag = nullptr;
};
QColor StripFrameBandColor();  // 0x1A1A1A
QColor StripTitleBandColor();  // 0x1E2536
void PaintThumbStrip(QPainter& painter, const ThumbStripScene& scene);

struct PointerFlag {
    double x = 0.0;
    bool selected = false;
};
QColor PointerSelectedFlagColor();  // 0x00FF59 at 0.6
QColor PointerFlagColor();          // 0x295ED9 at 0.25
void PaintMotionPointer(QPainter& painter, const QRectF& dirty, double pointerLocation, const std::vector<PointerFlag>& flags);

}  // namespace mediaclip

/*
 * Draws the timeline's clip views for pictures, openers, frozen frames, effects and the drag
 * preview, and builds, enables and runs the context menus of the clips. Drawing starts from the
 * view's size and state, takes thumbnail and name from the clip data, and mostly computes in y-up
 * coordinates that FlipY turns into painter coordinates. A menu passes through menuForEvent,
 * menuWillOpen and contextMenuClicked, where the Run helpers report whether a tag was theirs and
 * the base class gets the rest. Marker and split work goes through one process-wide
 * ClipMarkerAccess, which may be null or replaced, so the helpers test it before use.
 */
#include "timeline/ClipViewKinds.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>
#include <memory>

#include "bridge/AppConfWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "timeline/ClipViewGeometry.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/TimelineClipKinds.h"
#include "timeline/TimelineMediaClips.h"
#include "util/Localize.h"
#include "util/ViewConveniences.h"

namespace {

// The media clip data's marker and split operations, where the media clip data has them.
template <class AV>
concept MediaMarkerApi = requires(AV& clip, const AV& constClip, TimelineBookmarkWrapper* tag, double t, bool b) {
    { constClip.tags() } -> std::convertible_to<std::vector<std::shared_ptr<TimelineBookmarkWrapper>>>;
    { constClip.canSplitAtPos(t) } -> std::convertible_to<bool>;
    // The calls that change the clip only have to compile and their results are ignored, whereas
    // the queries must convert to bool.
    clip.splitAtPos(t);
    { constClip.canAddTagAtTime(t, b) } -> std::convertible_to<bool>;
    clip.addTagAtTime(t, b);
    { constClip.canSplitFromTag(tag) } -> std::convertible_to<bool>;
    clip.splitFromTag(tag);
    clip.transformToTimeline(tag);
    clip.deleteTag(tag);
};

// Adapts media clip data of type AV to the ClipMarkerAccess interface. A clip that is null or of
// another type has no markers, answers false to the queries and ignores the changes, so callers
// need not check the type first.
template <class AV>
class MediaMarkerAccess : public ClipMarkerAccess {
public:
    // Skips null entries in the tag list. The pointer from tag.get() does not extend the marker's
    // life, so a result should be used while the clip still holds its tags.
    std::vector<ClipMarker> markers(const TimelineClipData* clip) const override {
        std::vector<ClipMarker> out;
        if (const AV* av = Of(clip)) {
            for (const auto& tag : av->tags()) {
                if (tag) {
                    out.push_back({tag->time(), tag.get()});
                }
            }
        }
        return out;
    }
    bool canSplitAtPos(const TimelineClipData* clip, double t) const override {
        const AV* av = Of(clip);
        return av != nullptr && av->canSplitAtPos(t);
    }
    void splitAtPos(TimelineClipData* clip, double t) override {
        if (AV* av = Of(clip)) {
            av->splitAtPos(t);
        }
    }
    bool canAddTagAtTime(const TimelineClipData* clip, double t, bool inTimeline) const override {
        const AV* av = Of(clip);
        return av != nullptr && av->canAddTagAtTime(t, inTimeline);
    }
    void addTagAtTime(TimelineClipData* clip, double t, bool inTimeline) override {
        if (AV* av = Of(clip)) {
            av->addTagAtTime(t, inTimeline);
        }
    }
    // The marker arrives as a plain QObject because menu items carry it that way. The cast rejects
    // null and objects of another class, which disables the item.
    bool canSplitFromTag(const TimelineClipData* clip, QObject* marker) const override {
        const AV* av = Of(clip);
        auto* tag = qobject_cast<TimelineBookmarkWrapper*>(marker);
        return av != nullptr && tag != nullptr && av->canSplitFromTag(tag);
    }
    void splitFromTag(TimelineClipData* clip, QObject* marker) override {
        AV* av = Of(clip);
        if (auto* tag = qobject_cast<TimelineBookmarkWrapper*>(marker); av != nullptr && tag != nullptr) {
            av->splitFromTag(tag);
        }
    }
    void transformToTimeline(TimelineClipData* clip, QObject* marker) override {
        AV* av = Of(clip);
        if (auto* tag = qobject_cast<TimelineBookmarkWrapper*>(marker); av != nullptr && tag != nullptr) {
            av->transformToTimeline(tag);
        }
    }
    void deleteTag(TimelineClipData* clip, QObject* marker) override {
        AV* av = Of(clip);
        auto* tag = qobject_cast<TimelineBookmarkWrapper*>(marker);
        // Null deletes every marker of the clip; an object that is no marker deletes nothing.
        if (av != nullptr && (marker == nullptr || tag != nullptr)) {
            // For a null marker the cast gives null as well, so null itself reaches the clip data
            // as the request to delete them all.
            av->deleteTag(tag);
        }
    }

private:
    // The cast back to non-const lets one helper serve both kinds of method; the const methods
    // store the result as const AV*, so they still cannot change the clip. qobject_cast gives null
    // for a null clip.
    static AV* Of(const TimelineClipData* clip) { return qobject_cast<AV*>(const_cast<TimelineClipData*>(clip)); }
};

// The process's default access: over the media clip data when it offers the operations.
template <class AV>
ClipMarkerAccess* DefaultMarkerAccess() {
    // The branch not chosen is never instantiated, so AV may lack the operations and the code
    // still compiles. The function-local static gives one shared object per AV that stays valid
    // while the process runs.
    if constexpr (MediaMarkerApi<AV>) {
        static MediaMarkerAccess<AV> access;
        return &access;
    } else {
        return nullptr;
    }
}

// Null when TimelineAVClip does not meet MediaMarkerApi and nothing was installed, so each use
// tests it.
ClipMarkerAccess* gMarkerAccess = DefaultMarkerAccess<TimelineAVClip>();
// Not owned; ClipSnapshotsShown reads it for a clip that is not connected to an app.
AppConfWrapper* gDetachedSettings = nullptr;

QColor Grey64() {
    return QColor::fromRgb(64, 64, 64);
}

// Where a marker time of the clip lies from the view's left edge (points).
double MarkerX(const LTimelineClipView& view, double timeMs) {
    // The row's ruler decides the position when there is one, so flags follow the current scale.
    // Without it the time is spread over the frame's width: 2500 ms of a 10000 ms clip 400 points
    // wide lies at 100. A duration of zero gives 0 and avoids the division.
    if (LTimelineTableCellView* cell = view.tableCellView()) {
        if (LTimelineRulerView* ruler = cell->rulerView()) {
            return ruler->pixelsFromMsec(timeMs);
        }
    }
    const double duration = view.duration();
    return duration > 0.0 ? timeMs / duration * view.frame().width() : 0.0;
}

// The play-head time for split and add-marker items, read anew at each call; a view outside a row
// cell gets 0.
double MarkerTimeInTimeline(const LTimelineClipView& view) {
    LTimelineTableCellView* cell = view.tableCellView();
    return cell != nullptr ? cell->rulerMarkerTime() : 0.0;
}

QFont SystemFont(double pixels, bool bold = false) {
    QFont font = QApplication::font();
    font.setPixelSize(static_cast<int>(pixels));
    font.setBold(bold);
    return font;
}

QString LastPathComponent(const QString& name) {
    if (name.isEmpty()) {
        return {};
    }
    // A name ending in a slash has no file name part, so it is kept whole: "clips/cat.png" gives
    // "cat.png", while "clips/" stays "clips/".
    const QString last = QFileInfo(name).fileName();
    return last.isEmpty() ? name : last;
}

// Tests a box 12 points wide over the view's full height, centred on the marker: one at x = 100 is
// hit from 94 to 106. Where boxes overlap, the first marker in the list wins.
std::optional<ClipMarker> MarkerAt(const LTimelineClipView& view, const TimelineClipData* clip, QPointF boundsPoint) {
    for (const ClipMarker& marker : ClipMarkersOf(clip)) {
        if (!clipgeo::MarkerVisible(marker.time, view.duration())) {
            continue;
        }
        const double x = MarkerX(view, marker.time) - 6.0;
        if (clipgeo::PointInRect(boundsPoint, QRectF(x, 0.0, 12.0, view.bounds().height()))) {
            return marker;
        }
    }
    return std::nullopt;
}

// Uses the same visibility test and 12 point width as MarkerAt, so a flag can be clicked where it
// is drawn. Change both together.
void DrawMarkersOf(QPainter& painter, const LTimelineClipView& view, const TimelineClipData* clip, double flagHeight) {
    for (const ClipMarker& marker : ClipMarkersOf(clip)) {
        if (!clipgeo::MarkerVisible(marker.time, view.duration())) {
            continue;
        }
        const double x = MarkerX(view, marker.time) - 6.0;
        DrawMarkerFlag(painter, QRectF(x, 0.0, 12.0, flagHeight), view.bounds().height());
    }
}

// The marker items' enabling and actions shared by the picture clip and the picture overlay clip.
void EnableMarkerItems(QMenu& menu, TimelineClipData* clip, double t) {
    ClipMarkerAccess* access = gMarkerAccess;
    // The last argument chooses the target: false adds the marker to the clip, true to the
    // timeline. RunMarkerItem passes the same values, so the enabled state answers for the action
    // that will run.
    ClipMenu::Enable(menu, ClipMenuTag::kAddMarkerInClip, access != nullptr && clip != nullptr && access->canAddTagAtTime(clip, t, false));
    ClipMenu::Enable(menu, ClipMenuTag::kAddMarkerInTimeline, access != nullptr && clip != nullptr && access->canAddTagAtTime(clip, t, true));
    // This item is present only in the menu opened on a marker, and the marker to ask about is the
    // object stored on the item.
    if (QAction* split = ClipMenu::Find(menu, ClipMenuTag::kSplitFromMarker)) {
        split->setEnabled(access != nullptr && clip != nullptr && access->canSplitFromTag(clip, ClipMenu::ObjectOf(split)));
    }
}

// Runs a marker item; false for tags that are not marker items.
bool RunMarkerItem(QAction* item, TimelineClipData* clip, double t) {
    ClipMarkerAccess* access = gMarkerAccess;
    const int tag = ClipMenu::TagOf(item);
    // The first switch only decides whether the tag is a marker item. It comes before the null
    // checks so that a marker item without a clip or access counts as handled and is not passed on
    // to another handler.
    switch (tag) {
    case ClipMenuTag::kSplitFromMarker:
    case ClipMenuTag::kMoveToTimeline:
    case ClipMenuTag::kAddMarkerInClip:
    case ClipMenuTag::kDeleteMarker:
    case ClipMenuTag::kDeleteMarkersInClip:
    case ClipMenuTag::kAddMarkerInTimeline: break;
    default: return false;
    }
    if (access == nullptr || clip == nullptr) {
        return true;
    }
    QObject* marker = ClipMenu::ObjectOf(item);
    switch (tag) {
    case ClipMenuTag::kSplitFromMarker: access->splitFromTag(clip, marker); break;
    case ClipMenuTag::kMoveToTimeline: access->transformToTimeline(clip, marker); break;
    case ClipMenuTag::kAddMarkerInClip: access->addTagAtTime(clip, t, false); break;
    case ClipMenuTag::kDeleteMarker: access->deleteTag(clip, marker); break;
    // Passing null means every marker of the clip, so the item's own object is left out here.
    case ClipMenuTag::kDeleteMarkersInClip: access->deleteTag(clip, nullptr); break;
    case ClipMenuTag::kAddMarkerInTimeline: access->addTagAtTime(clip, t, true); break;
    default: break;
    }
    return true;
}

void EnableSwapItems(QMenu& menu, TimelineClipData* clip) {
    // Moving forward swaps with the previous clip and moving back with the next one; RunSwapItem
    // uses the same pairing.
    ClipMenu::Enable(menu, ClipMenuTag::kMoveForward, clip != nullptr && clip->canSwapItem(TimelineClipData::kSwapPrevious));
    ClipMenu::Enable(menu, ClipMenuTag::kMoveBack, clip != nullptr && clip->canSwapItem(TimelineClipData::kSwapNext));
}

bool RunSwapItem(QAction* item, TimelineClipData* clip) {
    const int tag = ClipMenu::TagOf(item);
    // Other tags return false so that the caller can try the next handler. A swap tag returns true
    // even for a null clip, which keeps it from the base class.
    if (tag != ClipMenuTag::kMoveForward && tag != ClipMenuTag::kMoveBack) {
        return false;
    }
    if (clip != nullptr) {
        clip->swapItem(tag == ClipMenuTag::kMoveForward ? TimelineClipData::kSwapPrevious : TimelineClipData::kSwapNext);
    }
    return true;
}

// The thumbnail of the effect and opener overlay kinds: at (1, 0) y-up, the body's height.
double DrawLeadingThumb(QPainter& painter, const LTimelineClipView& view, const QImage& thumb) {
    // Returning 0 tells the caller that no room is taken, and the height test also protects the
    // division below.
    if (thumb.isNull() || thumb.height() <= 0) {
        return 0.0;
    }
    // The tab strip is left out of the height and the width follows the picture's proportions: a
    // 160 by 90 thumbnail in a body 45 points high becomes 80 wide. The returned width does not
    // include the 1 point offset at the left.
    const double h = view.frame().height() - clipgeo::kLapStrip;
    const double w = h * thumb.width() / thumb.height();
    const clipgeo::FlipY flip{view.bounds().height()};
    painter.drawImage(flip.rect(QRectF(1.0, 0.0, w, h)), thumb);
    return w;
}

// Paints an icon in code on a transparent image. A name without a branch below gives a null image,
// which VELapClip::drawBorder takes as having no icon.
QImage DrawIcon(const QString& name) {
    // The prefix settles the size before the shape is known: 12 by 12 for transitions, 13 by 8 for
    // the others. The tab icons are drawn into a 13 by 8 rectangle, so they keep their
    // proportions.
    const bool transition = name.startsWith(QLatin1String("VETransition"));
    QImage image(transition ? QSize(12, 12) : QSize(13, 8), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QColor::fromRgb(230, 230, 230);
    p.setPen(QPen(ink, 1.0));
    if (name == QLatin1String("clip_effect_icon")) {
        QPainterPath star;
        star.moveTo(6.5, 0.5);
        star.lineTo(8.0, 3.0);
        star.lineTo(12.0, 4.0);
        star.lineTo(8.0, 5.0);
        star.lineTo(6.5, 7.5);
        star.lineTo(5.0, 5.0);
        star.lineTo(1.0, 4.0);
        star.lineTo(5.0, 3.0);
        star.closeSubpath();
        p.fillPath(star, ink);
    } else if (name == QLatin1String("clip_video_icon")) {
        // The half-point offset centres the 1 point pen on pixels, so the outline fills 0 to 10 by
        // 0 to 8 with sharp edges.
        p.drawRect(QRectF(0.5, 0.5, 9.0, 7.0));
        QPainterPath lens;
        lens.moveTo(10.0, 4.0);
        lens.lineTo(12.5, 1.5);
        lens.lineTo(12.5, 6.5);
        lens.closeSubpath();
        p.fillPath(lens, ink);
    } else if (name == QLatin1String("clip_text_icon")) {
        p.fillRect(QRectF(3.0, 0.0, 7.0, 1.5), ink);
        p.fillRect(QRectF(5.75, 0.0, 1.5, 8.0), ink);
    } else if (name == QLatin1String("clip_audio_icon")) {
        const double heights[] = {2, 5, 8, 4, 6, 3, 7};
        for (int i = 0; i < 7; ++i) {
            // Each bar is centred in the 8 point height, so one 5 high starts at 1.5. Seven bars
            // at a step of 2 end at x = 13, the image's right edge.
            p.fillRect(QRectF(i * 2.0, (8.0 - heights[i]) / 2.0, 1.0, heights[i]), ink);
        }
    } else if (name == QLatin1String("VETransitionLeftIcon") || name == QLatin1String("VETransitionRightIcon")) {
        const bool left = name == QLatin1String("VETransitionLeftIcon");
        QPainterPath arrow;
        if (left) {
            arrow.moveTo(11.0, 6.0);
            arrow.lineTo(3.0, 1.5);
            arrow.lineTo(3.0, 10.5);
        } else {
            arrow.moveTo(1.0, 6.0);
            arrow.lineTo(9.0, 1.5);
            arrow.lineTo(9.0, 10.5);
        }
        arrow.closeSubpath();
        p.fillPath(arrow, ink);
    } else {
        return {};
    }
    return image;
}


// The picture kinds (main track and overlay): the thumbnail in its box, then the file's name.
void DrawPictureAndName(QPainter& painter, const LTimelineClipView& view, const TimelineClipData* clip, const QRectF& boxUp,
                        double opacity) {
    const double H = view.bounds().height();
    const QImage thumb = clip != nullptr ? clip->thumb() : QImage();
    // The label's start depends on this result, so the thumbnail has to be drawn first. Without a
    // thumbnail it is the box's right edge: a box at 2 and 60 wide puts the label at 62 + 5 = 67.
    const double right = clipkinds::DrawThumbBox(painter, boxUp, H, thumb, opacity, true);
    const QString name = LastPathComponent(clip != nullptr ? clip->name() : QString());
    if (!name.isEmpty()) {
        const QFont font = SystemFont(13);
        const double textHeight = QFontMetricsF(font).height();
        // Centres the text in y-up terms: a height of 60 and text 16 high leave 22 below it.
        clipkinds::DrawLabel(painter, name, font, right + 5.0, (H - textHeight) / 2.0, H, clipkinds::LabelRight(view));
    }
}

// The picture kinds' split item (its tag differs by track) and marker items at the play-head.
void EnablePictureItems(QMenu& menu, TimelineClipData* clip, double t, int splitTag) {
    // The split tag is a parameter because the overlay clip uses kMoveForward for its split item,
    // while the main track clip uses kSplitPicture.
    ClipMenu::Enable(menu, splitTag, gMarkerAccess != nullptr && clip != nullptr && gMarkerAccess->canSplitAtPos(clip, t));
    EnableMarkerItems(menu, clip, t);
}

// Runs the picture kinds' marker and split items; false for other tags.
bool RunPictureItem(QAction* item, TimelineClipData* clip, double t, int splitTag) {
    // Marker items are tried first and then the one split tag. Once a tag matches, the result is
    // true even if no clip or access is there to act on.
    if (RunMarkerItem(item, clip, t)) {
        return true;
    }
    if (ClipMenu::TagOf(item) != splitTag) {
        return false;
    }
    if (gMarkerAccess != nullptr && clip != nullptr) {
        gMarkerAccess->splitAtPos(clip, t);
    }
    return true;
}
}  // namespace

// The pointer is only borrowed: the settings must outlive their use here, or be replaced by null
// before they go.
void SetDetachedClipSettings(AppConfWrapper* settings) {
    gDetachedSettings = settings;
}

// Null restores the default access rather than turning markers off. A given object is not owned
// and must stay alive until it is replaced.
void SetClipMarkerAccess(ClipMarkerAccess* access) {
    gMarkerAccess = access != nullptr ? access : DefaultMarkerAccess<TimelineAVClip>();
}

ClipMarkerAccess* GetClipMarkerAccess() {
    return gMarkerAccess;
}

// The common entry for drawing and hit testing; no clip or no access reads as no markers, so
// callers can loop over the result without a check.
std::vector<ClipMarker> ClipMarkersOf(const TimelineClipData* clip) {
    if (gMarkerAccess == nullptr || clip == nullptr) {
        return {};
    }
    return gMarkerAccess->markers(clip);
}

QImage TimelineClipIconNamed(const QString& name) {
    // Each name is drawn once, and the null image of an unknown name is kept too. The table has no
    // lock, so calls must come from one thread at a time.
    static QHash<QString, QImage> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        it = cache.insert(name, DrawIcon(name));
    }
    return *it;
}

bool ClipSnapshotsShown(const TimelineClipData* clip) {
    TimelineWrapper* timeline = clip != nullptr ? clip->timeline() : nullptr;
    VideoEditorAppWrapper* app = timeline != nullptr ? timeline->app() : nullptr;
    // The detached settings count only when the chain from clip to timeline to app breaks. An app
    // that returns null settings does not fall back to them; the answer is then true, the default.
    AppConfWrapper* settings = app != nullptr ? app->appSetting() : gDetachedSettings;
    if (settings == nullptr) {
        return true;
    }
    return settings->getConfigureValue(QStringLiteral("VideoTrackSnapShot"), AppConfWrapper::kBool).toBool();
}

// ---- shared drawing ----

double clipkinds::DrawThumbBox(QPainter& painter, const QRectF& boxUp, double flipHeight, const QImage& thumb, double opacity,
                               bool fillBlack) {
    // The box comes in y-up and is flipped about flipHeight. The returned right edge is that of
    // the picture as drawn, not of the box, so a label sits close to a narrow thumbnail.
    const clipgeo::FlipY flip{flipHeight};
    if (fillBlack) {
        painter.fillRect(flip.rect(boxUp), Qt::black);
    }
    if (thumb.isNull()) {
        return boxUp.x() + boxUp.width();
    }
    const QRectF drawn = clipgeo::FitInto(boxUp, thumb.size());
    painter.save();
    // The opacity applies to the thumbnail alone; the black fill above is opaque, so a lower value
    // darkens the picture. Save and restore keep the setting from later drawing.
    painter.setOpacity(opacity);
    painter.drawImage(flip.rect(drawn), thumb);
    painter.restore();
    return drawn.x() + drawn.width();
}

void clipkinds::DrawLabel(QPainter& painter, const QString& text, const QFont& font, double x, double yUp, double flipHeight,
                          double right) {
    const QFontMetricsF metrics(font);
    // The room runs from x to the right limit, and text that shrinks to nothing is not drawn.
    const QString shown = ElidedToRoom(text, metrics, right - x);
    if (shown.isEmpty()) {
        return;
    }
    // Turns the y-up bottom of the text into a painter top. With flipHeight 60, yUp 22 and text 16
    // high, top is 22. drawText wants the baseline, so the ascent is added below.
    const double top = flipHeight - yUp - metrics.height();
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(x, top + metrics.ascent()), shown);
    painter.restore();
}

double clipkinds::LabelRight(const LTimelineClipView& view) {
    return view.bounds().width() - 4.0;
}

// ---- menus ----

std::vector<int> clipkinds::MarkerMenuTags() {
    using namespace ClipMenuTag;
    // These items act on the marker under the pointer, which menuForEvent hands to ClipMenu::Build
    // together with this list.
    return {kMoveToTimeline, kSplitFromMarker, kSeparator, kDeleteMarker, kDeleteMarkersInClip};
}

std::vector<int> clipkinds::ImageClipMenuTags() {
    using namespace ClipMenuTag;
    return {kPlayClip, kPlayTimeline, kSeparator, kMoveForward, kMoveBack, kSeparator, kSplitPicture, kAddMarkerInClip,
            kAddMarkerInTimeline, kSeparator, kCopy, kCut, kPaste, kDelete};
}

std::vector<int> clipkinds::ImageOverlayMenuTags() {
    using namespace ClipMenuTag;
    // kMoveForward serves as the split item in this menu: VEImageOverlayClip changes its text and
    // handles it as a split. Adding kSplitPicture or treating the tag as a swap would break that
    // pairing.
    return {kPlayClip, kPlayTimeline, kSeparator, kBringToFront, kBringForward, kSendBackward, kSendToBack, kSeparator, kMoveForward,
            kAddMarkerInClip, kAddMarkerInTimeline, kSeparator, kCopy, kCut, kPaste, kDelete, kRippleDelete};
}

std::vector<int> clipkinds::EffectMenuTags() {
    using namespace ClipMenuTag;
    return {kPlayClip, kPlayTimeline, kSeparator, kBringToFront, kBringForward, kSendBackward, kSendToBack, kSeparator, kCopy, kCut, kPaste,
            kDelete, kRippleDelete};
}

std::vector<int> clipkinds::FreezeMenuTags() {
    using namespace ClipMenuTag;
    return {kPlayClip, kPlayTimeline, kSeparator, kMoveForward, kMoveBack, kSeparator, kCopy, kCut, kPaste, kDelete, kRippleDelete};
}

std::vector<int> clipkinds::OpenerMenuTags() {
    using namespace ClipMenuTag;
    return {kPlayClip, kPlayTimeline, kSeparator, kMoveForward, kMoveBack, kSeparator, kCopy, kCut, kPaste, kDelete};
}

std::vector<int> clipkinds::TextMenuTags() {
    // Text clips share the effect list, so a change there changes this menu too.
    return EffectMenuTags();
}

// ---- tabbed clips ----

VELapClip::VELapClip(TimelineClipData* clip, QWidget* parent) : VEResClipView(clip, parent) {}

// The icon, the outline and the hit test all read lapOffset_, so one update moves the whole tab
// together.
void VELapClip::updateLapOffset(double offset) {
    if (offset != lapOffset_) {
        lapOffset_ = offset;
        // The tabs move at every change of scale: repainted where the view is realised after it.
        refresh();
    }
}

// Takes the strip off the top and leaves the bottom edge in place, since y grows by as much as the
// height shrinks.
void VELapClip::setDisplayFrame(const QRectF& frame) {
    VEResClipView::setDisplayFrame(QRectF(frame.x(), frame.y() + clipgeo::kLapStrip, frame.width(), frame.height() - clipgeo::kLapStrip));
}

QRectF VELapClip::contentFrame() const {
    // In y-up terms the body starts at 0 and the strip lies above it. The sides lose 2 points
    // each, so bounds 100 wide leave 96.
    const QRectF b = bounds();
    return {2.0, 0.0, b.width() - 4.0, b.height() - clipgeo::kLapStrip};
}

QColor VELapClip::backgroundColor() const {
    return Grey64();
}

void VELapClip::drawBorder(QPainter& painter, const QRectF& dirty) {
    const QImage icon = lapIcon();
    if (!icon.isNull()) {
        const clipgeo::FlipY flip{bounds().height()};
        // The icon rests on the body's top edge inside the strip and follows the tab's offset. It
        // is painted before the base border, which therefore lies on top.
        painter.drawImage(flip.rect(QRectF(lapOffset_ + 1.0, bounds().height() - clipgeo::kLapStrip, 13.0, 8.0)), icon);
    }
    VEResClipView::drawBorder(painter, dirty);
}

void VELapClip::resetCursorRects() {
    std::vector<QRectF> rects;
    // Only a selected clip at rest gets cursor zones. In other states the empty list is still
    // passed on, which replaces zones set earlier.
    if (selected() && !moving()) {
        const clipgeo::FlipY flip{bounds().height()};
        for (const QRectF& zone : clipgeo::CursorZones(bounds(), false, clipgeo::kLapStrip)) {
            rects.push_back(flip.rect(zone));
        }
    }
    setCursorRects(std::move(rects));
}

namespace {
// A row cell point (y down) flipped about the frame, so the frame keeps its place (y up).
QPointF FlipAboutFrame(QPointF p, const QRectF& frame) {
    // Mirrors y about the frame's middle so that the clipgeo tests can work in y-up. For a frame
    // at y = 100 and 40 high, 110 becomes 240 - 110 = 130, and the edges 100 and 140 change
    // places.
    return {p.x(), 2.0 * frame.y() + frame.height() - p.y()};
}
}  // namespace

int VELapClip::clickPointCanResize(QPointF cellPoint) const {
    return clipgeo::ResizeEdge(FlipAboutFrame(cellPoint, frame()), frame(), clipgeo::kLapStrip);
}

bool VELapClip::mouseInRect(QPointF cellPoint, const QRectF& frame) const {
    // Uses the frame passed in, not the view's own, for both the flip and the test. The offset is
    // included because the tab's place is part of the clip's shape.
    return clipgeo::LapClipContains(FlipAboutFrame(cellPoint, frame), frame, lapOffset_);
}

QPainterPath VELapClip::borderPath(double inset) const {
    return clipgeo::LapBorderPath(bounds(), inset, lapOffset_);
}

void VELapClip::drawResizer(QPainter& painter, const QRectF& dirty) {
    (void)dirty;
    // The height passed excludes the tab strip, so the bars belong to the body only. An empty
    // result means there are no bars to draw.
    const auto bars = clipgeo::ResizerBars(bounds(), clipgeo::kLapHitTab, bounds().height() - clipgeo::kLapStrip);
    if (!bars) {
        return;
    }
    const clipgeo::FlipY flip{bounds().height()};
    painter.save();
    painter.fillRect(flip.rect(bars->left), highlightedBorderColor());
    painter.fillRect(flip.rect(bars->right), highlightedBorderColor());
    painter.setPen(QPen(palette().color(QPalette::Mid), 2.0));
    painter.drawLine(flip.line(bars->leftGrip));
    painter.drawLine(flip.line(bars->rightGrip));
    painter.restore();
}

// ---- the main track's kinds ----

void VEMainTrackKind::drawRect(QPainter& painter, const QRectF& dirty) {
    // The order matters: a clip too narrow for a body gets the narrow mark even while it is
    // dragged, and only wider clips reach the dragging state or the normal drawing.
    if (!clipgeo::DrawsBody(bounds().width())) {
        drawNarrowMark(painter, dirty);
        return;
    }
    if (moving()) {
        drawDraggingState(painter, dirty);
        return;
    }
    VEResClipView::drawRect(painter, dirty);
}

// ---- the picture clip ----

VEImageClip::VEImageClip(TimelineClipData* clip, QWidget* parent) : VEMainTrackKind(clip, parent) {}

QColor VEImageClip::backgroundColor() const {
    // The background depends on the snapshot setting, which is looked up at each call, so a
    // changed setting shows at the next paint.
    return ClipSnapshotsShown(resClip()) ? QColor::fromRgb(30, 37, 54) : Grey64();
}

QColor VEImageClip::normalBorderColor() const {
    return Qt::transparent;
}

void VEImageClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    const double H = bounds().height();
    // The box is as wide as the view is high and leaves 1 point free at top and bottom. Markers
    // are drawn afterwards so that their flags lie over picture and name.
    DrawPictureAndName(painter, *this, resClip(), QRectF(2.0, 1.0, H, H - 2.0), 1.0);
    drawMarkers(painter, dirty, liveZoom);
}

void VEImageClip::drawMarkers(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)dirty, (void)liveZoom;
    DrawMarkersOf(painter, *this, resClip(), markerHeight(bounds().height()));
}

std::optional<ClipMarker> VEImageClip::tagAtPoint(QPointF boundsPoint) const {
    return MarkerAt(*this, resClip(), boundsPoint);
}

std::unique_ptr<QMenu> VEImageClip::menuForEvent(QPointF boundsPoint) {
    // A marker under the pointer takes precedence over the clip. Its object travels with the menu,
    // where RunMarkerItem later finds it through ClipMenu::ObjectOf.
    if (const auto marker = tagAtPoint(boundsPoint)) {
        return ClipMenu::Build(clipkinds::MarkerMenuTags(), marker->object);
    }
    return ClipMenu::Build(clipkinds::ImageClipMenuTags());
}

void VEImageClip::menuWillOpen(QMenu* menu) {
    if (menu == nullptr) {
        return;
    }
    EnablePictureItems(*menu, resClip(), MarkerTimeInTimeline(*this), ClipMenuTag::kSplitPicture);
    EnableSwapItems(*menu, resClip());
    updateBaseMenuState(menu);
}

void VEImageClip::contextMenuClicked(QAction* item) {
    // Each runner returns false only for tags that are not its own, so at most one handler acts.
    // The play-head time is read again at the click, not kept from when the menu opened.
    if (!RunPictureItem(item, resClip(), MarkerTimeInTimeline(*this), ClipMenuTag::kSplitPicture) &&
        !RunSwapItem(item, resClip())) {
        VEResClipView::contextMenuClicked(item);
    }
}

// ---- the opener clip ----

VEOpenerClip::VEOpenerClip(TimelineClipData* clip, QWidget* parent) : VEMainTrackKind(clip, parent) {}

QColor VEOpenerClip::normalBorderColor() const {
    return Grey64();
}

void VEOpenerClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)dirty, (void)liveZoom;
    const double H = bounds().height();
    const QImage thumb = resClip() != nullptr ? resClip()->thumb() : QImage();
    const double right = clipkinds::DrawThumbBox(painter, QRectF(2.0, 1.0, H, H - 2.0), H, thumb, 1.0, true);
    const QString name = resClip() != nullptr ? resClip()->name() : QString();
    // The label needs more than 20 points after 3 are taken from each side, so a clip 26 wide
    // shows none and one 27 wide does.
    if (!name.isNull() && bounds().adjusted(3, 3, -3, -3).width() > 20.0) {
        const QFont font = SystemFont(13, true);
        const double textHeight = QFontMetricsF(font).height();
        clipkinds::DrawLabel(painter, name, font, right + 5.0, (H - textHeight) / 2.0, H, clipkinds::LabelRight(*this));
    }
}

std::unique_ptr<QMenu> VEOpenerClip::menuForEvent(QPointF boundsPoint) {
    (void)boundsPoint;
    return ClipMenu::Build(clipkinds::OpenerMenuTags());
}

void VEOpenerClip::menuWillOpen(QMenu* menu) {
    // The clipboard items stay enabled as made.
    if (menu != nullptr) {
        EnableSwapItems(*menu, resClip());
    }
}

void VEOpenerClip::contextMenuClicked(QAction* item) {
    if (!RunSwapItem(item, resClip())) {
        VEResClipView::contextMenuClicked(item);
    }
}

// ---- the frozen frame ----

VEFreezeVideoClip::VEFreezeVideoClip(TimelineClipData* clip, QWidget* parent) : FrozenFrameMenu<VEMainTrackKind>(clip, parent) {}

QColor VEFreezeVideoClip::normalBorderColor() const {
    return Grey64();
}

// A frozen frame shows no thumbnail, name or markers of its own, so this override is empty on
// purpose of its kind; the rest of the drawing comes from the base classes.
void VEFreezeVideoClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)painter, (void)dirty, (void)liveZoom;
}

// One menu behaviour for frozen frames on the main track and on overlays; Base supplies the view
// it is added to.
template <class Base>
std::unique_ptr<QMenu> FrozenFrameMenu<Base>::menuForEvent(QPointF boundsPoint) {
    (void)boundsPoint;
    return ClipMenu::Build(clipkinds::FreezeMenuTags());
}

template <class Base>
void FrozenFrameMenu<Base>::menuWillOpen(QMenu* menu) {
    if (menu != nullptr) {
        // The explicit this-> is required: Base depends on the template parameter, so an
        // unqualified resClip() would not be looked up there.
        EnableSwapItems(*menu, this->resClip());
        this->updateBaseMenuState(menu);
    }
}

template <class Base>
void FrozenFrameMenu<Base>::contextMenuClicked(QAction* item) {
    if (!RunSwapItem(item, this->resClip())) {
        Base::contextMenuClicked(item);
    }
}

// The member definitions are in this source file, so other files can link only against the
// instances made here. A new Base needs its own line.
template class FrozenFrameMenu<VEMainTrackKind>;
template class FrozenFrameMenu<VELapClip>;

// ---- the drag preview ----

VEPreviewClip::VEPreviewClip(QWidget* parent) : VEResClipView(nullptr, parent, false) {}

// The preview is created without a parent, so the caller has to give it one or delete it. It has
// no ordinary clip data; times and shape come from tempClip_, and visibleWidth sets the limit in
// maxLength.
VEPreviewClip* VEPreviewClip::slicePreview(TimelineTempClip* tempClip, double visibleWidth) {
    auto* preview = new VEPreviewClip(nullptr);
    preview->tempClip_ = tempClip;
    preview->visibleWidth_ = visibleWidth;
    return preview;
}

void VEPreviewClip::setRulerView(LTimelineRulerView* ruler) {
    ruler_ = ruler;
}

TimelineTempClip* VEPreviewClip::tempClip() const {
    return tempClip_.data();
}

// The ruler of the row that holds the preview comes first. The one from setRulerView serves while
// the preview is in no row.
LTimelineRulerView* VEPreviewClip::ruler() const {
    if (LTimelineTableCellView* cell = tableCellView()) {
        if (LTimelineRulerView* r = cell->rulerView()) {
            return r;
        }
    }
    return ruler_.data();
}

double VEPreviewClip::maxLength() const {
    LTimelineRulerView* r = ruler();
    // Limits the preview to twice the visible width: 800 points at 10 ms per point give 16000 ms.
    // Without a ruler, infinity makes the std::min calls keep the clip's own length.
    return r != nullptr ? r->msecFromPixels(2.0 * visibleWidth_) : std::numeric_limits<double>::infinity();
}

TimelineClipData* VEPreviewClip::representedMedia() const {
    return tempClip_.data();
}

double VEPreviewClip::startTime() const {
    return tempClip_ ? tempClip_->start() : 0.0;
}

double VEPreviewClip::endTime() const {
    // Capped like duration(), so the two agree: a clip from 5000 to 65000 ms with a limit of 16000
    // ends at 21000. Once the temporary clip is gone, the times are 0.
    return tempClip_ ? std::min(tempClip_->end(), tempClip_->start() + maxLength()) : 0.0;
}

double VEPreviewClip::duration() const {
    return tempClip_ ? std::min(tempClip_->duration(), maxLength()) : 0.0;
}

void VEPreviewClip::drawRect(QPainter& painter, const QRectF& dirty) {
    const QRectF b = bounds();
    const clipgeo::FlipY flip{b.height()};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(0.7f, 0.7f, 0.7f, 0.8f), 1.0));
    const QColor fill = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.3f);
    QPainterPath path;
    // The temporary clip selects one of three shapes: a low rounded box for a transition, one box
    // per part for several durations, and otherwise a single box.
    if (tempClip_ && tempClip_->transitionClip()) {
        const QRectF inset = b.adjusted(1.0, 1.0, -1.0, -1.0);
        // The box starts 30 points above the bottom and is 35 lower than the inset height: bounds
        // 60 high give 58 - 35 = 23, so it spans 30 to 53.
        path.addRoundedRect(flip.rect(QRectF(inset.x(), 30.0, inset.width(), inset.height() - 35.0)), 3.0, 3.0);
    } else if (tempClip_ && tempClip_->durations().size() > 1) {
        LTimelineRulerView* r = ruler();
        double x = 1.0;
        for (double d : tempClip_->durations()) {
            const double w = r != nullptr ? r->pixelsFromMsec(d) : 0.0;
            // Each box is 3 points narrower than its part, and the next starts 1 point before the
            // part's end. A first part 100 wide covers 1 to 98 and the second begins at 100,
            // leaving a gap of 2.
            path.addRect(flip.rect(QRectF(x, 1.0, w - 3.0, dirty.height() - 2.0)));
            x = x + w - 1.0;
        }
    } else {
        // The inset is equal on all sides, so flipping would change nothing.
        path.addRect(b.adjusted(1.0, 1.0, -1.0, -1.0));
    }
    painter.drawPath(path);
    // The translucent fill goes over the outline, tinting the inner half of the pen's line.
    painter.fillPath(path, fill);
    painter.restore();
}

// ---- the picture overlay clip ----

VEImageOverlayClip::VEImageOverlayClip(TimelineClipData* clip, QWidget* parent) : VELapClip(clip, parent) {}

QImage VEImageOverlayClip::lapIcon() const {
    return TimelineClipIconNamed(QStringLiteral("clip_video_icon"));
}

void VEImageOverlayClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    const double H = bounds().height();
    // The smaller box ends 11 points below the view's top, to keep clear of the tab. At 0.85 over
    // the black fill a channel value of 200 appears as about 170.
    DrawPictureAndName(painter, *this, resClip(), QRectF(2.0, 1.0, H - 10.0, H - 12.0), 0.85);
    drawMarkers(painter, dirty, liveZoom);
}

void VEImageOverlayClip::drawMarkers(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)dirty, (void)liveZoom;
    // The flags get the body's height without the tab strip.
    DrawMarkersOf(painter, *this, resClip(), bounds().height() - clipgeo::kLapStrip);
}

std::optional<ClipMarker> VEImageOverlayClip::tagAtPoint(QPointF boundsPoint) const {
    return MarkerAt(*this, resClip(), boundsPoint);
}

std::unique_ptr<QMenu> VEImageOverlayClip::menuForEvent(QPointF boundsPoint) {
    if (const auto marker = tagAtPoint(boundsPoint)) {
        return ClipMenu::Build(clipkinds::MarkerMenuTags(), marker->object);
    }
    auto menu = ClipMenu::Build(clipkinds::ImageOverlayMenuTags());
    // 1020 is "Split" on this clip.
    if (QAction* split = ClipMenu::Find(*menu, ClipMenuTag::kMoveForward)) {
        split->setText(LocalizedString(QStringLiteral("Split")));
    }
    return menu;
}

void VEImageOverlayClip::menuWillOpen(QMenu* menu) {
    if (menu == nullptr) {
        return;
    }
    // 1020 is "Split" on this clip.
    EnablePictureItems(*menu, resClip(), MarkerTimeInTimeline(*this), ClipMenuTag::kMoveForward);
    updateBaseMenuState(menu);
}

void VEImageOverlayClip::contextMenuClicked(QAction* item) {
    // RunSwapItem is left out because it would read kMoveForward as a move to the previous clip,
    // while here the tag splits.
    if (!RunPictureItem(item, resClip(), MarkerTimeInTimeline(*this), ClipMenuTag::kMoveForward)) {
        VELapClip::contextMenuClicked(item);
    }
}

// ---- the opener overlay clip ----

VEOpenerOverlayClip::VEOpenerOverlayClip(TimelineClipData* clip, QWidget* parent) : VELapClip(clip, parent) {}

QImage VEOpenerOverlayClip::lapIcon() const {
    return TimelineClipIconNamed(QStringLiteral("clip_video_icon"));
}

void VEOpenerOverlayClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)dirty, (void)liveZoom;
    const QImage thumb = resClip() != nullptr ? resClip()->thumb() : QImage();
    const double w = DrawLeadingThumb(painter, *this, thumb);
    const QString name = resClip() != nullptr ? resClip()->name() : QString();
    const QRectF r = bounds().adjusted(3.0, 3.0, -3.0, -3.0);
    if (name.isNull() || !(r.width() > 20.0)) {
        return;
    }
    const QFont font = SystemFont(13, true);
    const QFontMetricsF metrics(font);
    // Without a thumbnail the name is centred but never starts left of the inset: with bounds 200
    // wide and text 94 wide, x is 3 + (194 - 94) / 2 = 53. With one, it starts 5 points after the
    // thumbnail's width.
    const double x = thumb.isNull() ? std::max(r.x(), r.x() + (r.width() - metrics.horizontalAdvance(name)) / 2.0) : w + 5.0;
    clipkinds::DrawLabel(painter, name, font, x, (r.height() - metrics.height()) / 2.0, bounds().height(), clipkinds::LabelRight(*this));
}

std::unique_ptr<QMenu> VEOpenerOverlayClip::menuForEvent(QPointF boundsPoint) {
    (void)boundsPoint;
    return ClipMenu::Build(clipkinds::EffectMenuTags());
}

void VEOpenerOverlayClip::menuWillOpen(QMenu* menu) {
    updateBaseMenuState(menu);
}

// ---- the frozen frame overlay ----

VEFreezeOverlayClip::VEFreezeOverlayClip(TimelineClipData* clip, QWidget* parent) : FrozenFrameMenu<VELapClip>(clip, parent) {}

// Empty like the main track's frozen frame; the tab and border belong to VELapClip.
void VEFreezeOverlayClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)painter, (void)dirty, (void)liveZoom;
}

// ---- the video effect ----

VEVEffectClip::VEVEffectClip(TimelineClipData* clip, QWidget* parent) : VELapClip(clip, parent) {}

QImage VEVEffectClip::lapIcon() const {
    return TimelineClipIconNamed(QStringLiteral("clip_effect_icon"));
}

void VEVEffectClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)dirty, (void)liveZoom;
    const QImage thumb = resClip() != nullptr ? resClip()->thumb() : QImage();
    const double w = DrawLeadingThumb(painter, *this, thumb);
    const QString name = resClip() != nullptr ? resClip()->name() : QString();
    // Names shorter than two characters are not shown, which covers the empty name of a missing
    // clip as well.
    if (name.size() < 2) {
        return;
    }
    // Only the sides are inset, so the label is centred over the full height of the bounds, tab
    // strip included.
    const QRectF r = bounds().adjusted(3.0, 0.0, -3.0, 0.0);
    const QFont font = SystemFont(11);
    const QFontMetricsF metrics(font);
    const double x = thumb.isNull() ? std::max(r.x(), r.x() + (r.width() - metrics.horizontalAdvance(name)) / 2.0) : w + 5.0;
    clipkinds::DrawLabel(painter, name, font, x, r.y() + (r.height() - metrics.height()) / 2.0, bounds().height(),
                         clipkinds::LabelRight(*this));
}

std::unique_ptr<QMenu> VEVEffectClip::menuForEvent(QPointF boundsPoint) {
    (void)boundsPoint;
    // Effects use the same list as the opener overlay, without marker, split or swap items.
    return ClipMenu::Build(clipkinds::EffectMenuTags());
}

void VEVEffectClip::menuWillOpen(QMenu* menu) {
    updateBaseMenuState(menu);
}

/*
 * Stands between the clip view base and one clip data object: questions are answered from the
 * clip, while selection and menu commands are passed on to it. The clip is held weakly, so methods
 * test it first and fall back to null, zero, false or an empty value. Signals from the clip travel
 * the other way and drive the base's play display. A locked track cuts across all this: the view
 * reports itself unselected, swallows mouse presses and draws hatching over its content.
 */
#include "timeline/VEResClipView.h"

#include <QMouseEvent>
#include <QPainter>

#include "timeline/ClipViewGeometry.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineClipKinds.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineTrackWrapper.h"

VEResClipView::VEResClipView(TimelineClipData* clip, QWidget* parent) : VEResClipView(clip, parent, true) {}

VEResClipView::VEResClipView(TimelineClipData* clip, QWidget* parent, bool setup) : LTimelineClipView(parent, setup), resClip_(clip) {
    // A null clip is allowed and simply leaves the view unconnected. Qt drops the connections when
    // either object is destroyed, so the destructor has nothing to undo.
    if (clip != nullptr) {
        connect(clip, &TimelineClipData::playProgressChanged, this, &VEResClipView::playProgressChanged);
        connect(clip, &TimelineClipData::playStateChanged, this, &VEResClipView::playStateChanged);
    }
}

VEResClipView::~VEResClipView() = default;

TimelineClipData* VEResClipView::resClip() const {
    return resClip_.data();
}

TimelineTrackWrapper* VEResClipView::track() const {
    return resClip_ ? resClip_->trackWrapper() : nullptr;
}

// A view without a clip or track counts as unlocked, and in trackHidden as not hidden, so neither
// state blocks it.
bool VEResClipView::trackLocked() const {
    TimelineTrackWrapper* t = track();
    return t != nullptr && t->locked();
}

bool VEResClipView::trackHidden() const {
    TimelineTrackWrapper* t = track();
    return t != nullptr && !t->visibled();
}

QRectF VEResClipView::displayFrame() const {
    return resClip_ ? resClip_->displayFrame() : QRectF();
}

void VEResClipView::setDisplayFrame(const QRectF& frame) {
    if (resClip_) {
        resClip_->setDisplayFrame(frame);
    }
}

double VEResClipView::startTime() const {
    return resClip_ ? resClip_->start() : 0.0;
}

double VEResClipView::endTime() const {
    return resClip_ ? resClip_->end() : 0.0;
}

double VEResClipView::duration() const {
    return resClip_ ? resClip_->duration() : 0.0;
}

// representedMedias and changeSelectedState go through this virtual method, so an override
// redirects both; the getters that read resClip_ directly are not affected.
TimelineClipData* VEResClipView::representedMedia() const {
    return resClip_.data();
}

std::vector<TimelineClipData*> VEResClipView::representedMedias() const {
    TimelineClipData* clip = representedMedia();
    if (clip == nullptr) {
        return {};
    }
    return {clip};
}

// The lock masks the clip's selected flag without clearing it, so a clip still flagged shows as
// selected again once its track is unlocked.
bool VEResClipView::selected() const {
    return resClip_ && resClip_->selectedState() && !trackLocked();
}

bool VEResClipView::moving() const {
    return movingFlag() || (resClip_ && resClip_->previewMode());
}

QDateTime VEResClipView::dateWhenSelected() const {
    return resClip_ ? resClip_->dateOnSelected() : QDateTime();
}

std::vector<TimelineSnapPoint> VEResClipView::refPoints() const {
    if (!resClip_) {
        return {};
    }
    const QRectF f = frame();
    // Pairs each edge's x with its time: a frame at x 200, 50 wide, for a clip from 4000 to 5000
    // gives {200, 4000} and {250, 5000}.
    return {{f.x(), resClip_->start()}, {f.x() + f.width(), resClip_->end()}};
}

QColor VEResClipView::backgroundColor() const {
    TimelineClipData* clip = resClip_.data();
    // The kinds tested here have a fixed grey whatever the clip's own colour is. qobject_cast of
    // null gives null, so a view without a clip falls through to the base colour at the end.
    if (qobject_cast<TimelineVideoEffectClip*>(clip) != nullptr) {
        return QColor::fromRgb(46, 46, 46);
    }
    if (qobject_cast<TimelineVideoOverlayClip*>(clip) != nullptr || qobject_cast<TimelineOpenerClip*>(clip) != nullptr) {
        return QColor::fromRgb(26, 26, 26);
    }
    return clip != nullptr ? clip->color() : LTimelineClipView::backgroundColor();
}

void VEResClipView::changeSelectedState(bool selected) {
    // No list made for it: a click after Select All deselects every other clip of the row.
    if (TimelineClipData* clip = representedMedia()) {
        // The clip data is set before the base is called, because selected() reads it and would
        // otherwise still answer with the old flag.
        clip->setSelectedState(selected);
    }
    LTimelineClipView::changeSelectedState(selected);
}

double VEResClipView::rightClickTimelinePos() const {
    LTimelineTableCellView* cell = tableCellView();
    const double origin = cell != nullptr ? cell->rulerOriginOffset() : 0.0;
    // The click is relative to the view, so the view's x is added and the row's origin offset
    // taken off: 30 + 500 - 20 = 510. Without a row cell the offset counts as 0.
    return rightClickPos() + frame().x() - origin;
}

void VEResClipView::copy(QAction* sender) {
    (void)sender;
    if (resClip_) {
        resClip_->doCopy();
    }
}

void VEResClipView::cut(QAction* sender) {
    (void)sender;
    if (resClip_) {
        resClip_->doCut();
    }
}

void VEResClipView::paste(QAction* sender) {
    (void)sender;
    if (resClip_) {
        // canPaste asks about this same position, so the menu's answer and the command refer to
        // one place.
        resClip_->doPaste(rightClickTimelinePos());
    }
}

void VEResClipView::deleteClip(QAction* sender) {
    (void)sender;
    if (resClip_) {
        resClip_->deleteRes();
    }
}

void VEResClipView::rippleDelete(QAction* sender) {
    (void)sender;
    if (resClip_) {
        resClip_->rippleDeleteRes();
    }
}

bool VEResClipView::canCopy() const {
    return resClip_ && resClip_->canCopy();
}

bool VEResClipView::canCut() const {
    return resClip_ && resClip_->canCut();
}

bool VEResClipView::canPaste() const {
    return resClip_ && resClip_->canPaste(rightClickTimelinePos());
}

bool VEResClipView::canClipArrange(int tag) const {
    if (!resClip_) {
        return false;
    }
    // The same four tags appear in arrangeClipLayer. A new tag needs a case in both, or it is
    // refused here and ignored there.
    switch (tag) {
    case ClipMenuTag::kBringToFront: return resClip_->canBringToFront();
    case ClipMenuTag::kSendToBack: return resClip_->canSendToBack();
    case ClipMenuTag::kBringForward: return resClip_->canBringForward();
    case ClipMenuTag::kSendBackward: return resClip_->canSendBackward();
    default: return false;
    }
}

void VEResClipView::arrangeClipLayer(int tag) {
    if (!resClip_) {
        return;
    }
    switch (tag) {
    case ClipMenuTag::kBringToFront: resClip_->bringToFront(); break;
    case ClipMenuTag::kSendToBack: resClip_->sendToBack(); break;
    case ClipMenuTag::kBringForward: resClip_->bringForward(); break;
    case ClipMenuTag::kSendBackward: resClip_->sendBackward(); break;
    default: break;
    }
}

void VEResClipView::drawRect(QPainter& painter, const QRectF& dirty) {
    // The base paints first, so that the hatching lies on top of the clip's content.
    LTimelineClipView::drawRect(painter, dirty);
    drawLockHatching(painter, dirty);
}

void VEResClipView::drawLockHatching(QPainter& painter, const QRectF& dirty) {
    if (!trackLocked()) {
        return;
    }
    LTimelineTableCellView* cell = tableCellView();
    const double origin = cell != nullptr ? cell->rulerOriginOffset() : 0.0;
    const clipgeo::FlipY flip{frame().height()};
    // The dirty rectangle's x range is what matters; y spans the bounds.
    const QRectF dirtyUp(dirty.x(), 0.0, dirty.width(), frame().height());
    QPainterPath path;
    for (const QLineF& line : clipgeo::ClipHatchLines(dirtyUp, bounds(), frame().x(), origin)) {
        // The lines are worked out with y growing upwards, while the painter's y grows downwards,
        // so each is flipped within the frame's height before it joins the path.
        const QLineF down = flip.line(line);
        path.moveTo(down.p1());
        path.lineTo(down.p2());
    }
    // The saved state keeps the clip rectangle, pen and antialiasing set here from affecting
    // whatever is painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(bounds());
    painter.setPen(QPen(palette().color(QPalette::PlaceholderText), 1.0));
    painter.drawPath(path);
    painter.restore();
}

// 0 ends and 1 starts the play display; other values change nothing.
void VEResClipView::playStateChanged(quint64 state) {
    if (state == 0) {
        playCellEnd(0.0);
    } else if (state == 1) {
        playCellStart(0.0);
    }
}

void VEResClipView::playProgressChanged(double progress) {
    playCellUpdate(progress);
}

void VEResClipView::mousePressEvent(QMouseEvent* event) {
    if (trackLocked() || trackHidden()) {
        // Accepting the event stops Qt from offering it to the parent widget. The base never sees
        // the press, so its own press handling does not run on a locked or hidden track.
        event->accept();
        return;
    }
    LTimelineClipView::mousePressEvent(event);
}

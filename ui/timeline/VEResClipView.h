#pragma once
// The clip view of one clip of the timeline model.
//
// A resource clip view binds the clip view base to one TimelineClipData (its resClip, fixed at
// creation): it answers times, selection, moving and the menu's questions from the clip data,
// forwards the menu's commands to it, follows its play state and progress, hatches itself when its
// track is locked and picks its background colour by the kind of clip. Every concrete clip view of
// the timeline derives from it.
//
// Make one with VEResClipView::clipWithRes<Kind>(clip) (or the kind's constructor). The clip data
// outlives the view in practice (the track wrapper owns it); the view holds it through a QPointer
// and answers as "without clip data" once it is gone. GUI thread only.

#include <QPointer>

#include "timeline/LTimelineClipView.h"

class TimelineClipData;
class TimelineTrackWrapper;

class VEResClipView : public LTimelineClipView {
    Q_OBJECT
public:
    explicit VEResClipView(TimelineClipData* clip, QWidget* parent = nullptr);
    ~VEResClipView() override;

    // A new view of the given kind for a clip.
    template <class Kind>
    static Kind* clipWithRes(TimelineClipData* clip) {
        return new Kind(clip);
    }

    TimelineClipData* resClip() const;
    // The clip's track wrapper, or null.
    TimelineTrackWrapper* track() const;
    // The clip's track is locked / hidden.
    bool trackLocked() const;
    bool trackHidden() const;
    // The frame the row cell last assigned (kept by the clip data); empty without clip data.
    QRectF displayFrame() const;
    void setDisplayFrame(const QRectF& frame) override;

    double startTime() const override;
    double endTime() const override;
    double duration() const override;
    // The one clip data the view stands for (its clip, or a preview's temporary clip), or null.
    virtual TimelineClipData* representedMedia() const;
    std::vector<TimelineClipData*> representedMedias() const override;
    // Selected when the clip data is and its track is not locked.
    bool selected() const override;
    // Moving while trimmed or dragged, or while the model drags the clip in.
    bool moving() const override;
    QDateTime dateWhenSelected() const override;
    std::vector<TimelineSnapPoint> refPoints() const override;
    QColor backgroundColor() const override;

    // Sets the clip data's selection, then the view's.
    void changeSelectedState(bool selected) override;

    // The right-click point in points from the timeline origin.
    double rightClickTimelinePos() const;
    void copy(QAction* sender) override;
    void cut(QAction* sender) override;
    void paste(QAction* sender) override;
    void deleteClip(QAction* sender) override;
    void rippleDelete(QAction* sender) override;
    bool canCopy() const override;
    bool canCut() const override;
    bool canPaste() const override;
    bool canClipArrange(int tag) const override;
    void arrangeClipLayer(int tag) override;

    void drawRect(QPainter& painter, const QRectF& dirty) override;
    // The diagonal lines over a locked track's clip.
    void drawLockHatching(QPainter& painter, const QRectF& dirty);

    // The clip data's play state and progress changed.
    void playStateChanged(quint64 state);
    void playProgressChanged(double progress);

protected:
    // setup = false leaves the clip view's colours and progress line unmade (the drag preview).
    VEResClipView(TimelineClipData* clip, QWidget* parent, bool setup);
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<TimelineClipData> resClip_;
};

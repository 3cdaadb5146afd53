#pragma once
// The kinds of clip data besides media clips: texts and subtitle files, opener titles, transitions
// of the main video track, video effects, and the temporary block array of a drag from the media
// library.

#include <QHash>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

#include "timeline/TimelineClipData.h"

class ObjectAttribute;

// Text access of the text and title clips, for the text editors and inspector panels. The text
// calls go to the clip's subtitle attribute; without one they do nothing.
class SubtitlePropertyProtocol {
public:
    virtual ~SubtitlePropertyProtocol() = default;
    // A subtitle file on the timeline.
    virtual bool isLocalFile() const = 0;
    // The clip's attribute is a title (mark) attribute.
    virtual bool isMarkType() const = 0;
    // Its rendering is redone at the next frame.
    void markContentsDirty();
    // Its change callbacks run.
    void sendRefresh();
    // The current text with the line breaks removed.
    QString currentContent() const;

protected:
    // The block's subtitle attribute, or null.
    virtual ObjectAttribute* subtitleAttribute() const = 0;
    static ObjectAttribute* SubtitleAttributeOf(const TimelineClipData* clip);
};

// A text effect or a subtitle file.
class TimelineTextClip : public TimelineClipData, public SubtitlePropertyProtocol {
    Q_OBJECT
public:
    TimelineTextClip() = default;
    QImage thumb() const override;
    bool isLocalFile() const override;
    bool isMarkType() const override;

protected:
    ObjectAttribute* subtitleAttribute() const override { return SubtitleAttributeOf(this); }
};

// An opener title: never split, no marks, no strip.
class TimelineOpenerClip : public TimelineClipData, public SubtitlePropertyProtocol {
    Q_OBJECT
public:
    TimelineOpenerClip() = default;
    // The title as it reads now (its text, font, colour and alignment over its package picture's
    // background), drawn again whenever one of those changed; the package picture while the title
    // has no text engine.
    QImage thumb() const override;
    bool isLocalFile() const override { return false; }
    // A title of an "editor" package is edited as a title (its text box and in and out animations).
    bool isMarkType() const override;
    bool canSplitAtPos(double timeMs) const;
    void splitAtPos(double timeMs);
    void seekThumbnail(double timeMs, int eventFlag);

protected:
    ObjectAttribute* subtitleAttribute() const override { return SubtitleAttributeOf(this); }

private:
    mutable QImage packagePicture_;
    mutable QString thumbKey_;  // what the thumbnail was drawn from
};

// A transition between two clips of the main video track.
class TimelineTransClip : public TimelineClipData {
    Q_OBJECT
public:
    TimelineTransClip() = default;
    QImage thumb() const override;
    // The clips of the track the transition joins, under "left" (from) and "right" (to), as far as
    // the track holds them; none when the transition is linked to nothing.
    std::optional<QHash<QString, TimelineClipData*>> affectedClips() const;
    void itemStateChanged(GraphicItem* item, void* data, int event, const EventState& state) override;
    using TimelineClipData::itemStateChanged;
};

// A video effect on the video-effect track. Changes of the set of clips it is linked to post the
// property notification with the scope reason, 30 ms later on the GUI thread.
class TimelineVideoEffectClip : public TimelineClipData {
    Q_OBJECT
public:
    static constexpr int kScopeDelayMs = 30;
    TimelineVideoEffectClip() = default;
    QImage thumb() const override;
    void clearWatcher() override;
    // Removes the scope watchers of every effect clip of the block.
    static void dropScopeWatchers(BlockBase* block);

protected:
    void initWithCPointer(BlockBase* block, TimelineTrackWrapper* track) override;

private:
    static void OnScopeEvent(GraphicItem* item, void* data, int event, void* user);
};

// The block array a drag from the media library places on a track.
class TimelineTempClip : public TimelineClipData {
    Q_OBJECT
public:
    TimelineTempClip() = default;
    // Each dragged item's duration (ms), in order; read once.
    const std::vector<double>& durations();
    // The dragged items are all transitions.
    bool transitionClip() const;

private:
    std::optional<std::vector<double>> clipDurations_;
};

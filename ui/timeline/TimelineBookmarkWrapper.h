#pragma once
// The ruler tag of one bookmark of the project model: a marker of the timeline or of a clip. Its
// title, time, background colour and highlight live in the model bookmark, which the wrapper reads
// and writes on every access (GUI thread, while no engine thread edits the timeline); its drawing
// colour is its own. It can move a clip's bookmark onto the timeline as one undoable edit.
//
// The wrapper does not keep the model bookmark alive: its owner (the timeline wrapper or the clip
// data) drops it when the model removes the bookmark.

#include <QPointer>
#include <QString>

#include <memory>

#include "bridge/TimelineMirror.h"
#include "timeline/LTimelineRulerTag.h"

class TMBookmark;

class TimelineBookmarkWrapper : public TimelineBookmarkMirror, public LTimelineRulerTag {
    Q_OBJECT
public:
    // `owner`, held weakly: the TimelineWrapper for a timeline bookmark, the clip data for a clip's.
    static std::shared_ptr<TimelineBookmarkWrapper> tagWithCTag(TMBookmark* tag, QObject* owner);
    TimelineBookmarkWrapper(TMBookmark* tag, QObject* owner);
    ~TimelineBookmarkWrapper() override;

    TMBookmark* c_tag() const override { return tag_; }
    QObject* owner() const { return owner_.data(); }
    void setOwner(QObject* owner) { owner_ = owner; }
    // A kind number the owning clip data assigns (0 ordinary, 1 made by the audio editor).
    int type() const { return type_; }
    void setType(int type) { type_ = type; }

    // The model's title; a null string without a model bookmark. Setting writes it as UTF-8
    // (nothing without a model bookmark).
    QString title() const;
    void setTitle(const QString& title);

    // The bookmark's start time (ms). Setting does nothing: a bookmark moves only through the
    // model's commands.
    double time() const override;
    void setTime(double timeMs) override;
    // Always 0x0b7ff2. Setting stores the colour as the model's background colour (each component
    // times 255, truncated) and leaves the drawing colour as it is.
    QColor color() const override;
    void setColor(const QColor& color) override;
    // The system green while the bookmark is highlighted, else the system light grey.
    QColor selectedColor() const override;
    // The model's highlight status flag.
    bool highlight() const override;
    void setHighlight(bool highlight) override;

    // For a bookmark of a media file's moment, its time in that file (ms); 0 otherwise.
    double fileTime() const;
    // Only for a bookmark of a video, audio or picture clip: moves it from the clip's block to the
    // timeline through one undoable command. Anything else changes nothing.
    void moveToTimeline();

    void clearWatcher() override {}

private:
    TMBookmark* tag_ = nullptr;  // not owned
    QPointer<QObject> owner_;
    int type_ = 0;
};

// Makes the timeline's bookmark mirrors bookmark wrappers (at start-up, beside the mirror factory).
void InstallTimelineBookmarkMaker();

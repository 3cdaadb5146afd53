/*
 * Gives the timeline wrapper in-memory mirrors and turns what it reports into plain values a test
 * can compare. While a factory object exists it is the registered one, so requests for tracks and
 * tags yield recording objects that each keep the info they were made from. The agent writes the
 * wrapper's messages as text in arrival order, and the notification log does the same for one
 * notification name as pairs. Mirrors hold engine objects by raw pointer and own none of them, so
 * the engine's tracks, blocks and bookmarks must outlive any call that reads them.
 */
#pragma once
// Recording stand-ins for the timeline views' mirror objects and the wrapper's agent.
//
// A recording track keeps what the engine thread read when it was made. Its clips are read from
// the engine only when a test asks (refreshClips), on the GUI thread while no engine thread edits.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <string>
#include <vector>

#include "support/SpinEventLoop.h"
#include "util/NotificationCenter.h"
#include "bridge/TimelineMirror.h"
#include "bridge/TimelineWrapper.h"
#include "model/BlockBase.h"
#include "model/GraphicItemStatus.h"
#include "model/TMBookmark.h"
#include "model/TrackBase.h"

// Selection, start and end are read from the block at every call, so they follow engine edits. A
// clip made with a null block can serve only as an identity, since those three calls dereference
// it.
class RecordingClip : public TimelineClipMirror {
public:
    RecordingClip(BlockBase* block, TimelineTrackMirror* track) : block_(block), track_(track) {}
    BlockBase* c_pointer() const override { return block_; }
    TimelineTrackMirror* track() const override { return track_; }
    bool selectedState() const override { return block_->HasStatusFlag(GIS_SELECTED); }
    double start() const override { return block_->GetStart(); }
    double end() const override { return block_->GetEnd(); }
    QString mediaFilePath() const override { return filePath; }
    void cleanTags() override { tags.clear(); }
    // Appends without sorting or merging, so replacing tags needs cleanTags first: with {1, 100.0}
    // present, marks at 0.5 s and 1.25 s end as {1, 500.0} and {1, 1250.0} only after that
    // clearing.
    void setTagType(int type, double timeMs) override { tags.emplace_back(type, timeMs); }

    QString filePath;
    std::vector<std::pair<int, double>> tags;

private:
    BlockBase* block_;
    TimelineTrackMirror* track_;
};

class RecordingTrack : public TimelineTrackMirror {
public:
    // The index is kept apart from the info, so setIndex moves the mirror and leaves info_ as it
    // was at creation.
    explicit RecordingTrack(const TrackMirrorInfo& info) : info_(info), index_(info.index) {}
    TrackBase* c_track() const override { return info_.track; }
    int index() const override { return index_; }
    void setIndex(int index) override { index_ = index; }
    int type() const override { return info_.kind; }
    bool locked() const override { return locked_; }
    void setLocked(bool locked) override { locked_ = locked; }
    bool removing() const override { return removing_; }
    void setRemoving(bool removing) override { removing_ = removing; }
    void clearWatcher() override { ++clearWatcherCalls; }
    // Empty until the first refreshClips. The pointers are borrowed from clips_ and dangle after
    // the next refresh.
    std::vector<TimelineClipMirror*> contents() const override {
        std::vector<TimelineClipMirror*> out;
        for (const auto& clip : clips_) {
            out.push_back(clip.get());
        }
        return out;
    }
    // Reads the engine track's blocks (GUI thread, no engine thread editing).
    void refreshClips() {
        clips_.clear();
        for (int i = 0; i < info_.track->GetChildCount(); ++i) {
            // Children that are not blocks are skipped, so a clip's position here can be lower
            // than its child index in the engine track.
            if (auto* block = dynamic_cast<BlockBase*>(info_.track->GetChild(i))) {
                clips_.push_back(std::make_unique<RecordingClip>(block, this));
            }
        }
    }
    // Throws std::out_of_range for an index past the last refreshed clip.
    RecordingClip* clip(size_t i) const { return clips_.at(i).get(); }

    int clearWatcherCalls = 0;

private:
    TrackMirrorInfo info_;
    int index_;
    bool locked_ = false;
    bool removing_ = false;
    std::vector<std::unique_ptr<RecordingClip>> clips_;
};

// The time comes from the stored info, so reading it does not touch the engine's bookmark.
class RecordingTag : public TimelineBookmarkMirror {
public:
    explicit RecordingTag(const TagMirrorInfo& info) : info_(info) {}
    TMBookmark* c_tag() const override { return info_.tag; }
    double time() const override { return info_.timeMs; }
    void clearWatcher() override {}

private:
    TagMirrorInfo info_;
};

class RecordingMirrorFactory : public TimelineMirrorFactory {
public:
    RecordingMirrorFactory() { SetTimelineMirrorFactory(this); }
    // Unregisters whatever factory is set, so the lifetimes of two factories must not overlap.
    ~RecordingMirrorFactory() override { SetTimelineMirrorFactory(nullptr); }
    std::shared_ptr<TimelineTrackMirror> trackWithCTrack(const TrackMirrorInfo& info, TimelineWrapper*) override {
        ++tracksMade;
        return std::make_shared<RecordingTrack>(info);
    }
    std::shared_ptr<TimelineBookmarkMirror> tagWithCTag(const TagMirrorInfo& info, TimelineWrapper*) override {
        return std::make_shared<RecordingTag>(info);
    }
    int tracksMade = 0;
};

// Every agent message as a line of text.
class RecordingAgent : public TimelineWrapperAgent {
public:
    void timelineAddTrack(TimelineWrapper*, TimelineTrackMirror* t) override {
        // Type 0 at index 2 gives "addTrack 0@2".
        log.push_back("addTrack " + std::to_string(t->type()) + "@" + std::to_string(t->index()));
    }
    void timelineRemoveTrack(TimelineWrapper*, TimelineTrackMirror* t) override {
        log.push_back(std::string("removeTrack ") + std::to_string(t->type()) + (t->removing() ? " removing" : ""));
    }
    void timelineAddTag(TimelineWrapper*, TimelineBookmarkMirror* t) override {
        // The cast drops the fraction: 1999.9 ms is logged as "addTag 1999".
        log.push_back("addTag " + std::to_string(static_cast<int>(t->time())));
    }
    void timelineRemoveTag(TimelineWrapper*, TimelineBookmarkMirror* t) override {
        log.push_back("removeTag " + std::to_string(static_cast<int>(t->time())));
    }
    void timelineDurationDidChange(TimelineWrapper*, double ms) override {
        log.push_back("duration " + std::to_string(static_cast<int>(ms)));
    }
    void timelineStartOrderTrack(TimelineWrapper*) override { log.push_back("startOrder"); }
    void timelineMoveTrack(TimelineWrapper*, TimelineTrackMirror* t, int64_t from, int64_t to) override {
        // The title is read from the engine track itself, which must still exist when this message
        // arrives.
        log.push_back("move " + t->c_track()->GetTitle() + " " + std::to_string(from) + "->" + std::to_string(to));
    }
    void timelineEndOrderTrack(TimelineWrapper*) override { log.push_back("endOrder"); }
    std::optional<double> timelineTimeForPosition(TimelineWrapper*, double position) override {
        // By default no time is offered; with answersTime set, position 12.5 answers 125.0.
        if (!answersTime) {
            return std::nullopt;
        }
        return position * 10.0;
    }
    // Lines that start with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : log) {
            // Searching backwards from position 0 can match only at the start of the line, so
            // "addTrack" does not pick up text further in.
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }
    bool answersTime = false;
    std::vector<std::string> log;
};

// Notifications of one name, as (sender, reason code or -1 without one).
struct NotificationLog {
    explicit NotificationLog(const QString& name) {
        // The callback captures this, so the log has to stay at one address; its QObject member
        // already rules out copying.
        NotificationCenter::defaultCenter().observe(
            name, &context, [this](QObject* sender, const QVariantMap& info) {
                const QVariant reason = info.value(TimelineWrapper::kReasonCodeKey);
                // A missing key gives an invalid QVariant and so -1, which keeps it distinct from
                // a real reason code of 0.
                entries.emplace_back(sender, reason.isValid() ? static_cast<int>(reason.toUInt()) : -1);
            });
    }
    QObject context;  // the observation ends with the log
    std::vector<std::pair<QObject*, int>> entries;
};

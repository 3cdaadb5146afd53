#pragma once
// A stretch of time in its parent's time (ms): a clip, a track, the timeline, a dragged row.
// Carries the visible part of itself inside its parent's visible window, and a list of bookmarks
// with the journal that editing commands use to undo bookmark changes made during an edit.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/GraphicItemRegion.h"

class AbleVideoTrackBlock;
class CBaseCommand;
class TMBookmark;
class TrackBase;

class BlockBase : public GraphicItemRegion {
public:
    explicit BlockBase(double durationMs);
    // Copies start and duration (not the visible range) and clones every bookmark.
    BlockBase(const BlockBase& other);
    ~BlockBase() override;

    virtual bool MoveBy(double deltaMs);
    virtual double GetStart() const { return startMs_; }
    virtual double GetDuration() const { return durationMs_; }
    virtual double GetEnd() const { return startMs_ + durationMs_; }
    virtual bool MoveToTrackAt(TrackBase* track, int index, bool updateLengths, double startMs);
    virtual bool MoveToTrack(TrackBase* track, double startMs);
    // visibleStart/visibleEnd are in the parent's time.
    virtual void UpdateVisibleRange(bool force, double visibleStartMs, double visibleEndMs);
    virtual bool CanBringForward() const;
    virtual bool CanSendBackward() const;
    // The block as a main-track clip that can carry transitions (what a dynamic_cast to
    // AbleVideoTrackBlock finds), without the cross-cast: the main track's packing asks it of every
    // clip at each edit.
    virtual AbleVideoTrackBlock* AsVideoTrackBlock() { return nullptr; }
    bool SelectsAsOneItem() const override { return GetChildCount() == 0; }
    BlockBase* AsBlock() override { return this; }
    const BlockBase* AsBlock() const override { return this; }

    void Clear() override;
    GraphicItem* RemoveChild(GraphicItem* item) override;
    GraphicItem* RemoveChildAt(int index) override;
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // -2 no "tstart", -3 no "tduration", -4 "bookmarks" not an array; item results passed on.
    int Deserialization(const rapidjson::Value& value) override;

    void SetStart(double startMs);
    void SetDuration(double durationMs);
    double GetStartSeconds() const { return startMs_ / 1000.0; }
    double GetDurationSeconds() const { return durationMs_ / 1000.0; }
    // In block time; (-1, -1) when nothing of the block is visible.
    std::pair<double, double> GetVisibleRange() const { return {visibleStartMs_, visibleEndMs_}; }

    // (larger start, smaller end) when the two overlap, else (-1, -1). Touching is no overlap.
    static std::pair<double, double> GetOverlap(const BlockBase* a, const BlockBase* b);
    bool OverlapsWith(const BlockBase* other) const;

    void BringToFront();
    void BringForward();
    void SendBackward();
    void SendToBack();

    // Bookmark list: owned by the block; a bookmark's parent is the block.
    void AddBookmark(TMBookmark* bookmark);
    // The caller owns the bookmark afterwards.
    // False when the bookmark is not in the list.
    bool RemoveBookmark(TMBookmark* bookmark);
    // Whether the item is one of the block's bookmarks; searched from the back, where an added
    // bookmark is and where a removal of many takes them.
    bool HoldsBookmark(const void* item) const;
    // Empty name: all bookmarks.
    std::vector<TMBookmark*> GetBookmarks(const std::string& typeName) const;
    std::vector<TMBookmark*> GetBookmarksByTypeId(uint64_t typeId) const;
    // Deletes every bookmark whose time t satisfies fromMs <= t < toMs.
    void DeleteBookmarksInRange(double fromMs, double toMs);

    // A new undoable add-bookmark command at timelineMs (parent time), or null when that lies
    // outside the block. The caller owns the command.
    CBaseCommand* CreateAddBookmarkCmd(double timelineMs);
    // Removes the bookmark, or every bookmark of the block when it is null.
    CBaseCommand* CreateRemoveBookmarkCmd(TMBookmark* bookmark);

    // Journal of the current edit.
    TMBookmark* AddBookmarkJournaled(TMBookmark* bookmark, double timeMs);
    void RemoveBookmarkJournaled(TMBookmark* bookmark);
    void MoveBookmarkJournaled(TMBookmark* bookmark, double earlierMs, double newMs);
    void UndoBookmarkAddRemove();
    void UndoBookmarkMoves();
    void ClearBookmarkJournal();

    struct BookmarkJournal {
        std::vector<TMBookmark*> added;
        std::vector<TMBookmark*> removed;
        // Each moved bookmark with the time it had before the edit; removed ones are left out.
        std::map<TMBookmark*, double> moved;
    };
    // Hands the journal of the current edit over to the command that makes it undoable, and clears it.
    BookmarkJournal TakeBookmarkJournal();

    // True once after reading corrected stored times that could not stand (the flag is cleared).
    bool TakeTimesCorrected();
    // True once after reading a stored start no timeline can hold (not finite, negative or beyond
    // kLongestTimelineMs); the flag is cleared.
    bool TakeStartImpossible();
    // The longest timeline the program allows (1000 hours): stored times beyond it cannot stand.
    static constexpr double kLongestTimelineMs = 1000.0 * 3600.0 * 1000.0;

    // For an undo: puts back a start and length saved before the edit when the block is back within
    // rounding of them, so the undone block reads exactly as before. No events: nothing visibly moves.
    void RestoreSavedTimes(double startMs, double durationMs);

protected:
    // Direct assignment: no events, no clamping.
    void AssignTimes(double startMs, double durationMs);
    // For readers: a start or length that is not finite, is negative or lies beyond the longest
    // timeline (a length of the largest double, an unbounded end, stands) becomes 0; either change is remembered for TakeTimesCorrected (a start's also for
    // TakeStartImpossible).
    void AssignStoredTimes(double startMs, double durationMs);
    // A reader that knows the longest length its content allows: a length beyond it, or not above
    // 0, becomes that length (remembered for TakeTimesCorrected).
    void BoundStoredDuration(double longestMs);

private:
    static void OnTitleChanged(GraphicItem* item, void* data, int event, void* user);
    // Tells the parent its children's times changed.
    void NoteTimesChanged();

    double startMs_ = 0.0;
    double durationMs_ = 0.0;
    bool timesCorrected_ = false;
    bool startImpossible_ = false;
    double visibleStartMs_ = 0.0;
    double visibleEndMs_ = 0.0;
    std::vector<TMBookmark*> bookmarks_;
    std::vector<TMBookmark*> addedBookmarks_;
    std::vector<TMBookmark*> removedBookmarks_;  // owned by whoever removed them
    std::map<TMBookmark*, double> movedBookmarks_;
};

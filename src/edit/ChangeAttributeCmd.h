#pragma once
// Makes an edit of a clip's attribute undoable (speed, cut, any property of the panels). The
// command is made before the edit (copying the attribute as it was), the caller edits the
// attribute live, and the command then runs: it keeps the edited state, takes over the bookmark
// edits, refits the transitions of a main-track clip whose length changed and re-derives the
// effect links. MainTimeline::BeginChangeAttribute hands it out inside an AttributeEditGuard.

#include <utility>

#include "edit/BookmarkEdits.h"
#include "edit/MainTimelineCommand.h"
#include "edit/SavedBlockTimes.h"
#include "model/GraphicColor.h"

class BlockResource;
class ObjectAttribute;

class ChangeAttributeCmd : public MainTimelineCommand {
public:
    // Shortest transition a refit leaves on either side of a shortened clip (ms).
    static constexpr double kMinShareMs = 40.0;

    ChangeAttributeCmd(MainTimeline* timeline, BlockResource* block);
    ~ChangeAttributeCmd() override;

    // Gives the block back the attribute it had when the command was made; false without one.
    bool Revert();

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "change attribute"; }

private:
    using Range = std::pair<double, double>;  // start, duration (ms)

    void FitTransitions();
    void PlaceTransitions(const Range& in, const Range& out);
    void ReplaceResourceBookmarks();
    void UpdateVisibleRange(bool force);

    ObjectAttribute* oldClone_ = nullptr;
    ObjectAttribute* newClone_ = nullptr;
    BlockResource* block_ = nullptr;
    GraphicColor foreBefore_;
    GraphicColor foreAfter_;
    BookmarkEdits bookmarks_;
    bool applied_ = false;
    bool fitted_ = false;  // a main-track clip: its transitions are refitted
    Range inBefore_{0.0, 0.0};
    Range outBefore_{0.0, 0.0};
    Range inAfter_{0.0, 0.0};
    Range outAfter_{0.0, 0.0};
    // The times of the blocks on the clip's track before the edit and after its first run.
    SavedBlockTimes timesBefore_;
    SavedBlockTimes timesAfter_;
};

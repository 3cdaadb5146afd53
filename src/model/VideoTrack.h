#pragma once
// The main video track: the first track of every timeline, exactly one per timeline. Its clips lie
// end to end from 0 in children order (the play order); transitions live in a separate list, each
// at a junction between two neighbouring clips, linked through the clips' video-track parts.

#include <cstdint>
#include <vector>

#include "model/MainTrackBase.h"

class AbleVideoTrackBlock;
class TransitionBlock;

class VideoTrack : public MainTrackBase {
public:
    static constexpr uint64_t kTypeId = 0x95975e41227572adULL;

    VideoTrack();
    // Deletes the listed transitions.
    ~VideoTrack() override;

    uint64_t GetTypeid() const override { return kTypeId; }
    // "transitions" after the track's members when the list is not empty.
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // Reads the transitions after the clips and re-derives their links from their positions.
    int Deserialization(const rapidjson::Value& value) override;
    void UnselectAll() override;
    void SelectAll() override;
    GraphicItem* RemoveChild(GraphicItem* item) override;
    GraphicItem* RemoveChildAt(int index) override;
    void InsertChild(int index, GraphicItem* item) override;
    // A transition joins the transition list; a dragged library array is shown as a placeholder
    // (with ripple) or, for one transition, as a preview at a junction; any other clip is appended
    // (packed at the next repack).
    bool AddBlock(BlockBase* block, double startMs) override;
    // Reorders a clip (or the placeholder) by where a drag wants it, or re-places a dragged
    // transition at the junction nearest to it. False (nothing changed) when it cannot be met.
    bool SetBlockStart(BlockBase* block, double startMs) override;
    // Also notes whether the visible range reaches beyond the inside of one clip.
    void UpdateVisibleRange(bool force, double visibleStartMs, double visibleEndMs) override;
    int GetInsertIndex(BlockBase* block) override;
    int GetInsertIndexAt(double startMs) override;
    // Repacks (unless an edit batch runs) and recomputes the length from all clips.
    void UpdateLength(BlockBase* block) override;
    // The clips stand one after the other in time order: no layer order.
    bool HasLayerOrder() const override { return false; }

    // The track becomes the transition's parent without listing it as a child.
    bool AddTransition(TransitionBlock* transition);
    // AddTransition at a position of the list (clamped): an undo puts a transition back where it was.
    bool InsertTransition(int index, TransitionBlock* transition);
    // -1 when the transition is not listed.
    int IndexOfTransition(const TransitionBlock* transition) const;
    bool RemoveTransition(TransitionBlock* transition);
    const std::vector<TransitionBlock*>& GetTransitions() const { return transitions_; }
    // Lays the clips end to end from 0; out-transitions travel with their clips.
    void PackBlocks();
    // The junction nearest to the centre of [startMs, startMs + durationMs]; false for an empty track.
    bool FindJunction(double startMs, double durationMs, AbleVideoTrackBlock*& from,
                      AbleVideoTrackBlock*& to) const;
    // Where and how long a transition (or a dragged transition array) lies at the junction
    // (from, to); false when there is no room for it there.
    bool FitTransition(BlockBase* item, AbleVideoTrackBlock* from, AbleVideoTrackBlock* to, double& startMs,
                       double& durationMs) const;
    // Moves the clip starting at oldMs and every later clip by newMs - oldMs; false when the two
    // times are equal within the time tolerance.
    bool ShiftBlocksFrom(double oldMs, double newMs);
    // Sorts the clips by start time.
    void SortByStart();
    bool IsRangeBeyondOneBlock() const { return rangeBeyondOneBlock_; }

private:
    static void OnTransitionStatus(GraphicItem* item, void* data, int event, void* user);
    BlockBase* ClipAt(int index) const;
    bool AddPlaceholder(BlockBase* array, double startMs);
    bool ShowTransitionPreview(BlockBase* array, double startMs);
    bool Reorder(BlockBase* block, double startMs);
    bool ReplaceTransition(BlockBase* item, double startMs);
    // Lays the clips first..last end to end from fromMs; out-transitions keep their offsets.
    void LayOut(int first, int last, double fromMs);
    bool InVisibleRange(double timeMs) const;

    bool rangeBeyondOneBlock_ = false;
    std::vector<TransitionBlock*> transitions_;
};

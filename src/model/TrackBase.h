#pragma once
// Base of every timeline track: a block of unbounded duration whose children are the clips.
// It keeps its content length (the end of its last clip) and its position among the tracks, and
// keeps the timeline's selection and length current as clips come and go.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/BlockBase.h"

class Resource;
class TimelineBase;

class TrackBase : public BlockBase {
public:
    // Finds a library resource from the "restype" and "resid" stored with a clip; null when unknown.
    using ResourceResolver = Resource* (*)(const std::string& typeName, const std::string& uuid,
                                           void* application);

    TrackBase();
    ~TrackBase() override;

    // Places the block at startMs and appends it; false for null.
    virtual bool AddBlock(BlockBase* block, double startMs);
    virtual bool SetBlockStart(BlockBase* block, double startMs);
    // -1 means append.
    virtual int GetInsertIndex(BlockBase* block);
    virtual int GetInsertIndexAt(double startMs);
    // With a block ending past the length, takes that end; else the largest end of the clips.
    virtual void UpdateLength(BlockBase* block);
    // Whether the clips may overlap and so have a layer order among themselves; a track that
    // keeps its clips in time order answers false and refuses the layer commands.
    virtual bool HasLayerOrder() const { return true; }
    // A track is told of every Select All and Unselect All, selected or not, with or without clips.
    bool SelectsAsOneItem() const override { return false; }

    // A block is added at its own start; anything else is refused.
    bool AddChild(GraphicItem* item) override;
    void InsertChild(int index, GraphicItem* item) override;
    GraphicItem* RemoveChild(GraphicItem* item) override;
    // Null for an index out of range or a child that is not a block.
    GraphicItem* RemoveChildAt(int index) override;
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // -1 without "context"; block results passed on.
    int Deserialization(const rapidjson::Value& value) override;

    int GetIndex() const { return index_; }
    // Fires GIET_MOVE when the index changes.
    void SetIndex(int index);
    double GetLength() const { return lengthMs_; }
    // 0 for a hidden track; the timeline's length follows in every case.
    void RecalcLength();
    // For an undo: puts back a length saved before the edit when the track is back within rounding
    // of it, so the undone track reads exactly as before. No events: nothing visibly changes.
    void RestoreSavedLength(double lengthMs);
    bool IsLengthDirty() const { return lengthDirty_; }
    void SetLengthDirty(bool dirty) { lengthDirty_ = dirty; }

    // Whether `test` answers true for a block child with start < timeMs < end. A row whose clips
    // stand in time order (as the children's version it was last seen at says) is searched by the
    // clips' starts, so that only the few clips near `timeMs` are asked; another row is walked.
    bool AnyBlockAround(double timeMs, const std::function<bool(BlockBase*)>& test) const;
    // The block children asked by the last AnyBlockAround (what a search costs).
    size_t BlocksAskedAround() const { return blocksAsked_; }

    void SetResourceResolver(ResourceResolver resolver, void* application);
    ResourceResolver GetResourceResolver() const { return resolver_; }
    void* GetResolverApplication() const { return resolverApplication_; }

protected:
    // The timeline this track stands in, or null.
    TimelineBase* GetTimeline() const;
    // The largest end of the block children (0 for none); kept while the children stand still.
    double LargestChildEnd() const;
    // Stores the length and fires GIET_LENGTH_CHANGE when it differs by more than 0.001 ms.
    bool StoreLength(double lengthMs);
    void UpdateTimelineLength();

private:
    static void OnBlockStatusChanged(GraphicItem* item, void* data, int event, void* user);
    static void OnBlockParentChanged(GraphicItem* item, void* data, int event, void* user);
    void WatchBlock(BlockBase* block);
    void ClipToVisibleRange(BlockBase* block);

    int index_ = -1;
    double lengthMs_ = 0.0;
    bool lengthDirty_ = false;
    // LargestChildEnd as of the children's version it was worked out at.
    mutable std::optional<double> largestEnd_;
    mutable uint64_t largestEndVersion_ = 0;
    // Whether the block children stand in the order of their starts, and the longest of them, as of
    // the children's version they were worked out at.
    struct StartOrder {
        uint64_t version = 0;
        bool known = false;
        bool sorted = false;
        double longestMs = 0.0;
    };
    const StartOrder& StartOrderNow() const;
    mutable StartOrder startOrder_;
    mutable size_t blocksAsked_ = 0;
    ResourceResolver resolver_ = nullptr;
    void* resolverApplication_ = nullptr;
};

/*
 * Each item class gives itself a type name in its constructor and answers with a fixed type id.
 * RecordEvent keeps no state of its own: it appends to a vector reached through its user pointer,
 * which CountEvents can then search for one event number.
 */
#pragma once
// Concrete model items for tests: a plain item that persists its children, a plain block, a track.

#include <string>
#include <vector>

#include "model/BlockBase.h"
#include "model/GraphicItem.h"
#include "model/TrackBase.h"

class TestItem : public GraphicItem {
public:
    explicit TestItem(const std::string& title = "") {
        SetTypeName("TestItem");
        SetTitle(title);
    }
    uint64_t GetTypeid() const override { return 0x7e57; }
    // Whatever the element holds, the child starts as an untitled TestItem, allocated with new.
    GraphicItem* CreateSubItem(const rapidjson::Value& /*element*/) override { return new TestItem(); }
};

class TestBlock : public BlockBase {
public:
    TestBlock(double startMs, double durationMs) : BlockBase(durationMs) {
        SetTypeName("TestBlock");
        SetStart(startMs);
    }
    uint64_t GetTypeid() const override { return 0xb10c; }
};

class TestTrack : public TrackBase {
public:
    TestTrack() { SetTypeName("TestTrack"); }
    uint64_t GetTypeid() const override { return 0x7ac; }
};

// Records every event an item delivers.
struct EventRecord {
    GraphicItem* item = nullptr;
    void* data = nullptr;
    int event = 0;
};

inline void RecordEvent(GraphicItem* item, void* data, int event, void* user) {
    // The cast is unchecked, so user must point to a vector of exactly this type that lives as
    // long as events may arrive.
    static_cast<std::vector<EventRecord>*>(user)->push_back({item, data, event});
}

inline int CountEvents(const std::vector<EventRecord>& records, int event) {
    int count = 0;
    for (const EventRecord& record : records) {
        if (record.event == event) {
            ++count;
        }
    }
    return count;
}

#pragma once
// A link that ties several timeline items together without making one the parent of the other
// (for example a video effect and the clip it applies to). Each related item lists the link in its
// connect map; the timeline keeps, and owns, the registry of all links.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/CDataPersistence.h"

class GraphicItem;

constexpr uint64_t CONNECT_EVENT_DESTROYED = 0xe3c9510f3980cf20ULL;
constexpr uint64_t CONNECT_EVENT_DISABLED = 0xa8291aa3f68a85c9ULL;
constexpr uint64_t CONNECT_EVENT_ENABLED = 0xfd525e90a22b95c3ULL;
// The per-item tick of a link changed (video-effect links: the check flag).
constexpr uint64_t CONNECT_EVENT_CHECK_CHANGED = 0xee06e1de1a5fdd1fULL;

class ConnectInfoBase : public CDataPersistence {
public:
    using Listener = void (*)(ConnectInfoBase* link, uint64_t code, void* user);
    // Finds an item by uuid while a project is read; installed by the main timeline.
    using ItemLookup = GraphicItem* (*)(const std::string& uuid, GraphicItem* timeline);

    ConnectInfoBase() = default;
    ConnectInfoBase(const ConnectInfoBase&) = delete;
    ConnectInfoBase& operator=(const ConnectInfoBase&) = delete;
    // Notifies CONNECT_EVENT_DESTROYED; never touches the related items.
    ~ConnectInfoBase() override;

    // Left to the concrete link: when two links are the same connection.
    virtual bool IsSame(const ConnectInfoBase* other) const = 0;

    const std::string& GetType() const { return type_; }
    void SetType(const std::string& name) { type_ = name; }
    const std::vector<GraphicItem*>& GetRelated() const { return related_; }
    void AddRelated(GraphicItem* item);
    bool Contains(const GraphicItem* item) const;

    // Attaches to (detaches from) every related item, firing GIET_CONNECT_ADD (GIET_CONNECT_REMOVE).
    void Connect();
    void Disconnect();

    bool IsDisabled() const { return disabled_; }
    void Disable();
    void Enable();

    void AddListener(Listener callback, void* user);
    // Position of the pair, -1 when absent.
    int FindListener(Listener callback, void* user);
    void RemoveListener(Listener callback, void* user);
    // Callbacks run under the listener lock: they must not add or remove listeners of this link.
    void Notify(uint64_t code);

    static void SetItemLookup(ItemLookup lookup, GraphicItem* timeline);

protected:
    // "type", "relate" (uuids) and "disable", in this order.
    rapidjson::Value SerializeBase(rapidjson::Document& doc) const;
    // -1 without "type"; unknown uuids are skipped.
    int DeserializeBase(const rapidjson::Value& value);

private:
    struct ListenerRecord {
        Listener callback = nullptr;
        void* user = nullptr;
    };

    std::string type_;
    std::vector<GraphicItem*> related_;
    std::vector<ListenerRecord> listeners_;
    std::mutex listenerLock_;
    bool disabled_ = false;
};

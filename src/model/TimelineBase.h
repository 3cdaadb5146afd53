#pragma once
// Base of the project's timeline: a block of unbounded duration whose children are the tracks.
// Holds the undo manager of all timeline edits, the selected clips, the timeline length, a table
// of named buttons whose enabled state follows the undo history, display names per item type,
// and the registry of links between items, which it owns.
//
// Writing the timeline does not mark the project saved: the project writer calls MarkSaved once
// the project file is safely on disk.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/BlockBase.h"
#include "base/CommandManager.h"

class ConnectInfoBase;
class TMBookmark;
class TrackBase;

constexpr uint32_t BUTTON_DISABLED = 0x1;

enum TimelineButtonId : int {
    TIMELINE_BUTTON_SAVE = -3,
    TIMELINE_BUTTON_REDO = -2,
    TIMELINE_BUTTON_UNDO = -1,
};

struct TimelineButtonListener;
using ButtonStatusCallback = void (*)(int buttonId, uint32_t status, void* user,
                                      const TimelineButtonListener* record);
using ButtonResetCallback = void (*)(void* user);

struct TimelineButtonListener {
    ButtonStatusCallback statusCallback = nullptr;
    ButtonResetCallback resetCallback = nullptr;
    void* user = nullptr;
};

class TimelineBase : public BlockBase {
public:
    TimelineBase();
    ~TimelineBase() override;

    // Left to the concrete timeline.
    virtual bool InitDefaultTracks() = 0;
    virtual bool AddTrack(const std::string& trackTypeName) = 0;
    // Removes the selected tracks through an undoable command.
    virtual bool RemoveTrack();
    virtual void AddSelectedBlock(BlockBase* block);
    virtual void RemoveSelectedBlock(BlockBase* block);

    // Empties selection, undo history, length and link registry, then deletes the tracks.
    void Clear() override;
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // -1 without "context"; block results passed on.
    int Deserialization(const rapidjson::Value& value) override;

    CommandManager& GetCommandManager() { return commandManager_; }
    // Each steps the history once when it can; a timeline that refuses to step while it is being
    // edited overrides them.
    virtual void Undo();
    virtual void Redo();
    void ResetUndoHistory();

    // Called by the project writer after the project file was written: disables "save".
    void MarkSaved();
    // True while "save" is disabled: nothing changed since the last MarkSaved or reset.
    bool IsSaved() const;
    // How many edits went into the undo or redo history so far (any thread may read it): a writer
    // that took the timeline's document before the latest edit must not mark it saved.
    uint64_t GetEditCount() const { return editCount_.load(std::memory_order_relaxed); }

    double GetLength() const { return lengthMs_; }
    // A longer track length is taken at once; otherwise the length is recomputed from the tracks.
    void UpdateLength(double trackLengthMs);
    int IndexOfTrack(const TrackBase* track) const;
    // Reordering of the tracks list without child events (track drags and their undo).
    bool TakeTrackOut(TrackBase* track);
    void PutTrackAt(int index, TrackBase* track);
    // Gives every track its position; GIET_ORDER_CHANGE when any index changed.
    void RenumberTracks();
    // The selected blocks in the order they were selected.
    const std::vector<BlockBase*>& GetSelectedBlocks() const;

    void AddButton(int id, const std::string& name, uint32_t status);
    void SetButtonStatus(int id, uint32_t bits);
    void ClearButtonStatus(int id, uint32_t bits);
    // 0xFFFFFFFF for an id that is not in the table.
    uint32_t GetButtonStatus(int id) const;
    // For an unknown id: true whenever the low 32 bits of the mask are not all 0.
    bool TestButtonStatus(int id, uint64_t bits) const;
    void AddButtonListener(void* user, ButtonStatusCallback statusCallback,
                           ButtonResetCallback resetCallback);
    // Removes every listener registered with that user.
    void RemoveButtonListener(void* user);

    void SetTypeName(uint64_t typeId, const std::string& name);
    // The display name stored for the item's type id, else the item's type name.
    std::string GetTypeName(const GraphicItem* item) const;
    using GraphicItem::GetTypeName;

    // Bookmarks through the undo manager. A null block means the timeline itself.
    using BlockBase::AddBookmark;
    using BlockBase::RemoveBookmark;
    bool AddBookmark(BlockBase* block, double timelineMs);
    bool RemoveBookmark(BlockBase* block, TMBookmark* bookmark);
    // Moves a clip's bookmark onto another holder (the timeline), converting its time.
    bool ElevateBookmark(TMBookmark* bookmark, BlockBase* fromBlock, BlockBase* toBlock);

    // False when an equal link (IsSame) is registered already; otherwise the registry owns it.
    bool RegisterConnect(ConnectInfoBase* link);
    // The link belongs to the caller afterwards.
    void UnregisterConnect(ConnectInfoBase* link);
    // Position of the link in the registry list of its type; -1 when it is not registered.
    int IndexOfConnect(const ConnectInfoBase* link) const;
    // RegisterConnect at a position of its type's list (clamped), so that an undo can put a link
    // back where it was and the saved timeline comes out as before.
    bool RegisterConnectAt(ConnectInfoBase* link, int index);

protected:
    using GraphicItem::SetTypeName;
    static void OnCommandStatus(void* user, int status);
    void StoreLength(double lengthMs) { lengthMs_ = lengthMs; }
    void DeleteRegisteredConnects();

private:
    struct Button {
        uint32_t status = 0;
        std::string name;
    };

    void NotifyButton(int id, uint32_t status);

    CommandManager commandManager_;
    // A removal leaves a gap (null) in the list; the gaps are closed, in one pass that keeps the order,
    // when the list is read or when they outnumber the blocks still listed: letting go of every block
    // of a Select All moves each entry a bounded number of times instead of once per removal.
    void CloseSelectionGaps() const;
    mutable std::vector<BlockBase*> selectedBlocks_;
    // Each selected block's place in the list (Select All adds every clip).
    mutable std::unordered_map<const BlockBase*, size_t> selectedAt_;
    mutable size_t selectionGaps_ = 0;
    double lengthMs_ = 0.0;
    std::vector<TimelineButtonListener> buttonListeners_;
    std::map<int, Button> buttons_;
    std::map<uint64_t, std::string> displayNames_;
    std::atomic<uint64_t> editCount_{0};
};

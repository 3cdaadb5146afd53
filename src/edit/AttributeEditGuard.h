#pragma once
// One open edit of a clip's attribute: it holds the timeline's edit lock and the command that
// will make the edit undoable. Commit runs the command, Cancel gives the clip back its attribute
// and bookmarks; a guard that goes out of scope still open cancels, so a panel closed mid-edit
// or an error never leaves the timeline locked.

class BlockResource;
class ChangeAttributeCmd;
class MainTimeline;

class AttributeEditGuard {
public:
    AttributeEditGuard() = default;
    AttributeEditGuard(MainTimeline* timeline, BlockResource* block, ChangeAttributeCmd* command)
        : timeline_(timeline), block_(block), command_(command) {}
    AttributeEditGuard(AttributeEditGuard&& other) noexcept;
    AttributeEditGuard& operator=(AttributeEditGuard&& other) noexcept;
    AttributeEditGuard(const AttributeEditGuard&) = delete;
    AttributeEditGuard& operator=(const AttributeEditGuard&) = delete;
    ~AttributeEditGuard();

    // False when the edit could not begin (lock held elsewhere, no attribute) or has ended.
    bool IsOpen() const { return command_ != nullptr; }
    BlockResource* GetBlock() const { return block_; }
    ChangeAttributeCmd* GetCommand() const { return command_; }

    // Both end the edit and release the lock; the results are those of MainTimeline::EndChangeAttribute.
    bool Commit();
    bool Cancel();

    // For MainTimeline::EndChangeAttribute: hands the command over and closes the guard.
    ChangeAttributeCmd* Release();

private:
    MainTimeline* timeline_ = nullptr;
    BlockResource* block_ = nullptr;
    ChangeAttributeCmd* command_ = nullptr;
};

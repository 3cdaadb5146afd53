/*
 * Trades attribute copies with the block: undo stores the edited state in after_ before it puts
 * before_ back, and redo does the reverse. In both directions the copy is taken just ahead of the
 * overwrite, and the applied one is deleted and nulled. The foreground colours are plain values
 * that stay for the life of the command.
 */
#include "edit/AttributeCmd.h"

#include "attr/ObjectAttribute.h"
#include "model/BlockResource.h"

AttributeCmd::AttributeCmd(BlockResource* block) : block_(block) {
    before_ = CloneCurrent();
    if (block_ != nullptr) {
        foreBefore_ = block_->GetForegroundColor();
    }
}

AttributeCmd::~AttributeCmd() {
    delete before_;
    delete after_;
}

ObjectAttribute* AttributeCmd::CloneCurrent() const {
    if (block_ == nullptr || block_->GetAttribute() == nullptr) {
        return nullptr;
    }
    ObjectAttribute* clone = block_->GetAttribute()->Clone();
    if (clone != nullptr) {
        clone->ClearListeners();  // a copy must never call back into the block
    }
    return clone;
}

bool AttributeCmd::Execute(bool first) {
    if (block_ == nullptr) {
        return false;
    }
    // On the first run before_ still holds the state from before the edit; cloning now would store
    // the edited state and leave undo nothing to go back to.
    if (!first) {
        delete before_;
        before_ = CloneCurrent();
    }
    block_->CopyAttributeFrom(after_);
    delete after_;
    after_ = nullptr;
    if (first) {
        foreAfter_ = block_->GetForegroundColor();
    } else {
        block_->SetForegroundColor(foreAfter_);
    }
    return true;
}

bool AttributeCmd::Unexecute() {
    if (block_ == nullptr) {
        return false;
    }
    delete after_;
    after_ = CloneCurrent();
    block_->CopyAttributeFrom(before_);
    block_->SetForegroundColor(foreBefore_);
    delete before_;
    before_ = nullptr;
    return true;
}

bool AttributeCmd::Revert() {
    if (block_ == nullptr || before_ == nullptr) {
        return false;
    }
    block_->CopyAttributeFrom(before_);
    block_->SetForegroundColor(foreBefore_);
    // With the copy gone, a second call returns false.
    delete before_;
    before_ = nullptr;
    return true;
}

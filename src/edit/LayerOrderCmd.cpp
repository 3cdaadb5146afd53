/*
 * Changes the place of a block among its parent's children. The moves to either end store the old
 * index for undo, while the single-step moves are undone by the opposite step. Whether a move is
 * possible is asked only on the first run; redo relies on the block standing where undo left it.
 */
#include "edit/LayerOrderCmd.h"

#include "model/BlockBase.h"

bool BringToFrontCmd::Execute(bool first) {
    if (first) {
        if (block_ == nullptr || block_->GetParent() == nullptr || !block_->CanBringForward()) {
            return false;
        }
        // Must be taken before the move. With children A, B, C, bringing A to the front stores 0
        // and gives B, C, A; undo moves A back to index 0.
        previousIndex_ = block_->GetParent()->IndexOfChild(block_);
    }
    block_->BringToFront();
    return true;
}

bool BringToFrontCmd::Unexecute() {
    if (block_ == nullptr || block_->GetParent() == nullptr) {
        return false;
    }
    block_->GetParent()->MoveChildToIndex(block_, static_cast<int>(previousIndex_));
    return true;
}

bool SendToBackCmd::Execute(bool first) {
    if (first) {
        if (block_ == nullptr || block_->GetParent() == nullptr || !block_->CanSendBackward()) {
            return false;
        }
        // Same rule towards the back: sending C of A, B, C there stores 2.
        previousIndex_ = block_->GetParent()->IndexOfChild(block_);
    }
    block_->SendToBack();
    return true;
}

bool SendToBackCmd::Unexecute() {
    if (block_ == nullptr || block_->GetParent() == nullptr) {
        return false;
    }
    block_->GetParent()->MoveChildToIndex(block_, static_cast<int>(previousIndex_));
    return true;
}

bool BringForwardCmd::Execute(bool first) {
    if (block_ == nullptr || (first && !block_->CanBringForward())) {
        return false;
    }
    block_->BringForward();
    return true;
}

bool BringForwardCmd::Unexecute() {
    if (block_ == nullptr) {
        return false;
    }
    // One step back cancels the one step forward, so no index is needed.
    block_->SendBackward();
    return true;
}

bool SendBackwardCmd::Execute(bool first) {
    if (block_ == nullptr || (first && !block_->CanSendBackward())) {
        return false;
    }
    block_->SendBackward();
    return true;
}

bool SendBackwardCmd::Unexecute() {
    if (block_ == nullptr) {
        return false;
    }
    block_->BringForward();
    return true;
}

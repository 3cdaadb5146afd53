/*
 * Both commands read the old state on the first run only, and undo writes it back through the same
 * call that execute uses.
 */
#include "edit/TickVideoEffectCmd.h"

#include "model/ConnectInfoBase.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectConnectInfo.h"

void TickVideoEffectCmd::Apply(bool checked) {
    // The notification goes out only when the flag really changes.
    if (connect_->IsChecked() != checked) {
        connect_->SetCheck(checked);
        connect_->Notify(CONNECT_EVENT_CHECK_CHANGED);
    }
}

bool TickVideoEffectCmd::Execute(bool first) {
    if (connect_ == nullptr) {
        return false;
    }
    if (first) {
        // Redo skips this step, so previous_ keeps the state from before the first run.
        previous_ = connect_->IsChecked();
        if (previous_ == checked_) {
            return false;
        }
    }
    Apply(checked_);
    return true;
}

bool TickVideoEffectCmd::Unexecute() {
    if (connect_ == nullptr) {
        return false;
    }
    Apply(previous_);
    return true;
}

bool TickVideoEffectBlockCmd::Execute(bool first) {
    if (block_ == nullptr) {
        return false;
    }
    // The comparison comes before SetTick, so a refused first run has changed nothing.
    if (first) {
        previous_ = block_->HasStatusFlag(GIS_TICKED);
        if (previous_ == ticked_) {
            return false;
        }
    }
    block_->SetTick(ticked_);
    return true;
}

bool TickVideoEffectBlockCmd::Unexecute() {
    if (block_ == nullptr) {
        return false;
    }
    block_->SetTick(previous_);
    return true;
}

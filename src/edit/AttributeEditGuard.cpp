/*
 * Keeps one guard at a time responsible for ending an edit: moving empties the source, and Commit
 * and Cancel check IsOpen first, so a moved-from or ended guard does nothing.
 */
#include "edit/AttributeEditGuard.h"

#include <utility>

#include "model/MainTimeline.h"

AttributeEditGuard::AttributeEditGuard(AttributeEditGuard&& other) noexcept
    : timeline_(other.timeline_), block_(other.block_), command_(std::exchange(other.command_, nullptr)) {}

AttributeEditGuard& AttributeEditGuard::operator=(AttributeEditGuard&& other) noexcept {
    if (this != &other) {
        // The edit held so far has to end first, or its command pointer would be overwritten and
        // its lock never released.
        Cancel();
        timeline_ = other.timeline_;
        block_ = other.block_;
        command_ = std::exchange(other.command_, nullptr);
    }
    return *this;
}

AttributeEditGuard::~AttributeEditGuard() {
    Cancel();
}

bool AttributeEditGuard::Commit() {
    return IsOpen() && timeline_->EndChangeAttribute(*this, false);
}

bool AttributeEditGuard::Cancel() {
    return IsOpen() && timeline_->EndChangeAttribute(*this, true);
}

ChangeAttributeCmd* AttributeEditGuard::Release() {
    return std::exchange(command_, nullptr);
}

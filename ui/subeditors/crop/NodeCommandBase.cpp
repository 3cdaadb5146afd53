/*
 * Carries out and reverses the crop key-frame edits on a clip's video attribute. Times that come
 * from callers are matched to existing key frames through CropKeyFrameAt, because computed doubles
 * rarely compare equal. Edits that change a value in place run one shared helper with the new or
 * the old value, while those that destroy key frames keep CropNodeSnapshot copies and write them
 * back on undo. A false result means that the command refused or failed. Several commands
 * overwrite their stored time with the one the attribute really used, so undo and redo must
 * alternate on the same object.
 */
#include "subeditors/crop/NodeCommandBase.h"

#include <cmath>

#include "attr/IVideoAttribute.h"

namespace {

// The comparison is strict: a difference of exactly kCropTimeEpsilon counts as two different
// times.
bool SameTime(double a, double b) { return std::fabs(a - b) < kCropTimeEpsilon; }

// Size before and after the centre, twice: a window is held inside the frame by its size and place,
// so a small window near an edge and a large one in the middle each need the other value first.
void PlaceFrame(IVideoAttribute& attribute, double time, const CropFrameState& state) {
    // Example: going from 200 wide at x 100 to 800 wide at x 500, the first width may be held
    // small by the old centre. The second pass sets 800 again once the centre has moved to 500.
    for (int pass = 0; pass < 2; ++pass) {
        attribute.setCropWidth(time, state.width);
        attribute.setCropHeight(time, state.height);
        attribute.setCropPos(time, state.x, state.y);
    }
}

}  // namespace

// The null arguments skip outputs that a snapshot does not store. The time is kept as passed, so
// callers that want to find the node again pass the key frame's own time.
CropNodeSnapshot CropNodeSnapshot::Read(IVideoAttribute& attribute, double time) {
    CropNodeSnapshot s;
    s.time = time;
    s.ratio = attribute.getCropRatio(time);
    s.angle = attribute.getCropDegree(nullptr, nullptr, time);
    attribute.getCropSize(&s.width, &s.height, nullptr, nullptr, nullptr, nullptr, time);
    attribute.getCropPos(&s.x, &s.y, nullptr, nullptr, nullptr, nullptr, time);
    s.duration = attribute.getCropNodeDuration(nullptr, time);
    s.smooth = attribute.isCropNodeSmooth(time);
    s.smoothType = attribute.getCropSmoothType(time);
    return s;
}

// The target time is a parameter because a re-added key frame may land slightly away from the
// saved time; the snapshot's own time is not used here.
void CropNodeSnapshot::writeTo(IVideoAttribute& attribute, double at) const {
    attribute.setCropRatio(ratio, at);
    attribute.setCropDegree(at, angle);
    PlaceFrame(attribute, at, CropFrameState{x, y, width, height, ratio, angle});
    attribute.setCropNodeDuration(at, duration);
    attribute.setCropNodeSmooth(smooth, at);
    attribute.setCropSmoothType(smoothType, at);
}

double CropKeyFrameAt(IVideoAttribute& attribute, double time) {
    if (time < 0.0) {
        return -1.0;
    }
    for (const CropNode& node : attribute.getCropNodes()) {
        if (SameTime(node.time, time)) {
            // Returns the node's stored time rather than the one asked for, so later calls address
            // the key frame by its exact value.
            return node.time;
        }
    }
    return -1.0;
}

void NodeCommandBase::chooseIfNeeded(double time) {
    // Leaves the choice untouched when this key frame is already the chosen one, within the
    // tolerance.
    if (!SameTime(attribute_->getChosenCropNode(), time)) {
        attribute_->chooseCropNode(time);
    }
}

// ---- add ----

bool AddNodeCommand::Execute(bool /*first*/) {
    if (attribute_ == nullptr || time_ < 0.0 || !attribute_->canAddCropNodeAt(time_)) {
        return false;
    }
    // Keeps the time the attribute reports, so that undo looks for the key frame where it really
    // is. A negative result stays in time_ and makes later runs of this command return false.
    time_ = attribute_->addCropNodeAt(time_);
    return time_ >= 0.0;
}

bool AddNodeCommand::Unexecute() {
    if (attribute_ == nullptr || time_ < 0.0) {
        return false;
    }
    const double at = CropKeyFrameAt(*attribute_, time_);
    if (at < 0.0) {
        return false;
    }
    attribute_->deleteCropNode(at);
    return true;
}

// ---- remove ----

RemoveNodeCommand::RemoveNodeCommand(IVideoAttribute* attribute, double time) : NodeCommandBase(attribute) {
    // The snapshot is taken at construction, while the key frame still exists. When none matches,
    // found_ stays false and both directions refuse.
    saved_.time = time;
    if (attribute_ == nullptr) {
        return;
    }
    const double at = CropKeyFrameAt(*attribute_, time);
    found_ = at >= 0.0;
    if (found_) {
        saved_ = CropNodeSnapshot::Read(*attribute_, at);
    }
}

bool RemoveNodeCommand::Execute(bool /*first*/) {
    // Nothing to remove: no step, so undoing it can never create a key frame.
    if (attribute_ == nullptr || !found_ || CropKeyFrameAt(*attribute_, saved_.time) < 0.0) {
        return false;
    }
    attribute_->deleteCropNode(saved_.time);
    return true;
}

bool RemoveNodeCommand::Unexecute() {
    if (attribute_ == nullptr || !found_ || !attribute_->canAddCropNodeAt(saved_.time)) {
        return false;
    }
    const double at = attribute_->addCropNodeAt(saved_.time);
    if (at < 0.0) {
        return false;
    }
    // A redo deletes at saved_.time, so it has to follow the key frame to where it was put back.
    // The values are written afterwards because adding alone does not bring back the saved ones.
    saved_.time = at;
    saved_.writeTo(*attribute_, at);
    return true;
}

// ---- move ----

bool MoveNodeCommand::move(double at, double& target) {
    // Serves both directions: `at` is where the key frame is now and `target` where it should go.
    // `target` refers to the command's own from_ or to_, so the landing time written into it
    // becomes the starting point of the opposite move.
    if (attribute_ == nullptr || target < 0.0) {
        return false;
    }
    const double key = CropKeyFrameAt(*attribute_, at);
    if (key < 0.0) {
        return false;
    }
    // Both limits start at the key frame itself, so if the query leaves them unchanged, no move is
    // allowed.
    double lo = key;
    double hi = key;
    attribute_->queryCropNodeRange(lo, hi, key);
    // With a key frame at 2.0 and limits 1.0 and 3.0, a target of 3.5 is refused, while 3.0 passes
    // even with a tiny rounding error. A target equal to the present time is refused too, so no
    // empty step results.
    if (target < lo - kCropTimeEpsilon || target > hi + kCropTimeEpsilon || SameTime(target, key)) {
        return false;
    }
    attribute_->moveCropNode(key, target);
    // The move picks the key frame it landed on.
    const double landed = attribute_->getChosenCropNode();
    if (landed >= 0.0) {
        target = landed;
    }
    return true;
}

bool MoveNodeCommand::Execute(bool /*first*/) { return move(from_, to_); }
bool MoveNodeCommand::Unexecute() { return move(to_, from_); }

// ---- frame change ----

bool NodeChangeCommand::apply(const CropFrameState& state) {
    // Both states come from the caller; the old one is not read from the attribute. Undo therefore
    // restores exactly what was passed as "from".
    if (attribute_ == nullptr) {
        return false;
    }
    // A key frame's change needs its key frame; a negative time is the current node.
    if (time_ >= 0.0 && CropKeyFrameAt(*attribute_, time_) < 0.0) {
        return false;
    }
    attribute_->setCropRatio(state.ratio, time_);
    attribute_->setCropDegree(time_, state.angle);
    PlaceFrame(*attribute_, time_, state);
    // With a negative time there is no key frame to choose, so the choice is left alone.
    if (time_ >= 0.0) {
        attribute_->chooseCropNode(time_);
    }
    return true;
}

bool NodeChangeCommand::Execute(bool /*first*/) { return apply(after_); }
bool NodeChangeCommand::Unexecute() { return apply(before_); }

// ---- hold, smoothing ----

bool NodeDurationCommand::apply(double duration) {
    if (attribute_ == nullptr || CropKeyFrameAt(*attribute_, time_) < 0.0) {
        return false;
    }
    // The key frame is chosen before its value is set, as in the two smoothing commands below.
    chooseIfNeeded(time_);
    attribute_->setCropNodeDuration(time_, duration);
    return true;
}
bool NodeDurationCommand::Execute(bool /*first*/) { return apply(to_); }
bool NodeDurationCommand::Unexecute() { return apply(from_); }

bool NodeSmoothCommand::apply(bool smooth) {
    if (attribute_ == nullptr || CropKeyFrameAt(*attribute_, time_) < 0.0) {
        return false;
    }
    chooseIfNeeded(time_);
    attribute_->setCropNodeSmooth(smooth, time_);
    return true;
}
bool NodeSmoothCommand::Execute(bool /*first*/) { return apply(to_); }
bool NodeSmoothCommand::Unexecute() { return apply(from_); }

bool SmoothTypeCommand::apply(int type) {
    // Equal types refuse in both directions, so picking the type already set adds no undo step.
    if (attribute_ == nullptr || from_ == to_ || CropKeyFrameAt(*attribute_, time_) < 0.0) {
        return false;
    }
    chooseIfNeeded(time_);
    attribute_->setCropSmoothType(type, time_);
    return true;
}
bool SmoothTypeCommand::Execute(bool /*first*/) { return apply(to_); }
bool SmoothTypeCommand::Unexecute() { return apply(from_); }

// ---- presets ----

bool AddpresetCommand::Execute(bool /*first*/) {
    if (attribute_ == nullptr) {
        return false;
    }
    // Refilled on each run, so a redo saves the key frames as they are at that moment. It has to
    // happen before addMotion, which replaces some of them.
    before_.clear();
    for (const CropNode& node : attribute_->getCropNodes()) {
        before_.push_back(CropNodeSnapshot::Read(*attribute_, node.time));
    }
    // The attribute inserts the preset's key frames itself, replacing those in the range.
    times_ = attribute_->addMotion(preset_, start_, length_);
    if (times_.empty()) {
        return false;
    }
    // Covers those returned times at which the attribute still accepts a key frame; the others are
    // skipped.
    for (double t : times_) {
        if (attribute_->canAddCropNodeAt(t)) {
            attribute_->addCropNodeAt(t);
        }
    }
    attribute_->chooseCropNode(times_.front());
    return true;
}

bool AddpresetCommand::Unexecute() {
    if (attribute_ == nullptr || times_.empty()) {
        return false;
    }
    // The key frames go back to what they were: the preset's go, and those it replaced (also one
    // at a time the preset used itself) come back with their values.
    for (const CropNode& node : attribute_->getCropNodes()) {
        attribute_->deleteCropNode(node.time);
    }
    for (const CropNodeSnapshot& snapshot : before_) {
        if (!attribute_->canAddCropNodeAt(snapshot.time)) {
            continue;
        }
        const double at = attribute_->addCropNodeAt(snapshot.time);
        if (at >= 0.0) {
            snapshot.writeTo(*attribute_, at);
        }
    }
    attribute_->cancelChosenCropNode();
    // Without times a second undo returns false until Execute has run again.
    times_.clear();
    return true;
}

// ---- reset ----

ResetAllCommand::ResetAllCommand(IVideoAttribute* attribute) : NodeCommandBase(attribute) {
    if (attribute_ == nullptr) {
        return;
    }
    // Saved once, at construction, and not refreshed by Execute, so each undo brings back this
    // same set.
    for (const CropNode& node : attribute_->getCropNodes()) {
        snapshots_.push_back(CropNodeSnapshot::Read(*attribute_, node.time));
    }
}

bool ResetAllCommand::Execute(bool /*first*/) {
    // With no key frames saved, the reset is refused and leaves the attribute untouched.
    if (attribute_ == nullptr || snapshots_.empty()) {
        return false;
    }
    attribute_->resetDynamicCrop();
    return true;
}

bool ResetAllCommand::Unexecute() {
    if (attribute_ == nullptr) {
        return false;
    }
    for (const CropNodeSnapshot& snapshot : snapshots_) {
        // A time that cannot take a key frame is skipped, and the remaining ones are still
        // restored.
        if (!attribute_->canAddCropNodeAt(snapshot.time)) {
            continue;
        }
        const double at = attribute_->addCropNodeAt(snapshot.time);
        if (at >= 0.0) {
            snapshot.writeTo(*attribute_, at);
        }
    }
    // Leaves no key frame chosen after the undo, whatever the re-adding had picked.
    attribute_->cancelChosenCropNode();
    return true;
}

// The cropper's key frames: the list, adding, moving and choosing nodes, the window at a media time
// and how node times follow trims and a picture's new duration.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "vfilter/CVideoCropper.h"

namespace {

// Times closer than this count as equal, so rounding in sums such as start plus duration does not
// push a node out of range or start a ramp early.
constexpr double kVideoCropperKeysEpsilon = 1e-6;
constexpr double kFrameTolerance = 0.004;  // seconds a time may lie off the frame grid or the cut range

// The same arc constants as the easing curves were drawn with.
constexpr double kTwoPi = 6.2831852;
constexpr double kVideoCropperKeysPi = 3.1415926;
// The area of a quarter of the unit circle, pi / 4. With kQuarterRest, the remainder of the unit
// square, it scales the arc curves so that they end at 1.
constexpr double kQuarterArea = 0.78539815;
constexpr double kQuarterRest = 0.21460184999999998;

void setWindow(NormalizedRect& rect, double x, double y, double w, double h, double a) {
    rect.centerPosX = x;
    rect.centerPosY = y;
    rect.sizeX = w;
    rect.sizeY = h;
    rect.angle = a;
}

void setIdentity(NormalizedRect& rect) {
    setWindow(rect, 0.5, 0.5, 1.0, 1.0, 0.0);
}

}  // namespace

// Turns linear progress u, from 0 to 1, into eased progress. Types 3 to 6 need u in that range,
// because acos and asin give NaN outside their domain. An unknown type yields 0, which keeps the
// window at the start of its move until the next key frame takes over.
double CVideoCropper::ease(int type, double u) {
    switch (type) {
        case 0:
            return u;
        case 1:
            // Slow start: halfway through the time (u = 0.5) a quarter of the way is done. Type 2
            // mirrors it and has done 0.75 by then.
            return u * u;
        case 2:
            return 1.0 - (1.0 - u) * (1.0 - u);
        case 3: {
            // Progress is the share of a quarter circle's area swept so far, so speed rises from
            // zero along the arc. At u = 0.5 the swept area is about 0.307, which gives 0.391.
            const double a = std::acos(1.0 - u);
            return (a / kTwoPi * kVideoCropperKeysPi - 0.5 * std::sin(a) * (1.0 - u)) / kQuarterArea;
        }
        case 4: {
            // Uses the area above the same arc, so the move starts at full speed and comes to
            // rest: about 0.90 at u = 0.5.
            const double a = std::acos(1.0 - u);
            return (u - (a / kTwoPi * kVideoCropperKeysPi - 0.5 * std::sin(a) * (1.0 - u))) / kQuarterRest;
        }
        case 5: {
            // The mirror of type 4: it starts from rest and has done only about 0.10 at u = 0.5.
            const double a = std::asin(u);
            return (u - (0.5 * std::cos(a) * u + a / kTwoPi * kVideoCropperKeysPi)) / kQuarterRest;
        }
        case 6: {
            // The mirror of type 3: it starts fast and slows to rest, with about 0.61 done at u =
            // 0.5.
            const double a = std::asin(u);
            return (0.5 * std::cos(a) * u + a / kTwoPi * kVideoCropperKeysPi) / kQuarterArea;
        }
        default:
            return 0.0;
    }
}

// Clamps a time to the cut range and then puts it on the frame grid, which is counted from time 0
// and not from the cut start. It divides by frameRate, which must not be zero.
double CVideoCropper::snapTime(double t) const {
    const double s = fileCuttedStart;
    const double e = fileCuttedStart + fileCuttedDuration;
    if (s - t >= kVideoCropperKeysEpsilon) {
        t = s;
    }
    if (t - e >= kVideoCropperKeysEpsilon) {
        t = e;
    }
    // The cut's two ends are valid node times even when they lie between frames, so they skip the
    // grid.
    if (std::abs(t - s) < kVideoCropperKeysEpsilon || std::abs(t - e) < kVideoCropperKeysEpsilon) {
        return t;
    }
    const double f = 1.0 / frameRate;
    const double n = std::trunc(t / f);
    if (std::abs(t / f - n) >= kVideoCropperKeysEpsilon) {
        // A time just past a frame falls back to it, and a later one goes up to the next. At 25
        // frames per second 0.083 becomes 0.08, while 0.093 becomes 0.12.
        t = std::abs(n * f - t) < kFrameTolerance ? n * f : (n + 1.0) * f;
    }
    // Rounding up to the next frame never leaves the cut range.
    return std::min(t, e);
}

CropNode* CVideoCropper::keyFrameAt(double t) {
    return const_cast<CropNode*>(static_cast<const CVideoCropper*>(this)->keyFrameAt(t));
}

const CropNode* CVideoCropper::keyFrameAt(double t) const {
    if (current == Current::Static) {
        return nullptr;
    }
    // A negative time stands for the chosen node, so the getters and setters below can address it
    // without knowing its time.
    if (t < 0.0) {
        return current == Current::Dynamic ? currentNode() : nullptr;
    }
    const auto found = dynamicNodes.find(t);
    return found != dynamicNodes.end() ? &found->second : nullptr;
}

std::vector<double> CVideoCropper::getNodes() const {
    std::vector<double> times;
    if (current == Current::Static) {
        return times;
    }
    for (const auto& [time, node] : dynamicNodes) {
        times.push_back(time);
    }
    return times;
}

// The range test allows the frame tolerance on both sides because addNodeAt pulls such a time back
// to the nearer end.
bool CVideoCropper::canAddNodeAt(double t) const {
    const double s = fileCuttedStart;
    const double e = fileCuttedStart + fileCuttedDuration;
    return current != Current::Static && dynamicNodes.size() < kMaxCropNodes && s - kFrameTolerance < t &&
           t < e + kFrameTolerance && dynamicNodes.find(t) == dynamicNodes.end();
}

void CVideoCropper::recomputePods() {
    for (auto& [time, node] : dynamicNodes) {
        // The node's position as a fraction of the block. setDuration places nodes by it: a node
        // at 2 s in an 8 s block has 0.25 and lands at 3 s when the block becomes 12 s.
        node.pod = blockDuration > 0.0 ? time / blockDuration : 0.0;
    }
}

double CVideoCropper::addNodeAt(double t) {
    if (current == Current::Static) {
        return -1.0;
    }
    t = snapTime(t);
    // The limit applies to new nodes only; a time that already has a node passes even when the
    // list is full.
    if (dynamicNodes.find(t) == dynamicNodes.end() && dynamicNodes.size() >= kMaxCropNodes) {
        return -1.0;
    }
    // Must run before the insert: it loads the window that the existing nodes give at t. With the
    // new node already in the map, windowAt would return that node's own values.
    applyAt(t);
    CropNode fresh;
    fresh.time = t;
    const auto it = dynamicNodes.try_emplace(t, fresh).first;
    CropNode& node = it->second;
    current = Current::Dynamic;
    currentTime = it->first;
    const auto next = std::next(it);
    if (dynamicNodes.size() == 1) {
        node.posX = 0.5;
        node.posY = 0.5;
        node.sizeX = 0.5;
        node.sizeY = 0.5;
        node.angle = 0.0;
        node.ratioMode = 0;
    } else if (next == dynamicNodes.end()) {
        const CropNode& before = std::prev(it)->second;
        node.posX = before.posX;
        node.posY = before.posY;
        node.sizeX = before.sizeX;
        node.sizeY = before.sizeY;
        node.angle = before.angle;
        node.ratioMode = before.ratioMode;
    } else {
        // A node placed before another takes over the window applyAt has just worked out.
        storeRect(node);
    }
    if (it != dynamicNodes.begin()) {
        CropNode& before = std::prev(it)->second;
        // Hold times must not overlap the next node. A node at 1 s holding for 3 s is cut to 1 s
        // when one is added at 2 s.
        if (before.time + before.duration > it->first) {
            before.duration = it->first - before.time;
        }
    }
    if (isPic) {
        recomputePods();
    }
    recomputeValid();
    loadRect(node);
    callChanged();
    return it->first;
}

// Gives the range in which the node at t may move, one frame clear of each neighbour. At 25 frames
// per second, neighbours at 1 s and 2 s allow 1.04 to 1.96. Without a node at t both limits equal
// t.
void CVideoCropper::queryNodeRange(double t, double& min, double& max) const {
    const double s = fileCuttedStart;
    const double e = fileCuttedStart + fileCuttedDuration;
    const auto it = dynamicNodes.find(t);
    if (t < s - kVideoCropperKeysEpsilon || t > e + kVideoCropperKeysEpsilon || it == dynamicNodes.end()) {
        min = t;
        max = t;
        return;
    }
    const auto next = std::next(it);
    max = next != dynamicNodes.end() ? next->first - 1.0 / frameRate : e;
    min = it != dynamicNodes.begin() ? std::prev(it)->first + 1.0 / frameRate : s;
}

double CVideoCropper::moveNode(double from, double to) {
    if (current == Current::Static || dynamicNodes.empty()) {
        return -1.0;
    }
    const auto it = dynamicNodes.find(from);
    if (it == dynamicNodes.end()) {
        return -1.0;
    }
    double min = 0.0;
    double max = 0.0;
    queryNodeRange(from, min, max);
    // The clamp comes after the snap because snapping can round up onto a neighbour: with a node
    // at 2 s, 1.99 snaps to 2.00 and is brought back to 1.96.
    to = std::min(std::max(snapTime(to), min), max);
    const double oldTime = it->first;
    // Copied before the erase, which invalidates the iterator. A map key cannot be changed in
    // place, so the node is taken out and inserted again.
    CropNode node = it->second;
    dynamicNodes.erase(it);
    node.time = to;
    const auto placed = dynamicNodes.insert_or_assign(to, node).first;
    current = Current::Dynamic;
    currentTime = placed->first;
    // Moving later can push this node's own hold past the next node or the clip's end. Moving
    // earlier can only run into the previous node's hold, which the other branch shortens.
    if (to - oldTime >= kVideoCropperKeysEpsilon) {
        const auto next = std::next(placed);
        const double limit =
            next != dynamicNodes.end() ? next->first : fileCuttedStart + fileCuttedDuration;
        if (placed->second.time + placed->second.duration > limit) {
            placed->second.duration = limit - placed->second.time;
        }
    } else if (oldTime - to >= kVideoCropperKeysEpsilon && placed != dynamicNodes.begin()) {
        CropNode& before = std::prev(placed)->second;
        if (before.time + before.duration > to) {
            before.duration = to - before.time;
        }
    }
    if (isPic) {
        recomputePods();
    }
    loadRect(placed->second);
    callChanged();
    return placed->first;
}

void CVideoCropper::deleteNode(double t) {
    if (current == Current::Static) {
        return;
    }
    dynamicNodes.erase(t);
    // The selection is cleared whichever node was deleted, even when t matched none.
    current = Current::None;
    currentTime = -1.0;
    changed();
}

bool CVideoCropper::chooseNode(double t) {
    if (current == Current::Static) {
        return false;
    }
    const auto it = dynamicNodes.find(t);
    if (it == dynamicNodes.end()) {
        return false;
    }
    current = Current::Dynamic;
    currentTime = it->first;
    loadRect(it->second);
    callChanged();
    return true;
}

void CVideoCropper::cancelChosenNode() {
    if (current == Current::Static) {
        return;
    }
    current = Current::None;
    currentTime = -1.0;
    callChanged();
}

const CropNode* CVideoCropper::getChosenNode(double& time) const {
    const CropNode* node = current == Current::Dynamic ? currentNode() : nullptr;
    time = node != nullptr ? node->time : -1.0;
    return node;
}

// Returns the hold time and sets max to the longest hold that fits before the next node or the cut
// end: 3 for nodes at 1 s and 4 s. Without a node it returns 0 and leaves max untouched.
double CVideoCropper::getNodeDuration(double t, double& max) const {
    const CropNode* node = keyFrameAt(t);
    if (node == nullptr) {
        return 0.0;
    }
    const auto next = dynamicNodes.upper_bound(node->time);
    max = (next != dynamicNodes.end() ? next->first : fileCuttedStart + fileCuttedDuration) - node->time;
    return node->duration;
}

void CVideoCropper::setNodeDuration(double t, double duration) {
    if (CropNode* node = keyFrameAt(t)) {
        node->duration = duration;
        callChanged();
    }
}

bool CVideoCropper::isNodeSmooth(double t) const {
    const CropNode* node = keyFrameAt(t);
    return node != nullptr && node->smoothness;
}

void CVideoCropper::setNodeSmooth(bool smooth, double t) {
    if (CropNode* node = keyFrameAt(t)) {
        node->smoothness = smooth;
        callChanged();
    }
}

int CVideoCropper::getSmoothType(double t) const {
    const CropNode* node = keyFrameAt(t);
    return node != nullptr ? node->smoothType : 0;
}

void CVideoCropper::setSmoothType(int type, double t) {
    if (CropNode* node = keyFrameAt(t)) {
        node->smoothType = type;
        callChanged();
    }
}

void CVideoCropper::applyCurrentNode() {
    reloadCurrent();
}

void CVideoCropper::applyAt(double t) {
    windowAt(t, *this);
}

// Finds the first node still ahead of t. Until then the previous node's window holds for its
// duration, and after that it eases towards the coming one. Ahead of the first node the ramp runs
// from the full picture at the cut start.
void CVideoCropper::windowAt(double t, NormalizedRect& rect) const {
    if (dynamicNodes.empty()) {
        setIdentity(rect);
        rect.updateDragAreas();
        return;
    }
    const auto next = std::find_if(dynamicNodes.begin(), dynamicNodes.end(),
                                   [t](const auto& entry) { return entry.first - t >= kVideoCropperKeysEpsilon; });
    double startTime = fileCuttedStart;
    CropNode start;  // the identity window
    if (next == dynamicNodes.begin()) {
        // Before the cut start the rectangle keeps the values it came with.
        if (fileCuttedStart - t >= kVideoCropperKeysEpsilon) {
            rect.updateDragAreas();
            return;
        }
    } else {
        const CropNode& prev = std::prev(next)->second;
        // A key frame's window holds for its hold time, and after the last key frame to the clip's
        // end: a camera move ends where its last key frame puts it.
        if (t < prev.time + prev.duration + kVideoCropperKeysEpsilon || next == dynamicNodes.end()) {
            setWindow(rect, prev.posX, prev.posY, prev.sizeX, prev.sizeY, prev.angle);
            rect.updateDragAreas();
            return;
        }
        startTime = prev.time + prev.duration;
        start = prev;
    }
    const CropNode& end = next->second;
    // Without smoothness there is no ramp: the full picture shows until the node's time is
    // reached.
    if (!end.smoothness) {
        // Guards the division below against a ramp of no length.
        setIdentity(rect);
    } else if (std::abs(startTime - end.time) < kVideoCropperKeysEpsilon) {
        setWindow(rect, end.posX, end.posY, end.sizeX, end.sizeY, rect.angle);
    } else {
        // For example, a ramp from 2 s to 4 s has u = 0.5 at 3 s; type 1 makes that 0.25, so a
        // size going from 1.0 to 0.5 stands at 0.875.
        const double m = ease(end.smoothType, (t - startTime) / (end.time - startTime));
        auto mix = [m](double a, double b) { return a + (b - a) * m; };
        setWindow(rect, mix(start.posX, end.posX), mix(start.posY, end.posY), mix(start.sizeX, end.sizeX),
                  mix(start.sizeY, end.sizeY), mix(start.angle, end.angle));
    }
    rect.updateDragAreas();
}

// Builds a new map with each node at the time newTime gives it. With drop set, nodes outside lo to
// hi are left out; otherwise both limits are ignored. If two nodes land on the same time, the
// earlier one stays.
void CVideoCropper::rebuildNodes(const std::function<double(const CropNode&)>& newTime, double lo, double hi,
                                 bool drop) {
    // The chosen node is recognised by its address in the old map, so that map must stay in place
    // until the loop is done. If the node does not survive, the selection is cleared.
    const CropNode* chosen = current == Current::Dynamic ? currentNode() : nullptr;
    CropNodeMap rebuilt;
    bool chosenKept = false;
    for (const auto& [time, node] : dynamicNodes) {
        const double t = newTime(node);
        if (drop && (t <= lo - kVideoCropperKeysEpsilon || t >= hi + kVideoCropperKeysEpsilon)) {
            continue;
        }
        CropNode moved = node;
        moved.time = t;
        const auto [it, inserted] = rebuilt.emplace(t, moved);
        if (inserted && &node == chosen) {
            currentTime = it->first;
            chosenKept = true;
        }
    }
    dynamicNodes = std::move(rebuilt);
    if (current == Current::Dynamic && !chosenKept) {
        current = Current::None;
        currentTime = -1.0;
    }
}

void CVideoCropper::setBaseInfo(double cuttedStart, double cuttedDuration, double totalDuration, double startCut,
                                double endCut, double block) {
    double s = cuttedStart;
    double d = cuttedDuration;
    double total = totalDuration;
    // A picture's times count from the start of its block, so trimming the front moves the nodes.
    // With 2 s cut off, a node at 5 s goes to 3 s and one at 1 s is dropped.
    const double shift = isPic ? startCut : 0.0;
    if (isPic) {
        s = 0.0;
        d = block;
        total = block;
    }
    rebuildNodes([shift](const CropNode& node) { return node.time - shift; }, s, s + d, true);
    if (!dynamicNodes.empty()) {
        CropNode& last = std::prev(dynamicNodes.end())->second;
        if (last.time + last.duration > s + d) {
            last.duration = s + d - last.time;
        }
    }
    CVideoProperty::setBaseInfo(s, d, total, startCut, endCut, block);
    if (isPic && !dynamicNodes.empty() && (std::abs(startCut) >= kVideoCropperKeysEpsilon || std::abs(endCut) >= kVideoCropperKeysEpsilon)) {
        // Runs after the base call because the fractions divide by the new blockDuration. Without
        // a trim they stay as they were.
        recomputePods();
    }
    recomputeValid();
    reloadCurrent();
}

void CVideoCropper::setDuration(double seconds) {
    if (!isPic) {
        return;
    }
    // These fields are set before the rebuild because snapTime clamps to them and the lambda reads
    // blockDuration.
    fileCuttedStart = 0.0;
    fileCuttedDuration = seconds;
    fileTotalDuration = seconds;
    blockDuration = seconds;
    // Times come from the stored fractions, which are not recomputed here, so repeated length
    // changes do not add up snapping errors.
    rebuildNodes([this](const CropNode& node) { return snapTime(blockDuration * node.pod); }, 0.0, seconds, false);
    recomputeValid();
    reloadCurrent();
}
